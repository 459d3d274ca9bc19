#pragma once
// A PNG image of palette indices, written as runs of its rows arrive, each run compressed on its
// own so that runs can be compressed on several threads at once.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include <zlib.h>

#include "map/draw/colour_scale.h"

// What a run of rows was before it was compressed, for joining the runs into one stream.
struct RawRows {
  std::uint32_t adler = 1;  // the Adler-32 checksum of its bytes
  std::size_t size = 0;     // its bytes
};

// Compresses runs of an image's rows with zlib, each into deflate blocks that end on a byte
// boundary and leave the stream open, so that runs compressed apart join into one stream in
// order. Run-length matching only: a map's rows are runs of equal levels with few repeats
// farther back, which it finds at several times the speed of zlib's default and nearly as
// small. Keeps zlib's state from run to run. Throws std::runtime_error if zlib fails.
class RowDeflater {
 public:
  RowDeflater();
  ~RowDeflater();
  RowDeflater(const RowDeflater&) = delete;
  RowDeflater& operator=(const RowDeflater&) = delete;

  // Compresses `raw` (whole rows: each a filter byte, then its indices) into `deflated`.
  RawRows Deflate(std::span<const std::uint8_t> raw, std::string& deflated);

 private:
  z_stream stream_{};
};

// Writes a `width` x `height` PNG with 8-bit indices into `palette` (at most 256 colours) to
// `sink`, in pieces as they are made: the signature, the header and the palette at once, the
// rows' compressed runs in IDAT chunks of up to 64 KiB, the end. Memory stays that of one chunk.
class PalettePngWriter {
 public:
  using Sink = std::function<void(std::string_view bytes)>;

  PalettePngWriter(std::uint32_t width, std::uint32_t height, std::span<const Rgb> palette,
                   Sink sink);

  // Adds the next run of rows, `deflated` by a RowDeflater from `raw`.
  void Write(std::string_view deflated, RawRows raw);

  // Ends the image after its last row; throws std::logic_error when the runs did not hold
  // every row.
  void Finish();

 private:
  void Append(std::string_view bytes);
  void WriteChunk(std::string_view type, std::string_view data);

  std::uint32_t width_;
  std::uint32_t height_;
  Sink sink_;
  std::uint32_t adler_ = 1;     // of the rows so far
  std::uint64_t raw_size_ = 0;  // bytes of the rows so far
  std::string chunk_;           // compressed bytes waiting for their IDAT chunk
};
