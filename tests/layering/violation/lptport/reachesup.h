// Reaches up into the testers' screen pieces: the check must refuse it.
#include "testerkit/keyloop.h"
#include "lptport/lines.h"
