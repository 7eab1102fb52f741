// Day files made by the tests: a fresh folder per test, lines built the way
// the logger builds them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace stormstattest {

constexpr const char* kHeader = "Datum        Uhrzeit        in h          Staerke";

// An event line as the logger writes it, without its line end.
inline std::string Line(int year, int month, int day, int hour, int minute, int second, int milli, int strength) {
  const long millis = ((hour * 60L + minute) * 60 + second) * 1000 + milli;
  const long microHours = (millis * 10 + 18) / 36;
  char hours[32], line[96];
  std::snprintf(hours, sizeof hours, "%ld.%06ld", microHours / 1000000, microHours % 1000000);
  std::snprintf(line, sizeof line, "%04d/%02d/%02d @ %02d:%02d:%02d:%03d  %10s  =  %d", year, month, day, hour, minute,
                second, milli, hours, strength);
  return line;
}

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
