// trivane-cli panel against hostile clients on 127.0.0.2 while an ordinary client on 127.0.0.1
// goes on using it: the server's peak memory stays bounded, it stays up, and the ordinary
// client is answered within 2 s during each attack and after it.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "panel_cli_run.h"
#include "panel_fixture.h"
#include "support/child_process.h"
#include "support/raw_connection.h"

namespace trivane::testing {
namespace {

using namespace std::chrono_literals;

// The allowed rise of the server's peak resident memory between the baseline and the end: 48 ×
// 1024 KiB = 48 MiB.
constexpr long kMaxPeakGrowthKiB = 48 * 1024;
// Each ordinary request must finish within this, and it is also that client's timeout.
constexpr auto kOrdinaryDeadline = 2s;
// How long the trickling and idle cases hold their connections open.
constexpr auto kAttackTime = 3s;
constexpr auto kProbeInterval = 250ms;
// Each flood sends pieces of 64 KiB; the chunk size "10000" in ChunkedBody is this value in hex.
constexpr std::size_t kPiece = 64 * 1024;
const std::string kOrdinaryTarget = "/trivane.cgi?" + QueryEncode("<n0?>");

// The peak resident memory of a process, in KiB.
long PeakKiB(pid_t pid) {
  // Reads Linux's /proc status file, where VmHWM is the high-water mark of resident memory. -1
  // means the line was not found, for example when the process is gone.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // rfind at position 0 tests the prefix. stol skips the spaces after the colon and stops at "
    // kB".
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Sends `head`, then `piece` again and again up to `total` bytes or until the server stops
// taking them; the bytes it took.
std::size_t Flood(RawConnection& c, const std::string& head, const std::string& piece,
                  std::size_t total) {
  std::size_t sent = 0;
  // The head is not counted. Only whole pieces that Send reported as taken add to the total, and
  // the first refused piece ends the loop.
  if (!c.Send(head)) return 0;
  while (sent < total && c.Send(piece)) sent += piece.size();
  return sent;
}

// What a hostile client does; it checks what it can see of the answers itself.
using Attack = std::function<void(std::uint16_t port, const std::filesystem::path& html)>;

struct HostileCase {
  const char* name;
  Attack attack;
};

// The server runs as a separate trivane-cli process, so its memory can be read from /proc and its
// survival checked. The fixture supplies the folder and Trivane.cnf.
class PanelHostile : public PanelFixture, public ::testing::WithParamInterface<HostileCase> {
 protected:
  void StartCli() {
    ASSERT_TRUE(cli_.Start(PanelArgs(dir_)));
    // The listening port is taken from the process's first output line; 0 means none was found.
    port_ = PortOfFirstLine(cli_);
    ASSERT_NE(port_, 0);
  }

  // One ordinary request on a connection of its own; its time, or nothing when it failed.
  std::optional<std::chrono::milliseconds> Ordinary(const std::string& target = kOrdinaryTarget) {
    // A fresh client per call, so each probe times a new connection from its opening to the
    // answer.
    HttpClient client("127.0.0.1", port_);
    client.set_timeout(kOrdinaryDeadline);
    const auto start = std::chrono::steady_clock::now();
    const auto res = client.Get(target);
    // A non-200 status counts as a failure, just like no answer.
    if (!res || res->status != 200) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
  }

  void ExpectOrdinaryServed(const char* when) {
    const auto took = Ordinary();
    // An assertion here returns only from this helper; the test still goes on to its later probes
    // and checks.
    ASSERT_TRUE(took) << "no answer " << when;
    EXPECT_LT(*took, kOrdinaryDeadline) << when;
  }

  ChildProcess cli_;
  std::uint16_t port_ = 0;
};

// big.html serves the range case. Five warm-up requests come before the baseline, so ordinary
// serving costs are already in the peak. A positive baseline proves /proc could be read.
TEST_P(PanelHostile, LeavesTheServerUpBoundedAndServingOthers) {
  std::string big(256 * 1024, 'p');
  WriteFile(dir_ / "html" / "big.html", big);
  StartCli();
  for (int i = 0; i < 5; ++i) ExpectOrdinaryServed("before the attack");
  const long before = PeakKiB(cli_.Pid());
  ASSERT_GT(before, 0);

  std::atomic<bool> attacking{true};
  // The hostile client runs on its own thread while this thread probes every 250 ms until that
  // thread clears the flag. The number of probes is recorded.
  std::thread attacker([&] {
    GetParam().attack(port_, dir_ / "html");
    attacking = false;
  });
  int probes = 0;
  while (attacking) {
    ExpectOrdinaryServed("during the attack");
    ++probes;
    std::this_thread::sleep_for(kProbeInterval);
  }
  attacker.join();
  ExpectOrdinaryServed("after the attack");
  EXPECT_TRUE(cli_.Running());
  const long after = PeakKiB(cli_.Pid());
  // VmHWM only grows, so a short spike during the attack counts against the limit even if that
  // memory was freed afterwards.
  EXPECT_LT(after - before, kMaxPeakGrowthKiB) << "peak " << before << " -> " << after << " KiB";
  RecordProperty("probes", probes);
  RecordProperty("peak_growth_kib", static_cast<int>(after - before));
}

void ChunkedBody(std::uint16_t port, const std::filesystem::path&) {
  RawConnection c;
  ASSERT_TRUE(c.Open(port));
  // Each chunk declares 0x10000 = 65536 bytes, exactly kPiece. The flood offers up to 64 MiB, of
  // which fewer than 16 MiB may be taken.
  const std::string chunk = "10000\r\n" + std::string(kPiece, 'c') + "\r\n";
  const std::size_t sent = Flood(
      c, "POST /trivane.cgi HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n",
      chunk, 64u << 20);
  EXPECT_LT(sent, 16u << 20);  // refused after the first MiB, not read to the end
}

// 256 MiB of zeros, gzip-compressed to some 256 KiB.
std::string GzipBomb() {
  std::string out;
  // Needs head and gzip on the PATH. A failed popen leaves the string empty, which the size check
  // in GzipBody then reports.
  FILE* pipe = popen("head -c 268435456 /dev/zero | gzip -c", "r");
  if (!pipe) return out;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The compressed body is sent whole with an exact Content-Length, and a 200 answer is expected
// within 5 s.
void GzipBody(std::uint16_t port, const std::filesystem::path&) {
  const std::string bomb = GzipBomb();
  ASSERT_GT(bomb.size(), 100000u);
  RawConnection c;
  ASSERT_TRUE(c.Open(port));
  ASSERT_TRUE(
      c.Send("POST /trivane.cgi HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Encoding: gzip\r\n"
             "Content-Length: " +
             std::to_string(bomb.size()) + "\r\n\r\n" + bomb));
  // Taken as the bytes it is, never inflated.
  EXPECT_NE(c.Read(5s, "\r\n\r\n").find("200 OK"), std::string::npos);
}

// Only the headers are sent, so the 413 must come from the declared length alone, without the
// server waiting for a body.
void GigabyteLength(std::uint16_t port, const std::filesystem::path&) {
  RawConnection c;
  ASSERT_TRUE(c.Open(port));
  ASSERT_TRUE(
      c.Send("POST /trivane.cgi HTTP/1.1\r\nHost: 127.0.0.1\r\n"
             "Content-Length: 1073741824\r\n\r\n"));
  EXPECT_NE(c.Read(5s, "\r\n\r\n").find("413"), std::string::npos);
}

void HugeRequestLine(std::uint16_t port, const std::filesystem::path&) {
  RawConnection c;
  ASSERT_TRUE(c.Open(port));
  // The request line never gets a space or a line end, so the server sees one ever-growing line.
  const std::size_t sent = Flood(c, "GET /", std::string(kPiece, 'a'), 64u << 20);
  EXPECT_LT(sent, 16u << 20);
}

void ManyHeaders(std::uint16_t port, const std::filesystem::path&) {
  RawConnection c;
  ASSERT_TRUE(c.Open(port));
  std::string lines;
  for (int i = 0; i < 50000; ++i) lines += "X-H" + std::to_string(i) + ": v\r\n";
  // If the server closes before taking every line, Send fails and only the absence of 200 is
  // checked. If it took them all, the answer must be 431.
  const bool all = c.Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + lines + "\r\n");
  const std::string answer = c.Read(5s, "\r\n\r\n");
  EXPECT_TRUE(!all || answer.find("431") != std::string::npos) << answer.substr(0, 100);
  EXPECT_EQ(answer.find("200 OK"), std::string::npos);
}

void ManyRanges(std::uint16_t port, const std::filesystem::path&) {
  // 2000 ranges, each "0-" covering the whole file. The expected answer is one plain 200 with the
  // 256 KiB body, not a multipart reply.
  HttpClient client("127.0.0.1", port, false, "127.0.0.2");
  std::string ranges = "bytes=0-";
  for (int i = 1; i < 2000; ++i) ranges += ",0-";
  const auto res = client.Get("/big.html", {{"Range", ranges}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body.size(), 256u * 1024);
}

void TricklingHeaders(std::uint16_t port, const std::filesystem::path&) {
  std::vector<RawConnection> connections(256);
  for (auto& c : connections) c.Open(port);
  // The text has no blank line, so cycling through it byte by byte never completes the headers.
  // Each round sends one byte on each of the 256 connections every 100 ms. Failed opens are
  // ignored.
  const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: aaaaaaaaaaaaaaaaaaaa";
  const auto end = std::chrono::steady_clock::now() + kAttackTime;
  for (std::size_t i = 0; std::chrono::steady_clock::now() < end; ++i) {
    for (auto& c : connections) c.Send(std::string(1, request[i % request.size()]));
    std::this_thread::sleep_for(100ms);
  }
}

void IdleKeepAlive(std::uint16_t port, const std::filesystem::path&) {
  std::vector<RawConnection> connections(256);
  for (auto& c : connections) {
    c.Open(port);
    // Each connection sends one complete request and then sits idle, holding its connection open
    // for kAttackTime.
    c.Send("GET /trivane.cgi HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  }
  std::this_thread::sleep_for(kAttackTime);
}

INSTANTIATE_TEST_SUITE_P(Table, PanelHostile,
                         ::testing::Values(HostileCase{"chunked 64 MiB", ChunkedBody},
                                           HostileCase{"gzip to 256 MiB", GzipBody},
                                           HostileCase{"length 1 GiB", GigabyteLength},
                                           HostileCase{"64 MiB request line", HugeRequestLine},
                                           HostileCase{"50 000 headers", ManyHeaders},
                                           HostileCase{"2 000 ranges", ManyRanges},
                                           HostileCase{"256 tricklers", TricklingHeaders},
                                           HostileCase{"256 idle", IdleKeepAlive}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so "chunked
                           // 64 MiB" becomes "chunked_64_MiB".
                           std::string name = info.param.name;
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
                               '_');
                           return name;
                         });

using PanelHostileTags = PanelHostile;

// Two threads repeat a query of at least 8192 characters built from encoded "<t0>" tags. Meanwhile
// one ordinary connection, reused throughout, asks every 5 ms for 3 s. Its 99th percentile must
// stay under 100 ms, and the floods must have got more than 10 answers.
TEST_F(PanelHostileTags, FloodsOfLongTagQueriesLeaveOthersQuick) {
  StartCli();
  std::string flood = "/trivane.cgi?";
  while (flood.size() < 8192) flood += QueryEncode("<t0>");
  std::atomic<bool> stop{false};
  std::vector<std::thread> flooders;
  std::atomic<int> floodRequests{0};
  for (int i = 0; i < 2; ++i) {
    flooders.emplace_back([&] {
      HttpClient client("127.0.0.1", port_, false, "127.0.0.2");
      while (!stop) {
        if (client.Get(flood)) ++floodRequests;
      }
    });
  }
  std::vector<double> ms;
  HttpClient ordinary("127.0.0.1", port_);
  const auto end = std::chrono::steady_clock::now() + kAttackTime;
  while (std::chrono::steady_clock::now() < end) {
    const auto start = std::chrono::steady_clock::now();
    const auto res = ordinary.Get("/trivane.cgi?" + QueryEncode("<m0?><n1?>"));
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
    EXPECT_TRUE(res && res->status == 200);
    std::this_thread::sleep_for(5ms);
  }
  stop = true;
  for (auto& t : flooders) t.join();
  std::sort(ms.begin(), ms.end());
  // The index is size × 99 / 100, capped at the last element: 300 samples give index 297.
  const double p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  EXPECT_LT(p99, 100.0) << ms.size() << " requests beside " << floodRequests << " floods";
  EXPECT_GT(floodRequests, 10);
}

// The server runs in-process with its traffic thread. An Origin from elsewhere and a bare
// cross-site Sec-Fetch-Site each get 403, and a foreign Host gets 421. Afterwards neither D_Out[5]
// of map 0 nor bit 0x20 (bit 5) of the simulated first terminal group may be set.
TEST_F(PanelHostileTags, CrossSiteAndReboundRequestsChangeNothing) {
  StartServer(true);
  const std::string target = "/trivane.cgi?" + QueryEncode("<d5=h>");
  HttpClient client("127.0.0.1", server_->BoundPort());
  const auto crossSite =
      client.Get(target, {{"Origin", "http://evil.example"}, {"Sec-Fetch-Site", "cross-site"}});
  ASSERT_TRUE(crossSite);
  EXPECT_EQ(crossSite->status, 403);
  const auto image = client.Get(target, {{"Sec-Fetch-Site", "cross-site"}});
  ASSERT_TRUE(image);
  EXPECT_EQ(image->status, 403);
  const auto rebound = client.Get(target, {{"Host", "evil.example:9994"}});
  ASSERT_TRUE(rebound);
  EXPECT_EQ(rebound->status, 421);
  std::this_thread::sleep_for(300ms);  // some 30 traffic steps
  EXPECT_FALSE(server_->TrivaneMap(0).D_Out[5]);
  EXPECT_EQ(sim_->TerminalGroupState(0).digital & 0x20, 0);
  // The same request from the panel's own page goes through.
  const auto own =
      client.Get(target, {{"Origin", "http://127.0.0.1:" + std::to_string(server_->BoundPort())},
                          {"Sec-Fetch-Site", "same-origin"}});
  ASSERT_TRUE(own);
  EXPECT_EQ(own->status, 200);
  // step is false because the traffic thread already drives Timer1Timer; the loop only waits for
  // the simulator to see bit 0x20.
  EXPECT_TRUE(StepUntil([&] { return (sim_->TerminalGroupState(0).digital & 0x20) != 0; }, false));
}

}  // namespace
}  // namespace trivane::testing
