// The memory areas, the preparation and finish steps and the expansion module write, seen as
// bytes on the wire and as what they did to the simulator's images.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/checksum.h"
#include "link/frame.h"
#include "sim/sim_controller.h"
#include "tools/sim_test_client.h"

namespace trivane::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Requests signed with this hash are served; another password's hash is refused.
const std::uint32_t kHash = HashPassCalc(u"1234");

// The i / 251 term matters: since 7 * 256 wraps to 0 in a byte, i * 7 alone would make every
// 256-byte page identical. Example for seed 1: byte 0 is 1, and byte 251 is (1757 + 1 + 1) mod 256
// = 223.
Bytes Pattern(std::size_t size, unsigned seed) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + seed + i / 251);
  return b;
}

// Big-endian page number followed by a zero byte, which is also the page's byte offset read as 24
// bits. Example: page 2047 gives {0x07, 0xFF, 0x00}, which is 0x7FF00.
Bytes Address(std::uint32_t page) {
  return {static_cast<std::uint8_t>(page >> 8), static_cast<std::uint8_t>(page), 0};
}

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// No bounds check: offset + size must lie within b.
Bytes Slice(const Bytes& b, std::size_t offset, std::size_t size) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(offset),
               b.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

// Every area filled with its own pattern, so a page taken from the wrong place shows.
void FillAreas(SimController& sim) {
  // Sizes in 256-byte pages: 2048 for flash, 256 for the KVB settings and 65 for the KVB variables
  // (16640 / 256), which are the ranges the malformed cases step past.
  ASSERT_TRUE(sim.SetFlashArea(Pattern(524288, 1)));
  ASSERT_TRUE(sim.SetKVBConfigImage(Pattern(65536, 2)));
  ASSERT_TRUE(sim.SetKVBVarsImage(Pattern(16640, 3)));
}

// Holds only flash and the two KVB images, because the KVA images live inside flash and are
// covered by it.
struct AllImages {
  Bytes flash, kvbConfig, kvbVars;
  bool operator==(const AllImages&) const = default;
};

AllImages Snapshot(const SimController& sim) {
  return {sim.FlashArea(), sim.KVBConfigImage(), sim.KVBVarsImage()};
}

// The areas are filled before Start, so the first request already sees the patterns; the simulator
// listens on a port the system picks.
class SimBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    SimOptions options;
    options.port = 0;
    sim_ = std::make_unique<SimController>(options);
    FillAreas(*sim_);
    ASSERT_TRUE(sim_->Start());
    client_ = std::make_unique<testing::RawClient>(sim_->Port());
    ASSERT_TRUE(client_->Connected());
  }

  // Sends one request frame and returns the raw answer bytes.
  Bytes Exchange(std::uint8_t code, const Bytes& payload, std::uint32_t hash = kHash) {
    return client_->Exchange(BuildRequest(hash, code, 0, payload));
  }

  std::unique_ptr<SimController> sim_;
  std::unique_ptr<testing::RawClient> client_;
};

struct PageCase {
  std::string name;
  std::uint8_t readCode;
  std::uint32_t page;
  ImageKind image;          // where the page is seen through the test interface
  std::size_t imageOffset;  // and at which offset of that image
};

void PrintTo(const PageCase& c, std::ostream* os) {
  *os << c.name;
}

class SimPages : public SimBlocks, public ::testing::WithParamInterface<PageCase> {};

TEST_P(SimPages, ReadAndWriteWithExactFrames) {
  const PageCase& c = GetParam();
  // Each write code is one above its read code: 0xA0 to 0xA1, 0xA6 to 0xA7, 0xA8 to 0xA9.
  const std::uint8_t writeCode = c.readCode + 1;
  const Bytes before = sim_->Image(c.image);

  const Bytes read = Exchange(c.readCode, Address(c.page));
  // 275 = 16 bytes of framing + 3 address bytes + 256 data bytes; the answer code is the request
  // code plus 0x10, e.g. 0xA0 gives 0xB0.
  EXPECT_EQ(read.size(), 275u);
  EXPECT_EQ(read, BuildAnswer(c.readCode + 0x10, 0,
                              Cat(Address(c.page), Slice(before, c.imageOffset, 256))));

  const Bytes page = Pattern(256, 99);
  const Bytes written = Exchange(writeCode, Cat(Address(c.page), page));
  // 16 bytes of framing + the 3-byte address echo.
  EXPECT_EQ(written.size(), 19u);
  EXPECT_EQ(written, BuildAnswer(writeCode + 0x10, 0, Address(c.page)));

  // Exactly that page changed, and it reads back.
  Bytes expected = before;
  std::copy(page.begin(), page.end(),
            expected.begin() + static_cast<std::ptrdiff_t>(c.imageOffset));
  EXPECT_EQ(sim_->Image(c.image), expected);
  EXPECT_EQ(Exchange(c.readCode, Address(c.page)),
            BuildAnswer(c.readCode + 0x10, 0, Cat(Address(c.page), page)));
  // No stray bytes follow the answers.
  EXPECT_TRUE(client_->ReadUntilQuiet(20).empty());
}

// KVA pages map onto images by offset: settings start at page 6, so page 37 lands at (37 - 6) *
// 256; texts start at page 41 (0x2900 / 256), so page 168 lands at 127 * 256.
INSTANTIATE_TEST_SUITE_P(
    Areas, SimPages,
    ::testing::Values(PageCase{"KvaSettingsFirst", 0xA0, 6, ImageKind::KVAConfig, 0},
                      PageCase{"KvaSettingsLast", 0xA0, 37, ImageKind::KVAConfig, 31 * 256},
                      PageCase{"KvaTextsFirst", 0xA0, 41, ImageKind::KVAText, 0},
                      PageCase{"KvaTextsLast", 0xA0, 168, ImageKind::KVAText, 127 * 256},
                      PageCase{"FlashFirst", 0xA0, 0, ImageKind::Flash, 0},
                      PageCase{"FlashOverSettings", 0xA0, 6, ImageKind::Flash, 0x600},
                      PageCase{"FlashLast", 0xA0, 2047, ImageKind::Flash, 0x7FF00},
                      PageCase{"KvbSettingsFirst", 0xA6, 0, ImageKind::KVBConfig, 0},
                      PageCase{"KvbSettingsLast", 0xA6, 255, ImageKind::KVBConfig, 255 * 256},
                      PageCase{"KvbVarsLast", 0xA8, 64, ImageKind::KVBVars, 64 * 256}),
    [](const auto& info) { return info.param.name; });

// KVA settings are flash bytes 0x600 onward (32 pages) and texts are bytes 0x2900 onward (128
// pages), so setting one writes through into flash.
TEST_F(SimBlocks, KvaImagesAreStretchesOfTheFlash) {
  const Bytes flash = sim_->FlashArea();
  EXPECT_EQ(sim_->KVAConfigImage(), Slice(flash, 0x600, 8192));
  EXPECT_EQ(sim_->KVATextImage(), Slice(flash, 0x2900, 32768));

  const Bytes settings = Pattern(8192, 50);
  ASSERT_TRUE(sim_->SetKVAConfigImage(settings));
  Bytes expected = flash;
  std::copy(settings.begin(), settings.end(), expected.begin() + 0x600);
  EXPECT_EQ(sim_->FlashArea(), expected);
  // The KVB spaces are separate.
  EXPECT_EQ(sim_->KVBConfigImage(), Pattern(65536, 2));
}

TEST_F(SimBlocks, SettersTakeOnlyTheExactSize) {
  const AllImages before = Snapshot(*sim_);
  for (const ImageKind kind : kAllImageKinds) {
    SCOPED_TRACE(std::string(ImageKindName(kind)));
    const std::size_t size = ImageSize(kind);
    EXPECT_EQ(sim_->Image(kind).size(), size);
    // Each image kind refuses a length one short, one long or empty; the snapshot afterwards shows
    // nothing changed.
    EXPECT_FALSE(sim_->SetImage(kind, Bytes(size - 1, 0xEE)));
    EXPECT_FALSE(sim_->SetImage(kind, Bytes(size + 1, 0xEE)));
    EXPECT_FALSE(sim_->SetImage(kind, Bytes{}));
  }
  EXPECT_EQ(Snapshot(*sim_), before);
}

TEST_F(SimBlocks, PrepareAndFinishAnswerAndAreCounted) {
  // Unlike the page commands, these answer with fixed codes, 0xBF for 0xAF and 0xBE for 0xAC;
  // Prepares counts the 0xAF requests and Finishes counts the 0xAC requests.
  EXPECT_EQ(Exchange(0xAF, {}), BuildAnswer(0xBF, 0));
  EXPECT_EQ(Exchange(0xAC, {}), BuildAnswer(0xBE, 0));
  EXPECT_EQ(Exchange(0xAC, {}), BuildAnswer(0xBE, 0));
  EXPECT_EQ(sim_->Prepares(), 1u);
  EXPECT_EQ(sim_->Finishes(), 2u);

  // Another password is refused and not counted.
  const std::uint32_t wrong = HashPassCalc(u"4321");
  // A refusal is code 0x08 with parameter 0; the refused write leaves the KVA settings at their
  // filled pattern.
  EXPECT_EQ(Exchange(0xAF, {}, wrong), BuildAnswer(0x08, 0));
  EXPECT_EQ(Exchange(0xAC, {}, wrong), BuildAnswer(0x08, 0));
  EXPECT_EQ(Exchange(0xA1, Cat(Address(6), Bytes(256, 0)), wrong), BuildAnswer(0x08, 0));
  EXPECT_EQ(sim_->Prepares(), 1u);
  EXPECT_EQ(sim_->Finishes(), 2u);
  EXPECT_EQ(sim_->KVAConfigImage(), Slice(Pattern(524288, 1), 0x600, 8192));
}

TEST_F(SimBlocks, ExpansionRecordsAreKeptPerModule) {
  for (std::uint8_t m = 0; m < 4; ++m) EXPECT_FALSE(sim_->ExpansionModule(m).has_value());
  for (std::uint8_t m = 0; m < 4; ++m) {
    // Codes 0x20 to 0x23 carry 166-byte records for modules 0 to 3; each is acknowledged with 0x08
    // and parameter 1.
    EXPECT_EQ(Exchange(0x20 + m, Pattern(166, 10 + m)), BuildAnswer(0x08, 1));
  }
  // A second record for module 1 replaces the first.
  EXPECT_EQ(Exchange(0x21, Pattern(166, 77)), BuildAnswer(0x08, 1));  // the last one counts

  for (std::uint8_t m = 0; m < 4; ++m) {
    SCOPED_TRACE(static_cast<int>(m));
    const auto record = sim_->ExpansionModule(m);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(Bytes(record->begin(), record->end()), Pattern(166, m == 1 ? 77 : 10 + m));
  }
  // Number 5 compares equal to module 1, which holds the seed-77 record.
  EXPECT_EQ(sim_->ExpansionModule(5), sim_->ExpansionModule(1));
}

// Requests a client must not send: refused, nothing changed, the connection still serves.
TEST_F(SimBlocks, MalformedRequestsAreRefusedAndChangeNothing) {
  // The cases cover pages past each space's end (2048, 256 and 65), a nonzero low address byte,
  // wrong payload lengths and stray payloads.
  const AllImages before = Snapshot(*sim_);
  const Bytes page(256, 0xEE);
  const struct {
    const char* name;
    std::uint8_t code;
    Bytes payload;
  } cases[] = {
      {"kva read beyond 2047", 0xA0, Address(2048)},
      {"kva write beyond 2047", 0xA1, Cat(Address(2048), page)},
      {"kva read at the top of the address range", 0xA0, {0xFF, 0xFF, 0x00}},
      {"kvb settings read beyond 255", 0xA6, Address(256)},
      {"kvb settings write beyond 255", 0xA7, Cat(Address(256), page)},
      {"kvb variables read beyond 64", 0xA8, Address(65)},
      {"kvb variables write beyond 64", 0xA9, Cat(Address(65), page)},
      {"address not at a page start", 0xA0, {0x00, 0x06, 0x01}},
      {"write not at a page start", 0xA7, Cat({0x00, 0x01, 0x80}, page)},
      {"read without an address", 0xA0, {}},
      {"read with a short address", 0xA6, {0x00, 0x01}},
      {"read with a page attached", 0xA8, Cat(Address(1), page)},
      {"write of a short page", 0xA1, Cat(Address(6), Bytes(255, 0xEE))},
      {"write of a long page", 0xA9, Cat(Address(1), Bytes(257, 0xEE))},
      {"write without a page", 0xA7, Address(1)},
      {"prepare with a payload", 0xAF, {0}},
      {"finish with a payload", 0xAC, {0}},
      {"short expansion record", 0x20, Bytes(165, 1)},
      {"long expansion record", 0x23, Bytes(167, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exchange(c.code, c.payload), BuildAnswer(0x08, 0));
  }
  EXPECT_EQ(Snapshot(*sim_), before);
  EXPECT_EQ(sim_->Prepares(), 0u);
  EXPECT_EQ(sim_->Finishes(), 0u);
  for (std::uint8_t m = 0; m < 4; ++m) EXPECT_FALSE(sim_->ExpansionModule(m).has_value());
  // After all the refusals, a request with code 0xAA still gets its full 54-byte answer, so the
  // connection stayed open.
  EXPECT_EQ(Exchange(0xAA, {}).size(), 54u);
}

// The fault modes on the block commands: the exact bytes, and whether the command was carried
// out (a refused or closed one is not; one whose answer is spoiled is).
TEST_F(SimBlocks, FaultsShapeBlockAnswers) {
  const Bytes page = Pattern(256, 40);
  // Page 6 of flash as FillAreas left it, which is also page 0 of the KVA settings.
  const Bytes oldPage6 = Slice(Pattern(524288, 1), 0x600, 256);
  const struct {
    const char* name;
    std::uint8_t code;
    FaultMode fault;
    Bytes payload;
    Bytes expected;
    bool written;  // page 6 of the KVA space holds `page` afterwards
  } cases[] = {
      {"echo of a read", 0xA0, FaultMode::WrongEcho, Address(6),
       BuildAnswer(0xB0, 0, Cat({0x01, 0x06, 0x00}, oldPage6)), false},
      {"echo of a write", 0xA1, FaultMode::WrongEcho, Cat(Address(6), page),
       BuildAnswer(0xB1, 0, Bytes{0x01, 0x06, 0x00}), true},
      {"acknowledgement for a read", 0xA0, FaultMode::Refuse, Address(6), BuildAnswer(0x08, 0),
       false},
      {"refused write", 0xA1, FaultMode::Refuse, Cat(Address(6), page), BuildAnswer(0x08, 0),
       false},
      {"parameter 2 for a write", 0xA1, FaultMode::AckParam2, Cat(Address(6), page),
       BuildAnswer(0x08, 2), true},
      {"short read answer", 0xA0, FaultMode::WrongLength, Address(6),
       [&] {
         // Drops the last byte and sets the big-endian field at offset 14 to 258, one less than
         // the 259 payload bytes, so that field agrees with the shortened frame.
         Bytes b = BuildAnswer(0xB0, 0, Cat(Address(6), oldPage6));
         b.pop_back();
         PutU16BE(&b[14], 258);
         return b;
       }(),
       false},
      {"wrong code for a write", 0xA1, FaultMode::WrongCode, Cat(Address(6), page),
       BuildAnswer(0xB2, 0, Address(6)), true},
      {"wrong code for the preparation",
       0xAF,
       FaultMode::WrongCode,
       {},
       BuildAnswer(0xC0, 0),
       false},
      {"wrong code for the finish", 0xAC, FaultMode::WrongCode, {}, BuildAnswer(0xBF, 0), false},
      {"acknowledgement for an expansion write", 0x22, FaultMode::Refuse, Bytes(166, 1),
       BuildAnswer(0x08, 0), false},
      {"no CRC to spoil in a page", 0xA0, FaultMode::WrongCrc, Address(6),
       BuildAnswer(0xB0, 0, Cat(Address(6), oldPage6)), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Page 6 is restored before each case so that written reflects only that case; the fault is
    // set for this code alone and cleared before the check.
    ASSERT_TRUE(sim_->SetKVAConfigImage(Slice(Pattern(524288, 1), 0x600, 8192)));
    sim_->SetFault(c.code, c.fault);
    EXPECT_EQ(Exchange(c.code, c.payload), c.expected);
    sim_->ClearFaults();
    // Read cases must leave page 6 untouched as well.
    EXPECT_EQ(Slice(sim_->KVAConfigImage(), 0, 256), c.written ? page : oldPage6);
  }
  // The refused expansion write stored nothing for module 2.
  EXPECT_FALSE(sim_->ExpansionModule(2).has_value());
}

TEST_F(SimBlocks, RequestLogKeepsCodesAndPagesInOrder) {
  Exchange(0xAF, {});
  Exchange(0xA0, Address(6));
  Exchange(0xA7, Cat(Address(255), Bytes(256, 0)));
  Exchange(0xA8, Address(65));  // refused, still logged
  Exchange(0x16, {});
  const std::vector<LoggedRequest> expected = {
      {0xAF, 0, -1}, {0xA0, 0, 6}, {0xA7, 0, 255}, {0xA8, 0, 65}, {0x16, 0, -1}};
  EXPECT_EQ(sim_->RequestLog(), expected);
  sim_->ClearRequestLog();
  EXPECT_TRUE(sim_->RequestLog().empty());

  // Only the latest entries are kept. Requests go in batches so neither side's buffers fill.
  const Bytes prepare = BuildRequest(kHash, 0xAF, 0);
  Bytes batch;
  for (int i = 0; i < 512; ++i) batch.insert(batch.end(), prepare.begin(), prepare.end());
  for (std::size_t sent = 0; sent <= kRequestLogCapacity; sent += 512) {
    ASSERT_TRUE(client_->Send(batch));
    // Each prepare answer is 16 bytes; all 512 answers are read back before the next batch is
    // sent.
    ASSERT_EQ(client_->Read(16 * 512).size(), 16u * 512);
  }
  EXPECT_EQ(sim_->RequestLog().size(), kRequestLogCapacity);
}

}  // namespace
}  // namespace trivane::sim
