// Where the keyboard reads the terminal's bytes from; the terminal module
// sets it, tests and benchmarks point it at a pipe.
#pragma once

namespace platform::posix::keys {

void SetInputFd(int fd);

}  // namespace platform::posix::keys
