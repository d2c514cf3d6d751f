// Page-by-page transfers and the expansion module write against a scripted controller memory.

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "engine_helpers.h"
#include "fake_transport.h"
#include "link/comm_task.h"
#include "link/exchanges.h"
#include "link/exm16.h"
#include "link/frame.h"
#include "status_printer.h"

namespace trivane {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::FakeLine;
using testing::FakeTransport;

// Reads the page number from request bytes 16 and 17, high byte first; the third address byte at
// 18 is echoed but not used for the position.
std::uint32_t PageOf(const Bytes& request) {
  return (std::uint32_t{request[16]} << 8) | request[17];
}

// Three memory areas the way a controller serves them, with a hook to spoil answers.
struct Memory {
  // The sizes are 2048, 256 and 65 pages of 256 bytes.
  Bytes kvaSpace = Bytes(524288);
  Bytes kvbSett = Bytes(65536);
  Bytes kvbVars = Bytes(16640);
  std::function<void(Bytes&)> spoil = [](Bytes&) {};

  // Each area is filled from its index with a different multiplier, so a page read from the wrong
  // place or area would not match.
  Memory() {
    for (std::size_t i = 0; i < kvaSpace.size(); ++i)
      kvaSpace[i] = static_cast<std::uint8_t>(i * 7);
    for (std::size_t i = 0; i < kvbSett.size(); ++i) kvbSett[i] = static_cast<std::uint8_t>(i * 3);
    for (std::size_t i = 0; i < kvbVars.size(); ++i) kvbVars[i] = static_cast<std::uint8_t>(i * 5);
  }

  // The low bit of the code tells a write from a read, so clearing it maps both codes of an area
  // to one buffer.
  Bytes* Area(std::uint8_t code) {
    switch (code & 0xFE) {
      case 0xA0:
        return &kvaSpace;
      case 0xA6:
        return &kvbSett;
      case 0xA8:
        return &kvbVars;
      default:
        return nullptr;
    }
  }

  // Answers 0xAF with 0xBF and 0xAC with 0xBE. A page request gets code plus 0x10, echoing the
  // three address bytes and, for reads, the 256 page bytes. Any other code gets an
  // acknowledgement. Every answer passes through spoil.
  Bytes Answer(const Bytes& request) {
    const std::uint8_t code = request[kFrameCodeOffset];
    Bytes answer;
    if (code == 0xAF || code == 0xAC) {
      answer = BuildAnswer(code == 0xAF ? 0xBF : 0xBE, 0);
    } else if (Bytes* area = Area(code)) {
      const std::size_t at = PageOf(request) * 256;
      const Bytes address(request.begin() + 16, request.begin() + 19);
      Bytes payload = address;
      if (code & 1) {
        // Writes take the page from request byte 19 on, and their answer holds only the echoed
        // address, which makes the 19-byte answers that WrongEchoOrLengthStops alters; read
        // answers are 275 bytes.
        std::copy(request.begin() + 19, request.end(), area->begin() + at);
      } else {
        payload.insert(payload.end(), area->begin() + at, area->begin() + at + 256);
      }
      answer = BuildAnswer(code + 0x10, 0, payload);
    } else {
      answer = BuildAnswer(kAckCode, 1);
    }
    spoil(answer);
    return answer;
  }
};

// Connects a client to a FakeLine that answers from the Memory with a 20 ms read timeout; Codes
// lists the command byte of every request sent.
struct Rig {
  Memory memory;
  std::shared_ptr<FakeLine> line = std::make_shared<FakeLine>();
  FakeTransport client{line};
  Rig() {
    line->readTimeout = std::chrono::milliseconds(20);
    line->responder = [this](const Bytes& r) { return memory.Answer(r); };
    client.Connect();
  }
  Bytes Codes() const {
    Bytes codes;
    for (const auto& r : line->requests) codes.push_back(r[kFrameCodeOffset]);
    return codes;
  }
};

// Runs the exchange once per worker pass until it ends; returns the percentages seen.
template <class Task, class Run>
std::vector<int> RunToEnd(Task& task, Transport& client, Run run) {
  std::vector<int> progress;
  task.StoreStatus(statProgress);
  while (task.LoadStatus() == statProgress) {
    run(task, client);
    progress.push_back(task.Progres.load());
  }
  return progress;
}

TEST(BlockRead, KvaSettingsStartWithPreparationAndReadPagesSixOn) {
  Rig rig;
  auto task = std::make_unique<TConfKVASettReadTask>();
  task->Index = -1;
  const auto progress = RunToEnd(*task, rig.client, ConfKVASettReadRun);
  EXPECT_EQ(task->LoadStatus(), STATRESOK);
  // The first pass sends the preparation command 0xAF and reports 0. Page k then reports k*100/32
  // with integer division, so page 1 gives 3 and page 32 gives 100.
  std::vector<int> expected = {0};
  for (int k = 1; k <= 32; ++k) expected.push_back(k * 100 / 32);
  EXPECT_EQ(progress, expected);  // 0, 3, 6, 9, ... 96, 100
  ASSERT_EQ(rig.line->requests.size(), 33u);
  EXPECT_EQ(rig.line->requests[0][kFrameCodeOffset], 0xAF);
  // Pages 6 to 37 are read, which is why the result is compared with kvaSpace from byte 0x600,
  // page 6 times 256.
  for (std::uint32_t k = 0; k < 32; ++k) EXPECT_EQ(PageOf(rig.line->requests[k + 1]), 6 + k);
  EXPECT_TRUE(
      std::equal(task->ResBuf.begin(), task->ResBuf.end(), rig.memory.kvaSpace.begin() + 0x600));
}

TEST(BlockRead, KvbVariablesInSixtyFivePages) {
  Rig rig;
  auto task = std::make_unique<TConfKVBVarsReadTask>();
  const auto progress = RunToEnd(*task, rig.client, ConfKVBVarsReadRun);
  ASSERT_EQ(progress.size(), 65u);
  // There is no preparation pass, so the first of the 65 pages reports 1*100/65, which is 1.
  EXPECT_EQ(progress.front(), 1);
  EXPECT_EQ(progress.back(), 100);
  EXPECT_TRUE(std::equal(task->ResBuf.begin(), task->ResBuf.end(), rig.memory.kvbVars.begin()));
  EXPECT_EQ(rig.Codes(), Bytes(65, 0xA8));
}

TEST(BlockRead, SpoiledAnswersEndTheTransfer) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> spoil;
    TStatus expected;
  };
  const Case cases[] = {
      {"echoed address differs",
       [](Bytes& a) {
         // Only 275-byte page answers are altered, so the preparation answer passes; offset 12
         // holds the answer code, as the 0xBF check below relies on.
         if (a.size() == 275) a[17] ^= 1;
       },
       statResErr},
      {"wrong answer code",
       [](Bytes& a) {
         if (a.size() == 275) a[12] = 0xB1;
       },
       statResErr},
      {"wrong signature",
       [](Bytes& a) {
         if (a.size() == 275) a[1] = 0;
       },
       statResErr},
      {"acknowledgement instead of a page",
       [](Bytes& a) {
         if (a.size() == 275) a = BuildAnswer(kAckCode, 1);
       },
       statResUnkn},
      {"preparation refused",
       [](Bytes& a) {
         if (a[12] == 0xBF) a = BuildAnswer(kAckCode, 0);
       },
       statResUnkn},
  };
  // A malformed page answer ends with statResErr, and an acknowledgement in place of the expected
  // answer ends with statResUnkn; at most the preparation and one page request go out.
  for (const auto& c : cases) {
    Rig rig;
    rig.memory.spoil = c.spoil;
    auto task = std::make_unique<TConfKVASettReadTask>();
    task->Index = -1;
    RunToEnd(*task, rig.client, ConfKVASettReadRun);
    EXPECT_EQ(task->LoadStatus(), c.expected) << c.what;
    EXPECT_LE(rig.line->requests.size(), 2u) << c.what;  // nothing is retried
  }
}

TEST(BlockSave, SettingsWritesEndWithTheFinishCommand) {
  Rig rig;
  auto task = std::make_unique<TConfKVBSettSaveTask>();
  std::iota(task->OutBuf.begin(), task->OutBuf.end(), 1);
  const auto progress = RunToEnd(*task, rig.client, ConfKVBSettSaveRun);
  EXPECT_EQ(task->LoadStatus(), STATRESOK);
  ASSERT_EQ(progress.size(), 257u);
  EXPECT_EQ(progress[255], 100);  // the last page reports 100 for one pass before the finish
  // All 256 writes carry 0xA7, the write code of the kvbSett area, before the finish command.
  Bytes codes = rig.Codes();
  EXPECT_EQ(codes.back(), 0xAC);
  codes.pop_back();
  EXPECT_EQ(codes, Bytes(256, 0xA7));
  EXPECT_TRUE(std::equal(task->OutBuf.begin(), task->OutBuf.end(), rig.memory.kvbSett.begin()));

  Rig kva;
  auto kvaTask = std::make_unique<TConfKVASettSaveTask>();
  RunToEnd(*kvaTask, kva.client, ConfKVASettSaveRun);
  EXPECT_EQ(kvaTask->LoadStatus(), STATRESOK);
  // The KVA settings write starts at page 6, as the read does, and ends with the same finish
  // command.
  EXPECT_EQ(PageOf(kva.line->requests.front()), 6u);
  EXPECT_EQ(kva.Codes().back(), 0xAC);
}

TEST(BlockSave, TextsAndFlashHaveNoFinishStep) {
  Rig rig;
  auto texts = std::make_unique<TConfKVATextSaveTask>();
  RunToEnd(*texts, rig.client, ConfKVATextSaveRun);
  EXPECT_EQ(texts->LoadStatus(), STATRESOK);
  EXPECT_EQ(rig.Codes(), Bytes(128, 0xA1));
  // The text pages start at page 41: 128 writes with code 0xA1 and no 0xAC after them.
  EXPECT_EQ(PageOf(rig.line->requests.front()), 41u);

  Rig flashRig;
  auto flash = std::make_unique<TFlashSaveTask>();
  for (std::size_t i = 0; i < flash->OutBuf.size(); ++i)
    flash->OutBuf[i] = static_cast<std::uint8_t>(i >> 8);
  RunToEnd(*flash, flashRig.client, FlashSaveRun);
  EXPECT_EQ(flash->LoadStatus(), STATRESOK);
  ASSERT_EQ(flashRig.line->requests.size(), 2048u);
  EXPECT_EQ(PageOf(flashRig.line->requests.front()), 0u);
  EXPECT_EQ(PageOf(flashRig.line->requests.back()), 0x7FFu);
  // Sent unchanged, the pages over the configuration areas included.
  EXPECT_TRUE(
      std::equal(flash->OutBuf.begin(), flash->OutBuf.end(), flashRig.memory.kvaSpace.begin()));
}

TEST(BlockSave, WrongEchoOrLengthStops) {
  Rig rig;
  rig.memory.spoil = [](Bytes& a) {
    // The 19-byte write answers get a changed third address byte, so the echo no longer matches.
    if (a.size() == 19) a[18] = 1;
  };
  auto task = std::make_unique<TConfKVATextSaveTask>();
  RunToEnd(*task, rig.client, ConfKVATextSaveRun);
  EXPECT_EQ(task->LoadStatus(), statResErr);

  Rig shortRig;
  shortRig.memory.spoil = [](Bytes& a) {
    // The finish answer gets a one-byte payload, which the settings write ends with statResUnkn.
    if (a[12] == 0xBE) a = BuildAnswer(0xBE, 0, Bytes{0});
  };
  auto settings = std::make_unique<TConfKVASettSaveTask>();
  RunToEnd(*settings, shortRig.client, ConfKVASettSaveRun);
  EXPECT_EQ(settings->LoadStatus(), statResUnkn);
}

TEST(ExtSave, ModuleNumberWrapsAndRecordIsSentAsItLies) {
  Rig rig;
  TExtSaveTask task;
  task.No = 5;
  TExm16 record{};
  SetSpeed(record, 9600);
  std::memcpy(task.OutBuf.data(), &record, sizeof(record));
  task.StoreStatus(statProgress);
  ExtSaveRun(task, rig.client);
  EXPECT_EQ(task.LoadStatus(), STATRESOK);
  const Bytes& request = rig.line->requests.at(0);
  ASSERT_EQ(request.size(), 182u);
  EXPECT_EQ(request[kFrameCodeOffset], 0x21);
  // Bytes 80 and 81, read low first, give 0x2580, which is 9600, the value passed to SetSpeed.
  EXPECT_EQ(request[80], 0x80);
  EXPECT_EQ(request[81], 0x25);
}

TEST(BlockEngine, ShortCommandRunsBetweenPagesAndImageComesOnlyAtTheEnd) {
  auto memory = std::make_shared<Memory>();
  std::shared_ptr<FakeLine> line;
  // Each call of the factory makes a fresh FakeLine and keeps it in line, while the shared Memory
  // lets every line answer from the same areas; the checks use the last line made.
  TCommTask engine([&](std::u16string_view, std::uint16_t) {
    line = std::make_shared<FakeLine>();
    line->responder = [memory](const Bytes& r) { return memory->Answer(r); };
    return std::make_unique<FakeTransport>(line);
  });
  const auto read = engine.AddTaskConfKVBSettRead(u"h", 1, u"p", true);
  std::vector<std::uint8_t> image(65536, 0xEE);
  std::uint8_t progress = 0;
  TStatus s;
  do {
    s = engine.GetTaskStatus(read, {.Progres = &progress, .ResBufor = image});
  } while (!IsFinalStatus(s) && (s != statProgress || progress < 10));
  ASSERT_EQ(s, statProgress);
  EXPECT_EQ(image[0], 0xEE);  // no partial image while running
  const auto set = engine.AddTaskSterVar(u"h", 1, u"p", 1, 1, true);
  EXPECT_EQ(testing::WaitFinal(engine, set), STATRESOK);
  EXPECT_EQ(testing::WaitFinal(engine, read, {.Progres = &progress, .ResBufor = image}), STATRESOK);
  EXPECT_EQ(progress, 100);
  EXPECT_EQ(image, memory->kvbSett);
  // The set command went out between two pages of the transfer.
  std::lock_guard g(line->mutex);
  const auto at = std::find_if(line->requests.begin(), line->requests.end(),
                               [](const Bytes& r) { return r[kFrameCodeOffset] == 0x14; });
  ASSERT_NE(at, line->requests.end());
  // A position from 1 to 255 means the 0x14 request went out after the first of the 256 page
  // requests and before the last.
  EXPECT_GT(at - line->requests.begin(), 0);
  EXPECT_LT(at - line->requests.begin(), 256);
}

TEST(BlockEngine, KeepAliveOffReconnectsForEveryPage) {
  auto memory = std::make_shared<Memory>();
  std::shared_ptr<FakeLine> line;
  TCommTask engine([&](std::u16string_view, std::uint16_t) {
    line = std::make_shared<FakeLine>();
    line->responder = [memory](const Bytes& r) { return memory->Answer(r); };
    return std::make_unique<FakeTransport>(line);
  });
  const auto id = engine.AddTaskConfKVATextRead(u"h", 1, u"p", false);
  EXPECT_EQ(testing::WaitFinal(engine, id), STATRESOK);
  std::lock_guard g(line->mutex);
  // With keep-alive off, each of the 128 text pages opens its own connection, and all of them are
  // counted on this one line.
  EXPECT_EQ(line->connects, 128);
}

}  // namespace
}  // namespace trivane
