/*
 * Resolves a host text through the Winsock wide-character resolver once Winsock is set up, and
 * copies each TCP result into a SocketAddress held as bytes. found stays false when Winsock cannot
 * start or the lookup fails, so callers see either case as a host that did not resolve. The system
 * list is freed before the addresses are returned.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

#include "link/host_lookup.h"
#include "link/winsock_init.h"

namespace trivane {

static_assert(sizeof(sockaddr_storage) <= sizeof(SocketAddress::storage));

SocketAddresses AddressesOf(const std::string& host, std::uint16_t port, bool numericOnly,
                            bool& found) {
  found = false;
  if (!EnsureWinsock()) return {};
  // Host names reach the resolver as UTF-16, so that names outside the ANSI code page resolve.
  const int wideLength =
      MultiByteToWideChar(CP_UTF8, 0, host.data(), static_cast<int>(host.size()), nullptr, 0);
  // The first conversion call only counts the UTF-16 units; this string is sized to that count and
  // the second call fills it.
  std::wstring wideHost(static_cast<std::size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, host.data(), static_cast<int>(host.size()), wideHost.data(),
                      wideLength);
  ADDRINFOW hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = numericOnly ? (AI_NUMERICHOST | AI_NUMERICSERV) : 0;
  ADDRINFOW* list = nullptr;
  // The port reaches the resolver as decimal text, for example 8080 becomes L"8080".
  const std::wstring service = std::to_wstring(port);
  found = GetAddrInfoW(wideHost.c_str(), service.c_str(), &hints, &list) == 0;
  SocketAddresses addresses;
  if (!found) return addresses;
  for (const ADDRINFOW* a = list; a != nullptr; a = a->ai_next) {
    if (a->ai_addr == nullptr || a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    SocketAddress address;
    address.family = a->ai_family;
    address.socktype = a->ai_socktype;
    address.protocol = a->ai_protocol;
    std::memcpy(address.storage.data(), a->ai_addr, a->ai_addrlen);
    address.length = static_cast<int>(a->ai_addrlen);
    addresses.push_back(address);
  }
  FreeAddrInfoW(list);
  return addresses;
}

}  // namespace trivane
