// The command line: which combinations are taken, and the words for the
// ones that are not.
#include "stormstat/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using stormstat::Output;

TEST(OptionsTest, TakesOutputsDaysAndPaths) {
  const struct {
    std::vector<std::string> arguments;
    Output output;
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
  };
  for (const auto& c : cases) {
    stormstat::Options options;
    std::string error;
    ASSERT_TRUE(stormstat::ParseOptions(c.arguments, options, error)) << error;
    EXPECT_EQ(options.output, c.output) << c.arguments.size();
    EXPECT_EQ(options.paths, c.paths);
  }
  stormstat::Options options;
  std::string error;
  ASSERT_TRUE(stormstat::ParseOptions({"--day", "2000-02-29"}, options, error));
  EXPECT_EQ(options.range.from, (stormstat::Date{2000, 2, 29}));
  EXPECT_EQ(options.range.to, (stormstat::Date{2000, 2, 29}));
}

TEST(OptionsTest, RefusesWhatCannotBeFollowed) {
  const struct {
    std::vector<std::string> arguments;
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
      {{"--storms", "--csv"}, "--csv cannot go with another output option"},
      {{"--svg="}, "--svg needs a file name"},
      {{"--csv", "--svg", "x.svg"}, "--svg cannot go with another output option"},
      {{"--follow", "--csv"}, "--csv cannot go with another output option"},
      {{"--day", "2000-01-01", "--to", "2000-02-01"}, "--day cannot go with --from or --to"},
      {{"--from", "2000-02-01", "--to", "2000-01-31"}, "--to 2000-01-31 is before --from 2000-02-01"},
      {{"--follow", "--from", "2000-01-01"}, "--follow shows today: it cannot go with --day, --from or --to"},
      {{"--follow", "a", "b"}, "--follow watches one folder"},
  };
  for (const auto& c : cases) {
    stormstat::Options options;
    std::string error;
    EXPECT_FALSE(stormstat::ParseOptions(c.arguments, options, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
