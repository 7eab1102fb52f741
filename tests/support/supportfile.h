// The files of tests/support that the C++, Python and shell tests all read
// (the golden screens, the day-file header), so that each is written once.
// tests/CMakeLists.txt names the folder in LPT_TEST_SUPPORT_DIR.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace supporttest {

// The file's lines without their line ends. A file that cannot be read
// ends the test program: no test that needs it could mean anything.
inline std::vector<std::string> SupportLines(const std::string& relative) {
  const std::string path = std::string(LPT_TEST_SUPPORT_DIR) + "/" + relative;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "test support file %s cannot be read\n", path.c_str());
    std::abort();
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace supporttest
