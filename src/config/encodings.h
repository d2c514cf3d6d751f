#pragma once

// Byte encodings inside the macro cells and circuit tables that the coder writes and the decoder
// reads. Only the arithmetic lives here; the texts belong to the configuration language.

#include <cstdint>

namespace trivane {

// ---- Option byte of a digital pin (Inp_Config, Out_Config) ----

inline constexpr std::uint8_t optNegation = 0x01;
inline constexpr std::uint8_t optEdgeMask = 0x0E;
inline constexpr std::uint8_t optFunctionMask = 0xF0;

// Values of bits 1..3.
inline constexpr std::uint8_t optEdgeNone = 0x00;
inline constexpr std::uint8_t optStatSync = 0x02;
inline constexpr std::uint8_t optRisingEdge = 0x06;
inline constexpr std::uint8_t optFallingEdge = 0x0A;
inline constexpr std::uint8_t optBothEdges = 0x0E;

// Values of bits 4..7; 0x10 to 0xC0 are series of 1 to 12 impulses.
inline constexpr std::uint8_t optFunctionNone = 0x00;
inline constexpr std::uint8_t optImpulse = 0x10;
inline constexpr int optMaxImpulses = 12;
inline constexpr std::uint8_t optMono = 0xD0;
inline constexpr std::uint8_t optFlip = 0xE0;
inline constexpr std::uint8_t optGen = 0xF0;

constexpr bool OptNegated(std::uint8_t option) {
  return (option & optNegation) != 0;
}
constexpr std::uint8_t OptEdge(std::uint8_t option) {
  return option & optEdgeMask;
}
constexpr std::uint8_t OptFunction(std::uint8_t option) {
  return option & optFunctionMask;
}

// 1..12 for an impulse series, 0 for any other function.
constexpr int OptImpulseCount(std::uint8_t option) {
  const int n = OptFunction(option) >> 4;
  return n <= optMaxImpulses ? n : 0;
}

// The function bits of a series of Count impulses (Count 1..12).
constexpr std::uint8_t OptImpulses(int Count) {
  return static_cast<std::uint8_t>((Count & 0x0F) << 4);
}

// Every function except the toggle is timed by the pin's time pair.
constexpr bool OptUsesTimes(std::uint8_t option) {
  const std::uint8_t f = OptFunction(option);
  return f != optFunctionNone && f != optFlip;
}

// ---- Time pair byte (Inp_Time, Out_Time): Param_Cell indices, 0 = no time ----

constexpr std::uint8_t TimeIndexT1(std::uint8_t pair) {
  return pair >> 4;
}
constexpr std::uint8_t TimeIndexT2(std::uint8_t pair) {
  return pair & 0x0F;
}
constexpr std::uint8_t MakeTimePair(std::uint8_t T1, std::uint8_t T2) {
  return static_cast<std::uint8_t>(((T1 & 0x0F) << 4) | (T2 & 0x0F));
}

// ---- 1-based references (D_CirAlias, A_CirAlias): 0 = none, k = entry k-1 ----

inline constexpr std::uint8_t refNone = 0;

// -1 for none.
constexpr int RefToIndex(std::uint8_t ref) {
  return static_cast<int>(ref) - 1;
}
constexpr std::uint8_t IndexToRef(int Index) {
  return static_cast<std::uint8_t>(Index + 1);
}

// ---- Parameter references (text and number parameter bytes of Cnf0/Cnf1) ----

enum TParamRefKind : std::uint8_t {
  prNone,      // 0; for numbers also the constant 0
  prConstant,  // 1..128: pool entry Index
  prVariable,  // 129..255: variable Index (0..126)
};

struct TParamRef {
  TParamRefKind Kind;
  std::uint8_t Index;
};

inline constexpr std::uint8_t paramFirstVariable = 129;
inline constexpr int paramMaxConstant = 127;  // highest pool index a byte can name
inline constexpr int paramMaxVariable = 126;  // highest variable a byte can name

constexpr TParamRef DecodeParamRef(std::uint8_t value) {
  if (value == 0) return {prNone, 0};
  if (value < paramFirstVariable) return {prConstant, static_cast<std::uint8_t>(value - 1)};
  return {prVariable, static_cast<std::uint8_t>(value - paramFirstVariable)};
}

// Index 0..127 of the constant pool.
constexpr std::uint8_t ParamConstantRef(int Index) {
  return static_cast<std::uint8_t>(Index + 1);
}

// Variable 0..126.
constexpr std::uint8_t ParamVariableRef(int Variable) {
  return static_cast<std::uint8_t>(Variable + paramFirstVariable);
}

// ---- Circuit bytes (Inp_Circuit, Out_Circuit) ----

inline constexpr std::uint8_t circNone = 0;
inline constexpr std::uint8_t circMaxDigital = 253;
inline constexpr std::uint8_t circDigitalConst0 = 254;  // "d=0"
inline constexpr std::uint8_t circDigitalConst1 = 255;  // "d=1"
inline constexpr std::uint8_t circMaxAnalog = 31;       // what the coder allocates

// ---- D_CirParam: logic in the low nibble, multiplier in the high nibble ----

inline constexpr std::uint8_t cirLogicAnd = 0;
inline constexpr std::uint8_t cirLogicOr = 1;
inline constexpr std::uint8_t cirLogicXor = 2;
inline constexpr std::uint8_t cirMultNone = 0;
inline constexpr std::uint8_t cirMultMax = 6;        // 1..6 stand for X2 to X64
inline constexpr std::uint8_t cirParamFresh = 0x01;  // OR without multiplier

constexpr std::uint8_t CirLogic(std::uint8_t param) {
  return param & 0x0F;
}
constexpr std::uint8_t CirMultiplier(std::uint8_t param) {
  return param >> 4;
}
constexpr std::uint8_t MakeCirParam(std::uint8_t Logic, std::uint8_t Multiplier) {
  return static_cast<std::uint8_t>(((Multiplier & 0x0F) << 4) | (Logic & 0x0F));
}

}  // namespace trivane
