// trivane-cli panel as an operator runs it, and the sample panel in a real headless browser.

#include <sys/socket.h>
#include <sys/syscall.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "panel/panel_passwords.h"
#include "panel_cli_run.h"
#include "panel_fixture.h"
#include "support/child_process.h"
#include "support/listening_socket.h"
#include "support/test_certificate.h"

namespace trivane::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(PanelFixture, CliServesUntilSigtermAndStopsCleanly) {
  WriteFile(dir_ / "html" / "index.html", "<p>ok</p>");
  ChildProcess cli;
  ASSERT_TRUE(
      cli.Start({TRIVANE_CLI_PATH, "panel", "--port", "0", "--bind", "127.0.0.1", "--config",
                 (dir_ / "Trivane.cnf").string(), "--html", (dir_ / "html").string()}));
  const std::string first = cli.ReadUntil("\n", 5s);
  std::smatch port;
  ASSERT_TRUE(std::regex_search(first, port, std::regex("http://127\\.0\\.0\\.1:([0-9]+)/")))
      << first;
  HttpClient client("127.0.0.1", std::stoi(port[1]));
  const auto index = client.Get("/");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->body, "<p>ok</p>");
  const auto answer = client.Get("/trivane.cgi?" + QueryEncode("<n3=42>"));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "<n3=42>");
  // The diagnostic lines, and the number written through the simulator.
  EXPECT_NE(cli.ReadUntil("Response: <n3=42>", 5s).find("Document: /trivane.cgi"),
            std::string::npos);
  const auto deadline = std::chrono::steady_clock::now() + kPanelWait;
  while (sim_->NumberVariable(3) != 42 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(sim_->NumberVariable(3), 42);
  cli.Signal(SIGTERM);
  EXPECT_EQ(cli.Wait(10s), 0);
  EXPECT_FALSE(client.Get("/"));
}

// "Basic " and the base64 of "operator:tajne", and of a wrong password.
constexpr char kOperatorCredentials[] = "Basic b3BlcmF0b3I6dGFqbmU=";
constexpr char kWrongCredentials[] = "Basic b3BlcmF0b3I6emxl";

TEST_F(PanelFixture, CliRefusesAPortInUseWithStatusTwo) {
  StartServer();
  ChildProcess cli;
  auto argv = PanelArgs(dir_);
  argv[3] = std::to_string(server_->BoundPort());
  ASSERT_TRUE(cli.Start(argv, true));
  EXPECT_EQ(cli.Wait(10s), 2);
  EXPECT_NE(cli.ReadUntil("\n", 1s).find("nie można nasłuchiwać"), std::string::npos);
  // The server that has the port still has all of it.
  EXPECT_EQ(Tags("<n1=1>"), "<n1=1>");
}

// Shuts down the listening socket of another process (a copy of it, through pidfd_getfd), as a
// failing network stack would end its listener.
bool ShutDownListenerOf(pid_t pid, std::uint16_t port) {
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) return false;
  bool done = false;
  for (int fd = 0; fd < 256 && !done; ++fd) {
    const int copy = static_cast<int>(syscall(SYS_pidfd_getfd, pidfd, fd, 0));
    if (copy < 0) continue;
    if (IsListeningOn(copy, port)) done = shutdown(copy, SHUT_RDWR) == 0;
    close(copy);
  }
  close(pidfd);
  return done;
}

TEST_F(PanelFixture, CliEndsWhenItsListenerEnds) {
  ChildProcess cli;
  ASSERT_TRUE(cli.Start(PanelArgs(dir_), true));
  const std::uint16_t port = PortOfFirstLine(cli);
  ASSERT_NE(port, 0);
  if (!ShutDownListenerOf(cli.Pid(), port)) GTEST_SKIP() << "pidfd_getfd is not permitted here";
  // A supervisor sees it go, rather than a server that stays up deaf.
  EXPECT_EQ(cli.Wait(5s), 2);
  EXPECT_NE(cli.ReadUntil("przestał nasłuchiwać", 1s).find("przestał nasłuchiwać"),
            std::string::npos);
}

TEST_F(PanelFixture, CliAsksForAPasswordOverHttps) {
  const TestCertificate certificate = MakeTestCertificate(dir_);
  ASSERT_FALSE(certificate.cert.empty());
  const std::string users = (dir_ / "users").string();
  for (const char* line : {"printf 'stare\\n' | ", "printf 'tajne\\n' | "}) {
    const std::string command =
        line + std::string(TRIVANE_CLI_PATH) + " panel passwd '" + users + "' operator";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  std::ifstream file(users);
  const std::string stored((std::istreambuf_iterator<char>(file)), {});
  EXPECT_EQ(stored.rfind("operator:$y$", 0), 0u) << stored;
  EXPECT_EQ(stored.find("tajne"), std::string::npos);
  EXPECT_EQ(std::count(stored.begin(), stored.end(), '\n'), 1);  // changed, not added

  ChildProcess cli;
  ASSERT_TRUE(
      cli.Start(PanelArgs(dir_, {"--auth-file", users, "--tls-cert", certificate.cert.string(),
                                 "--tls-key", certificate.key.string()})));
  const std::uint16_t port = PortOfFirstLine(cli);
  ASSERT_NE(port, 0);
  HttpClient client("127.0.0.1", port, true);
  const std::string target = "/trivane.cgi?" + QueryEncode("<n3=42>");
  const auto anonymous = client.Get(target);
  ASSERT_TRUE(anonymous);
  EXPECT_EQ(anonymous->status, 401);
  EXPECT_EQ(anonymous->get_header_value("WWW-Authenticate").rfind("Basic realm=", 0), 0u);
  const auto wrong = client.Get(target, {{"Authorization", kWrongCredentials}});
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 401);
  std::this_thread::sleep_for(300ms);  // some 30 traffic steps: the refused tag went nowhere
  EXPECT_NE(sim_->NumberVariable(3), 42);
  const auto right = client.Get(target, {{"Authorization", kOperatorCredentials}});
  ASSERT_TRUE(right);
  EXPECT_EQ(right->status, 200);
  EXPECT_EQ(right->body, "<n3=42>");
  const auto deadline = std::chrono::steady_clock::now() + kPanelWait;
  while (sim_->NumberVariable(3) != 42 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(sim_->NumberVariable(3), 42);
  // Plain HTTP on the HTTPS port gets no answer.
  HttpClient plain("127.0.0.1", port);
  plain.set_timeout(2s);
  EXPECT_FALSE(plain.Get("/"));
}

bool HaveChromium() {
  return std::system("command -v chromium >/dev/null 2>&1") == 0;
}

// The attribute data-state of the element with this id, as the dumped DOM holds it.
std::string StateOf(const std::string& dom, const std::string& id) {
  std::smatch m;
  const std::regex re("id=\"" + id + "\"[^>]*data-state=\"([a-z]+)\"");
  return std::regex_search(dom, m, re) ? m[1].str() : "";
}

class SamplePanel : public PanelFixture {
 protected:
  // Loads the sample panel from `origin` in headless Chromium and checks what it shows of the
  // simulated controller, and that its click reaches the controller.
  void ShowsTheController(const std::string& origin, const std::vector<std::string>& flags = {},
                          const std::string& credentials = {}) {
    // The controller's values reach the mirror first, so the page shows them on its first poll,
    // however fast the browser's virtual clock runs.
    sim_->SetNumberVariable(0, 1234);
    const std::string text = "Witaj";
    sim_->SetTextVariable(0, std::vector<std::uint8_t>(text.begin(), text.end()));
    Tags("<d2=h><m0?><n0?><t0?>");
    ASSERT_TRUE(StepUntil(
        [&] {
          const TTrivaneMap m = server_->TrivaneMap(0);
          return m.D_Inp[2] && m.Numer[0] == 1234 && !m.Text[0].empty();
        },
        false));
    // The sample panel itself, from the server.
    std::filesystem::remove_all(dir_ / "html");
    std::filesystem::copy(TRIVANE_SAMPLE_PANEL_DIR, dir_ / "html");
    std::string url = origin + "/?wyjscie=6";
    if (!credentials.empty()) {
      // A page's scripts may not fetch from an address that carries credentials, so the browser
      // signs in on a page of its own and goes on to the panel without them, as an operator who
      // has typed the password into the browser's prompt does.
      WriteFile(dir_ / "html" / "signin.html", "<script>location.replace('" + url + "')</script>");
      url = origin.substr(0, origin.find("//") + 2) + credentials + "@" +
            origin.substr(origin.find("//") + 2) + "/signin.html";
    }

    ChildProcess browser;
    std::vector<std::string> argv{"chromium",
                                  "--headless",
                                  "--disable-gpu",
                                  "--no-sandbox",
                                  "--disable-background-networking",
                                  "--user-data-dir=" + (dir_ / "profile").string(),
                                  "--virtual-time-budget=3000",
                                  "--dump-dom"};
    argv.insert(argv.end(), flags.begin(), flags.end());
    argv.push_back(url);
    ASSERT_TRUE(browser.Start(argv));
    const std::string dom = browser.ReadUntil("</html>", 60s);
    browser.Wait(30s);
    ASSERT_NE(dom.find("Panel sterowania Trivane"), std::string::npos) << dom;
    EXPECT_EQ(StateOf(dom, "status"), "ok");
    EXPECT_EQ(StateOf(dom, "in2"), "on");
    EXPECT_EQ(StateOf(dom, "in3"), "off");
    EXPECT_NE(dom.find(">1234</output>"), std::string::npos);
    EXPECT_NE(dom.find(">Witaj</output>"), std::string::npos);
    EXPECT_EQ(StateOf(dom, "out5"), "on");
    // The page switched "Wyjście 6", point 5, on; the traffic takes it to the controller.
    EXPECT_TRUE(
        StepUntil([&] { return (sim_->TerminalGroupState(0).digital & 0x20) != 0; }, false));
  }
};

TEST_F(SamplePanel, InHeadlessChromium) {
  if (!HaveChromium()) GTEST_SKIP() << "chromium is not installed";
  StartServer(true);
  ShowsTheController("http://127.0.0.1:" + std::to_string(server_->BoundPort()));
}

TEST_F(SamplePanel, InHeadlessChromiumOverHttpsWithAPassword) {
  if (!HaveChromium()) GTEST_SKIP() << "chromium is not installed";
  const TestCertificate certificate = MakeTestCertificate(dir_);
  ASSERT_FALSE(certificate.cert.empty());
  std::string error;
  ASSERT_TRUE(SetPanelPassword(dir_ / "users", "operator", "tajne", error)) << error;
  auto passwords = TPanelPasswords::Load(dir_ / "users", error);
  ASSERT_TRUE(passwords) << error;
  auto shared = std::make_shared<const TPanelPasswords>(std::move(*passwords));
  adjustOptions_ = [&](TPanelOptions& options) {
    options.TlsCertificate = certificate.cert;
    options.TlsKey = certificate.key;
    options.Authorize = [shared](std::string_view header) { return shared->Check(header); };
  };
  clientHeaders_ = {{"Authorization", kOperatorCredentials}};
  StartServer(true);
  // The browser trusts the test's certificate by its key, as an operator's browser would once
  // the certificate is installed.
  ShowsTheController("https://127.0.0.1:" + std::to_string(server_->BoundPort()),
                     {"--ignore-certificate-errors-spki-list=" + certificate.spkiSha256},
                     "operator:tajne");
}

}  // namespace
}  // namespace trivane::testing
