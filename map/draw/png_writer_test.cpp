/*
 * Tests PalettePngWriter and RowDeflater by parsing their output back. Write feeds rows in runs:
 * each row gets a zero filter byte, one RowDeflater is kept across runs, and each run goes to the
 * writer before Finish. Chunks splits the file and checks every CRC. Inflate joins nothing itself;
 * it decompresses the given IDAT data with zlib's uncompress, which also checks the Adler-32
 * trailer the writer combined from the runs' checksums.
 */
#include "map/draw/png_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>

namespace {

// Reads four bytes most significant first, the order PNG uses for lengths and CRCs.
std::uint32_t BigEndian(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

struct Chunk {
  std::string type;
  std::string data;
};

// The chunks of a PNG file, checking the signature and every chunk's CRC.
std::vector<Chunk> Chunks(std::string_view png) {
  std::vector<Chunk> chunks;
  EXPECT_EQ(png.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence the step of 12 +
  // length. The CRC covers the type and the data, starting at at + 4.
  for (std::size_t at = 8; at < png.size();) {
    const std::uint32_t length = BigEndian(png, at);
    Chunk chunk{std::string(png.substr(at + 4, 4)), std::string(png.substr(at + 8, length))};
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4);
    EXPECT_EQ(BigEndian(png, at + 8 + length), crc) << chunk.type;
    chunks.push_back(chunk);
    at += 12 + length;
  }
  return chunks;
}

// The rows of an image of `width` x `height` indices, each after its filter byte, inflated.
std::string Inflate(const std::string& compressed, std::size_t width, std::size_t height) {
  // Each row takes width + 1 bytes, its filter byte then its indices. A short stream leaves `size`
  // below this, which the second check catches.
  std::string raw((width + 1) * height, '\0');
  uLongf size = raw.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                       reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()),
            Z_OK);
  EXPECT_EQ(size, raw.size());
  return raw;
}

// The PNG of `pixels`, its rows compressed in runs of `run_rows` rows.
std::string Write(std::uint32_t width, std::uint32_t height, std::span<const Rgb> palette,
                  const std::vector<std::uint8_t>& pixels, std::uint32_t run_rows = 1 << 30) {
  std::string png;
  PalettePngWriter writer(width, height, palette, [&png](std::string_view bytes) { png += bytes; });
  RowDeflater deflater;
  for (std::uint32_t y = 0; y < height; y += run_rows) {
    std::vector<std::uint8_t> raw;
    for (std::uint32_t row = y; row < std::min(height, y + run_rows); ++row) {
      raw.push_back(0);
      // Filter byte 0 means the row's indices are stored unchanged.
      raw.insert(raw.end(), &pixels[row * width], &pixels[row * width] + width);
    }
    std::string deflated;
    const RawRows summary = deflater.Deflate(raw, deflated);
    EXPECT_EQ(summary.size, raw.size());
    writer.Write(deflated, summary);
  }
  writer.Finish();
  return png;
}

// A 3 x 2 image with rows 0 1 1 and 1 0 0. Inflated, these become 00 00 01 01 and 00 01 00 00, and
// the small data fits one IDAT chunk.
TEST(PalettePngWriter, HeaderPaletteRowsAndEnd) {
  const Rgb palette[] = {{1, 2, 3}, {250, 251, 252}};
  const std::vector<std::uint8_t> pixels = {0, 1, 1, 1, 0, 0};
  const std::vector<Chunk> chunks = Chunks(Write(3, 2, palette, pixels));
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  // Width 3 and height 2 big-endian, then bit depth 8, colour type 3 and three zeros.
  EXPECT_EQ(chunks[0].data, std::string("\0\0\0\x03\0\0\0\x02\x08\x03\0\0\0", 13));
  EXPECT_EQ(chunks[1].type, "PLTE");
  EXPECT_EQ(chunks[1].data, "\x01\x02\x03\xfa\xfb\xfc");
  EXPECT_EQ(chunks[2].type, "IDAT");
  EXPECT_EQ(Inflate(chunks[2].data, 3, 2), std::string("\0\0\1\1\0\1\0\0", 8));
  EXPECT_EQ(chunks[3].type, "IEND");
  EXPECT_EQ(chunks[3].data, "");
}

TEST(PalettePngWriter, LargeImagesSpanManyChunks) {
  // Noise does not compress, so the stream needs several IDAT chunks. The rows come in runs of
  // every size, each compressed on its own; zlib checks the joined stream's checksum.
  const std::uint32_t side = 700;
  std::vector<std::uint8_t> pixels(side * side);
  std::mt19937 random(5);
  for (auto& pixel : pixels) pixel = static_cast<std::uint8_t>(random());
  // Runs of equal levels, as a map has them, in the last quarter.
  for (std::uint32_t i = side * side / 4 * 3; i < side * side; ++i) pixels[i] = pixels[i / 37 * 37];
  // 700 rows in runs of 3 or 64 leave a short last run; for example, 700 = 10 × 64 + 60.
  for (const std::uint32_t run_rows : {1u, 3u, 64u, side}) {
    const std::vector<Chunk> chunks = Chunks(Write(side, side, ColourScale(), pixels, run_rows));
    std::string compressed;
    int idat = 0;
    for (const Chunk& chunk : chunks) {
      if (chunk.type != "IDAT") continue;
      ++idat;
      compressed += chunk.data;
      EXPECT_LE(chunk.data.size(), 1u << 16);
    }
    // About three quarters of the 490,700 raw bytes are noise, well over four chunks of 65,536
    // bytes.
    EXPECT_GT(idat, 4);
    EXPECT_EQ(chunks.back().type, "IEND");
    const std::string raw = Inflate(compressed, side, side);
    for (std::uint32_t y = 0; y < side; ++y) {
      ASSERT_EQ(raw[y * (side + 1)], '\0');
      ASSERT_EQ(0, std::memcmp(&raw[y * (side + 1) + 1], &pixels[y * side], side))
          << y << ", runs of " << run_rows;
    }
  }
}

// A 2 x 2 image given one 3-byte row. Finish expects 2 × (2 + 1) = 6 bytes, so it throws.
TEST(PalettePngWriter, RowsMustFillTheImage) {
  const Rgb palette[] = {{1, 2, 3}};
  PalettePngWriter writer(2, 2, palette, [](std::string_view) {});
  RowDeflater deflater;
  const std::vector<std::uint8_t> row = {0, 0, 0};
  std::string deflated;
  const RawRows summary = deflater.Deflate(row, deflated);
  writer.Write(deflated, summary);
  EXPECT_THROW(writer.Finish(), std::logic_error);
}

}  // namespace
