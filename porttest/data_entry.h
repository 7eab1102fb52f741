// The D command: a second key flips one data bit (0..7) or opens the
// decimal entry of the whole byte (b).
#pragma once

namespace porttest {

void EditDataByte();

}  // namespace porttest
