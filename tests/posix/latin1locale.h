// A Latin-1 locale for a test, made with localedef in the test's temporary
// folder and found through LOCPATH: no machine has to have it installed.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace posixtest {

inline constexpr const char* kLatin1 = "de_DE.ISO-8859-1";

// Makes the locale and sets LC_CTYPE to it; empty when done, else why not
// (for GTEST_SKIP).
inline std::string UseLatin1Locale() {
  const std::string folder = testing::TempDir() + "/latin1-locale";
  std::filesystem::create_directories(folder);
  const std::string make = "localedef -i de_DE -f ISO-8859-1 " + folder + "/" + kLatin1 + " >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) return "localedef cannot make de_DE.ISO-8859-1 (package locales)";
  setenv("LOCPATH", folder.c_str(), 1);
  if (std::setlocale(LC_CTYPE, kLatin1) == nullptr) {
    unsetenv("LOCPATH");
    return "the made locale does not load";
  }
  return "";
}

inline void LeaveLatin1Locale() {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  unsetenv("LOCPATH");
}

}  // namespace posixtest
