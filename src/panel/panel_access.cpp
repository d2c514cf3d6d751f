/*
 * Decides whether the panel answers a request. PanelRefusal checks the Host header against local
 * names and configured hosts. It then refuses cross-site requests unless their Origin is on the
 * allowed list, and finally asks the authorizer. PanelCorsHeaders grants CORS headers to the same
 * allowed origins. Hosts and origins are compared lower-cased and without the scheme's default
 * port.
 */
#include "panel/panel_access.h"

#include <algorithm>
#include <cctype>

namespace trivane {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool AllDigits(std::string_view s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

bool IsIpv4(std::string_view s) {
  int parts = 0;
  for (;;) {
    const std::size_t dot = s.find('.');
    const std::string_view part = s.substr(0, dot);
    if (!AllDigits(part) || part.size() > 3 || std::stoi(std::string(part)) > 255) return false;
    ++parts;
    if (dot == std::string_view::npos) return parts == 4;
    s.remove_prefix(dot + 1);
  }
}

// Checks only the brackets and the character set: "[::1]" passes, while "[]" and "::1" fail.
bool IsBracketedIpv6(std::string_view s) {
  if (s.size() < 3 || s.front() != '[' || s.back() != ']') return false;
  const std::string_view inner = s.substr(1, s.size() - 2);
  return inner.find(':') != std::string_view::npos &&
         std::all_of(inner.begin(), inner.end(),
                     [](unsigned char c) { return std::isxdigit(c) != 0 || c == ':' || c == '.'; });
}

// Host and port of "host[:port]" or "[v6][:port]"; the port empty when none is given.
std::pair<std::string_view, std::string_view> SplitHostPort(std::string_view host) {
  // The last colon splits off the port unless it falls inside brackets. Example: "[::1]:8080"
  // gives "[::1]" and "8080", while "[::1]" stays whole.
  const std::size_t colon = host.rfind(':');
  const std::size_t bracket = host.rfind(']');
  if (colon == std::string_view::npos || (bracket != std::string_view::npos && colon < bracket)) {
    return {host, {}};
  }
  return {host.substr(0, colon), host.substr(colon + 1)};
}

// "host[:port]" without the port that the scheme implies.
std::string WithoutDefaultPort(std::string_view authority, std::string_view defaultPort) {
  const auto [host, port] = SplitHostPort(authority);
  if (port.empty() || port == defaultPort) return Lower(host);
  return Lower(host) + ":" + std::string(port);
}

bool AllowedOrigin(const TPanelAccess& access, std::string_view origin) {
  const std::string normal = NormalOrigin(origin);
  // An origin that does not normalize, such as "null", never matches, not even against a list
  // entry that fails the same way.
  if (normal.empty()) return false;
  return std::any_of(access.AllowedOrigins.begin(), access.AllowedOrigins.end(),
                     [&](const std::string& allowed) { return NormalOrigin(allowed) == normal; });
}

bool HostAllowed(const TPanelAccess& access, std::string_view host) {
  // HTTP/1.0 clients may send none; nothing names a foreign site then.
  if (host.empty() || IsAddressLiteralHost(host)) return true;
  const std::string name = HostName(host);
  if (name == "localhost") return true;
  if (!access.MachineHostName.empty() && name == Lower(access.MachineHostName)) return true;
  return std::any_of(access.AllowedHosts.begin(), access.AllowedHosts.end(),
                     [&](const std::string& allowed) { return Lower(allowed) == name; });
}

bool OwnOrigin(const TPanelAccess& access, const THttpRequest& request) {
  // Without a Host header the request's own origin is unknown, so any Origin fails.
  if (request.Host.empty()) return false;
  const std::string own = (access.Tls ? "https://" : "http://") +
                          WithoutDefaultPort(request.Host, access.Tls ? "443" : "80");
  return NormalOrigin(request.Origin) == own;
}

}  // namespace

std::string NormalOrigin(std::string_view Origin) {
  while (!Origin.empty() && Origin.back() == '/') Origin.remove_suffix(1);
  const std::string lower = Lower(Origin);
  for (const auto& [scheme, port] :
       {std::pair<std::string_view, std::string_view>{"http://", "80"}, {"https://", "443"}}) {
    if (lower.rfind(scheme, 0) == 0) {
      const std::string_view authority = std::string_view(lower).substr(scheme.size());
      if (authority.empty() || authority.find('/') != std::string_view::npos) return {};
      return std::string(scheme) + WithoutDefaultPort(authority, port);
    }
  }
  return {};
}

bool IsAddressLiteralHost(std::string_view Host) {
  if (Host.empty()) return false;
  const auto [host, port] = SplitHostPort(Host);
  if (!port.empty() && !AllDigits(port)) return false;
  if (Host.back() == ':') return false;
  return IsIpv4(host) || IsBracketedIpv6(host);
}

std::string HostName(std::string_view Host) {
  return Lower(SplitHostPort(Host).first);
}

int PanelRefusal(const TPanelAccess& Access, const THttpRequest& Request) {
  if (!HostAllowed(Access, Request.Host)) return kHttpMisdirected;
  const bool allowedForeign = Request.HasOrigin && AllowedOrigin(Access, Request.Origin);
  // An allowed foreign origin skips both cross-site checks. Otherwise a Sec-Fetch-Site of
  // cross-site, or an Origin other than the request's own, is refused.
  if (!allowedForeign) {
    if (Lower(Request.SecFetchSite) == "cross-site") return kHttpForbidden;
    if (Request.HasOrigin && !OwnOrigin(Access, Request)) return kHttpForbidden;
  }
  if (Access.Authorize && !Access.Authorize(Request.Authorization)) return kHttpUnauthorized;
  return 0;
}

std::vector<std::pair<std::string, std::string>> PanelCorsHeaders(const TPanelAccess& Access,
                                                                  const THttpRequest& Request) {
  if (!Request.HasOrigin || !AllowedOrigin(Access, Request.Origin)) return {};
  // Echoes the request's Origin as sent; Vary keeps caches from reusing the answer for another
  // origin.
  std::vector<std::pair<std::string, std::string>> headers{
      {"Access-Control-Allow-Origin", Request.Origin}, {"Vary", "Origin"}};
  if (Access.Authorize) headers.emplace_back("Access-Control-Allow-Credentials", "true");
  return headers;
}

}  // namespace trivane
