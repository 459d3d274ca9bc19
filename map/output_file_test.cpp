/*
 * Checks OutputFile against real files in a temporary folder. Bytes go to a hidden file beside the
 * target, and the target changes only when Commit is called. Without Commit, the target and the
 * folder stay as they were. Places that cannot be written raise OutputError and leave nothing
 * behind. On POSIX systems, a symlinked target stays a link and keeps its permissions, and devices
 * are written directly, with a write failure showing at Commit.
 */
#include "map/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

// A fresh folder, removed with its contents at the end.
class Folder {
 public:
  Folder() {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("pellando-map-test-" + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~Folder() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no fixed order; sorting lets the tests compare with fixed lists and
    // index the result.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path path_;
};

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(OutputFile, TheNameShowsOnlyTheCompleteFile) {
  Folder folder;
  const std::string path = folder / "map.svg";
  WriteFile(path, "old");
  const std::string big(200000, 'x');
  {
    OutputFile out(path);
    out.Write("new ");
    out.Write(big);
    // Until the commit the old file stays, and the new one is a hidden file beside it.
    EXPECT_EQ(Contents(path), "old");
    ASSERT_EQ(folder.Names().size(), 2u);
    // Names are sorted, and "." sorts before "m", so the hidden file comes first.
    EXPECT_TRUE(folder.Names()[0].starts_with(".map.svg."));
    out.Commit();
  }
  EXPECT_EQ(Contents(path), "new " + big);
  // After the commit the hidden file is gone and only the target is left.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"map.svg"});
}

TEST(OutputFile, WithoutCommitNothingChanges) {
  Folder folder;
  WriteFile(folder / "kept.svg", "old");
  {
    OutputFile kept(folder / "kept.svg");
    kept.Write("half");
    // This target did not exist before; leaving the scope without Commit must create neither it
    // nor a hidden file.
    OutputFile fresh(folder / "fresh.svg");
    fresh.Write(std::string(100000, 'y'));
  }
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"kept.svg"});
  EXPECT_EQ(Contents(folder / "kept.svg"), "old");
}

TEST(OutputFile, UnwritablePlaces) {
  Folder folder;
  fs::create_directory(folder / "dir");
  EXPECT_THROW(OutputFile(folder / "dir"), OutputError);
  try {
    // The folder is missing, so the hidden file beside the target cannot be made, and the message
    // says so.
    OutputFile(folder / "missing/map.svg");
    ADD_FAILURE() << "no error";
  } catch (const OutputError& error) {
    EXPECT_NE(std::string(error.what()).find("cannot create a file beside "), std::string::npos)
        << error.what();
  }
  // Neither failed construction left a hidden file in the folder.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"dir"});
}

#ifndef _WIN32
TEST(OutputFile, KeepsPermissionsAndLinks) {
  Folder folder;
  WriteFile(folder / "real.svg", "old");
  ::chmod((folder / "real.svg").c_str(), 0640);
  // A relative link, resolved in the link's own folder.
  fs::create_symlink("real.svg", folder / "link.svg");
  OutputFile out(folder / "link.svg");
  out.Write("new");
  out.Commit();
  EXPECT_TRUE(fs::is_symlink(folder / "link.svg"));
  EXPECT_EQ(Contents(folder / "real.svg"), "new");
  struct stat status;
  ASSERT_EQ(::stat((folder / "real.svg").c_str(), &status), 0);
  // The mask keeps all permission bits, including setuid, setgid and sticky; the written file must
  // still be 0640.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"link.svg", "real.svg"}));
}

TEST(OutputFile, DevicesAreWrittenAsTheyAre) {
  OutputFile null("/dev/null");
  null.Write("bytes");
  null.Commit();
  OutputFile full("/dev/full");
  full.Write("bytes");
  // Writing these few bytes to /dev/full does not throw; the failure shows only at Commit.
  EXPECT_THROW(full.Commit(), OutputError);
}
#endif

}  // namespace
