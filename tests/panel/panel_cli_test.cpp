// trivane-cli panel as an operator runs it, and the sample panel in a real headless browser.

#include <cstdlib>
#include <regex>
#include <string>

#include "panel_fixture.h"
#include "support/child_process.h"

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

bool HaveChromium() {
  return std::system("command -v chromium >/dev/null 2>&1") == 0;
}

// The attribute data-state of the element with this id, as the dumped DOM holds it.
std::string StateOf(const std::string& dom, const std::string& id) {
  std::smatch m;
  const std::regex re("id=\"" + id + "\"[^>]*data-state=\"([a-z]+)\"");
  return std::regex_search(dom, m, re) ? m[1].str() : "";
}

TEST_F(PanelFixture, SamplePanelInHeadlessChromium) {
  if (!HaveChromium()) GTEST_SKIP() << "chromium is not installed";
  StartServer(true);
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

  ChildProcess browser;
  const std::string url =
      "http://127.0.0.1:" + std::to_string(server_->BoundPort()) + "/?wyjscie=6";
  ASSERT_TRUE(browser.Start({"chromium", "--headless", "--disable-gpu", "--no-sandbox",
                             "--user-data-dir=" + (dir_ / "profile").string(),
                             "--virtual-time-budget=3000", "--dump-dom", url}));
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
  EXPECT_TRUE(StepUntil([&] { return (sim_->TerminalGroupState(0).digital & 0x20) != 0; }, false));
}

}  // namespace
}  // namespace trivane::testing
