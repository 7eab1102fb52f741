// The day file's header line as the logger writes it, for every test that
// writes or reads day files (the shell tests take it from dayfile.sh).
#pragma once

#include <string>

namespace dayfiletest {

// Without its line end.
inline const std::string kHeaderText = "Datum        Uhrzeit        in h          Staerke";
// As it stands in the file, CR LF ended.
inline const std::string kHeaderLine = kHeaderText + "\r\n";

}  // namespace dayfiletest
