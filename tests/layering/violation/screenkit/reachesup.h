// Reaches up into the port module: the check must refuse it.
#include "lptport/lines.h"
#include "platform/text.h"
