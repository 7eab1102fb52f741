// The engine reaches up into a front end: the check must refuse it.
#include "stormstat/front/serve/feed.h"
#include "stormstat/lib/clock.h"
