/*
 * Fixes the byte layout of the 65536-byte KVB configuration image as a plain struct, so an image
 * can be moved with whole-block byte copies and read field by field. The static assertions pin the
 * size and every field offset at compile time, so any change to a field type or count that shifts
 * a later field stops the build.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "config/byte_fields.h"
#include "config/macro_record.h"

namespace trivane {

// Configuration image of the KVB edition, 65536 bytes. The settings part up to CrcConf is laid
// out as in the KVA image; the tables that follow are larger and start without a reserved gap.
struct TTrivaneKVBConfig {
  std::array<TIpAddress, 5> IP;
  TMacAddress MAC;
  TByteText16 NETNAME;
  std::array<TByteText16, 4> Text16;
  std::array<TByteText32, 5> Text32;
  std::array<std::uint16_t, 7> Numer16;
  std::array<std::uint8_t, 3> Numer8;
  std::array<std::uint8_t, 1> Bits;
  std::uint32_t TimeStamp;
  std::uint32_t CrcConf;
  // 64 macro records of 64 bytes each: CellType starts at 292 + 64 × 64 = 4388.
  std::array<TSetting_Macro, 64> Set_Macro;
  std::array<std::uint8_t, 64> CellType;
  std::array<std::int32_t, 16> Param_Cell;
  // 128 texts of 256 bytes take 32768 bytes, which is why Set_Numer starts at 4516 + 32768 =
  // 37284.
  std::array<TByteText256, 128> Set_Text;
  std::array<std::int32_t, 128> Set_Numer;
  std::array<TByteText8, 256> D_CirName;
  std::array<std::uint8_t, 256> D_CirParam;
  std::array<std::uint8_t, 256> D_CirAlias;
  std::array<TByteText8, 256> A_CirName;
  std::array<std::uint8_t, 256> A_CirAlias;
  // Fill from 42660 to the end, since 42660 + 22876 = 65536; resizing any table above needs this
  // count changed by the same number of bytes.
  std::array<std::uint8_t, 22876> Alligment;
};

// Trivial copyability and standard layout are what make offsetof and whole-image byte copies well
// defined for this struct.
static_assert(std::is_trivially_copyable_v<TTrivaneKVBConfig>);
static_assert(std::is_standard_layout_v<TTrivaneKVBConfig>);
static_assert(sizeof(TTrivaneKVBConfig) == 65536);
static_assert(offsetof(TTrivaneKVBConfig, IP) == 0);
static_assert(offsetof(TTrivaneKVBConfig, MAC) == 20);
static_assert(offsetof(TTrivaneKVBConfig, NETNAME) == 26);
static_assert(offsetof(TTrivaneKVBConfig, Text16) == 42);
static_assert(offsetof(TTrivaneKVBConfig, Text32) == 106);
static_assert(offsetof(TTrivaneKVBConfig, Numer16) == 266);
static_assert(offsetof(TTrivaneKVBConfig, Numer8) == 280);
static_assert(offsetof(TTrivaneKVBConfig, Bits) == 283);
static_assert(offsetof(TTrivaneKVBConfig, TimeStamp) == 284);
static_assert(offsetof(TTrivaneKVBConfig, CrcConf) == 288);
static_assert(offsetof(TTrivaneKVBConfig, Set_Macro) == 292);
static_assert(offsetof(TTrivaneKVBConfig, CellType) == 4388);
static_assert(offsetof(TTrivaneKVBConfig, Param_Cell) == 4452);
static_assert(offsetof(TTrivaneKVBConfig, Set_Text) == 4516);
static_assert(offsetof(TTrivaneKVBConfig, Set_Numer) == 37284);
static_assert(offsetof(TTrivaneKVBConfig, D_CirName) == 37796);
static_assert(offsetof(TTrivaneKVBConfig, D_CirParam) == 39844);
static_assert(offsetof(TTrivaneKVBConfig, D_CirAlias) == 40100);
static_assert(offsetof(TTrivaneKVBConfig, A_CirName) == 40356);
static_assert(offsetof(TTrivaneKVBConfig, A_CirAlias) == 42404);
static_assert(offsetof(TTrivaneKVBConfig, Alligment) == 42660);

}  // namespace trivane
