// The library reaches up into the live engine: the check must refuse it.
#include "stormstat/engine/live.h"
#include "stormstat/lib/dayline.h"
