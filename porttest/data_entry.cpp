// The data byte entry. While it waits for its second key the status panel
// stands still: the command owns the loop until it returns.
#include "porttest/data_entry.h"

#include "lptport/byteentry.h"
#include "lptport/databyte.h"
#include "porttest/loop.h"
#include "screenkit/textout.h"

namespace porttest {
namespace {

// The field stands below the word; both stay until the loop redraws.
void EnterDecimal() {
  screenkit::WriteAt(5, 4, "HIGH", "Dez", 0);
  DataImage = lptport::ReadByteAt(5, 5, 3, DataImage);
}

constexpr lptport::DataByteKeys kSecondKeys = {5, 70, EnterDecimal};

}  // namespace

// The highlights stay until the loop redraws the data panel.
void EditDataByte() { lptport::EditDataByte(DataImage, kSecondKeys); }

}  // namespace porttest
