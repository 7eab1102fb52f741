// Only its own layer and those below: the check takes it.
#include "platform/text.h"
#include "screenkit/textout.h"
#include <cstdint>
