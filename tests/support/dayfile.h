// The day file's header line as the logger writes it, for every test that
// writes or reads day files; the one copy is tests/support/dayfile_header.txt,
// which the shell and Python tests read too.
#pragma once

#include <string>

#include "tests/support/supportfile.h"

namespace dayfiletest {

// Without its line end.
inline const std::string kHeaderText = supporttest::SupportLines("dayfile_header.txt").at(0);
// As it stands in the file, CR LF ended.
inline const std::string kHeaderLine = kHeaderText + "\r\n";

}  // namespace dayfiletest
