// The choice of the port, shared by every program: the BIOS table, the
// printer warning when there is only one port, the list and the pick. The
// port tester's form differs in a few points, held in a small description so
// that both forms run the same dialog.
//
// An address that did not come from the BIOS table, and an empty (0) table
// entry, are never taken: such a pick rings the bell and is asked for again,
// and a table without any usable entry ends the program as if no port were
// installed.
#include "lptport/portselect.h"

#include "lptport/board.h"
#include "lptport/lines.h"
#include "lptport/outputimages.h"
#include "platform/biosdata.h"
#include "platform/console.h"
#include "platform/portaccess.h"
#include "platform/program.h"
#include "screenkit/fields.h"
#include "screenkit/textout.h"

using namespace lpt::literals;

namespace lptport {

int16_t PortNumber = 2;
uint16_t PortBases[5] = {};
uint16_t DataPort = 0;
uint16_t StatusPort = 0;
uint16_t ControlPort = 0;

namespace {

constexpr uint8_t kMaxBiosPorts = 3;
constexpr int16_t kMaxTablePort = 4;  // PortBases has room for four

struct DialogStyle {
  // Empty table entries are neither counted nor listed.
  bool discountEmptyEntries;
  int16_t abortColumn;
  int16_t abortRow;
  bool clearAfterConfirm;
};

constexpr DialogStyle kSharedStyle = {false, 5, 13, false};
constexpr DialogStyle kPortTesterStyle = {true, 35, 17, true};

constexpr auto kWarnPrinterText = "zum Schutz vor evtl. möglichen Beschädigung des Druckers,"_cp;
constexpr auto kWarnBiosText = "angesteuert wird (auch nicht übers BIOS)."_cp;
constexpr auto kChooseText = "Bitte wählen Sie : "_cp;

constexpr screenkit::PlacedText kWarning[] = {
    {5, 5, "INV ", "Nur 1 parallele Schnittstelle vorhanden !"},
    {5, 7, "INV ", "Bitte einen an LPT1 angeschlossenen Drucker abstecken,"},
    {5, 8, "INV ", kWarnPrinterText},
    {5, 9, "INV ", "da die parallele Schnittstelle nicht als Druckerschnittstelle"},
    {5, 10, "INV ", kWarnBiosText},
    {5, 12, "HIGH", "Zum Fortfahren (=kein Drucker an LPT1) bitte  J  und <RETURN>"},
};
constexpr lpt::TextView kAbortText = "Zum Programmabbruch bitte <RETURN> eingeben";

constexpr int16_t kAnswerColumn = 70;
constexpr int16_t kAnswerRow = 12;
constexpr int16_t kListColumn = 10;
constexpr uint16_t kLabelDigit = 15;  // the n of "Adresse von LPTn : "
constexpr int16_t kAddressColumn = 52;
constexpr int16_t kNumberColumn = 32;
constexpr int16_t kNumberWidth = 2;

// The ports the dialog shows, in list order, by their number in the table.
struct PortList {
  int16_t numbers[kMaxBiosPorts];
  int16_t count;
};

[[noreturn]] void EndWithoutPort() {
  screenkit::WriteAt(10, 5, "INV ", "Keine parallele Schnittstelle vorhanden", 0);
  platform::TellNoPort();
  platform::EndProgram(0);
}

// Entries above the count stay 0, also when the dialog runs again.
void CopyBiosTable(uint8_t count) {
  for (int16_t i = 1; i <= kMaxTablePort; ++i) PortBases[i] = 0;
  for (uint8_t i = 1; i <= count; ++i) {
    PortBases[i] = BiosPortBase(i);
  }
}

bool HoldsAddress(int16_t number) {
  return number >= 1 && number <= kMaxTablePort && PortBases[number] != 0;
}

PortList ListedPorts(uint8_t count, const DialogStyle& style) {
  PortList list = {{}, 0};
  for (int16_t i = 1; i <= count; ++i) {
    if (!style.discountEmptyEntries || HoldsAddress(i)) list.numbers[list.count++] = i;
  }
  return list;
}

bool IsListed(const PortList& list, int16_t number) {
  for (int16_t k = 0; k < list.count; ++k) {
    if (list.numbers[k] == number) return true;
  }
  return false;
}

// The last listed port that holds an address; 0 when there is none.
int16_t OfferedPort(const PortList& list) {
  for (int16_t k = list.count - 1; k >= 0; --k) {
    if (HoldsAddress(list.numbers[k])) return list.numbers[k];
  }
  return 0;
}

// True when the answer is exactly "J".
bool ConfirmNoPrinter(const DialogStyle& style) {
  screenkit::WritePlaced(kWarning);
  screenkit::WriteAt(style.abortColumn, style.abortRow, "HIGH", kAbortText, 0);
  lpt::Text answer;  // "N", without a constant Text of 256 bytes
  answer.Append('N');
  int16_t key = 0;
  screenkit::ReadTextAt(kAnswerColumn, kAnswerRow, 1, "INV ", answer, key);
  if (!(answer == lpt::TextView("J"))) return false;
  if (style.clearAfterConfirm) platform::ClearScreen();
  return true;
}

void ShowPortList(const PortList& list) {
  screenkit::WriteAt(3, 2, "HIGH", "Anzahl der parallelen Schnittstellen : ", 0);
  screenkit::WriteAt(42, 2, "HIGH", screenkit::NumText(list.count, 1), 0);
  for (int16_t k = 0; k < list.count; ++k) {
    const int16_t number = list.numbers[k];
    const int16_t row = static_cast<int16_t>(k + 4);
    char label[] = "Adresse von LPTn : ";
    label[kLabelDigit] = static_cast<char>('0' + number);  // one digit: at most three ports are listed
    screenkit::WriteAt(kListColumn, row, "HIGH", lpt::TextView(label, sizeof label - 1), 0);
    lpt::Text address = screenkit::HexWordText(PortBases[number]);
    address.Append('H');
    screenkit::WriteAt(kAddressColumn, row, "HIGH", address, 0);
  }
}

// Asks until the number is one of the listed ports with an address; a
// refused number rings the bell and the offer stands again.
void AskForPort(const PortList& list) {
  const int16_t row = static_cast<int16_t>(list.count + 5);
  screenkit::WriteAt(kListColumn, row, "HIGH", kChooseText, 0);
  const int16_t offered = OfferedPort(list);
  PortNumber = offered;
  for (;;) {
    int16_t key = 0;
    screenkit::ReadIntAt(kNumberColumn, row, kNumberWidth, "HIGH", PortNumber, key);
    if (IsListed(list, PortNumber) && HoldsAddress(PortNumber)) return;
    platform::Bell();
    PortNumber = offered;
  }
}

// False when the printer warning was not confirmed.
bool RunDialog(const DialogStyle& style) {
  const uint8_t biosCount = BiosPortCount();
  if (biosCount == 0) EndWithoutPort();
  // The table is only read, so reading it before the warning changes
  // nothing on the screen and lets a table of empty entries end at once.
  CopyBiosTable(biosCount);
  const PortList list = ListedPorts(biosCount, style);
  if (OfferedPort(list) == 0) EndWithoutPort();
  if (list.count == 1 && !ConfirmNoPrinter(style)) return false;
  ShowPortList(list);
  AskForPort(list);
  platform::ClearScreen();
  return true;
}

}  // namespace

uint8_t BiosPortCount() {
  constexpr uint8_t kPortCountShift = 6;  // bits 14..15 of the equipment word
  return static_cast<uint8_t>(platform::BiosDataByte(platform::kBiosEquipmentHigh) >> kPortCountShift);
}

uint16_t BiosPortBase(int16_t number) {
  return platform::BiosDataWord(static_cast<uint16_t>(platform::kBiosLptBases + 2 * (number - 1)));
}

void PortStartup() {
  platform::ClearScreen();
  PortNumber = 2;
  DataImage = 0;
  AddressByte = 255;
  ControlImage = 255;
  SelectPort();
  DerivePortSet();
  WriteControlImage();
  WriteDataImage();
}

bool PortStartupFor(int16_t number) {
  DataImage = 0;
  AddressByte = 255;
  ControlImage = 255;
  if (!TakeNamedPort(number)) return false;
  WriteControlImage();
  WriteDataImage();
  return true;
}

bool TakeNamedPort(int16_t number) {
  PortNumber = number;
  const uint8_t biosCount = BiosPortCount();
  CopyBiosTable(biosCount);
  if (number < 1 || number > biosCount || !HoldsAddress(number)) return false;
  DerivePortSet();
  return true;
}

bool AnyPortListed() {
  const uint8_t count = BiosPortCount();
  for (int16_t number = 1; number <= count; ++number) {
    if (BiosPortBase(number) != 0) return true;
  }
  return false;
}

void SelectPort() {
  if (!RunDialog(kSharedStyle)) platform::EndProgram(0);
}

bool SelectPortIfConfirmed() { return RunDialog(kSharedStyle); }

void SelectPortVariant() {
  if (!RunDialog(kPortTesterStyle)) platform::EndProgram(0);
}

void DerivePortSet() {
  // The dialog leaves only a number whose entry holds an address; a stray
  // number must not reach past the table.
  const uint16_t base = HoldsAddress(PortNumber) ? PortBases[PortNumber] : 0;
  DataPort = base;
  StatusPort = static_cast<uint16_t>(base + kStatusOffset);
  ControlPort = static_cast<uint16_t>(base + kControlOffset);
}

}  // namespace lptport
