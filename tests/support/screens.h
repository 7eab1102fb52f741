// The golden screens, each written once in tests/support/screens/NAME.txt
// for the C++ tests here and the DOSBox cases (tests/support/golden.py):
// UTF-8 (code page 437 as Unicode), a line a row from row 1, trailing
// blanks cut; rows after the file's last line are blank.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/fake/console.h"
#include "tests/support/supportfile.h"

namespace screentest {

constexpr int kRows = 25;
constexpr size_t kColumns = 80;

inline std::string Trimmed(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

inline size_t Columns(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char ch : utf8) n += (ch & 0xC0) != 0x80;
  return n;
}

// The lines of a golden file as they stand (a report, or a screen's rows).
inline std::vector<std::string> GoldenLines(const std::string& name) {
  return supporttest::SupportLines("screens/" + name + ".txt");
}

// The golden screen's 25 rows, trailing blanks cut. rows[0] is row 1.
inline std::vector<std::string> Golden(const std::string& name) {
  std::vector<std::string> rows = GoldenLines(name);
  EXPECT_LE(rows.size(), size_t{kRows}) << name << ": more rows than the screen has";
  for (std::string& row : rows) {
    EXPECT_LE(Columns(row), kColumns) << name << ": a row wider than the screen: " << row;
    row = Trimmed(row);
  }
  rows.resize(kRows);
  return rows;
}

// The fake's screen now, its rows as Golden gives them.
inline std::vector<std::string> FakeScreen() {
  std::vector<std::string> rows;
  for (int row = 1; row <= kRows; ++row) rows.push_back(Trimmed(platform::fake::RowText(row)));
  return rows;
}

// A screen kept as platform::fake::ScreenText() gave it, split into its rows.
inline std::vector<std::string> RowsOf(const std::string& screenText) {
  std::vector<std::string> rows;
  size_t start = 0;
  for (size_t end; (end = screenText.find('\n', start)) != std::string::npos; start = end + 1) {
    rows.push_back(Trimmed(screenText.substr(start, end - start)));
  }
  rows.push_back(Trimmed(screenText.substr(start)));
  return rows;
}

// Every row of `shown` against the golden screen `name`, each difference
// named by its row.
inline void ExpectScreen(const std::vector<std::string>& shown, const std::string& name) {
  const std::vector<std::string> golden = Golden(name);
  ASSERT_EQ(shown.size(), golden.size()) << name << ": rows shown";
  for (size_t i = 0; i < golden.size(); ++i) EXPECT_EQ(shown[i], golden[i]) << name << " row " << i + 1;
}

// The fake's screen now against the golden screen `name`.
inline void ExpectFakeScreen(const std::string& name) { ExpectScreen(FakeScreen(), name); }

}  // namespace screentest
