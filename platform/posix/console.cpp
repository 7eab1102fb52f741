// The cells go into the cell model (platform/cellconsole.cpp); only the
// bell reaches the terminal at once.
#include "platform/console.h"

#include "platform/posix/terminal.h"

namespace platform {

void Bell() { platform::posix::term::Bell(); }

}  // namespace platform
