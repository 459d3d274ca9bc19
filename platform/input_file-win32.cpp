#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "platform/input_file.h"
#include "platform/system_error.h"

// File names are UTF-8 in the A calls: the executable asks for the UTF-8 code page.

namespace {

HANDLE AsHandle(long long handle) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle));
}

}  // namespace

InputFile::InputFile(const std::string& path) : path_(path) {
  if (path == "-") {
    standard_input_ = true;
    handle_ = reinterpret_cast<std::intptr_t>(GetStdHandle(STD_INPUT_HANDLE));
    return;
  }
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    throw InputError("cannot open " + path + ": " + SystemErrorText(GetLastError()));
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
}

InputFile::~InputFile() {
  if (!standard_input_) CloseHandle(AsHandle(handle_));
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
  const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 24));
  DWORD got = 0;
  if (!ReadFile(AsHandle(handle_), buffer, piece, &got, nullptr)) {
    const DWORD error = GetLastError();
    // The writing end of a pipe has closed: the end of the input.
    if (error == ERROR_BROKEN_PIPE) return 0;
    throw InputError("cannot read " + InputName(path_) + ": " + SystemErrorText(error));
  }
  return got;
}
