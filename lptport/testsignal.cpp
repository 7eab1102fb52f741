/*
 * Hands a tester's screen over to the running signal.
 */
#include "lptport/testsignal.h"

#include "screenkit/cursor.h"
#include "screenkit/textout.h"

namespace lptport {

void OpenTestSignal(const CommandLetter (&letters)[6]) {
  // Wipes the key hints' row first, since the prompt then goes into it.
  screenkit::WriteAt(5, 22, "LOW ", " ", 74);
  screenkit::WriteAt(23, 22, "HIGH", "Mit beliebiger Taste Test beenden!", 0);
  for (const CommandLetter& letter : letters) screenkit::WriteAt(letter.column, letter.row, "LOW ", letter.text, 0);
  cursor::HideCursor();
}

}  // namespace lptport
