/*
 * Resolves a host text through getaddrinfo and copies each TCP result into a SocketAddress held as
 * bytes, freeing the system list before it returns.
 */
#include <netdb.h>

#include <cstring>

#include "link/host_lookup.h"

namespace trivane {

static_assert(sizeof(sockaddr_storage) <= sizeof(SocketAddress::storage));

SocketAddresses AddressesOf(const std::string& host, std::uint16_t port, bool numericOnly,
                            bool& found) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // With the numeric flags getaddrinfo only parses the text, so a name makes the call fail and
  // sets found to false.
  hints.ai_flags = numericOnly ? (AI_NUMERICHOST | AI_NUMERICSERV) : 0;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(port);
  found = getaddrinfo(host.c_str(), service.c_str(), &hints, &list) == 0;
  SocketAddresses addresses;
  if (!found) return addresses;
  for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
    // Entries with no address, or with one larger than the storage, are skipped rather than
    // copied.
    if (a->ai_addr == nullptr || a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    SocketAddress address;
    address.family = a->ai_family;
    address.socktype = a->ai_socktype;
    address.protocol = a->ai_protocol;
    std::memcpy(address.storage.data(), a->ai_addr, a->ai_addrlen);
    address.length = static_cast<int>(a->ai_addrlen);
    addresses.push_back(address);
  }
  freeaddrinfo(list);
  return addresses;
}

}  // namespace trivane
