/*
 * Loads libmicrohttpd at run time into one shared table of its functions, which Http() hands out;
 * LoadHttp() must succeed before the table is used.
 */
#include "stormstat/front/serve/httpcalls.h"

#include "stormstat/front/libs/loaded.h"

#ifndef LPT_MICROHTTPD_SONAME
#error "LPT_MICROHTTPD_SONAME comes from the build: the soname of the libmicrohttpd it was built against"
#endif

namespace stormstat {
namespace {

HttpCalls calls;

struct Loaded {
  bool ok = false;
  std::string error;
};

const Loaded& Load() {
  // The initialiser runs once, even with several threads arriving together; a failure is kept, not
  // retried.
  static const Loaded loaded = [] {
    Loaded result;
    static const LibraryCall table[] = {
#define STORMSTAT_HTTP_ENTRY(name) {"MHD_" #name, &calls.name},
        STORMSTAT_HTTP_CALLS(STORMSTAT_HTTP_ENTRY)
#undef STORMSTAT_HTTP_ENTRY
    };
    result.ok = LoadLibraryCalls(LPT_MICROHTTPD_SONAME, LPT_MICROHTTPD_PACKAGE, table, sizeof table / sizeof table[0],
                                 result.error);
    // Drops the entries filled before a failure, so no partly filled table remains.
    if (!result.ok) calls = HttpCalls{};
    return result;
  }();
  return loaded;
}

}  // namespace

bool LoadHttp(std::string& error) {
  const Loaded& loaded = Load();
  if (!loaded.ok) error = loaded.error;
  return loaded.ok;
}

const HttpCalls& Http() { return calls; }

}  // namespace stormstat
