// The commands that open a dialog of their own inside one pass of the loop:
// the data byte entry (D), the help page (F1) and the test signal (F5).
#pragma once

namespace ifctest {

void EditDataByte();
void ShowHelp();
void RunTest();

}  // namespace ifctest
