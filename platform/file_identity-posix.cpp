/*
 * Builds a FileIdentity from stat or fstat: the device, the inode in the file field's first word
 * with zero after it, and whether the file is regular; a failed call gives a default FileIdentity.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_identity.h"

namespace {

FileIdentity FromStatus(const struct stat& status) {
  FileIdentity identity;
  identity.device = static_cast<std::uint64_t>(status.st_dev);
  identity.device_known = true;
  identity.file = {static_cast<std::uint64_t>(status.st_ino), 0};
  identity.regular = S_ISREG(status.st_mode);
  return identity;
}

FileIdentity OfDescriptor(int fd) {
  struct stat status;
  // A pipe or terminal on a standard stream still has a status, so only a failing fstat gives the
  // default.
  return ::fstat(fd, &status) == 0 ? FromStatus(status) : FileIdentity{};
}

}  // namespace

FileIdentity IdentityOfPath(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 ? FromStatus(status) : FileIdentity{};
}

FileIdentity IdentityOfStandardInput() { return OfDescriptor(STDIN_FILENO); }

FileIdentity IdentityOfStandardOutput() { return OfDescriptor(STDOUT_FILENO); }
