#include <windows.h>

#include "platform/file_identity.h"

// File names are UTF-8 in the A calls: the executable asks for the UTF-8 code page.

namespace {

FileIdentity OfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info))
    return {};
  return {info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
          (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0};
}

}  // namespace

FileIdentity IdentityOfPath(const std::string& path) {
  // No access asked for: the file's information only, whoever holds it open.
  const HANDLE file =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  const FileIdentity identity = OfHandle(file);
  CloseHandle(file);
  return identity;
}

FileIdentity IdentityOfStandardInput() { return OfHandle(GetStdHandle(STD_INPUT_HANDLE)); }

FileIdentity IdentityOfStandardOutput() { return OfHandle(GetStdHandle(STD_OUTPUT_HANDLE)); }
