/*
 * Turns the text given to --serve into a ListenAddress and back, and works out the URLs at which
 * other devices can open the page. Parsing splits host from port, checks both and hands over a
 * result only when both are good. The URL list builds on the same text form, and stays empty
 * unless the address listens on every interface. Nothing here opens a socket or keeps state
 * between calls.
 */
#include "stormstat/front/serve/listen.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace stormstat::serve {
namespace {

// Decimal digits only, so a sign or a space is refused; `port` is written only on success.
bool ParsePort(std::string_view text, uint16_t& port) {
  // Five digits hold `value` to 99999 at most, so the 32-bit sum cannot overflow before the range
  // check. Leading zeros count as digits: 08080 is 8080, 008080 is refused.
  if (text.empty() || text.size() > 5) return false;
  uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

bool ParseListenAddress(std::string_view text, ListenAddress& address, std::string& error) {
  ListenAddress parsed;
  std::string_view portText = text;
  // The last colon, as IPv6 hosts hold colons themselves: "[::1]:8080" splits into "[::1]" and
  // "8080". Without brackets "::1:8080" is tried as IPv4 and refused.
  const size_t colon = text.rfind(':');
  if (colon != std::string_view::npos) {
    std::string_view host = text.substr(0, colon);
    portText = text.substr(colon + 1);
    parsed.ipv6 = host.size() >= 2 && host.front() == '[' && host.back() == ']';
    if (parsed.ipv6) host = host.substr(1, host.size() - 2);
    parsed.host = std::string(host);
    // Room for the larger, IPv6 form; the bytes are dropped, only the verdict of inet_pton counts.
    unsigned char bytes[16];
    if (inet_pton(parsed.ipv6 ? AF_INET6 : AF_INET, parsed.host.c_str(), bytes) != 1) {
      error = "--serve needs [ADDR:]PORT with a numeric address (IPv6 in brackets), not \"" + std::string(text) + "\"";
      return false;
    }
  }
  if (!ParsePort(portText, parsed.port)) {
    error = "--serve needs a port 0 to 65535, not \"" + std::string(text) + "\"";
    return false;
  }
  address = parsed;
  return true;
}

// Looks only at the digits after the last colon, so "99999" passes here and is refused by
// ParseListenAddress.
bool LooksLikeListenAddress(std::string_view text) {
  const size_t colon = text.rfind(':');
  const std::string_view port = colon == std::string_view::npos ? text : text.substr(colon + 1);
  return !port.empty() && port.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string ListenText(const ListenAddress& address) {
  const std::string host = address.ipv6 ? "[" + address.host + "]" : address.host;
  return host + ":" + std::to_string(address.port);
}

bool ListensEverywhere(const ListenAddress& address) {
  return address.ipv6 ? address.host == "::" : address.host == "0.0.0.0";
}

std::vector<std::string> ReachableUrls(const ListenAddress& address) {
  std::vector<std::string> urls;
  if (!ListensEverywhere(address)) return urls;
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return urls;
  for (const ifaddrs* at = interfaces; at != nullptr; at = at->ifa_next) {
    // An interface can come without an address, so the null test must precede any look at the
    // family.
    if (at->ifa_addr == nullptr || (at->ifa_flags & IFF_UP) == 0 || (at->ifa_flags & IFF_LOOPBACK) != 0) continue;
    char text[INET6_ADDRSTRLEN] = {};
    ListenAddress reachable = address;
    if (at->ifa_addr->sa_family == AF_INET) {
      inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(at->ifa_addr)->sin_addr, text, sizeof text);
      // The copy came from an IPv6 listener perhaps; cleared so that ListenText puts no brackets
      // around an IPv4 host.
      reachable.ipv6 = false;
    } else if (at->ifa_addr->sa_family == AF_INET6 && address.ipv6) {
      const in6_addr& in6 = reinterpret_cast<const sockaddr_in6*>(at->ifa_addr)->sin6_addr;
      // A link-local address needs the interface's name, which no browser takes.
      if (IN6_IS_ADDR_LINKLOCAL(&in6)) continue;
      inet_ntop(AF_INET6, &in6, text, sizeof text);
    } else {
      continue;
    }
    reachable.host = text;
    const std::string url = "http://" + ListenText(reachable) + "/";
    // The same address may turn up twice; the first place in the interfaces' order is kept.
    bool known = false;
    for (const std::string& seen : urls) known = known || seen == url;
    if (!known) urls.push_back(url);
  }
  freeifaddrs(interfaces);
  return urls;
}

}  // namespace stormstat::serve
