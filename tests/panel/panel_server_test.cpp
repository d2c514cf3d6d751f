// The server over HTTP with a simulated controller behind it.

#include <string>
#include <vector>

#include "link/checksum.h"
#include "link/fake_transport.h"
#include "link/frame.h"
#include "panel_fixture.h"

namespace trivane::testing {
namespace {

constexpr std::uint8_t kTerminalCode = 0x40;
constexpr std::uint8_t kVarSetCode = 0x14;
constexpr std::size_t kTerminalCountAt = 20;  // groups - 1, in the request frame

std::string GroupZeroAsFirstRead() {
  std::string s;
  for (int k = 0; k < 8; ++k) s += "<d" + std::to_string(k) + "=l>";
  for (int k = 0; k < 8; ++k) s += "<a" + std::to_string(k) + "=0>";
  return s;
}

using PanelServer = PanelFixture;

TEST_F(PanelServer, DigitalHighIsAnsweredAtOnceAndSentWithTheNextStep) {
  StartServer();
  EXPECT_EQ(Tags("<d3=h>"), GroupZeroAsFirstRead());
  const TTrivaneMap map = server_->TrivaneMap(0);
  EXPECT_TRUE(map.D_Out[3]);
  EXPECT_TRUE(map.DA_Snd[0]);
  EXPECT_EQ(sim_->RequestCount(kTerminalCode), 0u);
  // One step queues the exchange; the simulator's group then holds the output.
  ASSERT_TRUE(StepUntil([&] { return sim_->TerminalGroupState(0).digital == 0x08; }));
  ASSERT_TRUE(StepUntil([&] { return server_->TrivaneMap(0).D_Inp[3]; }));
  EXPECT_TRUE(server_->TrivaneMap(0).Status);
  // The group was only sent, not asked for: later answers leave it out.
  EXPECT_EQ(Tags(""), "");
}

TEST_F(PanelServer, TrivaneCgiIsControllerOneAndOthersAreSeparate) {
  StartServer();
  Tags("<n1=5>", "/trivane.cgi");
  EXPECT_EQ(Tags("<n1?>", "/trivane1.cgi"), "<n1=5>");
  EXPECT_EQ(Tags("<n1?>", "/trivane2.cgi"), "<n1=0>");
  EXPECT_TRUE(server_->TrivaneMap(0).N_Snd[1]);
  EXPECT_FALSE(server_->TrivaneMap(1).N_Snd[1]);
}

TEST_F(PanelServer, TwoGroupsGoInOneTerminalTask) {
  StartServer();
  for (int i = 0; i < 3; ++i) server_->Timer1Timer();
  EXPECT_EQ(sim_->RequestCount(kTerminalCode), 0u);  // nothing marked: no exchange
  // A group asked for is sent too, with the mirror's outputs: the exchange sets and reads.
  const std::string answer = Tags("<m0?><m1?><d8=h><d15=h>");
  EXPECT_NE(answer.find("<d15=l>"), std::string::npos);
  ASSERT_TRUE(StepUntil([&] { return server_->TrivaneMap(0).D_Inp[15]; }));
  EXPECT_EQ(sim_->RequestCount(kTerminalCode), 1u);
  EXPECT_EQ(sim_->LastRequest(kTerminalCode).at(kTerminalCountAt), 1);  // Multi 2
  EXPECT_TRUE(server_->TrivaneMap(0).D_Inp[8]);
  EXPECT_EQ(sim_->TerminalGroupState(1).digital, 0x81);
  // Asked-for groups stay in the answers.
  EXPECT_NE(Tags("").find("<d7=l><d8=h><d9=l>"), std::string::npos);
}

TEST_F(PanelServer, NumbersAreWrittenOneAtATimeLowestFirst) {
  StartServer();
  sim_->ClearRequestLog();
  Tags("<n9=90><n2=20><n5=50>");
  server_->Timer1Timer();
  const TTrivaneMap afterOne = server_->TrivaneMap(0);
  EXPECT_FALSE(afterOne.N_Snd[2]);
  EXPECT_TRUE(afterOne.N_Snd[5]);
  EXPECT_TRUE(afterOne.N_Snd[9]);
  ASSERT_TRUE(StepUntil([&] { return sim_->NumberVariable(9) == 90; }));
  std::vector<int> order;
  for (const auto& r : sim_->RequestLog()) {
    if (r.code == kVarSetCode) order.push_back(r.param);
  }
  EXPECT_EQ(order, (std::vector<int>{2, 5, 9}));
}

TEST_F(PanelServer, NumbersAndTextsAreReadAndReportedEscaped) {
  StartServer();
  sim_->SetNumberVariable(7, -321);
  const std::string text = "a<b";
  sim_->SetTextVariable(3, std::vector<std::uint8_t>(text.begin(), text.end()));
  // Reported at once with what the mirror holds, fetched afterwards.
  EXPECT_EQ(Tags("<n7?><t3?>"), "<n7=0><t3=>");
  ASSERT_TRUE(StepUntil([&] { return server_->TrivaneMap(0).Numer[7] == -321; }));
  ASSERT_TRUE(StepUntil([&] { return !server_->TrivaneMap(0).Text[3].empty(); }));
  // The engine's closing NUL travels with the text.
  EXPECT_EQ(Tags("<n7?><t3?>"), "<n7=-321><t3=a\\3Cb\\00>");
  Tags("<t4=x\\3Ey>");
  ASSERT_TRUE(StepUntil([&] { return sim_->TextVariable(4).size() >= 3; }));
  const auto written = sim_->TextVariable(4);
  EXPECT_EQ(std::string(written.begin(), written.begin() + 3), "x>y");
}

TEST_F(PanelServer, AFailedTaskSetsStatusFalseAndKeepsTheMirror) {
  StartServer();
  Tags("<d0=h><d2=h>");
  ASSERT_TRUE(StepUntil([&] { return server_->TrivaneMap(0).D_Inp[2]; }));
  ASSERT_TRUE(StepUntil([&] { return server_->InFlight().Id_DA[0] == 0; }));
  EXPECT_TRUE(server_->TrivaneMap(0).Status);

  sim_->SetFault(kTerminalCode, sim::FaultMode::Refuse);
  sim_->SetTerminalGroup(0, sim::TerminalGroup{0x00, {}, true, true});
  Tags("<d7=h>");
  server_->Timer1Timer();
  ASSERT_NE(server_->InFlight().Id_DA[0], 0);
  ASSERT_TRUE(StepUntil([&] { return server_->InFlight().Id_DA[0] == 0; }));
  const TTrivaneMap map = server_->TrivaneMap(0);
  EXPECT_FALSE(map.Status);
  EXPECT_TRUE(map.D_Inp[0]);
  EXPECT_TRUE(map.D_Inp[2]);
  EXPECT_FALSE(map.DA_Snd[0]);  // consumed by the failed task, not set again
  EXPECT_TRUE(map.D_Out[7]);
}

TEST_F(PanelServer, FilesAndOtherCgiPaths) {
  WriteFile(dir_ / "html" / "index.html", "<p>panel</p>");
  WriteFile(dir_ / "html" / "data.json", "{}");
  WriteFile(dir_ / "html" / "x.CGI", "never");
  StartServer();
  const auto index = client_->Get("/");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  EXPECT_EQ(index->body, "<p>panel</p>");
  EXPECT_EQ(index->get_header_value("Content-Type"), "text/html");
  const auto json = client_->Get("/data.json");
  ASSERT_TRUE(json);
  EXPECT_EQ(json->get_header_value("Content-Type"), "application/javascript");
  const auto cgi = client_->Get("/x.CGI");
  ASSERT_TRUE(cgi);
  EXPECT_EQ(cgi->status, 200);
  EXPECT_EQ(cgi->body, "");
  const auto missing = client_->Get("/nothing.html");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  // Tags on a path that is no controller's change nothing.
  client_->Get("/other.cgi?" + QueryEncode("<n1=4>"));
  EXPECT_FALSE(server_->TrivaneMap(0).N_Snd[1]);
}

class PanelServerTraversal : public PanelFixture,
                             public ::testing::WithParamInterface<const char*> {};

TEST_P(PanelServerTraversal, IsRefusedWith404) {
  WriteFile(dir_ / "secret.txt", "secret");
  std::filesystem::create_directory_symlink(dir_, dir_ / "html" / "out");
  StartServer();
  const auto res = client_->Get(GetParam());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404) << GetParam();
  EXPECT_EQ(res->body.find("secret"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelServerTraversal,
                         ::testing::Values("/../secret.txt", "/%2e%2e/secret.txt",
                                           "/%2E%2E%2Fsecret.txt", "/..%5csecret.txt",
                                           "/html/..%2f..%2fsecret.txt", "/%2F%2Fetc%2Fpasswd",
                                           "/out/secret.txt"));

TEST_F(PanelServer, WithoutAConfigFileFilesAreServedAndTagsCauseNoTraffic) {
  WriteFile(dir_ / "html" / "a.css", "p{}");
  StartServer(false, dir_ / "absent.cnf");
  EXPECT_TRUE(server_->TrivaneCnf().Host[0].empty());
  const auto css = client_->Get("/a.css");
  ASSERT_TRUE(css);
  EXPECT_EQ(css->get_header_value("Content-Type"), "text/css");
  EXPECT_EQ(Tags("<n0=1><d0=h>").substr(0, 6), "<d0=l>");
  for (int i = 0; i < 5; ++i) server_->Timer1Timer();
  EXPECT_TRUE(server_->TrivaneMap(0).N_Snd[0]);
  EXPECT_EQ(server_->InFlight().Id_NumWr[0], 0);
  EXPECT_EQ(sim_->RequestCount(kVarSetCode), 0u);
}

TEST_F(PanelServer, DisableAndEnableWithTrafficInFlight) {
  sim_->SetDelay(kTerminalCode, std::chrono::milliseconds(300));
  StartServer(true);
  Tags("<d3=h>");
  ASSERT_TRUE(StepUntil([&] { return server_->InFlight().Id_DA[0] != 0; }, false));
  server_->InternalServerDisable();
  EXPECT_FALSE(server_->Active());
  EXPECT_FALSE(client_->Get("/trivane.cgi"));
  EXPECT_TRUE(server_->TrivaneMap(0).D_Out[3]);  // the mirror outlives the server

  sim_->SetDelay(kTerminalCode, std::chrono::milliseconds(0));
  ASSERT_TRUE(server_->InternalServerEnable());
  // The old engine's identifier is gone with it; the traffic goes on.
  EXPECT_EQ(server_->InFlight().Id_DA[0], 0);
  client_ = std::make_unique<HttpClient>("127.0.0.1", server_->BoundPort());
  Tags("<d4=h>");
  EXPECT_TRUE(StepUntil([&] { return sim_->TerminalGroupState(0).digital == 0x18; }, false));
  EXPECT_TRUE(server_->InternalServerEnable());  // already on: nothing happens
}

TEST_F(PanelServer, DisableRightAfterEnableStopsEveryTime) {
  // A listener told to stop before its loop has begun would go on listening, and the disable
  // would wait for it for ever.
  StartServer(true);
  for (int i = 0; i < 50; ++i) {
    server_->InternalServerDisable();
    ASSERT_TRUE(server_->InternalServerEnable()) << "round " << i;
  }
  server_->InternalServerDisable();
  EXPECT_FALSE(server_->Active());
}

// A terminal answer of two groups, group 1 with only point 0 on and then group 9 with every point
// on, all valid.
std::vector<std::uint8_t> AnswerWithGroupNine() {
  std::vector<std::uint8_t> payload(4, 0);
  payload.push_back(1);  // two groups
  for (const auto& [no, digi] : {std::pair<std::uint8_t, std::uint8_t>{1, 0x01}, {9, 0xFF}}) {
    payload.insert(payload.end(), {no, digi, 1});
    payload.insert(payload.end(), 32, 0);
    payload.push_back(0xFF);
  }
  payload.push_back(0);
  PutU32BE(payload.data(), CalcCrc32UnAligned(std::span(payload).subspan(4)));
  return BuildAnswer(kTerminalCode + 0x10, 0, payload);
}

TEST_F(PanelServer, ATerminalAnswerForAGroupAboveSevenIsDropped) {
  auto line = std::make_shared<FakeLine>();
  line->responder = [](const std::vector<std::uint8_t>&) { return AnswerWithGroupNine(); };
  StartServer(false, {}, [line](std::u16string_view, std::uint16_t) {
    return std::make_unique<FakeTransport>(line);
  });
  Tags("<m1?>");
  ASSERT_TRUE(StepUntil([&] { return server_->TrivaneMap(0).D_Inp[8]; }));
  ASSERT_TRUE(StepUntil([&] { return server_->InFlight().Id_DA[0] == 0; }));
  const TTrivaneMap map = server_->TrivaneMap(0);
  EXPECT_TRUE(map.Status);
  // Taken modulo 8, group 9 would have turned every point of group 1 on.
  for (std::size_t p = 9; p < 16; ++p) EXPECT_FALSE(map.D_Inp[p]) << p;
}

}  // namespace
}  // namespace trivane::testing
