// The two commands that take the screen over for a while: the help page
// (F1) and the test signal on D0 that finds pin 2 with a meter (F5).
#pragma once

namespace porttest {

void ShowHelp();
void RunTest();

}  // namespace porttest
