// The live engine's loop on a real folder: every subscriber is told each
// strike once, in the order of subscription; a subscriber's descriptor,
// a signal passed on, an ending signal and Stop each do what they say,
// and nothing waits for a clock.
#include "stormstat/engine/engine.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"

namespace {

using stormstat::LiveEngine;
using stormstat::LiveNews;
using stormstat::TrueMillis;
using stormstattest::kHeader;
using stormstattest::Line;
using stormstattest::TempFolder;

constexpr TrueMillis kMinute = 60'000;

struct Recorder : stormstat::LiveSubscriber {
  Recorder(std::vector<std::string>& turnOrder, std::string who) : order(turnOrder), name(std::move(who)) {}
  void TodayEvent(const stormstat::LiveEvent&) override { ++events; }
  void Turned(const LiveNews& news) override {
    order.push_back(name);
    ++turns;
    for (const auto& strike : news.strikes) strengths.push_back(strike.strength);
    if (first < 0) first = news.first ? 1 : 0;
    if (onTurn) onTurn(turns);
  }
  std::vector<std::string>& order;
  std::string name;
  int events = 0;
  int turns = 0;
  int first = -1;
  std::vector<int> strengths;
  std::function<void(int)> onTurn;
};

// Noon of a fixed day in UTC, where the file's times are true times.
constexpr TrueMillis kNoon = 10'957LL * 86'400'000 + 12 * 60 * kMinute;  // 2000-01-01 12:00
const char* const kFile = "20000101.GEW";

TEST(LiveEngineTest, EachAppendedStrikeReachesEverySubscriberOnceInOrder) {
  stormstattest::ZoneForTest zone("UTC0");
  TempFolder folder;
  folder.Write(kFile, std::string(kHeader) + "\r\n" + Line(2000, 1, 1, 11, 50, 0, 0, 5) + "\r\n");
  LiveEngine engine(folder.Path());
  std::vector<std::string> order;
  Recorder page(order, "page"), alert(order, "alert");
  engine.Subscribe(page);
  engine.Subscribe(alert);

  const LiveNews start = engine.Turn(kNoon);
  EXPECT_TRUE(start.first);
  EXPECT_TRUE(start.strikes.empty()) << "what the file held at start is no news";
  EXPECT_EQ(start.report.today, 1u);
  folder.Append(kFile, Line(2000, 1, 1, 11, 59, 0, 0, 7) + "\r\n" + Line(2000, 1, 1, 11, 59, 30, 0, 9) + "\r\n");
  const LiveNews grown = engine.Turn(kNoon);
  EXPECT_FALSE(grown.first);
  EXPECT_TRUE(grown.changed);
  engine.Turn(kNoon + 1000);
  for (const Recorder* recorder : {&page, &alert}) {
    EXPECT_EQ(recorder->strengths, (std::vector<int>{7, 9})) << recorder->name;
    EXPECT_EQ(recorder->events, 3) << recorder->name;
    EXPECT_EQ(recorder->first, 1) << recorder->name;
  }
  EXPECT_EQ(order, (std::vector<std::string>{"page", "alert", "page", "alert", "page", "alert"}));
}

// A subscriber that ends the loop its own way on its nth turn.
TEST(LiveEngineTest, RunEndsOnStopOnAnEndingSignalAndPassesOthersOn) {
  TempFolder folder;
  struct Case {
    const char* what;
    std::function<void(LiveEngine&, int turn)> act;
    int signal;
  };
  const Case cases[] = {
      {"Stop", [](LiveEngine& engine, int turn) { if (turn == 2) engine.Stop(); }, 0},
      {"SIGUSR1 ends", [](LiveEngine&, int turn) { if (turn == 2) raise(SIGUSR1); }, SIGUSR1},
  };
  for (const Case& c : cases) {
    LiveEngine engine(folder.Path());
    ASSERT_TRUE(engine.CatchSignals({SIGUSR1}, {SIGUSR2}));
    std::vector<std::string> order;
    Recorder recorder(order, c.what);
    struct Told : stormstat::LiveSubscriber {
      void Signalled(int signal) override { signals.push_back(signal); }
      std::vector<int> signals;
    } told;
    // A passed-on signal wakes the loop at once: the turns that follow come
    // without waiting for the second.
    recorder.onTurn = [&](int turn) {
      if (turn == 1) raise(SIGUSR2);
      c.act(engine, turn);
      if (turn == 5) engine.Stop();  // a loop that went on regardless
    };
    engine.Subscribe(recorder);
    engine.Subscribe(told);
    const LiveEngine::Ending ending = engine.Run();
    EXPECT_EQ(ending.signal, c.signal) << c.what;
    EXPECT_TRUE(ending.failure.empty()) << c.what;
    EXPECT_EQ(recorder.turns, 2) << c.what;
    EXPECT_EQ(told.signals, std::vector<int>{SIGUSR2}) << c.what;
  }
  signal(SIGUSR1, SIG_DFL);
  signal(SIGUSR2, SIG_DFL);
}

TEST(LiveEngineTest, ASubscribersDescriptorWakesTheLoopAndIsReadByIt) {
  TempFolder folder;
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  struct Keys : stormstat::LiveSubscriber {
    Keys(LiveEngine& running, int keysFd) : engine(running), fd(keysFd) {}
    int Descriptor() const override { return fd; }
    void Readable() override {
      char key = 0;
      if (read(fd, &key, 1) == 1 && key == 'q') engine.Stop();
    }
    LiveEngine& engine;
    int fd;
  };
  LiveEngine engine(folder.Path());
  Keys reader(engine, keys[0]);
  std::vector<std::string> order;
  Recorder recorder(order, "view");
  recorder.onTurn = [&](int turn) {
    if (turn == 1) {
      ASSERT_EQ(write(keys[1], "xq", 2), 2);
    }
    if (turn == 5) engine.Stop();  // a loop that never read the keys
  };
  engine.Subscribe(reader);
  engine.Subscribe(recorder);
  EXPECT_EQ(engine.Run().signal, 0);
  EXPECT_EQ(recorder.turns, 2) << "x read on one wake, q on the next";
  close(keys[0]);
  close(keys[1]);
}

}  // namespace
