/*
 * Bytes gather in a fixed buffer and reach the descriptor when it runs out of room, is flushed or
 * is destroyed; the errno kept on the way becomes the error text.
 */
#include "stormstat/front/fdoutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

namespace stormstat {

bool FdOutput::WriteAll(const char* data, size_t count) {
  // After one failure nothing more is written, so no later bytes follow a gap and the first errno
  // stays.
  if (error_ != 0) return false;
  while (count > 0) {
    const ssize_t wrote = write(fd_, data, count);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // A write of zero sets no errno, so EIO stands for it.
      error_ = wrote < 0 ? errno : EIO;
      return false;
    }
    data += wrote;
    count -= static_cast<size_t>(wrote);
  }
  return true;
}

bool FdOutput::Drain() {
  const size_t count = static_cast<size_t>(pptr() - pbase());
  // Only the pointers are reset: the bytes stay in buffer_ for WriteAll, and are dropped if it
  // fails.
  setp(buffer_, buffer_ + kSize);
  return WriteAll(buffer_, count);
}

int FdOutput::overflow(int c) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize FdOutput::xsputn(const char* data, std::streamsize count) {
  const auto size = static_cast<size_t>(count);
  if (size <= static_cast<size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), data, size);
    pbump(static_cast<int>(size));
    return count;
  }
  // Larger than the room left: what is buffered, then this in one go.
  if (!Drain() || !WriteAll(data, size)) return 0;
  return count;
}

const char* WriteErrorText(const std::ostream& out) {
  const auto* output = dynamic_cast<const FdOutput*>(out.rdbuf());
  return output != nullptr && output->Error() != 0 ? std::strerror(output->Error()) : "write error";
}

}  // namespace stormstat
