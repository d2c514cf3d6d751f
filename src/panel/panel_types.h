#pragma once

// The server's state: the connection settings of the four controllers, their mirrors and the
// identifiers of the tasks in flight. Plain values; the server guards them with one lock.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace trivane {

inline constexpr std::size_t kPanelControllers = 4;
inline constexpr std::size_t kPanelGroups = 8;
inline constexpr std::size_t kPanelGroupPoints = 8;
inline constexpr std::size_t kPanelPoints = kPanelGroups * kPanelGroupPoints;
inline constexpr std::size_t kPanelNumbers = 64;
inline constexpr std::size_t kPanelTexts = 127;

// Index 0 to 3 = controller 1 to 4. An empty host leaves the controller unconfigured.
struct TTrivaneCnf {
  std::array<std::u16string, kPanelControllers> Host{};
  std::array<std::uint16_t, kPanelControllers> Port{};
  std::array<std::u16string, kPanelControllers> Pass{};
  std::array<bool, kPanelControllers> Keep{};
};

// The mirror of one controller. Point 8*g + k is point k of terminal group g. The *_Req flags
// ask for a value from the controller, the *_Snd flags send one to it; DA_Req is never cleared.
struct TTrivaneMap {
  bool Status = false;
  std::array<bool, kPanelPoints> D_Inp{};
  std::array<bool, kPanelPoints> D_Out{};
  std::array<float, kPanelPoints> A_Inp{};
  std::array<float, kPanelPoints> A_Out{};
  std::array<bool, kPanelGroups> DA_Req{};
  std::array<bool, kPanelGroups> DA_Snd{};
  std::array<std::int32_t, kPanelNumbers> Numer{};
  std::array<bool, kPanelNumbers> N_Req{};
  std::array<bool, kPanelNumbers> N_Snd{};
  std::array<std::u16string, kPanelTexts> Text{};
  std::array<bool, kPanelTexts> T_Req{};
  std::array<bool, kPanelTexts> T_Snd{};
};

// One task of each kind per controller at most; 0 = none in flight.
struct TPanelInFlight {
  std::array<std::int32_t, kPanelControllers> Id_DA{};
  std::array<std::int32_t, kPanelControllers> Id_NumWr{};
  std::array<std::int32_t, kPanelControllers> Id_NumRd{};
  std::array<std::uint8_t, kPanelControllers> Id_NumNo{};
  std::array<std::int32_t, kPanelControllers> Id_TxtWr{};
  std::array<std::int32_t, kPanelControllers> Id_TxtRd{};
  std::array<std::uint8_t, kPanelControllers> Id_TxtNo{};
};

}  // namespace trivane
