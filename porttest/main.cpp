/*
 * Hands control to the tester's run, which ends the program itself with exit code 0.
 */
#include "platform/program.h"
#include "porttest/loop.h"

void ProgramMain() { porttest::RunProgram(); }
