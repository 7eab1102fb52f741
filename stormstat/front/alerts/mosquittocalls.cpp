/*
 * Fills one shared table of libmosquitto function pointers on the first LoadMosquitto call and
 * keeps the outcome, so later calls repeat the same success or error without another try.
 * Mosquitto() only hands out that table, whose entries are null until a load has succeeded.
 */
#include "stormstat/front/alerts/mosquittocalls.h"

#include "stormstat/front/libs/loaded.h"

#ifndef LPT_MOSQUITTO_SONAME
#error "LPT_MOSQUITTO_SONAME comes from the build: the soname of the libmosquitto it was built against"
#endif

namespace stormstat {
namespace {

MosquittoCalls calls;

struct Loaded {
  bool ok = false;
  std::string error;
};

// Cleaned up at exit, as a library linked at start would be.
struct Cleanup {
  ~Cleanup() {
    if (calls.lib_cleanup != nullptr) calls.lib_cleanup();
  }
};

const Loaded& Load() {
  static const Loaded loaded = [] {
    Loaded result;
    static const LibraryCall table[] = {
#define STORMSTAT_MOSQUITTO_ENTRY(member, name) {"mosquitto_" #name, &calls.member},
        STORMSTAT_MOSQUITTO_CALLS(STORMSTAT_MOSQUITTO_ENTRY)
#undef STORMSTAT_MOSQUITTO_ENTRY
    };
    result.ok = LoadLibraryCalls(LPT_MOSQUITTO_SONAME, LPT_MOSQUITTO_PACKAGE, table, sizeof table / sizeof table[0],
                                 result.error);
    if (!result.ok) {
      // Slots filled before the failure go back to null, so the table is never left half filled.
      calls = MosquittoCalls{};
      return result;
    }
    calls.lib_init();
    // Constructed only after lib_init, so a failed load leaves nothing to run at exit.
    static Cleanup cleanup;
    return result;
  }();
  return loaded;
}

}  // namespace

bool LoadMosquitto(std::string& error) {
  const Loaded& loaded = Load();
  if (!loaded.ok) error = "mqtt: " + loaded.error;
  return loaded.ok;
}

const MosquittoCalls& Mosquitto() { return calls; }

}  // namespace stormstat
