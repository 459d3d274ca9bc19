#include "map/draw/png_writer.h"

#include <stdexcept>

namespace {

constexpr std::size_t kChunkBytes = 1 << 16;

void AppendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

}  // namespace

PalettePngWriter::PalettePngWriter(std::uint32_t width, std::uint32_t height,
                                   std::span<const Rgb> palette, Sink sink)
    : width_(width), sink_(std::move(sink)) {
  if (width == 0 || height == 0 || palette.empty() || palette.size() > 256) {
    throw std::invalid_argument("PalettePngWriter: bad size or palette");
  }
  // Level 6 with the default strategy: index rows of a similarity map shrink to about half,
  // and faster levels barely save time against the rest of a run.
  if (deflateInit(&stream_, Z_DEFAULT_COMPRESSION) != Z_OK) {
    throw std::runtime_error("zlib: cannot start compressing");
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
}

PalettePngWriter::~PalettePngWriter() { deflateEnd(&stream_); }

void PalettePngWriter::WriteRow(std::span<const std::uint8_t> indices) {
  if (indices.size() != width_) throw std::invalid_argument("PalettePngWriter: row width");
  // Filter type 0 (none), the usual choice for palette images.
  static const Bytef kNoFilter = 0;
  stream_.next_in = const_cast<Bytef*>(&kNoFilter);
  stream_.avail_in = 1;
  Deflate(Z_NO_FLUSH);
  stream_.next_in = const_cast<Bytef*>(indices.data());
  stream_.avail_in = static_cast<uInt>(indices.size());
  Deflate(Z_NO_FLUSH);
}

void PalettePngWriter::Finish() {
  stream_.next_in = nullptr;
  stream_.avail_in = 0;
  Deflate(Z_FINISH);
  if (!chunk_.empty()) WriteChunk("IDAT", chunk_);
  chunk_.clear();
  WriteChunk("IEND", {});
}

void PalettePngWriter::Deflate(int flush) {
  for (;;) {
    const std::size_t used = chunk_.size();
    chunk_.resize(kChunkBytes);
    stream_.next_out = reinterpret_cast<Bytef*>(chunk_.data() + used);
    stream_.avail_out = static_cast<uInt>(kChunkBytes - used);
    const int status = deflate(&stream_, flush);
    chunk_.resize(kChunkBytes - stream_.avail_out);
    if (status == Z_STREAM_ERROR) throw std::runtime_error("zlib: compressing failed");
    if (chunk_.size() == kChunkBytes) {
      WriteChunk("IDAT", chunk_);
      chunk_.clear();
      continue;
    }
    // Room was left: zlib took all input (and, finishing, wrote the end of the stream).
    if (flush != Z_FINISH || status == Z_STREAM_END) return;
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
