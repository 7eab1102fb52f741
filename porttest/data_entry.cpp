// The data byte entry. While it waits for its second key the status panel
// stands still: the command owns the loop until it returns.
#include "porttest/data_entry.h"

#include "testerkit/byteentry.h"
#include "testerkit/databyte.h"
#include "porttest/loop.h"
#include "screenkit/textout.h"

namespace porttest {
namespace {

// The field stands below the word; both stay until the loop redraws.
void EnterDecimal() {
  screenkit::WriteAt(5, 4, "HIGH", "Dez", 0);
  DataImage = testerkit::ReadByteAt(5, 5, 3, DataImage);
}

constexpr testerkit::DataByteKeys kSecondKeys = {5, 70, EnterDecimal};

}  // namespace

// The highlights stay until the loop redraws the data panel.
void EditDataByte() { testerkit::EditDataByte(DataImage, kSecondKeys); }

}  // namespace porttest
