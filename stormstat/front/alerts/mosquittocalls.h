// The broker library's calls, loaded at the first --mqtt: a report that
// publishes nothing starts without it.
#pragma once

#include <mosquitto.h>

#include <string>

namespace stormstat {

// Every call the alert makes: the name it goes by here, and its name in
// the library without "mosquitto_" ("new" is a word of the language).
#define STORMSTAT_MOSQUITTO_CALLS(CALL)                                                                           \
  CALL(lib_init, lib_init) CALL(lib_cleanup, lib_cleanup) CALL(create, new) CALL(destroy, destroy)             \
  CALL(socket, socket) CALL(int_option, int_option) CALL(threaded_set, threaded_set)                           \
  CALL(username_pw_set, username_pw_set) CALL(tls_set, tls_set) CALL(will_set, will_set)                       \
  CALL(connect_callback_set, connect_callback_set) CALL(subscribe_callback_set, subscribe_callback_set)        \
  CALL(message_callback_set, message_callback_set) CALL(disconnect_callback_set, disconnect_callback_set)      \
  CALL(log_callback_set, log_callback_set) CALL(publish_callback_set, publish_callback_set)                    \
  CALL(connect_async, connect_async) CALL(loop, loop) CALL(disconnect, disconnect) CALL(subscribe, subscribe)  \
  CALL(unsubscribe, unsubscribe) CALL(publish, publish) CALL(strerror, strerror)                               \
  CALL(connack_string, connack_string)

struct MosquittoCalls {
#define STORMSTAT_MOSQUITTO_SLOT(member, name) decltype(&::mosquitto_##name) member = nullptr;
  STORMSTAT_MOSQUITTO_CALLS(STORMSTAT_MOSQUITTO_SLOT)
#undef STORMSTAT_MOSQUITTO_SLOT
};

// Loads the library once (its lib_init called); false with `error` when
// it is missing.
bool LoadMosquitto(std::string& error);
// The calls, once LoadMosquitto succeeded.
const MosquittoCalls& Mosquitto();

}  // namespace stormstat
