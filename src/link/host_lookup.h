#pragma once

// The system resolver's one call, behind which the POSIX and the Winsock layers differ.

#include <cstdint>
#include <string>

#include "link/host_resolver.h"

namespace trivane {

// The TCP addresses of `host`; `found` tells a failed lookup from an empty answer. With
// `numericOnly` the text is only parsed: no name server, no hosts file.
SocketAddresses AddressesOf(const std::string& host, std::uint16_t port, bool numericOnly,
                            bool& found);

}  // namespace trivane
