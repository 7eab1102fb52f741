/*
 * Hands over to RunProgram, which ends the program itself and so never returns.
 */
#include "platform/program.h"
#include "portcheck/run.h"

void ProgramMain() { portcheck::RunProgram(); }
