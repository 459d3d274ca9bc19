#pragma once
// A PNG image of palette indices, written row by row and compressed with zlib as it goes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include <zlib.h>

#include "map/draw/colour_scale.h"

// Writes a `width` x `height` PNG with 8-bit indices into `palette` (at most 256 colours) to
// `sink`, in pieces as they are made: the signature, the header and the palette at once, the
// compressed rows in IDAT chunks of up to 64 KiB, the end. Memory stays that of one chunk and
// zlib's state. Throws std::runtime_error if zlib fails.
class PalettePngWriter {
 public:
  using Sink = std::function<void(std::string_view bytes)>;

  PalettePngWriter(std::uint32_t width, std::uint32_t height, std::span<const Rgb> palette,
                   Sink sink);
  ~PalettePngWriter();
  PalettePngWriter(const PalettePngWriter&) = delete;
  PalettePngWriter& operator=(const PalettePngWriter&) = delete;

  // Adds the next row: `width` palette indices.
  void WriteRow(std::span<const std::uint8_t> indices);

  // Ends the image after its last row.
  void Finish();

 private:
  void Deflate(int flush);
  void WriteChunk(std::string_view type, std::string_view data);

  std::uint32_t width_;
  Sink sink_;
  z_stream stream_{};
  std::string chunk_;  // compressed bytes waiting for their IDAT chunk
};
