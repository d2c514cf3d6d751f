// The HTTP engine as hostile and broken clients meet it, with its deadlines shortened so that
// each limit shows within a second.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "panel/http_engine.h"
#include "support/http_client.h"
#include "support/listening_socket.h"
#include "support/raw_connection.h"

namespace trivane::testing {
namespace {

using namespace std::chrono_literals;

// These limits are well under a second, so each deadline test ends quickly; the trickle test also
// bounds its timing by kShortDeadlineMs.
constexpr int kShortDeadlineMs = 600;
constexpr int kShortIdleMs = 400;

class HttpEngineTest : public ::testing::Test {
 protected:
  // Every engine answers with its request's method and path and counts each call in handled_, so a
  // test sees both what was parsed and whether a refused request reached the handler;
  // OnListenerEnded keeps the reason and how often it came.
  void Start(THttpLimits limits = ShortLimits()) {
    THttpEngineOptions options;
    options.BindAddress = "127.0.0.1";
    options.Limits = limits;
    options.Handler = [this](const THttpRequest& req) {
      ++handled_;
      THttpAnswer a;
      a.ContentType = "text/plain";
      a.Body = req.Method + " " + req.Path;
      return a;
    };
    options.OnListenerEnded = [this](std::string_view why) {
      ended_ = std::string(why);
      endedCalls_++;
    };
    std::string error;
    engine_ = THttpEngine::Start(std::move(options), error);
    ASSERT_TRUE(engine_) << error;
  }

  static THttpLimits ShortLimits() {
    THttpLimits limits;
    limits.RequestDeadlineMs = kShortDeadlineMs;
    limits.KeepAliveIdleMs = kShortIdleMs;
    limits.WriteDeadlineMs = kShortDeadlineMs;
    return limits;
  }

  RawConnection Connect(const char* from = "127.0.0.2") {
    RawConnection c;
    EXPECT_TRUE(c.Open(engine_->Port(), from));
    return c;
  }

  // An ordinary client on another address is served.
  void ExpectOthersServed() {
    HttpClient client("127.0.0.1", engine_->Port());
    client.set_timeout(2s);
    const auto res = client.Get("/probe");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "GET /probe");
  }

  std::unique_ptr<THttpEngine> engine_;
  std::atomic<int> handled_{0};
  std::atomic<int> endedCalls_{0};
  std::string ended_;
};

// Returns the text before the first CRLF; with no CRLF, find gives npos and the whole answer comes
// back.
std::string StatusLine(const std::string& answer) {
  return answer.substr(0, answer.find("\r\n"));
}

// Both requests go out in one write; the engine must answer them in order on the same connection,
// and then refuse DELETE with 405.
TEST_F(HttpEngineTest, KeepAliveServesPipelinedRequestsAndHead) {
  Start();
  RawConnection c = Connect();
  ASSERT_TRUE(
      c.Send("GET /a%2Fb?x HTTP/1.1\r\nHost: h\r\n\r\nHEAD /c HTTP/1.1\r\nHost: h\r\n\r\n"));
  // Waiting for the HEAD answer's end also collects the GET answer before it: %2F arrives decoded,
  // so GET /a/b is 8 bytes and HEAD /c is 7, and only the HEAD answer ends with a length of 7.
  const std::string answers = c.Read(2s, "Content-Length: 7\r\n\r\n");
  EXPECT_NE(answers.find("GET /a/b"), std::string::npos) << answers;
  // HEAD tells the length of what GET would send, and sends none of it.
  EXPECT_NE(answers.find("Content-Length: 7\r\n\r\n"), std::string::npos) << answers;
  EXPECT_EQ(answers.find("HEAD /c"), std::string::npos);
  ASSERT_TRUE(c.Send("DELETE /d HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n"));
  EXPECT_NE(c.Read(2s, "405").find("405 Method Not Allowed"), std::string::npos);
}

// status is the whole expected status line, compared with StatusLine of the answer; name only
// labels failures.
struct LimitCase {
  const char* name;
  std::string request;
  const char* status;
};

class HttpEngineLimit : public HttpEngineTest, public ::testing::WithParamInterface<LimitCase> {};

// A refused request must get its status, lose its connection, never reach the handler, and leave
// the engine serving another client.
TEST_P(HttpEngineLimit, IsAnsweredAndClosed) {
  Start();
  RawConnection c = Connect();
  c.Send(GetParam().request);
  const std::string answer = c.Read(2s, "\r\n\r\n");
  EXPECT_EQ(StatusLine(answer), GetParam().status) << GetParam().name;
  EXPECT_TRUE(c.ClosedWithin(2s)) << GetParam().name;
  EXPECT_EQ(handled_, 0) << GetParam().name;
  ExpectOthersServed();
}

// Builds a GET with `count` extra short headers named X-0, X-1 and so on.
std::string ManyHeaders(int count) {
  std::string r = "GET / HTTP/1.1\r\nHost: h\r\n";
  for (int i = 0; i < count; ++i) r += "X-" + std::to_string(i) + ": v\r\n";
  return r + "\r\n";
}

// Each chunk holds 64 KiB, written in hex as 10000, and chunks are added while fewer than `total`
// bytes are sent, so the body is `total` rounded up to whole chunks, then the zero-size last
// chunk.
std::string ChunkedBody(std::size_t total) {
  std::string r = "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string chunk(64 * 1024, 'x');
  for (std::size_t sent = 0; sent < total; sent += chunk.size()) r += "10000\r\n" + chunk + "\r\n";
  return r + "0\r\n\r\n";
}

// The cases are a request line longer than kHttpMaxHeaderBytes, 2000 headers, a declared 1 GiB
// body refused before any of it is sent, chunked data one chunk over kHttpMaxBodyBytes, binary
// bytes and a doubled Host.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpEngineLimit,
    ::testing::Values(
        LimitCase{"long request line",
                  "GET /" + std::string(kHttpMaxHeaderBytes, 'a') + " HTTP/1.1\r\n\r\n",
                  "HTTP/1.1 431 Request Header Fields Too Large"},
        LimitCase{"many headers", ManyHeaders(2000),
                  "HTTP/1.1 431 Request Header Fields Too Large"},
        LimitCase{"length over the cap",
                  "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 1073741824\r\n\r\n",
                  "HTTP/1.1 413 Payload Too Large"},
        LimitCase{"chunks over the cap", ChunkedBody(kHttpMaxBodyBytes + 64 * 1024),
                  "HTTP/1.1 413 Payload Too Large"},
        LimitCase{"garbage", "\x16\x03\x01 hello\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        LimitCase{"two hosts", "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n",
                  "HTTP/1.1 400 Bad Request"}));

// A 512 KiB body must be read to its end and dropped, so the answer still comes and reports POST
// /p.
TEST_F(HttpEngineTest, ABodyUnderTheCapIsReadAndDropped) {
  Start();
  RawConnection c = Connect();
  // Labelled gzip: it is never inflated, only counted.
  const std::string body(512 * 1024, '\x1f');
  ASSERT_TRUE(c.Send("POST /p HTTP/1.1\r\nHost: h\r\nContent-Encoding: gzip\r\nContent-Length: " +
                     std::to_string(body.size()) + "\r\n\r\n" + body));
  EXPECT_NE(c.Read(2s, "POST /p").find("200 OK"), std::string::npos);
}

// The request is 233 bytes sent one at a time, with a 50 ms wait for a close after each, at least
// 11.6 s in all, so an end near 600 ms can only come from the request deadline.
TEST_F(HttpEngineTest, ATricklingClientIsCutAtTheRequestDeadline) {
  Start();
  RawConnection c = Connect();
  const auto start = std::chrono::steady_clock::now();
  const std::string request = "GET / HTTP/1.1\r\nHost: h\r\nX-Slow: " + std::string(200, 'a');
  bool cut = false;
  for (const char byte : request) {
    if (!c.Send(std::string_view(&byte, 1)) || c.ClosedWithin(50ms)) {
      cut = true;
      break;
    }
  }
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(cut);
  // Each byte came well within any per-read time-out; only the whole request's deadline ends it.
  EXPECT_GE(took, std::chrono::milliseconds(kShortDeadlineMs - 100));
  EXPECT_LT(took, std::chrono::milliseconds(kShortDeadlineMs * 4));
  EXPECT_EQ(handled_, 0);
}

// The idle connection is answered once and then sends nothing; the polling one sends every 133 ms
// (400 / 3) for eight rounds, over a second in all, with each gap under the 400 ms idle limit.
TEST_F(HttpEngineTest, AnIdleKeepAliveConnectionIsClosedAndAPollingOneKept) {
  Start();
  RawConnection idle = Connect();
  ASSERT_TRUE(idle.Send("GET / HTTP/1.1\r\nHost: h\r\n\r\n"));
  RawConnection polling = Connect();
  // Polling faster than the idle limit, for longer than several idle periods.
  for (int i = 0; i < 8; ++i) {
    const std::string path = "/poll" + std::to_string(i);
    ASSERT_TRUE(polling.Send("GET " + path + " HTTP/1.1\r\nHost: h\r\n\r\n"));
    ASSERT_NE(polling.Read(1s, "GET " + path).find("GET " + path), std::string::npos);
    std::this_thread::sleep_for(std::chrono::milliseconds(kShortIdleMs / 3));
  }
  EXPECT_TRUE(idle.ClosedWithin(1s));
  ASSERT_TRUE(polling.Send("GET /last HTTP/1.1\r\nHost: h\r\n\r\n"));
  EXPECT_NE(polling.Read(1s, "GET /last").find("GET /last"), std::string::npos);
  EXPECT_EQ(handled_, 10);
}

TEST_F(HttpEngineTest, OneAddressCannotTakeEveryConnection) {
  THttpLimits limits = ShortLimits();
  limits.MaxConnectionsPerAddress = 4;
  limits.MaxConnections = 6;
  limits.RequestDeadlineMs = 60000;  // the held connections stay for the whole test
  Start(limits);
  std::vector<RawConnection> held;
  for (int i = 0; i < 4; ++i) {
    held.push_back(Connect());
    // An unfinished request line holds the connection without reaching the handler.
    held.back().Send("GET");
  }
  RawConnection refused = Connect();
  EXPECT_TRUE(refused.ClosedWithin(2s));
  EXPECT_NE(refused.Read(0ms).find("503"), std::string::npos);
  ExpectOthersServed();
  // A place freed is taken again.
  held.pop_back();
  // Gives the engine time to see the closed connection before its place is counted free.
  std::this_thread::sleep_for(200ms);
  RawConnection again = Connect();
  ASSERT_TRUE(again.Send("GET /again HTTP/1.1\r\nHost: h\r\n\r\n"));
  EXPECT_NE(again.Read(2s, "GET /again").find("GET /again"), std::string::npos);
  // The overall limit holds against several addresses.
  RawConnection third = Connect("127.0.0.3");
  RawConnection fourth = Connect("127.0.0.4");
  RawConnection fifth = Connect("127.0.0.5");
  EXPECT_TRUE(fifth.ClosedWithin(2s));
  EXPECT_EQ(engine_->OpenConnections(), 6u);
}

// The listening socket of this process on `port`.
int ListeningSocket(std::uint16_t port) {
  // Tries every descriptor listed for this process; . and .. become 0 through atoi; the last match
  // wins, and -1 means none.
  DIR* dir = opendir("/proc/self/fd");
  int found = -1;
  while (dirent* entry = readdir(dir)) {
    const int fd = std::atoi(entry->d_name);
    if (IsListeningOn(fd, port)) found = fd;
  }
  closedir(dir);
  return found;
}

// The listener is shut down from outside; Listening() must turn false within 2 s, and
// OnListenerEnded must come once with a reason.
TEST_F(HttpEngineTest, AListenerThatEndsSaysSo) {
  Start();
  EXPECT_TRUE(engine_->Listening());
  const int fd = ListeningSocket(engine_->Port());
  ASSERT_GE(fd, 0);
  shutdown(fd, SHUT_RDWR);
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (engine_->Listening() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_FALSE(engine_->Listening());
  EXPECT_EQ(endedCalls_, 1);
  EXPECT_FALSE(ended_.empty());
}

// A second engine on the bound port must fail with an error text and leave the first one serving.
TEST_F(HttpEngineTest, APortInUseFailsTheStart) {
  Start();
  THttpEngineOptions second;
  second.BindAddress = "127.0.0.1";
  second.Port = engine_->Port();
  second.Handler = [](const THttpRequest&) { return THttpAnswer{}; };
  std::string error;
  EXPECT_FALSE(THttpEngine::Start(std::move(second), error));
  EXPECT_FALSE(error.empty());
  ExpectOthersServed();
}

}  // namespace
}  // namespace trivane::testing
