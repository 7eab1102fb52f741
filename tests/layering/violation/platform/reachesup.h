// Reaches up into the bench: the check must refuse it.
#include "bench/bench.h"
