#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/output_file.h"
#include "platform/system_error.h"

const std::string_view kHostLineEnd = "\r\n";

// File names are UTF-8 in the A calls: the executable asks for the UTF-8 code page.

namespace {

[[noreturn]] void Fail(const std::string& what, DWORD error) {
  throw OutputError(what + ": " + SystemErrorText(error));
}

// The temporary file the console's Ctrl-C handler removes; set while one exists.
char g_temporary[MAX_PATH * 4 + 64];
std::atomic<bool> g_has_temporary{false};

// Runs on a thread of its own when Ctrl-C, Ctrl-Break or closing the console ends the program.
// The temporary file was opened for deletion by others, so it goes when the program ends.
BOOL WINAPI RemoveTemporary(DWORD) {
  if (g_has_temporary.load()) DeleteFileA(g_temporary);
  return FALSE;  // the next handler, the system's, ends the program
}

HANDLE AsHandle(long long handle) {
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle));
}

}  // namespace

bool IsDeviceOutput(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         path.starts_with("\\\\.\\");
}

OutputFile::OutputFile(const std::string& path) : path_(path) {
  buffer_.reserve(kBufferBytes);
  if (path == "-") {
    standard_output_ = true;
    handle_ = reinterpret_cast<intptr_t>(GetStdHandle(STD_OUTPUT_HANDLE));
    return;
  }
  target_ = path;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    Fail("cannot write " + path, ERROR_DIRECTORY);
  if (exists && path.starts_with("\\\\.\\")) {
    // A device, such as NUL or a named pipe: written as it is.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) Fail("cannot open " + path, GetLastError());
    handle_ = reinterpret_cast<intptr_t>(file);
    return;
  }
  // The folder part, with its separator or drive colon, and the name, split here rather than by
  // std::filesystem, which would pass UTF-8 through another code page.
  const std::size_t split = path.find_last_of("/\\:") + 1;
  static const bool watching = SetConsoleCtrlHandler(RemoveTemporary, TRUE);
  (void)watching;
  std::random_device random;
  for (int attempt = 0;; ++attempt) {
    // A short name, whatever the length of the final one.
    char name[32];
    std::snprintf(name, sizeof name, ".pellando-map-%08x.tmp", static_cast<unsigned>(random()));
    temporary_ = path.substr(0, split) + name;
    if (temporary_.size() >= sizeof g_temporary) {
      temporary_.clear();
      Fail("cannot create a file beside " + path, ERROR_FILENAME_EXCED_RANGE);
    }
    const HANDLE file =
        CreateFileA(temporary_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      std::memcpy(g_temporary, temporary_.c_str(), temporary_.size() + 1);
      g_has_temporary.store(true);
      handle_ = reinterpret_cast<intptr_t>(file);
      break;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS || attempt == 100) {
      temporary_.clear();
      Fail("cannot create a file beside " + path, error);
    }
  }
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 24));
    DWORD written = 0;
    if (!WriteFile(AsHandle(handle_), bytes.data(), piece, &written, nullptr) || written == 0) {
      const DWORD error = GetLastError();
      Discard();
      Fail("cannot write " + (standard_output_ ? std::string("standard output") : path_), error);
    }
    bytes.remove_prefix(written);
  }
}

void OutputFile::Commit() {
  Flush();
  if (standard_output_) return;
  const HANDLE file = AsHandle(handle_);
  handle_ = -1;
  if (!temporary_.empty() && !FlushFileBuffers(file)) {
    const DWORD error = GetLastError();
    CloseHandle(file);
    Discard();
    Fail("cannot write " + path_, error);
  }
  if (!CloseHandle(file)) {
    const DWORD error = GetLastError();
    Discard();
    Fail("cannot write " + path_, error);
  }
  if (!temporary_.empty()) {
    if (!MoveFileExA(temporary_.c_str(), target_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      const DWORD error = GetLastError();
      Discard();
      Fail("cannot rename the new file onto " + path_, error);
    }
    g_has_temporary.store(false);
    temporary_.clear();
  }
}

void OutputFile::Discard() noexcept {
  if (handle_ != -1 && !standard_output_) CloseHandle(AsHandle(handle_));
  if (!standard_output_) handle_ = -1;
  if (!temporary_.empty()) {
    g_has_temporary.store(false);
    DeleteFileA(temporary_.c_str());
    temporary_.clear();
  }
}
