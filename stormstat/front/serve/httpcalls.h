// The HTTP server library's calls, loaded when --serve starts its server:
// a report that serves nothing starts without it.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <cstdarg>
#include <cstdint>
#include <microhttpd.h>
#include <string>

namespace stormstat {

// Every call the server makes, by its name without "MHD_".
#define STORMSTAT_HTTP_CALLS(CALL)                                                                             \
  CALL(start_daemon) CALL(stop_daemon) CALL(get_daemon_info) CALL(get_connection_info)                          \
  CALL(get_connection_values) CALL(lookup_connection_value) CALL(create_response_from_buffer)                   \
  CALL(create_response_from_callback) CALL(add_response_header) CALL(queue_response) CALL(destroy_response)     \
  CALL(suspend_connection) CALL(resume_connection)

struct HttpCalls {
#define STORMSTAT_HTTP_SLOT(name) decltype(&::MHD_##name) name = nullptr;
  STORMSTAT_HTTP_CALLS(STORMSTAT_HTTP_SLOT)
#undef STORMSTAT_HTTP_SLOT
};

// Loads the library once; false with `error` when it is missing.
bool LoadHttp(std::string& error);
// The calls, once LoadHttp succeeded.
const HttpCalls& Http();

}  // namespace stormstat
