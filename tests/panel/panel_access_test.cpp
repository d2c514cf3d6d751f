// Which requests the panel refuses before they touch a mirror: foreign pages by Origin and
// Sec-Fetch-Site, rebound names by Host, and requests without a user's password.

#include <gtest/gtest.h>

#include <string>

#include "panel/panel_access.h"

namespace trivane {
namespace {

// refusal is the status PanelRefusal must give, 0 when the request is served.
struct AccessCase {
  const char* host;
  const char* origin;  // nullptr: no Origin header
  const char* fetchSite;
  int refusal;
};

class PanelAccessRule : public ::testing::TestWithParam<AccessCase> {};

// Each case runs against the same rules: machine name Hala-3, one allowed host, and one allowed
// origin written with a trailing slash that must still match the origin a browser sends without
// it.
TEST_P(PanelAccessRule, RefusesOrServes) {
  const AccessCase& c = GetParam();
  TPanelAccess access;
  access.MachineHostName = "Hala-3";
  access.AllowedHosts = {"panel.hala.lan"};
  access.AllowedOrigins = {"https://scada.example:8443/"};
  THttpRequest request;
  request.Host = c.host;
  request.HasOrigin = c.origin != nullptr;
  request.Origin = c.origin ? c.origin : "";
  request.SecFetchSite = c.fetchSite;
  EXPECT_EQ(PanelRefusal(access, request), c.refusal)
      << "Host " << c.host << " Origin " << (c.origin ? c.origin : "-") << " " << c.fetchSite;
}

// Served: loopback, literal IPv4 and IPv6 addresses, localhost, the machine name and the allowed
// host, in any case, with or without a port, and an Origin naming the same host with http and the
// same port, where 80 matches a bare host. Refused 403: a cross-site fetch in any case of letters,
// a foreign or null Origin, another port or https, or an Origin with no Host. Refused 421: any
// other name, including names only shaped like addresses.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelAccessRule,
    ::testing::Values(
        // What the panel's own pages send.
        AccessCase{"127.0.0.1:9994", nullptr, "", 0},
        AccessCase{"127.0.0.1:9994", nullptr, "same-origin", 0},
        AccessCase{"127.0.0.1:9994", "http://127.0.0.1:9994", "same-origin", 0},
        AccessCase{"192.168.0.5", "http://192.168.0.5", "", 0},
        AccessCase{"192.168.0.5:80", "http://192.168.0.5", "", 0},
        AccessCase{"[::1]:9994", "http://[::1]:9994", "", 0},
        AccessCase{"localhost:9994", "http://LOCALHOST:9994", "", 0},
        AccessCase{"hala-3:9994", nullptr, "none", 0},
        AccessCase{"PANEL.hala.lan:9994", nullptr, "", 0},
        AccessCase{"", nullptr, "", 0},  // HTTP/1.0 without Host
        // A page of another site, by its own request or an image it loads.
        AccessCase{"127.0.0.1:9994", "http://evil.example", "cross-site", 403},
        AccessCase{"127.0.0.1:9994", nullptr, "cross-site", 403},
        AccessCase{"127.0.0.1:9994", nullptr, "Cross-Site", 403},
        AccessCase{"127.0.0.1:9994", "http://evil.example", "", 403},
        AccessCase{"127.0.0.1:9994", "null", "", 403},
        AccessCase{"127.0.0.1:9994", "http://127.0.0.1:9995", "", 403},
        AccessCase{"127.0.0.1:9994", "https://127.0.0.1:9994", "", 403},
        AccessCase{"", "http://127.0.0.1", "", 403},
        // The foreign page named with --allow-origin.
        AccessCase{"127.0.0.1:9994", "https://scada.example:8443", "cross-site", 0},
        AccessCase{"127.0.0.1:9994", "https://scada.example", "cross-site", 403},
        // A name rebound to this machine, and names that only look like addresses.
        AccessCase{"evil.example", nullptr, "", 421},
        AccessCase{"evil.example:9994", "http://evil.example:9994", "same-origin", 421},
        AccessCase{"localhost.evil.example", nullptr, "", 421},
        AccessCase{"127.0.0.1.evil.example", nullptr, "", 421},
        AccessCase{"1.2.3.4.5", nullptr, "", 421}, AccessCase{"256.1.1.1", nullptr, "", 421},
        AccessCase{"127.0.0.1:x", nullptr, "", 421}, AccessCase{"[evil]", nullptr, "", 421}));

// Without Authorization the answer is 401; the header reaches Authorize as sent; and a cross-site
// fetch is refused 403 even with the right password.
TEST(PanelAccess, PasswordIsAskedAfterTheOriginRules) {
  TPanelAccess access;
  std::string seen;
  access.Authorize = [&](std::string_view header) {
    seen = header;
    return header == "Basic dTpw";
  };
  THttpRequest request;
  request.Host = "127.0.0.1:9994";
  EXPECT_EQ(PanelRefusal(access, request), kHttpUnauthorized);
  request.Authorization = "Basic dTpw";
  EXPECT_EQ(PanelRefusal(access, request), 0);
  EXPECT_EQ(seen, "Basic dTpw");
  request.SecFetchSite = "cross-site";
  EXPECT_EQ(PanelRefusal(access, request), kHttpForbidden);
}

// No CORS headers come without an Origin or for an origin not allowed; for the allowed one, the
// first header names exactly that origin.
TEST(PanelAccess, OnlyAnAllowedForeignPageMayReadTheAnswers) {
  TPanelAccess access;
  access.AllowedOrigins = {"https://scada.example:8443"};
  THttpRequest request;
  request.Host = "127.0.0.1:9994";
  EXPECT_TRUE(PanelCorsHeaders(access, request).empty());
  request.HasOrigin = true;
  request.Origin = "http://evil.example";
  EXPECT_TRUE(PanelCorsHeaders(access, request).empty());
  request.Origin = "https://scada.example:8443";
  const auto headers = PanelCorsHeaders(access, request);
  ASSERT_FALSE(headers.empty());
  EXPECT_EQ(headers[0].first, "Access-Control-Allow-Origin");
  EXPECT_EQ(headers[0].second, "https://scada.example:8443");
}

// Scheme and host are lowercased; the default port (80 for http, 443 for https) and a lone
// trailing slash are dropped; a path, an empty host or null gives an empty string.
TEST(PanelAccess, OriginsCompareAsBrowsersWriteThem) {
  EXPECT_EQ(NormalOrigin("HTTP://Panel:80/"), "http://panel");
  EXPECT_EQ(NormalOrigin("https://panel:443"), "https://panel");
  EXPECT_EQ(NormalOrigin("https://panel:8443"), "https://panel:8443");
  EXPECT_EQ(NormalOrigin("https://panel/path"), "");
  EXPECT_EQ(NormalOrigin("file://"), "");
  EXPECT_EQ(NormalOrigin("null"), "");
}

}  // namespace
}  // namespace trivane
