// The alert's kept state: what is written is read back, for its own folder
// only; a file that is not ours is said and taken as nothing told; the
// folder is made where it is missing and no temporary file stays.
#include "stormstat/front/alerts/keptstate.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <string>

#include "fixture.h"

namespace {

using stormstat::AlertState;
using stormstat::AlertTold;
using stormstattest::TempFolder;

// Names that begin with a dot, "." and ".." among them, are not counted. A folder that can't be
// opened gives 0.
size_t FilesIn(const std::string& folder) {
  size_t files = 0;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return 0;
  while (const dirent* entry = readdir(dir)) files += entry->d_name[0] != '.';
  closedir(dir);
  return files;
}

TEST(KeptStateTest, WhatIsKeptIsReadBackForItsFolderAlone) {
  TempFolder folder;
  const std::string days = folder.Path();
  // Neither "state" nor "deeper" exists yet, so the first write has to make both levels.
  const std::string states = folder / "state/deeper";
  const std::string path = stormstat::KeptStatePath(states, days, "stormlog/roof");
  EXPECT_NE(path, stormstat::KeptStatePath(states, days, "stormlog/cellar")) << "two stations on one folder";
  // The same folder spelled another way must give the same path, or a restart with the other
  // spelling would not find its state. With no folder for states, the path is empty.
  EXPECT_EQ(path, stormstat::KeptStatePath(states, days + "/.", "stormlog/roof")) << "one folder, one file";
  EXPECT_EQ(stormstat::KeptStatePath("", days, ""), "");

  AlertTold told;
  std::string error;
  EXPECT_FALSE(stormstat::ReadKeptState(path, days, told, error));
  EXPECT_EQ(error, "") << "none yet is no error";
  // Two writes to one path: the second must replace the first, as the count of files and the
  // values read back show.
  ASSERT_TRUE(stormstat::WriteKeptState(path, days, {AlertState::Storm, 1'784'030'400'250}, error)) << error;
  ASSERT_TRUE(stormstat::WriteKeptState(path, days, {AlertState::AllClear, 1'784'030'500'000}, error)) << error;
  EXPECT_EQ(FilesIn(states), 1u) << "replaced whole, nothing left beside";
  ASSERT_TRUE(stormstat::ReadKeptState(path, days, told, error));
  EXPECT_EQ(told.state, AlertState::AllClear);
  EXPECT_EQ(told.lastStrike, 1'784'030'500'000);

  AlertTold other;
  // The path is the same and only the day folder differs, so it is the folder named inside the
  // file that decides. A mismatch gives false without an error.
  EXPECT_FALSE(stormstat::ReadKeptState(path, folder / "state", other, error)) << "another folder's";
  EXPECT_EQ(error, "");
}

TEST(KeptStateTest, AFileNotOursIsSaidAndTakenAsNothingTold) {
  TempFolder folder;
  const std::string days = folder.Path();
  char real[4096];
  // The folder is put into the texts in its resolved form, since the temporary folder may be
  // reached through a link.
  ASSERT_NE(realpath(days.c_str(), real), nullptr);
  // Apart from the first, each text has the right folder and a single fault: an unknown state, a
  // negative time, a letter after the number, no time at all.
  const char* const bad[] = {
      "state storm\nlast_strike 5\n",  // no folder: not taken, silently (another's)
      "folder REAL\nstate thunder\nlast_strike 5\n",
      "folder REAL\nstate storm\nlast_strike -5\n",
      "folder REAL\nstate storm\nlast_strike 5x\n",
      "folder REAL\nstate storm\n",
  };
  for (const char* content : bad) {
    std::string text = content;
    const size_t at = text.find("REAL");
    if (at != std::string::npos) text.replace(at, 4, real);
    const std::string path = folder.Write("alert.state", text);
    // Values set beforehand show that a refused file leaves the caller's state as it was: the 7
    // must still be there.
    AlertTold told{AlertState::Quiet, 7};
    std::string error;
    EXPECT_FALSE(stormstat::ReadKeptState(path, days, told, error)) << content;
    EXPECT_EQ(told.lastStrike, 7) << content;
    // The message is expected just for the texts that name this folder.
    if (at != std::string::npos) {
      EXPECT_EQ(error, path + ": not a state this program wrote; taken as nothing told") << content;
    }
  }
}

}  // namespace
