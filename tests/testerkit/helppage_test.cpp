// The register help page, as both testers show it on F1.
#include <gtest/gtest.h>

#include <string>

#include "testerkit/helppage.h"
#include "platform/console.h"
#include "platform/fake/fake.h"
#include "platform/keyboard.h"
#include "tests/support/program_fixture.h"
#include "tests/support/screens.h"

namespace {

using programtest::kBright;
using programtest::kNormal;

TEST(RegisterHelp, PageWaitsForAKeyWithTheCursorHidden) {
  platform::fake::Reset();
  platform::fake::Run([] {
    platform::GotoXY(1, 24);
    platform::WriteChars("the caller's screen");
    testerkit::ShowRegisterHelp();
  });
  screentest::ExpectFakeScreen("register_help");  // the caller's screen cleared first
  EXPECT_EQ(platform::fake::AttrAt(32, 24), kBright);
  EXPECT_EQ(platform::fake::AttrAt(2, 1), kNormal);
  EXPECT_TRUE(platform::fake::CursorHidden());
  EXPECT_TRUE(platform::fake::Writes().empty());
}

// The ending key is read whole: an extended key leaves no second code for
// the caller's loop to take as a command.
TEST(RegisterHelp, AnyKeyEndsThePageAndIsTakenWhole) {
  for (const bool extended : {false, true}) {
    platform::fake::Reset();
    if (extended) {
      platform::fake::PushExtended(platform::kKeyDelete);
    } else {
      platform::fake::PushKey('S');
    }
    const platform::fake::RunResult result = platform::fake::Run([] { testerkit::ShowRegisterHelp(); });
    EXPECT_EQ(result.end, platform::fake::RunResult::End::Returned) << extended;
    EXPECT_EQ(platform::fake::PendingKeys(), 0u) << extended;
  }
}

}  // namespace
