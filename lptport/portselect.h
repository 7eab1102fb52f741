// The choice of the parallel port a program works on: the ports the BIOS
// lists, the printer warning when there is only one, the user's pick, and
// the three register addresses derived from it (the port set).
#pragma once

#include <cstdint>

namespace lptport {

extern int16_t PortNumber;     // chosen port, counted from 1 as listed
extern uint16_t PortBases[5];  // entries 1..4 used; base addresses from the BIOS table
extern uint16_t DataPort;      // base
extern uint16_t StatusPort;    // base + 1
extern uint16_t ControlPort;   // base + 2

// The BIOS table as the dialog reads it: the ports the equipment word counts
// (0..3), and the base address of port 1..3 (0 for an empty entry).
uint8_t BiosPortCount();
uint16_t BiosPortBase(int16_t number);

// The whole start-up of the port module: clears the screen, sets the start
// values, runs SelectPort, derives the port set and writes the control
// register (255), then the data register (0). May end the program.
void PortStartup();

// The same start-up for a port named in advance (an unattended program):
// no screen, no dialog, no printer warning. False, with no register
// written, when the BIOS table lists no address for `number`.
bool PortStartupFor(int16_t number);

// The choice of a port named in advance, without the start-up: the BIOS
// table read, `number` in PortNumber and its port set derived. Writes no
// register. False, with no port set derived, when the table lists no
// address for `number`.
bool TakeNamedPort(int16_t number);

// True when the BIOS table lists a port with an address.
bool AnyPortListed();

// Reads the BIOS table, runs the dialog and leaves the choice in PortNumber;
// ends the program when there is no usable port or the printer warning is
// not confirmed. Clears the screen before it returns. Writes no register.
void SelectPort();

// The same dialog for a program that reports its own end: false, with the
// screen as the warning left it, when the printer warning was not
// confirmed.
bool SelectPortIfConfirmed();

// The port tester's own form of the dialog: empty table entries are taken
// off the count, the abort prompt of the warning stands elsewhere, and the
// screen is cleared after the answer "J".
void SelectPortVariant();

// PortNumber's base address and the two above it.
void DerivePortSet();

}  // namespace lptport
