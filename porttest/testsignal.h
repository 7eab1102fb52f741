// F5: the test signal on D0 that finds pin 2 with a meter; it takes the
// screen over until a key.
#pragma once

namespace porttest {

void RunTest();

}  // namespace porttest
