#pragma once

// Which requests the panel serves at all. The panel switches outputs on GET requests, so a page
// of another site that the operator opens must not reach it: neither by a request of its own
// (refused by Origin and Sec-Fetch-Site) nor through a name of its own that resolves to this
// machine (refused by Host). Optionally, every request must carry a user's password.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "panel/http_engine.h"

namespace trivane {

struct TPanelAccess {
  bool Tls = false;                         // the server's own origin is https
  std::string MachineHostName;              // served under this name too
  std::vector<std::string> AllowedHosts;    // further names (--allow-host)
  std::vector<std::string> AllowedOrigins;  // foreign pages let in (--allow-origin)
  // Checks an Authorization header; empty: no password asked.
  std::function<bool(std::string_view)> Authorize;
};

inline constexpr int kHttpUnauthorized = 401;
inline constexpr int kHttpForbidden = 403;
inline constexpr int kHttpMisdirected = 421;

// 0 when the request may be served, otherwise the status that refuses it.
int PanelRefusal(const TPanelAccess& Access, const THttpRequest& Request);

// The origin as a browser writes it, for comparing: lower case, no default port, no trailing
// "/"; empty when the text is no http or https origin.
std::string NormalOrigin(std::string_view Origin);

// True for a Host header naming an IPv4 or bracketed IPv6 literal, with or without a port.
bool IsAddressLiteralHost(std::string_view Host);

// The host name part of a Host header: no port, lower case.
std::string HostName(std::string_view Host);

// The headers that let an allowed foreign page read the answer (none for others).
std::vector<std::pair<std::string, std::string>> PanelCorsHeaders(const TPanelAccess& Access,
                                                                  const THttpRequest& Request);

}  // namespace trivane
