#pragma once
// Which file a name or an open stream stands for: two names, or a name and a stream, that reach
// one file have one identity, whatever the names.

#include <cstdint>
#include <string>

// A file as the host tells files apart.
struct FileIdentity {
  std::uint64_t device = 0;  // the device or volume
  std::uint64_t file = 0;    // the file on it
  bool regular = false;      // a regular file; only those can be the same file in SameFile

  // Whether both are one regular file. Devices, pipes and what cannot be found never are: two
  // writers of /dev/null lose nothing.
  bool SameFile(const FileIdentity& other) const {
    return regular && other.regular && device == other.device && file == other.file;
  }
};

// The file `path` names, symbolic links followed; not regular when nothing is there.
FileIdentity IdentityOfPath(const std::string& path);

// The file standard input reads from.
FileIdentity IdentityOfStandardInput();

// The file standard output writes to.
FileIdentity IdentityOfStandardOutput();
