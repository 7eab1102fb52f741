// A long run that ends at the user's word: after CatchStopRequests, Ctrl-C
// or a signal that would end the program (SIGINT, SIGTERM, SIGHUP on Linux)
// only asks it to stop, so it can finish its step, put the port back and
// report; a second one ends it at once, as without. Where nothing can ask
// (DOS), StopRequested stays false.
#pragma once

namespace platform {

void CatchStopRequests();

// True once a stop was asked for since CatchStopRequests.
bool StopRequested();

}  // namespace platform
