// The simulator as a server: start and stop, several clients, hostile input, and the two
// commands that are never answered.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "link/checksum.h"
#include "link/frame.h"
#include "sim/sim_controller.h"
#include "tools/sim_test_client.h"

namespace trivane::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::RawClient;

const std::uint32_t kHash = HashPassCalc(u"1234");
const Bytes kVersionRequest = BuildRequest(kHash, 0xAA, 0);

SimOptions Ephemeral() {
  SimOptions options;
  options.port = 0;
  return options;
}

TEST(SimServer, BindsEphemeralPortAndRefusesATakenOne) {
  SimController first(Ephemeral());
  EXPECT_EQ(first.Port(), 0u);
  ASSERT_TRUE(first.Start());
  EXPECT_TRUE(first.Running());
  ASSERT_NE(first.Port(), 0u);
  EXPECT_TRUE(first.Start()) << "starting twice is harmless";

  SimOptions same;
  same.port = first.Port();
  SimController second(same);
  EXPECT_FALSE(second.Start());
  EXPECT_FALSE(second.Running());
}

TEST(SimServer, StopClosesClientsAndStartServesAgainWithStateKept) {
  SimController sim(Ephemeral());
  ASSERT_TRUE(sim.Start());
  RawClient idle(sim.Port());
  RawClient midFrame(sim.Port());
  ASSERT_TRUE(midFrame.Send(Bytes(kVersionRequest.begin(), kVersionRequest.begin() + 5)));
  sim.SetNumberVariable(3, 33);
  ASSERT_EQ(idle.Exchange(kVersionRequest).size(), 54u);

  const auto start = std::chrono::steady_clock::now();
  sim.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_FALSE(sim.Running());
  EXPECT_TRUE(idle.WaitClosed());
  EXPECT_TRUE(midFrame.WaitClosed());
  sim.Stop();  // a second Stop does nothing

  ASSERT_TRUE(sim.Start());
  RawClient again(sim.Port());
  EXPECT_EQ(again.Exchange(BuildRequest(kHash, 0x16, 3)), BuildAnswer(0x46, 3, Bytes{0, 0, 0, 33}));
}

TEST(SimServer, ServesSeveralClientsAtOnce) {
  SimController sim(Ephemeral());
  ASSERT_TRUE(sim.Start());
  // One client stuck mid-request must not hold up the others.
  RawClient stuck(sim.Port());
  ASSERT_TRUE(stuck.Send(Bytes(kVersionRequest.begin(), kVersionRequest.begin() + 16 - 1)));

  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < 4; ++i) clients.push_back(std::make_unique<RawClient>(sim.Port()));
  for (int round = 0; round < 3; ++round) {
    for (auto& c : clients) ASSERT_TRUE(c->Send(kVersionRequest));
    for (auto& c : clients) EXPECT_EQ(c->ReadFrame().size(), 54u);
  }
  EXPECT_EQ(sim.RequestCount(0xAA), 12u);
  EXPECT_EQ(sim.ConnectionsAccepted(), 5u);
}

TEST(SimServer, TurnsAwayClientsBeyondItsLimit) {
  SimController sim(Ephemeral());
  ASSERT_TRUE(sim.Start());
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < 64; ++i) {
    clients.push_back(std::make_unique<RawClient>(sim.Port()));
    ASSERT_EQ(clients.back()->Exchange(kVersionRequest).size(), 54u);
  }
  RawClient extra(sim.Port());
  EXPECT_TRUE(extra.WaitClosed());

  // A place frees up once a client has left and its thread has noticed.
  clients.pop_back();
  bool served = false;
  for (int attempt = 0; attempt < 100 && !served; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    RawClient later(sim.Port());
    served = later.Exchange(kVersionRequest, 200).size() == 54u;
  }
  EXPECT_TRUE(served);
}

TEST(SimServer, HostileInputDropsOnlyThatClient) {
  SimController sim(Ephemeral());
  ASSERT_TRUE(sim.Start());

  // A request without the signature: the stream is out of step, so the client is dropped.
  Bytes unsigned_ = kVersionRequest;
  unsigned_[1] = 0x00;
  RawClient badSignature(sim.Port());
  badSignature.Send(unsigned_);
  EXPECT_TRUE(badSignature.WaitClosed());

  RawClient garbage(sim.Port());
  Bytes noise(4096);
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 37 + 11);
  garbage.Send(noise);
  EXPECT_TRUE(garbage.WaitClosed());

  // The largest length a header can announce, then the client goes away part-way through.
  Bytes huge = BuildRequest(kHash, 0x15, 0);
  PutU16BE(&huge[14], 0xFFFF);
  {
    RawClient leaver(sim.Port());
    leaver.Send(huge);
    leaver.Send(Bytes(1000, 'z'));
  }

  // The same length delivered in full is read and answered (a text cut to its capacity).
  huge.resize(16 + 0xFFFF, 'q');
  RawClient big(sim.Port());
  EXPECT_EQ(big.Exchange(huge), BuildAnswer(0x08, 1));
  EXPECT_EQ(sim.TextVariable(0), Bytes(kTextCapacity, 'q'));

  RawClient fine(sim.Port());
  EXPECT_EQ(fine.Exchange(kVersionRequest).size(), 54u);
}

TEST(SimServer, RestartIsSilentAndUpdateClosesTheConnection) {
  SimController sim(Ephemeral());
  ASSERT_TRUE(sim.Start());
  RawClient client(sim.Port());

  client.Send(BuildRequest(kHash, 0xAB, 0));
  EXPECT_TRUE(client.ReadUntilQuiet(50).empty());
  EXPECT_EQ(sim.Restarts(), 1u);
  EXPECT_EQ(client.Exchange(kVersionRequest).size(), 54u);

  client.Send(BuildRequest(kHash, 0xAD, 0));
  EXPECT_TRUE(client.WaitClosed());
  EXPECT_EQ(sim.UpdateStarts(), 1u);
  EXPECT_EQ(sim.RequestCount(0xAD), 1u);
  EXPECT_EQ(sim.LastRequest(0xAD), BuildRequest(kHash, 0xAD, 0));
}

}  // namespace
}  // namespace trivane::sim
