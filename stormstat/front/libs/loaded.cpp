/*
 * Loads a shared library at run time and writes each named function's address into its caller's
 * pointer, stopping at the first one missing.
 */
#include "stormstat/front/libs/loaded.h"

#include <dlfcn.h>

#include <cstring>

namespace stormstat {

bool LoadLibraryCalls(const char* soname, const char* package, const LibraryCall* calls, size_t count,
                      std::string& error) {
  // RTLD_NOW makes unresolved symbols fail here instead of at a later call.
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    error = std::string(soname) + " could not be loaded (" + (why != nullptr ? why : "not found") +
            "): install " + package;
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    void* address = dlsym(library, calls[i].name);
    if (address == nullptr) {
      error = std::string(soname) + " has no " + calls[i].name + " (is " + package + " too old?)";
      // Slots filled before the missing name may now point into unloaded code: after false, call
      // none of them.
      dlclose(library);
      return false;
    }
    // A function's address as POSIX gives it: the same bytes as the
    // pointer it goes into.
    static_assert(sizeof(void*) == sizeof(void (*)()));
    std::memcpy(calls[i].slot, &address, sizeof address);
  }
  return true;
}

}  // namespace stormstat
