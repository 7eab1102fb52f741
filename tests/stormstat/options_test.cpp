// The command line: which combinations are taken, and the words for the
// ones that are not.
#include "stormstat/front/options.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using stormstat::Output;

// ParseOptions gets only the words of the command line, and no words at all mean the table with no
// paths. The cases also fix precedence: --help wins over the --csv before it, and the --bogus
// after it, refused in the next test when it stands alone, does no harm here. --csv with --day
// gives Csv whichever of the two comes first. After -- a word that looks like an option is a path,
// and so is a lone -.
TEST(OptionsTest, TakesOutputsDaysAndPaths) {
  const struct {
    std::vector<std::string> arguments;
    Output output;
    // The words left once options have taken their values, in the order given: "--svg", "out.svg"
    // leaves none, while "--follow", "dir" leaves "dir", because --follow takes no value.
    std::vector<std::string> paths;
  } cases[] = {
      {{}, Output::Table, {}},
      {{"a", "b/"}, Output::Table, {"a", "b/"}},
      {{"--day", "2000-02-29", "x"}, Output::Day, {"x"}},
      {{"--csv", "--day=2000-02-29"}, Output::Csv, {}},
      {{"--day=2000-02-29", "--csv"}, Output::Csv, {}},
      {{"--svg", "out.svg", "--from", "2000-01-01"}, Output::Svg, {}},
      {{"--follow", "dir"}, Output::Follow, {"dir"}},
      {{"--csv", "--help", "--bogus"}, Output::Help, {}},
      {{"--version", "x"}, Output::Version, {}},
      {{"--", "--csv"}, Output::Table, {"--csv"}},
      {{"-"}, Output::Table, {"-"}},
      {{"--storms", "--gap", "45", "d"}, Output::Storms, {"d"}},
      // The address is --listen's or --serve='s: a word after --serve is
      // a path to the parser.
      {{"--serve", "8080", "d"}, Output::Serve, {"8080", "d"}},
      {{"--serve", "--listen", "8080", "d"}, Output::Serve, {"d"}},
      {{"--serve=[::]:80", "--mqtt", "h", "d"}, Output::Serve, {"d"}},
  };
  for (const auto& c : cases) {
    // Each case starts from fresh options, so an output or path set by one case cannot make the
    // next one pass.
    stormstat::Options options;
    std::string error;
    // A refused case ends the whole test here, since ASSERT_TRUE returns from the test body;
    // comparing the fields after a failed parse would say nothing.
    ASSERT_TRUE(stormstat::ParseOptions(c.arguments, options, error)) << error;
    EXPECT_EQ(options.output, c.output) << c.arguments.size();
    EXPECT_EQ(options.paths, c.paths);
  }
  stormstat::Options options;
  std::string error;
  // A single day is kept as a range whose two ends are equal, so from and to must both be set by
  // --day. The year 2000 is a leap year, being divisible by 400, so the 29th is a real date; the
  // next test has 2023-02-29 refused.
  ASSERT_TRUE(stormstat::ParseOptions({"--day", "2000-02-29"}, options, error));
  // The extra parentheses are needed: without them the preprocessor would take the commas inside
  // the braces as separators of the macro's arguments.
  EXPECT_EQ(options.range.from, (stormstat::Date{2000, 2, 29}));
  EXPECT_EQ(options.range.to, (stormstat::Date{2000, 2, 29}));
}

// Each message is compared whole, so a change of wording in the parser needs the same change here.
// Of two outputs the message names the one given later: "--storms", "--csv" complains of --csv.
// Values are checked at both ends of what is allowed, such as --gap=0 under the minimum of 1 and
// port 70000 over what a port can be, and with trailing characters, as in 12x and 1e3, so that a
// number read only in part is not accepted.
TEST(OptionsTest, RefusesWhatCannotBeFollowed) {
  const struct {
    std::vector<std::string> arguments;
    // The full text expected, without the "stormstat: " that stands before messages of a report.
    const char* error;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x"}, "unknown option -x"},
      {{"--day"}, "--day needs a value"},
      {{"--day", "2023-02-29"}, "--day needs a date YYYY-MM-DD, not \"2023-02-29\""},
      {{"--from=1999/07/14"}, "--from needs a date YYYY-MM-DD, not \"1999/07/14\""},
      {{"--csv=yes"}, "--csv takes no value"},
      {{"--storms", "--gap=0"}, "--gap needs minutes from 1 to 1440, not \"0\""},
      {{"--storms", "--gap", "12x"}, "--gap needs minutes from 1 to 1440, not \"12x\""},
      {{"--gap", "10"}, "--gap goes with --storms"},
      {{"--utc"}, "--utc goes with --csv"},
      {{"--by", "week"}, "--by needs month or year, not \"week\""},
      {{"--by=month", "--strengths"}, "--strengths cannot go with another output option"},
      {{"--storms", "--csv"}, "--csv cannot go with another output option"},
      {{"--svg="}, "--svg needs a file name"},
      {{"--csv", "--svg", "x.svg"}, "--svg cannot go with another output option"},
      {{"--follow", "--csv"}, "--csv cannot go with another output option"},
      {{"--day", "2000-01-01", "--to", "2000-02-01"}, "--day cannot go with --from or --to"},
      {{"--from", "2000-02-01", "--to", "2000-01-31"}, "--to 2000-01-31 is before --from 2000-02-01"},
      {{"--follow", "--from", "2000-01-01"}, "--follow shows today: it cannot go with --day, --from or --to"},
      {{"--follow", "a", "b"}, "--follow watches one folder"},
      {{"--watch", "a", "b"}, "--watch watches one folder"},
      {{"--alert-strikes", "3"}, "the alert options go with --follow, --watch or --serve"},
      {{"--listen", "8080"}, "--listen goes with --serve"},
      {{"--serve", "--listen="}, "--listen needs an address [ADDR:]PORT"},
      {{"--serve", "--day", "2000-01-01"}, "--serve shows every day: it cannot go with --day, --from or --to"},
      {{"--follow", "--on-alert", "/bin/true"}, "--on-alert, --on-clear and --mqtt go with --watch or --serve"},
      {{"--watch", "--mqtt-auth", "f"}, "--mqtt-topic, --mqtt-auth, --mqtt-cafile and --mqtt-station go with --mqtt"},
      {{"--watch", "--alert-strikes", "0"}, "--alert-strikes needs a number of 1 to 100000, not \"0\""},
      {{"--watch", "--alert-strikes=1e3"}, "--alert-strikes needs a number of 1 to 100000, not \"1e3\""},
      {{"--watch", "--alert-strikes", "99999999999"},
       "--alert-strikes needs a number of 1 to 100000, not \"99999999999\""},
      {{"--watch", "--clear-after", "2d"},
       "--clear-after needs a duration of 1s to 24h such as 90s, 10m or 2h, not \"2d\""},
      {{"--watch", "--alert-window"}, "--alert-window needs a value"},
      {{"--watch", "--on-clear="}, "--on-clear needs a program"},
      {{"--watch", "--mqtt", "host:"}, "--mqtt needs HOST, HOST:PORT or [ADDRESS]:PORT, not \"host:\""},
      {{"--watch", "--mqtt", "host:70000"}, "--mqtt needs HOST, HOST:PORT or [ADDRESS]:PORT, not \"host:70000\""},
      {{"--watch", "--mqtt", "::1"}, "--mqtt needs HOST, HOST:PORT or [ADDRESS]:PORT, not \"::1\""},
      {{"--watch", "--mqtt", "[::1"}, "--mqtt needs HOST, HOST:PORT or [ADDRESS]:PORT, not \"[::1\""},
      {{"--watch", "--mqtt", "h", "--mqtt-topic", "a/#"},
       "--mqtt-topic needs a topic prefix without +, # or a / at the end, not \"a/#\""},
      {{"--watch", "--mqtt", "h", "--mqtt-topic", "a/"},
       "--mqtt-topic needs a topic prefix without +, # or a / at the end, not \"a/\""},
      {{"--watch", "--mqtt", "h", "--mqtt-station", "Roof"},
       "--mqtt-station needs an id of lower-case letters, digits, - and _ (at most 64), not \"Roof\""},
      {{"--watch", "--mqtt", "h", "--mqtt-station", "roof/1"},
       "--mqtt-station needs an id of lower-case letters, digits, - and _ (at most 64), not \"roof/1\""},
      {{"--watch", "--mqtt-station", "roof"},
       "--mqtt-topic, --mqtt-auth, --mqtt-cafile and --mqtt-station go with --mqtt"},
  };
  for (const auto& c : cases) {
    stormstat::Options options;
    std::string error;
    // A case wrongly accepted prints the refusal that was expected, and the loop goes on, so one
    // run shows all the cases that differ.
    EXPECT_FALSE(stormstat::ParseOptions(c.arguments, options, error)) << c.error;
    // One side is a std::string, so this compares the text and not the pointers.
    EXPECT_EQ(error, c.error);
  }
}

// One long command line sets nearly every alert option at once, mixing the two spellings "--name
// value" and "--name=value", to show that neither swallows its neighbour. "dir" follows --watch
// directly and must still end up as a path.
TEST(OptionsTest, TakesTheAlertsSettingsAndWhereItsChangesGo) {
  stormstat::Options options;
  std::string error;
  ASSERT_TRUE(stormstat::ParseOptions({"--watch", "dir", "--alert-strikes", "3", "--alert-window=90s", "--clear-after",
                                       "1h", "--on-alert", "/usr/local/bin/warn", "--on-clear=/bin/true", "--mqtt",
                                       "broker.lan:1884", "--mqtt-topic", "house/storm", "--mqtt-auth", "/etc/a",
                                       "--mqtt-station", "roof_2"},
                                      options, error))
      << error;
  EXPECT_EQ(options.output, Output::Watch);
  EXPECT_EQ(options.paths, std::vector<std::string>{"dir"});
  const stormstat::AlertOptions& alert = options.alert;
  EXPECT_EQ(alert.settings.strikes, 3);
  // Durations are kept in milliseconds: 90s is 90 * 1000, and the 1h below is 60 * 60 * 1000 =
  // 3'600'000.
  EXPECT_EQ(alert.settings.window, 90'000);
  EXPECT_EQ(alert.settings.clearAfter, 3'600'000);
  EXPECT_EQ(alert.onAlert, "/usr/local/bin/warn");
  EXPECT_EQ(alert.onClear, "/bin/true");
  // "broker.lan:1884" is split at the colon into host and port.
  EXPECT_EQ(alert.mqtt.host, "broker.lan");
  EXPECT_EQ(alert.mqtt.port, 1884);
  // A slash inside the prefix is fine; the test above has "a/" refused for the slash at its end.
  EXPECT_EQ(alert.mqtt.topic, "house/storm");
  EXPECT_EQ(alert.mqtt.auth, "/etc/a");
  EXPECT_EQ(alert.mqtt.station, "roof_2");

  // An IPv6 address needs brackets, because its own colons could not be told from the one before a
  // port; the brackets are not kept in the host. A port of 0 means that none was given. Only the
  // first element spells out std::tuple: the loop's type is deduced from it, and the plain braces
  // after it are converted to that type.
  for (const auto& [value, host, port] : {std::tuple{"[::1]:1999", "::1", 1999}, {"[fe80::1]", "fe80::1", 0},
                                          {"127.0.0.1", "127.0.0.1", 0}, {"localhost:1", "localhost", 1}}) {
    stormstat::Options broker;
    ASSERT_TRUE(stormstat::ParseOptions({"--watch", "--mqtt", value}, broker, error)) << error;
    EXPECT_EQ(broker.alert.mqtt.host, host);
    EXPECT_EQ(broker.alert.mqtt.port, port);
  }
  // The defaults, and the settings on the live view.
  stormstat::Options follow;
  ASSERT_TRUE(stormstat::ParseOptions({"--follow", "--clear-after", "3s"}, follow, error)) << error;
  // Strikes and window were not given, so these are the defaults: one strike, and 600'000 ms,
  // which is 10 minutes. Setting --clear-after alone must leave them as they are.
  EXPECT_EQ(follow.alert.settings.strikes, 1);
  EXPECT_EQ(follow.alert.settings.window, 600'000);
  EXPECT_EQ(follow.alert.settings.clearAfter, 3'000);
}

}  // namespace
