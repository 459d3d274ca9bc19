/*
 * Checks the platform-independent promise of OutputFile: the final name holds the old content or
 * the complete new file, never a partial one, and no temporary file outlives the object.
 */
#include "platform/output_file.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(OutputFile, TheNameShowsOnlyTheCompleteFile) {
  const TempDir folder;
  const std::string path = folder / "map.svg";
  folder.Write("map.svg", "old");
  // 200000 bytes exceed kBufferBytes (65536), so this goes through WriteAll into the temporary
  // file before Commit.
  const std::string big(200000, 'x');
  {
    OutputFile out(path);
    out.Write("new ");
    out.Write(big);
    // Until the commit the old file stays, and the new one is a hidden file beside it.
    EXPECT_EQ(folder.Read("map.svg"), "old");
    ASSERT_EQ(folder.Names().size(), 2u);
    EXPECT_TRUE(folder.Names()[0].starts_with(".pellando-map-"));
    out.Commit();
  }
  EXPECT_EQ(folder.Read("map.svg"), "new " + big);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"map.svg"});
}

// Destroying an OutputFile without Commit removes its temporary file, whether or not a file of
// that name already existed.
TEST(OutputFile, WithoutCommitNothingChanges) {
  const TempDir folder;
  folder.Write("kept.svg", "old");
  {
    OutputFile kept(folder / "kept.svg");
    kept.Write("half");
    OutputFile fresh(folder / "fresh.svg");
    // 100000 bytes are written at once, so the temporary file really holds data when it is
    // removed.
    fresh.Write(std::string(100000, 'y'));
  }
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"kept.svg"});
  EXPECT_EQ(folder.Read("kept.svg"), "old");
}

TEST(OutputFile, UnwritablePlaces) {
  const TempDir folder;
  fs::create_directory(folder / "dir");
  // A directory is refused before any temporary file is made.
  EXPECT_THROW(OutputFile(folder / "dir"), OutputError);
  try {
    OutputFile(folder / "missing/map.svg");
    ADD_FAILURE() << "no error";
  } catch (const OutputError& error) {
    EXPECT_NE(std::string(error.what()).find("cannot create a file beside "), std::string::npos)
        << error.what();
  }
  // Neither failure leaves a temporary file in the folder.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"dir"});
}

}  // namespace
