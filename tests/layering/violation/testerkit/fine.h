// The port module below it: the check takes it.
#include "lptport/portselect.h"
#include "screenkit/textout.h"
