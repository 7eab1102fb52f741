// Where the web page listens: [ADDR:]PORT as the command line gives it,
// numeric addresses only (a name could resolve to anything), IPv6 in
// brackets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace stormstat::serve {

constexpr const char* kDefaultListen = "127.0.0.1:8080";

struct ListenAddress {
  std::string host = "127.0.0.1";  // without brackets
  bool ipv6 = false;
  uint16_t port = 8080;  // 0: any free port, told on standard output
};

// False with `error` set when `text` is no [ADDR:]PORT.
bool ParseListenAddress(std::string_view text, ListenAddress& address, std::string& error);
// PORT or ANYTHING:PORT: what the command line takes for an address
// rather than a folder.
bool LooksLikeListenAddress(std::string_view text);
// "127.0.0.1:8080", "[::1]:8080".
std::string ListenText(const ListenAddress& address);
// 0.0.0.0 or [::]: every address of the machine ([::] takes IPv4 too).
bool ListensEverywhere(const ListenAddress& address);
// The page's addresses another device can use: those of this machine's
// interfaces that the listening address takes in, loopback and link-local
// left out ("http://192.168.1.5:8080/").
std::vector<std::string> ReachableUrls(const ListenAddress& address);

}  // namespace stormstat::serve
