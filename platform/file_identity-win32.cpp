#include <windows.h>

#include <cstring>

#include "platform/file_identity.h"

// File names are UTF-8 in the A calls: the executable asks for the UTF-8 code page.

namespace {

FileIdentity OfHandle(HANDLE handle) {
  FILE_ID_INFO id;
  FILE_STANDARD_INFO standard;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      GetFileType(handle) != FILE_TYPE_DISK ||
      !GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) ||
      !GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard))
    return {};
  FileIdentity identity;
  identity.device = id.VolumeSerialNumber;
  identity.device_known = id.VolumeSerialNumber != 0;
  static_assert(sizeof id.FileId.Identifier == sizeof identity.file);
  std::memcpy(identity.file.data(), id.FileId.Identifier, sizeof identity.file);
  identity.regular = !standard.Directory;
  return identity;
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
