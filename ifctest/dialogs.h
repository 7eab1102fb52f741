// The commands that open a dialog of their own inside one pass of the loop:
// the data byte entry (D) and the test signal (F5). The help page (F1) is
// the testers' shared one.
#pragma once

namespace ifctest {

void EditDataByte();
void RunTest();

}  // namespace ifctest
