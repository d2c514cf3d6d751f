#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "config/byte_fields.h"
#include "config/macro_record.h"

namespace trivane {

// Configuration image of the KVA edition, 8192 bytes.
struct TTrivaneKVAConfig {
  std::array<TIpAddress, 5> IP;  // address, mask, gateway, DNS 1, DNS 2
  TMacAddress MAC;
  TByteText16 NETNAME;
  std::array<TByteText16, 4> Text16;     // control, configuration, POP3, SMTP passwords
  std::array<TByteText32, 5> Text32;     // SNTP server, POP3 server/account, SMTP server/account
  std::array<std::uint16_t, 7> Numer16;  // HTTP, control, POP3, SMTP ports; POP3, SNTP, baud
  std::array<std::uint8_t, 3> Numer8;    // serial data bits, stop bits, parity settings
  std::array<std::uint8_t, 1> Bits;      // DHCP, SNTP, POP3 auth, SMTP auth in bits 0..3
  std::uint32_t TimeStamp;               // carried unchanged
  std::uint32_t CrcConf;                 // carried unchanged
  std::array<std::uint8_t, 28> Alligment0;
  std::array<TSetting_Macro, 40> Set_Macro;
  std::array<std::uint8_t, 40> CellType;  // element type of each macro cell, 0 = free
  std::array<std::uint8_t, 24> Alligment1;
  std::array<std::int32_t, 16> Param_Cell;  // shared times in hundredths; entry 0 unused
  std::array<TByteText32, 64> Set_Text;
  std::array<std::int32_t, 64> Set_Numer;
  std::array<TByteText8, 256> D_CirName;     // by circuit number, 1..253 used
  std::array<std::uint8_t, 256> D_CirParam;  // logic and multiplier nibbles
  std::array<std::uint8_t, 256> D_CirAlias;  // 1-based reference into Set_Text
  std::array<TByteText8, 32> A_CirName;      // by circuit number, 1..31 used
  std::array<std::uint8_t, 32> A_CirAlias;
  std::array<std::uint8_t, 32> Alligment2;
};

static_assert(std::is_trivially_copyable_v<TTrivaneKVAConfig>);
static_assert(std::is_standard_layout_v<TTrivaneKVAConfig>);
static_assert(sizeof(TTrivaneKVAConfig) == 8192);
static_assert(offsetof(TTrivaneKVAConfig, IP) == 0);
static_assert(offsetof(TTrivaneKVAConfig, MAC) == 20);
static_assert(offsetof(TTrivaneKVAConfig, NETNAME) == 26);
static_assert(offsetof(TTrivaneKVAConfig, Text16) == 42);
static_assert(offsetof(TTrivaneKVAConfig, Text32) == 106);
static_assert(offsetof(TTrivaneKVAConfig, Numer16) == 266);
static_assert(offsetof(TTrivaneKVAConfig, Numer8) == 280);
static_assert(offsetof(TTrivaneKVAConfig, Bits) == 283);
static_assert(offsetof(TTrivaneKVAConfig, TimeStamp) == 284);
static_assert(offsetof(TTrivaneKVAConfig, CrcConf) == 288);
static_assert(offsetof(TTrivaneKVAConfig, Alligment0) == 292);
static_assert(offsetof(TTrivaneKVAConfig, Set_Macro) == 320);
static_assert(offsetof(TTrivaneKVAConfig, CellType) == 2880);
static_assert(offsetof(TTrivaneKVAConfig, Alligment1) == 2920);
static_assert(offsetof(TTrivaneKVAConfig, Param_Cell) == 2944);
static_assert(offsetof(TTrivaneKVAConfig, Set_Text) == 3008);
static_assert(offsetof(TTrivaneKVAConfig, Set_Numer) == 5056);
static_assert(offsetof(TTrivaneKVAConfig, D_CirName) == 5312);
static_assert(offsetof(TTrivaneKVAConfig, D_CirParam) == 7360);
static_assert(offsetof(TTrivaneKVAConfig, D_CirAlias) == 7616);
static_assert(offsetof(TTrivaneKVAConfig, A_CirName) == 7872);
static_assert(offsetof(TTrivaneKVAConfig, A_CirAlias) == 8128);
static_assert(offsetof(TTrivaneKVAConfig, Alligment2) == 8160);

}  // namespace trivane
