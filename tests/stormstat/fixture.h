// Day files made by the tests: a fresh folder per test, written as they are.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "daylines.h"

namespace stormstattest {

// A time zone for the test's length: TZ set (a rule string or a name) and
// the C library told; the old one back at the end.
class ZoneForTest {
 public:
  explicit ZoneForTest(const char* zone) {
    const char* old = getenv("TZ");
    hadZone_ = old != nullptr;
    if (hadZone_) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneForTest() {
    if (hadZone_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ZoneForTest(const ZoneForTest&) = delete;
  ZoneForTest& operator=(const ZoneForTest&) = delete;

 private:
  bool hadZone_ = false;
  std::string old_;
};

// Central Europe's rules: summer time from the last Sunday of March, 02:00
// local, to the last Sunday of October, 03:00 local.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "stormstat-test.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary folder";
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Writes `content` as it is (line ends included) to the file `name`.
  std::string Write(const std::string& name, const std::string& content) const {
    const std::string file = *this / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
    return file;
  }
  void Append(const std::string& name, const std::string& content) const {
    std::ofstream out(*this / name, std::ios::binary | std::ios::app);
    out << content;
  }

 private:
  std::string path_;
};

}  // namespace stormstattest
