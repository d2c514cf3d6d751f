#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace trivane {

// How one circuit of an image relates to the circuit numbering of the text configuration it was
// coded from. Kept beside the images so that an appending coding continues the same numbering;
// never sent to the controller.
struct TDCircuitConn {
  std::uint8_t Conn;  // 1 when the circuit is in use; a byte, since images may hold any value
  std::uint8_t Circ;  // the circuit number the text configuration used
};

static_assert(std::is_trivially_copyable_v<TDCircuitConn>);
static_assert(sizeof(TDCircuitConn) == 2);
static_assert(offsetof(TDCircuitConn, Conn) == 0);
static_assert(offsetof(TDCircuitConn, Circ) == 1);

// Record i-1 describes digital circuit i (1..253).
struct TDCircuitRemap {
  std::array<TDCircuitConn, 253> DCircuitConns;
};

// Record i-1 describes analog circuit i; the coder allocates 1..31 only.
struct TACircuitRemap {
  std::array<TDCircuitConn, 253> ACircuitConns;
};

static_assert(std::is_trivially_copyable_v<TDCircuitRemap>);
static_assert(std::is_standard_layout_v<TDCircuitRemap>);
static_assert(sizeof(TDCircuitRemap) == 506);
static_assert(offsetof(TDCircuitRemap, DCircuitConns) == 0);
static_assert(std::is_trivially_copyable_v<TACircuitRemap>);
static_assert(std::is_standard_layout_v<TACircuitRemap>);
static_assert(sizeof(TACircuitRemap) == 506);
static_assert(offsetof(TACircuitRemap, ACircuitConns) == 0);

}  // namespace trivane
