// Standard output written with write(2) directly: a failed write keeps its
// errno, so that a report cut short says why ("No space left on device"),
// where an ostream says only that something failed.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <streambuf>

namespace stormstat {

class FdOutput : public std::streambuf {
 public:
  explicit FdOutput(int fd) : fd_(fd) { setp(buffer_, buffer_ + kSize); }
  ~FdOutput() override { Drain(); }
  FdOutput(const FdOutput&) = delete;
  FdOutput& operator=(const FdOutput&) = delete;

  // The errno of the first write that failed, 0 while none has.
  int Error() const { return error_; }

 protected:
  int overflow(int c) override;
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int sync() override { return Drain() ? 0 : -1; }

 private:
  static constexpr size_t kSize = 64 * 1024;
  bool Drain();
  bool WriteAll(const char* data, size_t count);

  int fd_;
  int error_ = 0;
  char buffer_[kSize];
};

// Why `out` failed: its FdOutput's error, else the stream's plain word.
const char* WriteErrorText(const std::ostream& out);

}  // namespace stormstat
