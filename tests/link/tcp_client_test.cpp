// The connect time-out of the TCP client covers resolving and connecting together: a name
// lookup that never answers, a slow one followed by addresses that do not answer either, and
// a numeric address that never waits for a lookup at all; and an engine that goes away while its
// worker waits in a connect or a read. Everything stays on loopback.

#include "link/tcp_client.h"

#include "link/comm_task.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace trivane {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr char kName[] = "controller.invalid";

// A loopback listener; connections complete in the kernel without being accepted. With
// `stalled` its accept queue is filled first, so that later attempts get no answer at all (the
// kernel drops their SYNs), like a controller that is switched off behind a router.
class Listener {
 public:
  explicit Listener(bool stalled) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listen(fd_, stalled ? 0 : 8);
    for (int i = 0; stalled && i < 8; ++i) {
      const int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      fillers_.push_back(c);
      connect(c, reinterpret_cast<sockaddr*>(&a), sizeof(a));
      pollfd p{c, POLLOUT, 0};
      if (poll(&p, 1, 100) == 0) break;  // this one got no answer: the queue is full
    }
  }
  ~Listener() {
    for (int c : fillers_) close(c);
    close(fd_);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  std::uint16_t Port() const { return port_; }
  SocketAddress Address() const { return NumericHostAddresses("127.0.0.1", port_).value().at(0); }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::vector<int> fillers_;
};

// A name lookup that blocks until the test opens it (or sleeps for `delay` first when it is
// open), then answers `addresses`. Its state is shared with every copy of the lookup, so
// use_count tells when no helper thread holds it any more.
struct HeldLookup {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  milliseconds delay{0};
  SocketAddresses addresses;
  std::atomic<int> calls{0};

  void Open() {
    std::lock_guard g(mutex);
    open = true;
    opened.notify_all();
  }
};

HostLookup LookupOf(const std::shared_ptr<HeldLookup>& held) {
  return [held](const std::string& host, std::uint16_t) {
    EXPECT_EQ(host, kName);
    ++held->calls;
    std::this_thread::sleep_for(held->delay);
    std::unique_lock lock(held->mutex);
    held->opened.wait(lock, [&] { return held->open; });
    return held->addresses;
  };
}

class TcpClientConnect : public ::testing::Test {
 protected:
  // Every lookup still blocked is let go and waited for, so no helper thread outlives the test.
  void TearDown() override {
    held_->Open();
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (held_.use_count() > 1 && Clock::now() < end)
      std::this_thread::sleep_for(milliseconds(5));
    EXPECT_EQ(held_.use_count(), 1);
  }

  std::shared_ptr<HeldLookup> held_ = std::make_shared<HeldLookup>();
};

milliseconds TimeConnect(TcpClient& client, bool& connected) {
  const auto start = Clock::now();
  connected = client.Connect();
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

TEST_F(TcpClientConnect, LookupThatNeverAnswersEndsWithinTheConnectTimeOut) {
  TcpClient client(kName, 7080, kConnectTimeoutMs, kReadTimeoutMs, LookupOf(held_));
  bool connected = true;
  const milliseconds took = TimeConnect(client, connected);
  EXPECT_FALSE(connected);
  EXPECT_GE(took, milliseconds(kConnectTimeoutMs - 50));
  EXPECT_LT(took, milliseconds(kConnectTimeoutMs + 1000));
}

TEST_F(TcpClientConnect, AddressesAfterASlowLookupGetOnlyWhatRemains) {
  const Listener silent(true);
  held_->Open();
  held_->delay = milliseconds(400);
  held_->addresses = {silent.Address(), silent.Address()};
  TcpClient client(kName, silent.Port(), 800, 300, LookupOf(held_));
  bool connected = true;
  const milliseconds took = TimeConnect(client, connected);
  EXPECT_FALSE(connected);
  // 400 ms of lookup, then both addresses share the last 400 ms instead of 800 ms each.
  EXPECT_GE(took, milliseconds(750));
  EXPECT_LT(took, milliseconds(1300));
}

TEST_F(TcpClientConnect, NumericAddressNeverWaitsForTheLookup) {
  const Listener controller(false);
  TcpClient client("127.0.0.1", controller.Port(), kConnectTimeoutMs, kReadTimeoutMs,
                   LookupOf(held_));
  bool connected = false;
  const milliseconds took = TimeConnect(client, connected);
  EXPECT_TRUE(connected);
  EXPECT_LT(took, milliseconds(1000));
  EXPECT_EQ(held_->calls.load(), 0);
}

TEST_F(TcpClientConnect, LateAnswerServesTheNextConnectWithoutAnotherLookup) {
  const Listener controller(false);
  held_->addresses = {controller.Address()};
  TcpClient client(kName, controller.Port(), 100, 300, LookupOf(held_));
  EXPECT_FALSE(client.Connect());
  EXPECT_FALSE(client.Connect());  // waits for the same lookup: one parked thread, not two
  EXPECT_EQ(held_->calls.load(), 1);
  held_->Open();
  EXPECT_TRUE(client.Connect());
  EXPECT_EQ(held_->calls.load(), 1);
  // Once answered, the next connect asks afresh.
  client.Disconnect();
  EXPECT_TRUE(client.Connect());
  EXPECT_EQ(held_->calls.load(), 2);
}

TEST_F(TcpClientConnect, ClientGoesAwayWhileItsLookupIsStuck) {
  {
    TcpClient client(kName, 7080, 50, 50, LookupOf(held_));
    EXPECT_FALSE(client.Connect());
  }
  EXPECT_EQ(held_->calls.load(), 1);
  // TearDown lets the lookup answer into a state that only its helper still holds.
}

// An engine destroyed while its worker waits on a controller that does not answer, in the
// connect (stalled listener) or in the read (accepting listener), goes at once instead of after
// the 5 s time-outs: a window that is closed mid-transfer must not freeze.
class EngineShutdown : public ::testing::TestWithParam<bool> {};

TEST_P(EngineShutdown, DoesNotWaitOutTheTimeOuts) {
  constexpr auto kCloseLimit = milliseconds(1000);
  constexpr auto kWorkerBusyWait = milliseconds(5000);
  Listener listener(GetParam());
  auto engine = std::make_unique<TCommTask>();
  const std::int32_t id = engine->AddTaskVersion(u"127.0.0.1", listener.Port(), u"1234", true);
  const auto deadline = Clock::now() + kWorkerBusyWait;
  while (engine->GetTaskStatus(id) != statProgress && Clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(5));
  }
  ASSERT_EQ(engine->GetTaskStatus(id), statProgress);
  // Well inside the wait by now.
  std::this_thread::sleep_for(milliseconds(200));
  const auto start = Clock::now();
  engine.reset();
  EXPECT_LT(Clock::now() - start, kCloseLimit);
}

INSTANTIATE_TEST_SUITE_P(ConnectAndRead, EngineShutdown, ::testing::Values(true, false));

}  // namespace
}  // namespace trivane
