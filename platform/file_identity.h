#pragma once
// Which file a name or an open stream stands for: two names, or a name and a stream, that reach
// one file have one identity, whatever the names.

#include <array>
#include <cstdint>
#include <string>

// A file as the host tells files apart.
struct FileIdentity {
  std::uint64_t device = 0;             // the device or volume
  bool device_known = false;            // whether the host could name it
  std::array<std::uint64_t, 2> file{};  // the file on it (128 bits on Windows)
  bool regular = false;  // a regular file; only those can be the same file in SameFile

  // Whether both are one regular file. Devices, pipes and what cannot be found never are: two
  // writers of /dev/null lose nothing. A device the host cannot name (wine does not for the
  // standard streams) matches any, so that a doubt refuses rather than overwrites.
  bool SameFile(const FileIdentity& other) const {
    return regular && other.regular && file == other.file &&
           (device == other.device || !device_known || !other.device_known);
  }
};

// The file `path` names, symbolic links followed; not regular when nothing is there.
FileIdentity IdentityOfPath(const std::string& path);

// The file standard input reads from.
FileIdentity IdentityOfStandardInput();

// The file standard output writes to.
FileIdentity IdentityOfStandardOutput();
