// The upper panel: the data byte, the board's data output, and the board's
// address byte decoded into its select line and address lines.
#pragma once

namespace ifctest {

void DrawBoardPanel();

}  // namespace ifctest
