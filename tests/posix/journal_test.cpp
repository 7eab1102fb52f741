/*
 * Checks that Prefix gives a priority tag only for a descriptor whose device and inode match
 * JOURNAL_STREAM, and an empty string otherwise. Each test sets that variable itself from a pipe
 * made by the fixture, which saves the caller's value first and puts it back afterwards.
 */
#include "platform/posix/journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

using platform::posix::journal::Prefix;
using platform::posix::journal::Priority;

// Two pipes stand for the journal's stream and for anything else.
class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* before = std::getenv("JOURNAL_STREAM");
    hadStream = before != nullptr;
    if (hadStream) savedStream = before;
    ASSERT_EQ(pipe(journal), 0);
    ASSERT_EQ(pipe(other), 0);
  }
  void TearDown() override {
    for (int fd : {journal[0], journal[1], other[0], other[1]}) close(fd);
    // An unset variable differs from an empty one, so the flag decides between restoring and
    // removing.
    if (hadStream) {
      setenv("JOURNAL_STREAM", savedStream.c_str(), 1);
    } else {
      unsetenv("JOURNAL_STREAM");
    }
  }
  // Builds the form systemd uses for JOURNAL_STREAM: device and inode in decimal with a colon
  // between.
  std::string StreamOf(int fd) {
    struct stat info {};
    fstat(fd, &info);
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  }
  int journal[2] = {-1, -1};
  int other[2] = {-1, -1};
  bool hadStream = false;
  std::string savedStream;
};

TEST_F(JournalTest, OnlyTheJournalsStreamGetsThePriority) {
  setenv("JOURNAL_STREAM", StreamOf(journal[1]).c_str(), 1);
  EXPECT_STREQ(Prefix(journal[1], Priority::kError), "<3>");
  EXPECT_STREQ(Prefix(journal[1], Priority::kWarning), "<4>");
  EXPECT_STREQ(Prefix(journal[1], Priority::kNotice), "<5>");
  EXPECT_STREQ(Prefix(journal[1], Priority::kInfo), "<6>");
  EXPECT_STREQ(Prefix(other[1], Priority::kError), "") << "a stream redirected elsewhere";
  unsetenv("JOURNAL_STREAM");
  EXPECT_STREQ(Prefix(journal[1], Priority::kError), "") << "not run by systemd";
}

TEST_F(JournalTest, AValueThatIsNoDeviceAndInodeIsNoJournal) {
  const std::string right = StreamOf(journal[1]);
  // With right as 14:502 the values are empty, 14, 14:502x, 14:502:1 and x:502. The last four keep
  // part of the true pair, so a parse that ignored missing or trailing text could still match.
  for (const std::string& value : {std::string(""), right.substr(0, right.find(':')), right + "x", right + ":1",
                                   std::string("x:") + right.substr(right.find(':') + 1)}) {
    setenv("JOURNAL_STREAM", value.c_str(), 1);
    EXPECT_STREQ(Prefix(journal[1], Priority::kError), "") << "JOURNAL_STREAM=" << value;
  }
}

}  // namespace
