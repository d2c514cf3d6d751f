// Short-command exchanges run against a scripted connection: exact request bytes and the
// judging of every answer form.

#include <gtest/gtest.h>

#include "fake_transport.h"
#include "link/exchanges.h"
#include "link/frame.h"
#include "status_printer.h"

namespace trivane {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::FakeLine;
using testing::FakeTransport;

// Each slot gets this hash, and every expected request is built with it. Request bytes match only
// if the exchange puts PassHash into the frame.
constexpr std::uint32_t kHash = 0xCAFEF00D;

// A connected line that answers every request with `answer` (nothing when empty).
struct Line {
  // Declared before client, so the pointer already exists when client copies it.
  std::shared_ptr<FakeLine> line = std::make_shared<FakeLine>();
  FakeTransport client{line};

  explicit Line(Bytes answer) {
    // Short enough that the no-answer cases fail quickly instead of waiting the default 200 ms.
    line->readTimeout = std::chrono::milliseconds(20);
    // Every request gets the same answer, whatever it contains.
    line->responder = [answer](const Bytes&) { return answer; };
    client.Connect();
  }
  // at(0) throws if no request was sent. Only the first request is compared.
  Bytes Request() const { return line->requests.at(0); }
};

Bytes Ack(std::uint8_t param) {
  return BuildAnswer(kAckCode, param);
}
// Breaks only the signature, leaving length, code and parameter intact, so that check alone
// decides the result.
Bytes WithSignatureBroken(Bytes frame) {
  frame[0] = 0x00;
  return frame;
}
Bytes Answer(std::uint8_t code, std::uint8_t param, Bytes payload = {}) {
  return BuildAnswer(code, param, payload);
}
const Bytes kNameA = {'A', 0, 0, 0, 0, 0, 0, 0};

// A slot as the worker hands it to an exchange.
void Prepare(TTaskHeader& t) {
  // The fields an exchange expects from the worker: the hash to send and a status already in
  // progress.
  t.PassHash = kHash;
  t.StoreStatus(statProgress);
}

// Parameter 1 means carried out and 0 means refused. Any other form of answer gives statResUnkn.
// Missing or incomplete bytes count as a time-out.
TEST(Acknowledged, JudgingTable) {
  const Bytes kAck = Ack(1);
  struct Case {
    const char* what;
    Bytes answer;
    TStatus expected;
  };
  const Case cases[] = {
      {"carried out", Ack(1), STATRESOK},
      {"refused", Ack(0), statResErr},
      {"parameter other than 0 or 1", Ack(2), statResUnkn},
      {"wrong signature", WithSignatureBroken(Ack(1)), statResUnkn},
      {"wrong code", Answer(0x09, 1), statResUnkn},
      {"acknowledgement with payload", Answer(kAckCode, 1, {0}), statResUnkn},
      {"no answer", {}, statResTimeOut},
      {"header only half sent", Bytes(kAck.begin(), kAck.begin() + 8), statResTimeOut},
  };
  // Each case gets a fresh Line, so a connection closed by one case cannot affect the next.
  for (const auto& c : cases) {
    Line line(c.answer);
    TVarSterTask task;
    Prepare(task);
    VarSterRun(task, line.client);
    EXPECT_EQ(task.LoadStatus(), c.expected) << c.what;
    // A transport failure closes the connection so the next task reconnects.
    EXPECT_EQ(line.client.Connected(), c.expected != statResTimeOut) << c.what;
  }
}

TEST(Acknowledged, RequestFrames) {
  {
    Line line(Ack(1));
    TDigiSterTask t;
    Prepare(t);
    t.Circ = CircNameCalc(u"A");
    t.Cmd = sterTog;
    DigiSterRun(t, line.client);
    // Code 0x10, sterTog as parameter 2 and the 8-byte name: 16 header bytes plus 8 makes 24.
    Bytes expected = BuildRequest(kHash, 0x10, 2, kNameA);
    EXPECT_EQ(line.Request(), expected);
    EXPECT_EQ(line.Request().size(), 24u);
  }
  {
    Line line(Ack(1));
    TAnalSterTask t;
    Prepare(t);
    t.Circ = CircNameCalc(u"A");
    t.CmdValue = 1.5f;
    AnalSterRun(t, line.client);
    Bytes payload = kNameA;
    // 1.5 × 10000 = 15000 = 0x3A98, big-endian after the name.
    payload.insert(payload.end(), {0x00, 0x00, 0x3A, 0x98});
    EXPECT_EQ(line.Request(), BuildRequest(kHash, 0x18, 0, payload));
  }
  {
    Line line(Ack(1));
    TVarSterTask t;
    Prepare(t);
    t.No = 9;
    t.Val = -2;
    VarSterRun(t, line.client);
    // The variable number goes as the parameter, and -2 goes as big-endian two's complement.
    EXPECT_EQ(line.Request(), BuildRequest(kHash, 0x14, 9, Bytes{0xFF, 0xFF, 0xFF, 0xFE}));
  }
  {
    Line line(Ack(1));
    TTxtSterTask t;
    Prepare(t);
    t.No = 3;
    t.ValSize = 2;
    t.Val[0] = 'h';
    t.Val[1] = 'i';
    t.Val[2] = 'x';  // beyond ValSize: not sent
    TxtSterRun(t, line.client);
    // The first ValSize bytes are sent, followed by a zero terminator.
    EXPECT_EQ(line.Request(), BuildRequest(kHash, 0x15, 3, Bytes{'h', 'i', 0}));
    EXPECT_EQ(t.LoadStatus(), STATRESOK);
  }
}

// With the line closed, the exchange ends in a time-out, and the fake records no request.
TEST(ClosedConnection, NothingIsSent) {
  Line line(Ack(1));
  line.client.Disconnect();
  TResetTask t;
  Prepare(t);
  ResetRun(t, line.client);
  EXPECT_EQ(t.LoadStatus(), statResTimeOut);
  EXPECT_TRUE(line.line->requests.empty());
}

// The request code is 0x12 plus the direction, and the answer code is 0x42 or 0x43 to match. The
// answer must echo the name. Any non-zero parameter reads as on. Result stays false whenever the
// answer is rejected.
TEST(DigiRead, JudgingTable) {
  const Bytes otherName = {'B', 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    const char* what;
    TDigiDirCmd cmd;
    Bytes answer;
    TStatus expected;
    bool result;
  };
  const Case cases[] = {
      {"input on", dirDigiInp, Answer(0x42, 1, kNameA), STATRESOK, true},
      {"output off", dirDigiOut, Answer(0x43, 0, kNameA), STATRESOK, false},
      {"any non-zero parameter is on", dirDigiInp, Answer(0x42, 7, kNameA), STATRESOK, true},
      {"echoed name differs", dirDigiInp, Answer(0x42, 1, otherName), statResUnkn, false},
      {"answer of the other direction", dirDigiInp, Answer(0x43, 1, kNameA), statResUnkn, false},
      {"refusal", dirDigiInp, Ack(0), statResErr, false},
      {"acknowledgement carried out", dirDigiInp, Ack(1), statResUnkn, false},
      {"short payload", dirDigiInp, Answer(0x42, 1, Bytes(7, 0)), statResUnkn, false},
  };
  for (const auto& c : cases) {
    Line line(c.answer);
    TDigiReadTask t;
    Prepare(t);
    t.Circ = CircNameCalc(u"A");
    t.Cmd = c.cmd;
    DigiReadRun(t, line.client);
    EXPECT_EQ(t.LoadStatus(), c.expected) << c.what;
    EXPECT_EQ(t.Result, c.result) << c.what;
    EXPECT_EQ(line.Request(), BuildRequest(kHash, 0x12 + c.cmd, 0, kNameA)) << c.what;
  }
}

// 0xFFFFFFFF is -1 in fixed point, which reads back as -0.0001.
TEST(AnalRead, DecodesFixedPointAndChecksEcho) {
  Bytes payload = kNameA;
  payload.insert(payload.end(), {0xFF, 0xFF, 0xFF, 0xFF});
  {
    Line line(Answer(0x4B, 0, payload));
    TAnalReadTask t;
    Prepare(t);
    t.Circ = CircNameCalc(u"A");
    t.Cmd = dirAnalOut;
    AnalReadRun(t, line.client);
    EXPECT_EQ(t.LoadStatus(), STATRESOK);
    EXPECT_EQ(t.Result, -0.0001f);
    // dirAnalOut asks with code 0x1B and expects its answer under 0x4B.
    EXPECT_EQ(line.Request(), BuildRequest(kHash, 0x1B, 0, kNameA));
  }
  {
    // The first Line built its own copy of the answer, so changing the name here only affects the
    // second case, where the echo no longer matches.
    payload[0] = 'Z';
    Line line(Answer(0x4A, 0, payload));
    TAnalReadTask t;
    Prepare(t);
    t.Circ = CircNameCalc(u"A");
    AnalReadRun(t, line.client);
    EXPECT_EQ(t.LoadStatus(), statResUnkn);
    EXPECT_EQ(t.Result, 0.0f);  // a failed exchange leaves results as they were
  }
}

// The answer code is 0x46, and its parameter must echo variable 5. The value is big-endian, so
// 0x80000001 is INT32_MIN + 1.
TEST(VarRead, JudgingTable) {
  struct Case {
    const char* what;
    Bytes answer;
    TStatus expected;
    std::int32_t result;
  };
  const Case cases[] = {
      {"value", Answer(0x46, 5, {0x80, 0, 0, 1}), STATRESOK, INT32_MIN + 1},
      {"other variable echoed", Answer(0x46, 6, {0, 0, 0, 1}), statResUnkn, 0},
      {"refusal", Ack(0), statResErr, 0},
      {"wrong code", Answer(0x47, 5, {0, 0, 0, 1}), statResUnkn, 0},
  };
  for (const auto& c : cases) {
    Line line(c.answer);
    TVarReadTask t;
    Prepare(t);
    t.No = 5;
    VarReadRun(t, line.client);
    EXPECT_EQ(t.LoadStatus(), c.expected) << c.what;
    EXPECT_EQ(t.Result, c.result) << c.what;
    // A value request has code 0x16, the variable number as parameter and no payload.
    EXPECT_EQ(line.Request(), BuildRequest(kHash, 0x16, 5)) << c.what;
  }
}

// The answer code is 0x47, echoing variable 4. ResSize becomes the payload length, terminator
// included, up to the 256 bytes the task holds. A longer text is rejected and ResSize stays 0.
TEST(TxtRead, JudgingTable) {
  struct Case {
    const char* what;
    Bytes answer;
    TStatus expected;
    std::uint16_t size;
  };
  const Case cases[] = {
      {"text", Answer(0x47, 4, {'a', 'b', 0}), STATRESOK, 3},
      {"empty text", Answer(0x47, 4), STATRESOK, 0},
      {"full 256 bytes", Answer(0x47, 4, Bytes(256, 'x')), STATRESOK, 256},
      {"more than the task holds", Answer(0x47, 4, Bytes(257, 'x')), statResUnkn, 0},
      {"refusal", Ack(0), statResErr, 0},
      {"acknowledgement carried out", Ack(1), statResUnkn, 0},
      {"other variable echoed", Answer(0x47, 5, {'a'}), statResUnkn, 0},
      {"wrong signature", WithSignatureBroken(Answer(0x47, 4, {'a'})), statResUnkn, 0},
  };
  for (const auto& c : cases) {
    Line line(c.answer);
    TTxtReadTask t;
    Prepare(t);
    t.No = 4;
    TxtReadRun(t, line.client);
    EXPECT_EQ(t.LoadStatus(), c.expected) << c.what;
    EXPECT_EQ(t.ResSize, c.size) << c.what;
  }
}

// A 16-byte header plus the 38-byte record makes 54. An answer of exactly that length with a wrong
// code, parameter or signature is judged statResErr. Any other length, including an
// acknowledgement, gives statResUnkn.
TEST(Version, FiftyFourByteRule) {
  Bytes record(38);
  // Cycling letters make a misplaced or shifted copy visible.
  for (std::size_t i = 0; i < record.size(); ++i)
    record[i] = static_cast<std::uint8_t>('a' + i % 26);
  struct Case {
    const char* what;
    Bytes answer;
    TStatus expected;
  };
  const Case cases[] = {
      {"record", Answer(0xBA, 0, record), STATRESOK},
      {"right length, wrong code", Answer(0xBB, 0, record), statResErr},
      {"right length, wrong parameter", Answer(0xBA, 1, record), statResErr},
      {"right length, wrong signature", WithSignatureBroken(Answer(0xBA, 0, record)), statResErr},
      {"acknowledgement", Ack(1), statResUnkn},
      {"refusal", Ack(0), statResUnkn},
      {"one byte short", Answer(0xBA, 0, Bytes(37)), statResUnkn},
  };
  for (const auto& c : cases) {
    Line line(c.answer);
    TVersionTask t;
    Prepare(t);
    VersionRun(t, line.client);
    EXPECT_EQ(t.LoadStatus(), c.expected) << c.what;
    EXPECT_EQ(line.Request(), BuildRequest(kHash, 0xAA, 0)) << c.what;
    if (c.expected == STATRESOK) {
      EXPECT_TRUE(std::equal(record.begin(), record.end(), t.ResBuf.begin()));
    }
  }
}

// On asks with 0xE1 and off with 0xE0. The answer must be 0xF1 or 0xF0 to match, with parameter 0
// and no payload. A mismatch or a refusal gives statResErr; a payload gives statResUnkn.
TEST(HttpSwitch, JudgingTable) {
  struct Case {
    const char* what;
    bool on;
    Bytes answer;
    TStatus expected;
  };
  const Case cases[] = {
      {"on", true, Answer(0xF1, 0), STATRESOK},
      {"off", false, Answer(0xF0, 0), STATRESOK},
      {"on answered as off", true, Answer(0xF0, 0), statResErr},
      {"refusal", true, Ack(0), statResErr},
      {"parameter set", false, Answer(0xF0, 1), statResErr},
      {"answer with payload", true, Answer(0xF1, 0, {0}), statResUnkn},
  };
  for (const auto& c : cases) {
    Line line(c.answer);
    if (c.on) {
      THttpOnTask t;
      Prepare(t);
      HttpOnRun(t, line.client);
      EXPECT_EQ(t.LoadStatus(), c.expected) << c.what;
    } else {
      THttpOffTask t;
      Prepare(t);
      HttpOffRun(t, line.client);
      EXPECT_EQ(t.LoadStatus(), c.expected) << c.what;
    }
    EXPECT_EQ(line.Request(), BuildRequest(kHash, c.on ? 0xE1 : 0xE0, 0)) << c.what;
  }
}

// Both run on one line. The second request is only recorded because the first exchange left the
// connection open without waiting for a reply.
TEST(WithoutAnswer, UpdateAndRestartSucceedOnceSent) {
  Line line({});
  TUpdateTask update;
  Prepare(update);
  UpdateRun(update, line.client);
  TResetTask reset;
  Prepare(reset);
  ResetRun(reset, line.client);
  EXPECT_EQ(update.LoadStatus(), STATRESOK);
  EXPECT_EQ(reset.LoadStatus(), STATRESOK);
  ASSERT_EQ(line.line->requests.size(), 2u);
  EXPECT_EQ(line.line->requests[0], BuildRequest(kHash, 0xAD, 0));
  EXPECT_EQ(line.line->requests[1], BuildRequest(kHash, 0xAB, 0));
}

}  // namespace
}  // namespace trivane
