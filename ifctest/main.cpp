/*
 * Hands control to the tester's whole run, which ends the program itself.
 */
#include "ifctest/loop.h"
#include "platform/program.h"

void ProgramMain() { ifctest::RunProgram(); }
