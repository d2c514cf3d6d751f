#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "config/byte_fields.h"

namespace trivane {

// Start values of the KVA text variables 0..127, 32768 bytes.
struct TTrivaneKVAText {
  std::array<TByteText256, 128> Var_Text;
};

static_assert(std::is_trivially_copyable_v<TTrivaneKVAText>);
static_assert(std::is_standard_layout_v<TTrivaneKVAText>);
static_assert(sizeof(TTrivaneKVAText) == 32768);
static_assert(offsetof(TTrivaneKVAText, Var_Text) == 0);

// Start values of the KVB number variables 0..63 and text variables 0..63, 16640 bytes.
struct TTrivaneKVBVars {
  std::array<std::int32_t, 64> Var_Numer;
  std::array<TByteText256, 64> Var_Text;
};

static_assert(std::is_trivially_copyable_v<TTrivaneKVBVars>);
static_assert(std::is_standard_layout_v<TTrivaneKVBVars>);
static_assert(sizeof(TTrivaneKVBVars) == 16640);
static_assert(offsetof(TTrivaneKVBVars, Var_Numer) == 0);
static_assert(offsetof(TTrivaneKVBVars, Var_Text) == 256);

}  // namespace trivane
