// The Linux platform's entries in the table of port backends for real
// ports: ppdev (each /dev/parportN opened and claimed exclusively, one ioctl
// per register access; for members of group lp) and direct I/O (ioperm on
// the three registers of every port, then in/out instructions; root on x86,
// given up right after). Both open the ports the kernel lists.
#pragma once

#include "platform/portbackend.h"

namespace platform::posix::ports {

extern const platform::PortBackend kPpdev;
extern const platform::PortBackend kDirect;

}  // namespace platform::posix::ports
