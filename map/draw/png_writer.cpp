#include "map/draw/png_writer.h"

#include <stdexcept>

namespace {

constexpr std::size_t kChunkBytes = 1 << 16;

void AppendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

// The zlib stream's header: deflate with a 32 KiB window, marked as compressed for speed.
constexpr std::string_view kZlibHeader("\x78\x01", 2);

// An empty final block of fixed codes, which closes a stream whose blocks left it open.
constexpr std::string_view kFinalBlock("\x03\x00", 2);

}  // namespace

RowDeflater::RowDeflater() {
  // Raw deflate (negative window bits): the header and the checksum are the PNG writer's.
  if (deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) {
    throw std::runtime_error("zlib: cannot start compressing");
  }
}

RowDeflater::~RowDeflater() { deflateEnd(&stream_); }

RawRows RowDeflater::Deflate(std::span<const std::uint8_t> raw, std::string& deflated) {
  if (deflateReset(&stream_) != Z_OK) throw std::runtime_error("zlib: cannot start compressing");
  // Room for the worst case, and for the empty stored block that ends a synced run.
  deflated.resize(deflateBound(&stream_, static_cast<uLong>(raw.size())) + 16);
  stream_.next_in = const_cast<Bytef*>(raw.data());
  stream_.avail_in = static_cast<uInt>(raw.size());
  stream_.next_out = reinterpret_cast<Bytef*>(deflated.data());
  stream_.avail_out = static_cast<uInt>(deflated.size());
  // A sync flush ends the run's last block on a byte boundary and does not end the stream.
  if (deflate(&stream_, Z_SYNC_FLUSH) != Z_OK || stream_.avail_in != 0 || stream_.avail_out == 0) {
    throw std::runtime_error("zlib: compressing failed");
  }
  deflated.resize(deflated.size() - stream_.avail_out);
  return {static_cast<std::uint32_t>(adler32_z(1, raw.data(), static_cast<z_size_t>(raw.size()))),
          raw.size()};
}

PalettePngWriter::PalettePngWriter(std::uint32_t width, std::uint32_t height,
                                   std::span<const Rgb> palette, Sink sink)
    : width_(width), height_(height), sink_(std::move(sink)) {
  if (width == 0 || height == 0 || palette.empty() || palette.size() > 256) {
    throw std::invalid_argument("PalettePngWriter: bad size or palette");
  }
  sink_(std::string_view("\x89PNG\r\n\x1a\n", 8));
  std::string header;
  AppendBigEndian(header, width);
  AppendBigEndian(header, height);
  header += '\x08';        // bits per index
  header += '\x03';        // colour type: palette
  header.append(3, '\0');  // deflate, adaptive filters, no interlace
  WriteChunk("IHDR", header);
  std::string colours;
  for (const Rgb& colour : palette) {
    colours += static_cast<char>(colour.red);
    colours += static_cast<char>(colour.green);
    colours += static_cast<char>(colour.blue);
  }
  WriteChunk("PLTE", colours);
  chunk_.reserve(kChunkBytes);
  Append(kZlibHeader);
}

void PalettePngWriter::Write(std::string_view deflated, RawRows raw) {
  Append(deflated);
  adler_ = static_cast<std::uint32_t>(
      adler32_combine(adler_, raw.adler, static_cast<z_off_t>(raw.size)));
  raw_size_ += raw.size;
}

void PalettePngWriter::Finish() {
  if (raw_size_ != std::uint64_t{height_} * (std::uint64_t{width_} + 1)) {
    throw std::logic_error("PalettePngWriter: the rows do not fill the image");
  }
  Append(kFinalBlock);
  std::string checksum;
  AppendBigEndian(checksum, adler_);
  Append(checksum);
  if (!chunk_.empty()) WriteChunk("IDAT", chunk_);
  chunk_.clear();
  WriteChunk("IEND", {});
}

void PalettePngWriter::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t take = std::min(bytes.size(), kChunkBytes - chunk_.size());
    chunk_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (chunk_.size() == kChunkBytes) {
      WriteChunk("IDAT", chunk_);
      chunk_.clear();
    }
  }
}

void PalettePngWriter::WriteChunk(std::string_view type, std::string_view data) {
  std::string chunk;
  chunk.reserve(data.size() + 12);
  AppendBigEndian(chunk, static_cast<std::uint32_t>(data.size()));
  chunk.append(type);
  chunk.append(data);
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.data() + 4),
              static_cast<uInt>(data.size() + 4));
  AppendBigEndian(chunk, static_cast<std::uint32_t>(crc));
  sink_(chunk);
}
