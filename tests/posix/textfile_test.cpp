// The DOS text files against a real temporary directory for drive C:.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/posix/syncer.h"
#include "platform/posix/textfiles.h"
#include "platform/textfile.h"

using namespace lpt::literals;

namespace {

namespace fs = std::filesystem;
using namespace platform;

// ---- path mapping ----

struct PathCase {
  // Becomes the test's suffix through the lambda at INSTANTIATE_TEST_SUITE_P, so it must be unique
  // in the table and hold only what GoogleTest takes in a name: no spaces, dots or dashes.
  const char* name;
  const char* dosPath;
  // May be null: then there is no directory for drive C at all, which is refused just like an
  // empty one.
  const char* driveC;
  // The DOS error number expected, 0 where the path can be mapped.
  uint16_t error;
  // Compared only where `error` is 0; the refused rows leave it empty.
  const char* mapped;
};

class PathMapping : public testing::TestWithParam<PathCase> {};

TEST_P(PathMapping, MapsUnderDriveCOrRefuses) {
  const PathCase& c = GetParam();
  char out[platform::posix::files::kMaxPathLength];
  const lpt::TextView path(c.dosPath, static_cast<uint16_t>(std::strlen(c.dosPath)));
  EXPECT_EQ(platform::posix::files::MapDosPath(path, c.driveC, out, sizeof out), c.error);
  if (c.error == 0) {
    EXPECT_STREQ(out, c.mapped);
  }
}

// Each refusal gives 3, DOS's "path not found". In the mapped rows the drive letter goes,
// backslashes become slashes and the rest is hung below driveC: "c:\\.\\a" with "/d" gives "/d/a".
// A ".." is refused outright and not resolved, so no path can climb out of the directory that
// stands for the drive.
const PathCase kPathCases[] = {
    {"LogFile", "c:\\Zorodavi\\19990714.GEW", "/home/u", 0, "/home/u/Zorodavi/19990714.GEW"},
    {"UpperCaseDrive", "C:\\Zorodavi\\x.GEW", "/home/u", 0, "/home/u/Zorodavi/x.GEW"},
    {"SlashesToo", "c:/a/b", "/d", 0, "/d/a/b"},
    {"TrailingSlashOfDriveC", "c:\\a", "/d//", 0, "/d/a"},
    {"RootAsDriveC", "c:\\a", "/", 0, "/a"},
    {"DotIsSkipped", "c:\\.\\a", "/d", 0, "/d/a"},
    {"CaseKept", "c:\\ZoroDavi\\Log.gew", "/d", 0, "/d/ZoroDavi/Log.gew"},
    {"ParentRefused", "c:\\Zorodavi\\..\\..\\etc\\passwd", "/d", 3, ""},
    {"OtherDriveRefused", "d:\\x", "/d", 3, ""},
    {"NoDriveRefused", "Zorodavi\\x", "/d", 3, ""},
    {"DriveRelativeRefused", "c:x", "/d", 3, ""},
    {"DriveAloneRefused", "c:\\", "/d", 3, ""},
    {"EmptyNameRefused", "c:\\a\\\\b", "/d", 3, ""},
    {"FolderPathRefused", "c:\\a\\", "/d", 3, ""},
    {"ControlCharacterRefused", "c:\\a\nb", "/d", 3, ""},
    {"WildcardRefused", "c:\\*.GEW", "/d", 3, ""},
    {"NoDriveCDirectory", "c:\\a", nullptr, 3, ""},
    {"EmptyDriveCDirectory", "c:\\a", "", 3, ""},
};

INSTANTIATE_TEST_SUITE_P(Paths, PathMapping, testing::ValuesIn(kPathCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(PathMappingText, NamesBeyondAsciiBecomeUtf8) {
  char out[platform::posix::files::kMaxPathLength];
  // The literal holds code page 437, one byte for each umlaut (ü is 0x81), while the path expected
  // below has two UTF-8 bytes for it.
  EXPECT_EQ(platform::posix::files::MapDosPath("c:\\Grüße.txt"_cp, "/d", out, sizeof out), 0);
  EXPECT_STREQ(out, "/d/Grüße.txt");
}

TEST(PathMappingText, TooLongIsRefused) {
  // The mapped path, /home/u/Zorodavi/19990714.GEW, has 29 characters and needs 30 bytes with its
  // final zero. It must be refused whole, with an empty string left behind, because a path cut
  // short would name another file.
  char out[16];
  EXPECT_EQ(platform::posix::files::MapDosPath("c:\\Zorodavi\\19990714.GEW", "/home/u", out, sizeof out), 3);
  EXPECT_STREQ(out, "");
}

// ---- files on disk ----

class TextFiles : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the X's, so this has to be an array of its own and not a
    // pointer to a literal.
    char name[] = "/tmp/posix_textfile_test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    drive_ = name;
    fs::create_directory(drive_ / "Zorodavi");
    setenv("LPT_DRIVE_C", drive_.c_str(), 1);
  }
  void TearDown() override {
    // Comes first: the sync runs on another thread and may still be using the function a test put
    // in, or a file below drive_. Only when it is done can the function be changed and the
    // directory removed.
    platform::posix::syncer::Finish();
    platform::posix::syncer::SetSyncFunction(nullptr);
    char path[platform::posix::files::kMaxPathLength];
    platform::posix::syncer::TakeFailure(path);  // none left for the next test
    platform::posix::files::SetWriteFunction(nullptr);
    fs::permissions(drive_, fs::perms::owner_all);
    fs::remove_all(drive_);
    unsetenv("LPT_DRIVE_C");
  }
  // The bytes as they are on disk, line ends included. A file that cannot be opened reads as empty
  // text, so where existence matters a test asks for it separately.
  std::string Content(const char* name) {
    std::ifstream file(drive_ / "Zorodavi" / name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  fs::path drive_;
};

constexpr lpt::TextView kLog = "c:\\Zorodavi\\19990714.GEW";

TEST_F(TextFiles, CreateWriteCloseGivesCrLfLinesInCodePage437) {
  EXPECT_FALSE(FileExists(kLog));
  FileHandle handle = -1;
  ASSERT_EQ(FileCreate(kLog, handle), 0);
  EXPECT_EQ(FileWriteLine(handle, "Blitze am 14.07.1999"_cp), 0);
  EXPECT_EQ(FileWriteLine(handle, "Stärke 42"_cp), 0);
  EXPECT_EQ(FileClose(handle), 0);
  EXPECT_TRUE(FileExists(kLog));
  // The ä must be the single byte 0x84 of code page 437 and not UTF-8's two. The CR LF comes from
  // FileWriteLine; the caller passes the bare line.
  EXPECT_EQ(Content("19990714.GEW"), "Blitze am 14.07.1999\r\nSt\x84rke 42\r\n");
  EXPECT_EQ(fs::status(drive_ / "Zorodavi" / "19990714.GEW").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(TextFiles, AppendAddsAtTheEndAndCreateStartsAfresh) {
  FileHandle handle = -1;
  ASSERT_EQ(FileCreate(kLog, handle), 0);
  ASSERT_EQ(FileWriteLine(handle, "eins"), 0);
  ASSERT_EQ(FileClose(handle), 0);
  ASSERT_EQ(FileOpenAppend(kLog, handle), 0);
  ASSERT_EQ(FileWriteLine(handle, "zwei"), 0);
  ASSERT_EQ(FileClose(handle), 0);
  EXPECT_EQ(Content("19990714.GEW"), "eins\r\nzwei\r\n");
  // The file has two lines by now, so the empty content below shows that creating over an existing
  // file cuts it to nothing.
  ASSERT_EQ(FileCreate(kLog, handle), 0);
  ASSERT_EQ(FileClose(handle), 0);
  EXPECT_EQ(Content("19990714.GEW"), "");
}

TEST_F(TextFiles, LongLineIsWrittenWhole) {
  const std::string text(255, 'x');
  FileHandle handle = -1;
  ASSERT_EQ(FileCreate(kLog, handle), 0);
  ASSERT_EQ(FileWriteLine(handle, lpt::TextView(text.data(), 255)), 0);
  ASSERT_EQ(FileClose(handle), 0);
  // 257 bytes on disk: the line end comes on top of the 255 characters and takes none of their
  // room.
  EXPECT_EQ(Content("19990714.GEW"), text + "\r\n");
}

TEST_F(TextFiles, MissingFileOnAppendIs2AndMissingFolderIs3) {
  // Starts with a value that is not -1, so the check after the failed open shows that the open
  // itself has set the handle to -1.
  FileHandle handle = 7;
  EXPECT_EQ(FileOpenAppend(kLog, handle), 2);
  EXPECT_EQ(handle, -1);
  // fs::remove takes away only an empty folder, and this one is empty because the failed append
  // has created nothing.
  fs::remove(drive_ / "Zorodavi");
  EXPECT_EQ(FileOpenAppend(kLog, handle), 3);
  EXPECT_EQ(FileCreate(kLog, handle), 3);
  EXPECT_FALSE(fs::exists(drive_ / "Zorodavi")) << "folders are never created";
  // Even after a failure LastPath gives the mapped Linux path, not the DOS one.
  EXPECT_EQ(std::string(platform::posix::files::LastPath()), (drive_ / "Zorodavi" / "19990714.GEW").string());
}

TEST_F(TextFiles, FolderThatIsAFileIs3) {
  fs::remove(drive_ / "Zorodavi");
  std::ofstream(drive_ / "Zorodavi") << "no folder";
  FileHandle handle = -1;
  EXPECT_EQ(FileCreate(kLog, handle), 3);
  EXPECT_EQ(FileOpenAppend(kLog, handle), 3);
}

TEST_F(TextFiles, FileThatIsAFolderIs5) {
  fs::create_directory(drive_ / "Zorodavi" / "19990714.GEW");
  EXPECT_FALSE(FileExists(kLog));
  FileHandle handle = -1;
  EXPECT_EQ(FileCreate(kLog, handle), 5);
  EXPECT_EQ(FileOpenAppend(kLog, handle), 5);
}

TEST_F(TextFiles, ReadOnlyFolderIs5) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders; see FolderWhereNobodyMayCreateIs5";
  // Without the write bit the folder can still be entered and searched, but no new name can be
  // made in it: the open fails with EACCES, which maps to 5.
  fs::permissions(drive_ / "Zorodavi", fs::perms::owner_read | fs::perms::owner_exec);
  FileHandle handle = -1;
  EXPECT_EQ(FileCreate(kLog, handle), 5);
}

TEST_F(TextFiles, FolderWhereNobodyMayCreateIs5) {
  // sysfs refuses new files even to root, so this holds where the tests run
  // as root; a build chroot may not have it mounted.
  struct statfs mounted {};
  constexpr decltype(mounted.f_type) kSysfsMagic = 0x62656572;
  if (statfs("/sys/kernel", &mounted) != 0 || mounted.f_type != kSysfsMagic) {
    GTEST_SKIP() << "/sys is not mounted here: no folder refuses new files to everybody";
  }
  // With /sys as drive C, c:\kernel becomes /sys/kernel. TearDown goes by drive_ and not by this
  // variable, so it still removes only the temporary directory.
  setenv("LPT_DRIVE_C", "/sys", 1);
  FileHandle handle = -1;
  EXPECT_EQ(FileCreate("c:\\kernel\\19990714.GEW", handle), 5);
  EXPECT_EQ(std::string(platform::posix::files::LastPath()), "/sys/kernel/19990714.GEW");
}

TEST_F(TextFiles, NoDirectoryForDriveCIs3) {
  unsetenv("LPT_DRIVE_C");
  const char* home = std::getenv("HOME");
  // A copy, because the pointer from getenv need not stay valid once the environment is changed.
  const std::string savedHome = home != nullptr ? home : "";
  unsetenv("HOME");
  FileHandle handle = -1;
  EXPECT_EQ(FileCreate(kLog, handle), 3);
  // With neither variable set there is no directory to map to, so LastPath gives the DOS path as
  // it was passed.
  EXPECT_EQ(std::string(platform::posix::files::LastPath()), "c:\\Zorodavi\\19990714.GEW");
  if (home != nullptr) setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(TextFiles, HomeStandsForDriveCByDefault) {
  unsetenv("LPT_DRIVE_C");
  const char* home = std::getenv("HOME");
  const std::string savedHome = home != nullptr ? home : "";
  // The temporary directory plays the home directory, so the real one is not touched.
  setenv("HOME", drive_.c_str(), 1);
  FileHandle handle = -1;
  EXPECT_EQ(FileCreate(kLog, handle), 0);
  EXPECT_EQ(FileClose(handle), 0);
  EXPECT_TRUE(fs::exists(drive_ / "Zorodavi" / "19990714.GEW"));
  setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(TextFiles, FullDiskOnWriteIs101) {
  // /dev/full can be opened like a file, but each write to it fails with ENOSPC. The error
  // therefore shows up at the write, and the close after it still succeeds.
  fs::create_symlink("/dev/full", drive_ / "Zorodavi" / "19990714.GEW");
  FileHandle handle = -1;
  ASSERT_EQ(FileOpenAppend(kLog, handle), 0);
  EXPECT_EQ(FileWriteLine(handle, "Blitz"), 101);
  EXPECT_EQ(FileClose(handle), 0);
}

TEST_F(TextFiles, HandlesNotGivenOutAre6) {
  // 1 is the process's standard output and 0 below its standard input. Both are valid Linux
  // descriptors, so the refusal must come from the handles FileCreate and FileOpenAppend gave out,
  // not from the kernel.
  EXPECT_EQ(FileWriteLine(1, "to the terminal?"), 6);  // never the program's own output
  EXPECT_EQ(FileClose(0), 6);
  FileHandle handle = -1;
  ASSERT_EQ(FileCreate(kLog, handle), 0);
  ASSERT_EQ(FileClose(handle), 0);
  EXPECT_EQ(FileClose(handle), 6);
  EXPECT_EQ(FileWriteLine(handle, "x"), 6);
}

TEST_F(TextFiles, SeventeenthOpenFileIs4) {
  FileHandle handles[16];
  // All sixteen open the same file: the limit counts handles, not different files. Closing them
  // must make room again, as the last create shows.
  for (FileHandle& handle : handles) ASSERT_EQ(FileCreate(kLog, handle), 0);
  FileHandle extra = -1;
  EXPECT_EQ(FileCreate(kLog, extra), 4);
  for (FileHandle handle : handles) EXPECT_EQ(FileClose(handle), 0);
  EXPECT_EQ(FileCreate(kLog, extra), 0);
  EXPECT_EQ(FileClose(extra), 0);
}

// ---- the write system call as a test sees it ----

int writeCalls = 0;
// The errno that FailingWrite gives. Like writeCalls it outlives a test, so a test that uses
// FailingWrite sets both first.
int failWith = 0;

// Takes at most 3 bytes a call and is interrupted every other call.
ssize_t ChoppyWrite(int fd, const void* bytes, size_t count) {
  // Odd calls write and even ones fail with EINTR, so the first call always gets something out.
  if (++writeCalls % 2 == 0) {
    errno = EINTR;
    return -1;
  }
  return write(fd, bytes, count < 3 ? count : 3);
}

// Writes half, then fails with `failWith`.
ssize_t FailingWrite(int fd, const void* bytes, size_t count) {
  // A short write is no error yet: the caller has to come back for the rest, and that second call
  // is the one that fails.
  if (++writeCalls == 1) return write(fd, bytes, count / 2);
  errno = failWith;
  return -1;
}

ssize_t WritesNothing(int, const void*, size_t) { return 0; }

TEST_F(TextFiles, DeleteRemovesTheFileAndNamesAMissingOne) {
  FileHandle handle = -1;
  ASSERT_EQ(FileCreate(kLog, handle), 0);
  ASSERT_EQ(FileClose(handle), 0);
  EXPECT_EQ(FileDelete(kLog), 0);
  EXPECT_FALSE(FileExists(kLog));
  EXPECT_EQ(FileDelete(kLog), 2);
  EXPECT_EQ(FileDelete("d:\\Zorodavi\\19990714.GEW"), 3);
}

TEST_F(TextFiles, ShortAndInterruptedWritesAreCarriedOn) {
  writeCalls = 0;
  platform::posix::files::SetWriteFunction(ChoppyWrite);
  FileHandle handle = -1;
  ASSERT_EQ(FileCreate(kLog, handle), 0);
  EXPECT_EQ(FileWriteLine(handle, "14.07.1999 12:34:56,78  42"), 0);
  EXPECT_EQ(FileClose(handle), 0);
  EXPECT_EQ(Content("19990714.GEW"), "14.07.1999 12:34:56,78  42\r\n");
  // The line has 28 bytes with its CR LF. At 3 a call that takes 10 writes with 9 interruptions
  // between them, 19 calls.
  EXPECT_GT(writeCalls, 10);
}

struct WriteFailure {
  int errorNumber;
  uint16_t dosError;
};

class FailedWrite : public TextFiles, public testing::WithParamInterface<WriteFailure> {};

TEST_P(FailedWrite, GivesItsDosError) {
  writeCalls = 0;
  failWith = GetParam().errorNumber;
  platform::posix::files::SetWriteFunction(FailingWrite);
  FileHandle handle = -1;
  ASSERT_EQ(FileCreate(kLog, handle), 0);
  EXPECT_EQ(FileWriteLine(handle, "Blitz"), GetParam().dosError);
  // The write has already told its error, so the close does not tell it again.
  EXPECT_EQ(FileClose(handle), 0);
}

// The disk fills in the middle of a line: the half that went out is taken
// back, so the next run does not append onto a broken line.
TEST_F(TextFiles, FailedWriteLeavesNoHalfLine) {
  FileHandle handle = -1;
  ASSERT_EQ(FileCreate(kLog, handle), 0);
  ASSERT_EQ(FileWriteLine(handle, "Kopf"), 0);
  // Must be 0 here: with a count left over from an earlier test FailingWrite would fail at once,
  // no half line would reach the file and the test would prove nothing.
  writeCalls = 0;
  failWith = ENOSPC;
  platform::posix::files::SetWriteFunction(FailingWrite);
  EXPECT_EQ(FileWriteLine(handle, "1999/07/14 @ 15:32:07:450   15.535403  =  42"), 101);
  platform::posix::files::SetWriteFunction(nullptr);
  EXPECT_EQ(FileClose(handle), 0);
  EXPECT_EQ(Content("19990714.GEW"), "Kopf\r\n");
}

INSTANTIATE_TEST_SUITE_P(Errors, FailedWrite,
                         testing::Values(WriteFailure{ENOSPC, 101}, WriteFailure{EDQUOT, 101},
                                         WriteFailure{EFBIG, 101}, WriteFailure{EIO, 101},
                                         WriteFailure{EBADF, 6}, WriteFailure{EPERM, 5}));

TEST_F(TextFiles, WriteThatTakesNothingIs101) {
  // A result of 0 is neither an error nor progress. A loop that looked only for -1 would call
  // again for ever, so 0 has to end the line with 101.
  platform::posix::files::SetWriteFunction(WritesNothing);
  FileHandle handle = -1;
  ASSERT_EQ(FileCreate(kLog, handle), 0);
  EXPECT_EQ(FileWriteLine(handle, "Blitz"), 101);
  EXPECT_EQ(FileClose(handle), 0);
}

// ---- the sync to the medium, off the caller's path ----

std::atomic<bool> syncEntered{false};
// Set by the test and read on the thread that syncs, hence atomic. Once set it stays set, so later
// syncs pass through HeldSync without waiting.
std::atomic<bool> syncReleased{false};
std::atomic<int> syncCalls{0};
// Needs no atomic: the test sets it after Finish, when no sync is running, and before FailingSync
// is put in.
int syncFailsWith = 0;

// A disk that takes its time: holds the sync until the test lets it go (at
// most 10 s, so that a broken test still ends).
int HeldSync(int fd) {
  syncEntered = true;
  ++syncCalls;
  for (int i = 0; i < 10000 && !syncReleased; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return fsync(fd);
}

int FailingSync(int) {
  ++syncCalls;
  errno = syncFailsWith;
  return -1;
}

// Gives the flag's last state, so running out of time, after about 10 s, fails the caller's
// assertion instead of hanging the test.
bool WaitFor(const std::atomic<bool>& flag) {
  for (int i = 0; i < 10000 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return flag;
}

TEST_F(TextFiles, CloseDoesNotWaitForTheSyncAndTheLineIsInTheFileAtOnce) {
  syncEntered = false;
  syncReleased = false;
  syncCalls = 0;
  platform::posix::syncer::SetSyncFunction(HeldSync);
  FileHandle handle = -1;
  ASSERT_EQ(FileCreate(kLog, handle), 0);
  ASSERT_EQ(FileWriteLine(handle, "Kopf"), 0);
  ASSERT_EQ(FileClose(handle), 0);
  // The first sync must have begun before more lines are written. Otherwise it could cover them as
  // well, and the number of syncs checked at the end would depend on timing.
  ASSERT_TRUE(WaitFor(syncEntered));
  // While the disk holds that sync, the program goes on writing.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(FileOpenAppend(kLog, handle), 0);
    ASSERT_EQ(FileWriteLine(handle, "Blitz"), 0);
    ASSERT_EQ(FileClose(handle), 0);
  }
  EXPECT_EQ(Content("19990714.GEW"), "Kopf\r\nBlitz\r\nBlitz\r\nBlitz\r\n");
  EXPECT_TRUE(platform::posix::syncer::Busy());
  // Before Finish, which waits for the running sync: the other way round it would sit out
  // HeldSync's full 10 s.
  syncReleased = true;
  platform::posix::syncer::Finish();
  EXPECT_FALSE(platform::posix::syncer::Busy());
  // The closes that came while one sync ran wait for one more, not three.
  EXPECT_EQ(syncCalls, 3) << "the file, its folder, then the lines after the first sync began";
}

struct SyncFailure {
  int errorNumber;
  // 0 where the failure is not to be reported and the next open simply succeeds.
  uint16_t dosError;
};

class FailedSync : public TextFiles, public testing::WithParamInterface<SyncFailure> {};

// The sync ran after FileClose had returned: its failure is the error of
// the next file step, once, and what was written stays in the file.
TEST_P(FailedSync, IsTheNextOpensErrorOnce) {
  FileHandle handle = -1;
  ASSERT_EQ(FileCreate(kLog, handle), 0);
  ASSERT_EQ(FileWriteLine(handle, "Kopf"), 0);
  ASSERT_EQ(FileClose(handle), 0);
  // The file's creation is synced with the real call first, so the failure that follows belongs to
  // the appended line alone.
  platform::posix::syncer::Finish();
  syncFailsWith = GetParam().errorNumber;
  platform::posix::syncer::SetSyncFunction(FailingSync);
  ASSERT_EQ(FileOpenAppend(kLog, handle), 0);
  ASSERT_EQ(FileWriteLine(handle, "Blitz"), 0);
  ASSERT_EQ(FileClose(handle), 0);
  // Waits until the failure has been noted; without it the next open could come too early to see
  // it.
  platform::posix::syncer::Finish();
  // Back to the real sync, or the close at the end of this test would leave a second failure
  // behind.
  platform::posix::syncer::SetSyncFunction(nullptr);
  EXPECT_EQ(FileOpenAppend(kLog, handle), GetParam().dosError);
  if (GetParam().dosError != 0) {
    EXPECT_NE(std::string(platform::posix::files::LastPath()).find("19990714.GEW"), std::string::npos);
    EXPECT_TRUE(platform::posix::files::SyncFailureTold());
    // The refused open gave no handle, so this second one supplies it for the close below. Where
    // the expected error is 0, the first open has already done so.
    ASSERT_EQ(FileOpenAppend(kLog, handle), 0) << "told once";
  }
  EXPECT_EQ(FileClose(handle), 0);
  EXPECT_EQ(Content("19990714.GEW"), "Kopf\r\nBlitz\r\n");
}

// EINVAL and EROFS are what fsync gives for a file that does not support syncing. That says
// nothing about lost data, so they count as success.
INSTANTIATE_TEST_SUITE_P(Errors, FailedSync,
                         testing::Values(SyncFailure{EIO, 101}, SyncFailure{ENOSPC, 101},
                                         SyncFailure{EDQUOT, 101}, SyncFailure{EBADF, 6},
                                         SyncFailure{EINVAL, 0}, SyncFailure{EROFS, 0}));

// ---- errno on opening, where no real case can be made (tests run as root) ----

TEST(OpenErrors, MapToDosErrors) {
  using platform::posix::files::Step;
  // ENOENT gives 3 here, although appending to a missing file in an existing folder gives 2: the
  // errno alone cannot tell a missing file from a missing folder.
  const struct {
    int errorNumber;
    uint16_t dosError;
  } cases[] = {{ENOENT, 3}, {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {ELOOP, 3},   {EACCES, 5},
               {EPERM, 5},  {EROFS, 5},   {EISDIR, 5},       {EMFILE, 4},  {ENFILE, 4},
               {ENOSPC, 101}, {EDQUOT, 101}, {EIO, 5},        {ENXIO, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(platform::posix::files::DosErrorOf(c.errorNumber, Step::kOpen), c.dosError) << strerror(c.errorNumber);
  }
  // The same EIO is 5 on opening, as in the table above: the step decides, not the errno alone.
  EXPECT_EQ(platform::posix::files::DosErrorOf(EIO, Step::kClose), 101);
}

}  // namespace
