/*
 * Pins the byte layout of both configuration images: field offsets, little-endian numbers and the
 * cleared state. Also checks the helpers that pack and unpack parameter references, time pairs,
 * circuit parameters and option bytes. Raw bytes come from BytesOf and are compared at absolute
 * offsets.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "config/records.h"
#include "images/conversions.h"

namespace trivane {
namespace {

// Copies the object's bytes in memory order, so the indexes used below are byte offsets.
template <typename T>
std::vector<std::uint8_t> BytesOf(const T& record) {
  std::vector<std::uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

// Multi-byte numbers store their low byte first; -2 in Param_Cell[1] shows as FE FF FF FF, and
// each Set_Numer entry takes four bytes from its table's start.
TEST(ConfigImages, NumbersAreLittleEndianAtTheirOffsets) {
  auto kva = std::make_unique<TTrivaneKVAConfig>();
  ClearConfigImage(*kva);
  kva->Numer16[0] = 0x1F90;
  kva->TimeStamp = 0x11223344;
  kva->Param_Cell[1] = -2;
  kva->Set_Numer[63] = 0x01020304;
  const auto a = BytesOf(*kva);
  EXPECT_EQ(a[266], 0x90);
  EXPECT_EQ(a[267], 0x1F);
  EXPECT_EQ((std::vector<std::uint8_t>(a.begin() + 284, a.begin() + 288)),
            (std::vector<std::uint8_t>{0x44, 0x33, 0x22, 0x11}));
  EXPECT_EQ((std::vector<std::uint8_t>(a.begin() + 2948, a.begin() + 2952)),
            (std::vector<std::uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(a[5056 + 63 * 4], 0x04);
  EXPECT_EQ(a[5056 + 63 * 4 + 3], 0x01);

  auto kvb = std::make_unique<TTrivaneKVBConfig>();
  ClearConfigImage(*kvb);
  kvb->Numer16[6] = 9600;
  kvb->Set_Numer[127] = -1;
  kvb->Set_Macro[63].Cnf1[7] = 0xAB;
  const auto b = BytesOf(*kvb);
  EXPECT_EQ(b[266 + 12], 9600 & 0xFF);
  EXPECT_EQ(b[266 + 13], 9600 >> 8);
  EXPECT_EQ(b[37284 + 127 * 4], 0xFF);
  EXPECT_EQ(b[37284 + 127 * 4 + 3], 0xFF);
  // Macros lie 64 bytes apart and Cnf1[7] sits at byte 63 of its macro.
  EXPECT_EQ(b[292 + 63 * 64 + 63], 0xAB);
}

// Filling with 0x5A first exposes any byte the clear misses; only one 256-byte run is set to 0x01,
// at 7360 in KVA and at 39844 in KVB.
TEST(ConfigImages, ClearedStateIsZeroExceptCircuitParameters) {
  auto kva = std::make_unique<TTrivaneKVAConfig>();
  std::memset(kva.get(), 0x5A, sizeof *kva);
  ClearConfigImage(*kva);
  const auto a = BytesOf(*kva);
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i], i >= 7360 && i < 7616 ? 0x01 : 0x00) << "KVA byte " << i;
  }

  auto kvb = std::make_unique<TTrivaneKVBConfig>();
  std::memset(kvb.get(), 0x5A, sizeof *kvb);
  ClearConfigImage(*kvb);
  const auto b = BytesOf(*kvb);
  for (std::size_t i = 0; i < b.size(); ++i) {
    ASSERT_EQ(b[i], i >= 39844 && i < 40100 ? 0x01 : 0x00) << "KVB byte " << i;
  }
}

// A 16-character name fills NETNAME with no terminator: the following Text16[0] keeps its 0x77
// bytes and CharNToString still reads all 16.
TEST(ConfigImages, FullWidthNetworkNameHasNoTerminator) {
  TTrivaneKVAConfig kva;
  ClearConfigImage(kva);
  kva.Text16[0].fill(0x77);
  StrToArray(u"ABCDEFGHIJKLMNOP", kva.NETNAME.data(), 16);
  EXPECT_EQ(kva.Text16[0][0], 0x77);  // the next field is untouched
  EXPECT_EQ(CharNToString(kva.NETNAME.data(), 16), u"ABCDEFGHIJKLMNOP");
}

// Byte 0 is no reference, 1..128 are constants 0..127, and 129..255 are variables
// 0..paramMaxVariable; the loop shows every nonzero byte rebuilds from its kind and index. A ref
// is an index plus one, with refNone giving -1; a time pair holds T1 high and T2 low, and a
// circuit parameter holds the multiplier high and the logic low.
TEST(Encodings, ReferencesAndNibbles) {
  EXPECT_EQ(DecodeParamRef(0).Kind, prNone);
  EXPECT_EQ(DecodeParamRef(1).Kind, prConstant);
  EXPECT_EQ(DecodeParamRef(1).Index, 0);
  EXPECT_EQ(DecodeParamRef(128).Kind, prConstant);
  EXPECT_EQ(DecodeParamRef(128).Index, 127);
  EXPECT_EQ(DecodeParamRef(129).Kind, prVariable);
  EXPECT_EQ(DecodeParamRef(129).Index, 0);
  EXPECT_EQ(DecodeParamRef(255).Kind, prVariable);
  EXPECT_EQ(DecodeParamRef(255).Index, paramMaxVariable);
  for (int v = 1; v < 256; ++v) {
    const TParamRef ref = DecodeParamRef(static_cast<std::uint8_t>(v));
    EXPECT_EQ(ref.Kind == prConstant ? ParamConstantRef(ref.Index) : ParamVariableRef(ref.Index),
              v);
  }

  EXPECT_EQ(RefToIndex(refNone), -1);
  EXPECT_EQ(RefToIndex(1), 0);
  EXPECT_EQ(IndexToRef(63), 64);

  EXPECT_EQ(TimeIndexT1(0x21), 2);
  EXPECT_EQ(TimeIndexT2(0x21), 1);
  EXPECT_EQ(MakeTimePair(2, 1), 0x21);
  EXPECT_EQ(MakeTimePair(15, 15), 0xFF);

  EXPECT_EQ(CirLogic(0x32), cirLogicXor);
  EXPECT_EQ(CirMultiplier(0x32), 3);
  EXPECT_EQ(MakeCirParam(cirLogicXor, 3), 0x32);
  EXPECT_EQ(MakeCirParam(cirLogicOr, cirMultNone), cirParamFresh);
}

// Bit 0 negates, bits 1..3 pick the edge, and a high nibble of 1..optMaxImpulses counts impulses;
// high nibbles D and F use times without impulses and E uses neither.
TEST(Encodings, OptionByte) {
  const struct {
    std::uint8_t option;
    bool negated;
    std::uint8_t edge;
    int impulses;
    bool timed;
  } cases[] = {
      {0x00, false, optEdgeNone, 0, false},   {0x01, true, optEdgeNone, 0, false},
      {0x06, false, optRisingEdge, 0, false}, {0x0F, true, optBothEdges, 0, false},
      {0x11, true, optEdgeNone, 1, true},     {0xCA, false, optFallingEdge, 12, true},
      {0xD2, false, optStatSync, 0, true},    {0xE0, false, optEdgeNone, 0, false},
      {0xF1, true, optEdgeNone, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.option));
    EXPECT_EQ(OptNegated(c.option), c.negated);
    EXPECT_EQ(OptEdge(c.option), c.edge);
    EXPECT_EQ(OptImpulseCount(c.option), c.impulses);
    EXPECT_EQ(OptUsesTimes(c.option), c.timed);
  }
  for (int n = 1; n <= optMaxImpulses; ++n) EXPECT_EQ(OptImpulseCount(OptImpulses(n)), n);
}

}  // namespace
}  // namespace trivane
