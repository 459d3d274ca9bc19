#include "matrix/matrix.h"

#include <algorithm>

#include "platform/io_error.h"

namespace {

[[noreturn]] void ThrowUnreadable(const std::string& name, const EInOutError& error) {
  throw EMatrixFileError(4, {"ERROR: Could not read file \"" + name + "\"!", error.what()});
}

}  // namespace

TCustomMatrix LoadMatrix(FileSystem& file_system, const std::string& name) {
  // The length is known before any byte is read, so a short file is always
  // reported as the wrong size, never as a failed read.
  try {
    const std::unique_ptr<File> file = file_system.OpenRead(name);
    if (file->Size() != MatrixFileSize) {
      throw EMatrixFileError(
          3, {"ERROR: File \"" + name + "\" is not a matrix file (must be 128 bytes=!"});
    }
    file->Close();
  } catch (const EInOutError& error) {
    ThrowUnreadable(name, error);
  }

  TCustomMatrix matrix;
  try {
    const std::unique_ptr<File> file = file_system.OpenRead(name);
    // Both matrices in one read: a file cut short fails the same way as with two.
    std::array<std::uint8_t, MatrixFileSize> bytes;
    file->Read(bytes);
    file->Close();
    std::copy_n(bytes.begin(), kMatrixCells, matrix.IntraMatrix.begin());
    std::copy_n(bytes.begin() + kMatrixCells, kMatrixCells, matrix.InterMatrix.begin());
  } catch (const EInOutError& error) {
    ThrowUnreadable(name, error);
  }
  return matrix;
}
