// Libraries a run loads only when it needs them: the web's and the
// broker's pull in TLS and its chain, whose start costs a batch report
// more than its reading of a day. A library's calls are a table of
// function pointers filled from it by name.
#pragma once

#include <cstddef>
#include <string>

namespace stormstat {

// One call of a library: its name there, and where its address goes.
struct LibraryCall {
  const char* name;
  void* slot;  // points to the function pointer to fill
};

// Opens `soname` and fills every slot; false with `error` saying which
// library or call is missing and what to install (`package`). The library
// stays loaded to the end of the process.
bool LoadLibraryCalls(const char* soname, const char* package, const LibraryCall* calls, size_t count,
                      std::string& error);

}  // namespace stormstat
