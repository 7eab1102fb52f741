// The VCD writer on its own: what a file holds line by line, the stamps of
// groups that come too close, the size limit, and what a signal handler's
// Close leaves on disk.
#include "platform/trace/vcd.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <set>
#include <cstdio>
#include <string>

#include "tests/trace/vcd_reader.h"

namespace {

using platform::vcd::Writer;

class VcdTest : public ::testing::Test {
 protected:
  // A file of each test's own: ctest runs them side by side.
  void SetUp() override {
    path = testing::TempDir() + testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
           std::to_string(getpid()) + ".vcd";
  }
  void TearDown() override { std::remove(path.c_str()); }

  void Create(uint64_t limit = 1000000) {
    int error = 0;
    ASSERT_TRUE(platform::vcd::Create(*w, path.c_str(), limit, kLimitComment, error)) << error;
  }

  // Two wires in one scope, a stamp-free header.
  void TwoWires(uint64_t limit = 1000000) {
    Create(limit);
    platform::vcd::BeginScope(*w, "lpt1");
    platform::vcd::AddWire(*w, "p01_strobe");
    platform::vcd::AddWire(*w, "p15_error", 1);
    platform::vcd::EndScope(*w);
    platform::vcd::EndDefinitions(*w);
  }

  void Group(uint64_t nanos, std::initializer_list<std::pair<uint16_t, bool>> changes) {
    platform::vcd::BeginChanges(*w, nanos);
    for (const auto& [wire, level] : changes) platform::vcd::Change(*w, wire, level);
    platform::vcd::EndChanges(*w);
  }

  off_t FileSize() const {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
  }

  static constexpr const char* kLimitComment = "$comment limit reached $end\n";
  std::unique_ptr<Writer> w = std::make_unique<Writer>();
  std::string path;
};

TEST_F(VcdTest, WritesTheHeaderTheStartAndOnlyTheChanges) {
  TwoWires();
  Group(1500, {{0, true}, {1, true}});  // p15_error was 1 already
  Group(2000, {{0, true}});             // nothing changed: no stamp either
  Group(2500, {{0, false}, {1, false}});
  platform::vcd::Close(*w, 9000);
  EXPECT_EQ(tracetest::ReadFile(path),
            "$scope module lpt1 $end\n"
            "$var wire 1 ! p01_strobe $end\n"
            "$var wire 1 \" p15_error $end\n"
            "$upscope $end\n"
            "$enddefinitions $end\n"
            "#0\n$dumpvars\nx!\n1\"\n$end\n"
            "#1500\n1!\n"
            "#2500\n0!\n0\"\n"
            "#9000\n");
}

// Two changes of one wire at one moment would hide the first from a viewer.
TEST_F(VcdTest, AGroupNotLaterThanTheLastIsMovedJustAfterIt) {
  TwoWires();
  Group(0, {{0, true}});
  Group(700, {{0, false}});
  Group(700, {{0, true}});
  Group(650, {{0, false}});
  platform::vcd::Close(*w, 10);
  const tracetest::Vcd vcd = tracetest::ReadVcd(path);
  ASSERT_EQ(vcd.groups.size(), 4u);
  EXPECT_EQ(vcd.groups[0].stamp, 1u);
  EXPECT_EQ(vcd.groups[1].stamp, 700u);
  EXPECT_EQ(vcd.groups[2].stamp, 701u);
  EXPECT_EQ(vcd.groups[3].stamp, 702u);
  EXPECT_TRUE(vcd.stampsRise);
}

TEST_F(VcdTest, TheLimitEndsTheFileWithItsCommentAndNoHalfGroup) {
  constexpr uint64_t kLimit = 400;
  TwoWires(kLimit);
  for (uint64_t i = 1; i <= 100; ++i) Group(i * 1000, {{0, i % 2 == 1}, {1, i % 3 == 0}});
  EXPECT_TRUE(w->limitReached);
  platform::vcd::Close(*w, 1000000);
  const std::string text = tracetest::ReadFile(path);
  EXPECT_LE(text.size(), kLimit);
  EXPECT_GT(text.size(), kLimit - 40);  // the limit is used, not left half empty
  const std::string comment = kLimitComment;
  ASSERT_GE(text.size(), comment.size());
  EXPECT_EQ(text.substr(text.size() - comment.size()), comment);
  // The last changes end in the stamp of the group left out, so that a
  // viewer shows them until then.
  const tracetest::Vcd vcd = tracetest::ReadVcd(path);
  ASSERT_GE(vcd.groups.size(), 2u);
  EXPECT_EQ(vcd.groups.back().changes, "");
  EXPECT_EQ(vcd.groups.back().stamp, vcd.groups[vcd.groups.size() - 2].stamp + 1000);
  EXPECT_FALSE(vcd.groups[vcd.groups.size() - 2].changes.empty()) << "a stamp without its changes";
}

// What a signal handler finds: the group under way is left out, the rest and
// a last stamp are on disk; a second Close changes nothing.
TEST_F(VcdTest, CloseInTheMiddleOfAGroupKeepsOnlyWholeGroups) {
  TwoWires();
  Group(100, {{0, true}});
  platform::vcd::BeginChanges(*w, 200);
  platform::vcd::Change(*w, 1, false);
  platform::vcd::Close(*w, 300);
  platform::vcd::Close(*w, 400);
  const tracetest::Vcd vcd = tracetest::ReadVcd(path);
  ASSERT_EQ(vcd.groups.size(), 2u);
  EXPECT_EQ(vcd.groups[0].changes, "p01_strobe=1");
  EXPECT_EQ(vcd.groups[1].stamp, 300u);
  EXPECT_EQ(vcd.groups[1].changes, "");
}

TEST_F(VcdTest, AnOldGroupGoesToDiskBeforeTheBufferFills) {
  TwoWires();
  const off_t header = FileSize();
  Group(1000, {{0, true}});
  platform::vcd::FlushIfOlder(*w, 1500, 1000);
  EXPECT_EQ(FileSize(), header);
  platform::vcd::FlushIfOlder(*w, 2000, 1000);
  EXPECT_GT(FileSize(), header);
}

// A FIFO that nobody reads is refused at once instead of holding the start.
TEST_F(VcdTest, AFileThatCannotBeWrittenGivesTheSystemsError) {
  int error = 0;
  EXPECT_FALSE(platform::vcd::Create(*w, "/nonexistent-dir/x.vcd", 1000, kLimitComment, error));
  EXPECT_EQ(error, ENOENT);
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_FALSE(platform::vcd::Create(*w, path.c_str(), 1000, kLimitComment, error));
  EXPECT_EQ(error, ENXIO);
}

// A disk that fills while the buffer goes out (a file size limit stands in
// for it): the file ends after a whole group with the comment that says
// why, never in half a record, and the error is kept for the program's
// last word.
TEST_F(VcdTest, AFullDiskEndsTheFileAfterAWholeGroupWithItsReason) {
  TwoWires(100000000);
  const off_t header = FileSize();
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = static_cast<rlim_t>(header + 10000);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  for (uint64_t i = 1; i <= 20000 && !w->ended; ++i) Group(i * 1000, {{0, i % 2 == 1}});
  platform::vcd::Close(*w, 99000000);
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);

  EXPECT_EQ(w->writeError, EFBIG);
  const std::string text = tracetest::ReadFile(path);
  EXPECT_LE(text.size(), static_cast<size_t>(header + 10000));
  const std::string comment = "$comment the trace ends here: it could not be written on (File too large); "
                              "the program ran on $end\n";
  ASSERT_GE(text.size(), comment.size());
  EXPECT_EQ(text.substr(text.size() - comment.size()), comment);
  const tracetest::Vcd vcd = tracetest::ReadVcd(path);
  ASSERT_GT(vcd.groups.size(), 100u) << "what the disk took is kept";
  for (size_t i = 0; i < vcd.groups.size(); ++i) {
    EXPECT_EQ(vcd.groups[i].stamp, (i + 1) * 1000) << i;
    EXPECT_EQ(vcd.groups[i].changes, i % 2 == 0 ? "p01_strobe=1" : "p01_strobe=0") << i;
  }
}

TEST(VcdWireCode, EveryWireHasACodeOfItsOwnInVcdsCharacters) {
  std::set<std::string> codes;
  for (uint16_t wire = 0; wire < platform::vcd::kMaxWires; ++wire) {
    char code[3];
    platform::vcd::WireCode(wire, code);
    for (const char* c = code; *c != '\0'; ++c) EXPECT_TRUE(*c >= '!' && *c <= '~') << wire;
    codes.insert(code);
  }
  EXPECT_EQ(codes.size(), platform::vcd::kMaxWires);
  char code[3];
  platform::vcd::WireCode(0, code);
  EXPECT_STREQ(code, "!");
  platform::vcd::WireCode(93, code);
  EXPECT_STREQ(code, "~");
  platform::vcd::WireCode(94, code);
  EXPECT_STREQ(code, "!!");
}

}  // namespace
