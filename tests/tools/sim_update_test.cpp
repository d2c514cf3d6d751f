// The restart that follows the update command: every connection dropped, new ones refused for
// the configured time, then the same port serves again with the new version.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "link/checksum.h"
#include "link/frame.h"
#include "sim/sim_controller.h"
#include "tools/sim_test_client.h"

namespace trivane::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using testing::RawClient;

// The password hash every request below carries; the wrong-password case builds its own hash from
// another password.
const std::uint32_t kHash = HashPassCalc(u"1234");
// Both requests are built once and reused, since the same bytes serve any number of clients and
// sends.
const Bytes kVersionRequest = BuildRequest(kHash, 0xAA, 0);
const Bytes kUpdateRequest = BuildRequest(kHash, 0xAD, 0);

// Port 0 lets the simulator take a free port, which Port() then reports. restartMs is how long new
// connections are refused after an update.
SimOptions Options(int restartMs, std::string versionAfter) {
  SimOptions options;
  options.port = 0;
  options.restartMs = restartMs;
  options.versionAfterUpdate = std::move(versionAfter);
  return options;
}

// Copies the identity record byte for byte, so it can be compared with raw answer payloads.
Bytes IdentityBytes(const TTrivaneVersion& v) {
  Bytes out(sizeof(v));
  std::memcpy(out.data(), &v, sizeof(v));
  return out;
}

// Connects until the simulator takes the connection, for at most `limit`.
std::unique_ptr<RawClient> ConnectWhenBack(std::uint16_t port, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    auto client = std::make_unique<RawClient>(port);
    if (client->Connected()) return client;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return nullptr;
}

// A restartMs of 400 gives a refusal window long enough to observe, yet short against the 5 s
// reconnect limit.
TEST(SimUpdate, RefusesConnectionsThenComesBackWithTheNewVersion) {
  SimController sim(Options(400, "V4.2.0"));
  ASSERT_TRUE(sim.Start());
  const std::uint16_t port = sim.Port();
  TTrivaneVersion after = sim.Identity();
  // Only the six characters are copied, with no terminator. Every other byte of the expected
  // identity stays as the simulator reported it before the update.
  std::memcpy(after.Version, "V4.2.0", 6);

  // The bystander finishes an exchange first, so it is an established client when the update
  // arrives and must be dropped with the rest.
  RawClient bystander(port);
  ASSERT_EQ(bystander.Exchange(kVersionRequest).size(), 54u);
  RawClient updater(port);
  // Timing starts before the update is sent, so the check further down bounds the whole refusal
  // window from below.
  const auto start = Clock::now();
  ASSERT_TRUE(updater.Send(kUpdateRequest));
  EXPECT_TRUE(updater.WaitClosed());
  EXPECT_TRUE(sim.RestartingAfterUpdate());
  EXPECT_TRUE(bystander.WaitClosed()) << "a restart drops every client";
  // A new connection made inside the 400 ms window is not taken.
  EXPECT_FALSE(RawClient(port).Connected());
  EXPECT_EQ(sim.UpdateStarts(), 1u);

  // ConnectWhenBack retries every 10 ms, so it returns within about 10 ms of the port serving
  // again.
  const auto back = ConnectWhenBack(port, std::chrono::seconds(5));
  ASSERT_TRUE(back);
  // The port can only serve again once restartMs has passed since the update was sent.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(400));
  EXPECT_FALSE(sim.RestartingAfterUpdate());
  EXPECT_TRUE(sim.Running());
  EXPECT_EQ(sim.Port(), port);
  EXPECT_EQ(back->Exchange(kVersionRequest), BuildAnswer(0xBA, 0, IdentityBytes(after)));
  EXPECT_EQ(IdentityBytes(sim.Identity()), IdentityBytes(after));

  // Another update goes the same way; the version stays the new one.
  ASSERT_TRUE(back->Send(kUpdateRequest));
  EXPECT_TRUE(back->WaitClosed());
  const auto again = ConnectWhenBack(port, std::chrono::seconds(5));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Exchange(kVersionRequest), BuildAnswer(0xBA, 0, IdentityBytes(after)));
  // Each update that is carried out counts once, so two updates give 2.
  EXPECT_EQ(sim.UpdateStarts(), 2u);
}

// restartMs 0 and no new version: the restart is immediate and the identity record is unchanged.
TEST(SimUpdate, WithoutANewVersionTheIdentityStaysAndStateIsKept) {
  SimController sim(Options(0, ""));
  // Set before Start, so reading it back after the restart shows that variable state survives the
  // update.
  sim.SetNumberVariable(4, 44);
  ASSERT_TRUE(sim.Start());
  const Bytes before = IdentityBytes(sim.Identity());
  RawClient updater(sim.Port());
  ASSERT_TRUE(updater.Send(kUpdateRequest));
  EXPECT_TRUE(updater.WaitClosed());

  const auto back = ConnectWhenBack(sim.Port(), std::chrono::seconds(5));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Exchange(kVersionRequest), BuildAnswer(0xBA, 0, before));
  // Variable 4 comes back as four bytes with 44 in the last one.
  EXPECT_EQ(back->Exchange(BuildRequest(kHash, 0x16, 4)), BuildAnswer(0x46, 4, Bytes{0, 0, 0, 44}));
}

TEST(SimUpdate, StopCutsTheRestartShort) {
  // A 60 s refusal window, far beyond the 2 s bound checked below, so only Stop can explain a
  // quick return.
  SimController sim(Options(60000, "V9.9.9"));
  ASSERT_TRUE(sim.Start());
  const Bytes before = IdentityBytes(sim.Identity());
  RawClient updater(sim.Port());
  ASSERT_TRUE(updater.Send(kUpdateRequest));
  EXPECT_TRUE(updater.WaitClosed());

  const auto start = Clock::now();
  sim.Stop();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  EXPECT_FALSE(sim.RestartingAfterUpdate());

  // Started again it serves at once, as the controller it was before the update.
  ASSERT_TRUE(sim.Start());
  RawClient client(sim.Port());
  EXPECT_EQ(client.Exchange(kVersionRequest), BuildAnswer(0xBA, 0, before));
}

// Two update requests that are not carried out: one whose connection the simulator closes, and one
// with a wrong password.
TEST(SimUpdate, AnUpdateNotCarriedOutDoesNotRestart) {
  SimController sim(Options(60000, "V9.9.9"));
  ASSERT_TRUE(sim.Start());
  // CloseConnection on the update code drops the connection without starting a restart.
  sim.SetFault(0xAD, FaultMode::CloseConnection);
  RawClient closed(sim.Port());
  ASSERT_TRUE(closed.Send(kUpdateRequest));
  EXPECT_TRUE(closed.WaitClosed());

  sim.ClearFaults();
  RawClient wrongPassword(sim.Port());
  ASSERT_TRUE(wrongPassword.Send(BuildRequest(HashPassCalc(u"x"), 0xAD, 0)));
  // The same client still gets a full version answer after the refused update, so its connection
  // was kept and no restart began.
  EXPECT_EQ(wrongPassword.Exchange(kVersionRequest).size(), 54u);
  EXPECT_FALSE(sim.RestartingAfterUpdate());
  EXPECT_EQ(sim.UpdateStarts(), 0u);
}

}  // namespace
}  // namespace trivane::sim
