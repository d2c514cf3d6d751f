#pragma once

#include <optional>
#include <string_view>

namespace trivane {

// The tools of the program, one window each.
enum class TTool { Update, Resources, TrivaneSet, Exmv3Set, Analizer, FabProg };

struct TSwitch {
  std::string_view Text;
  TTool Tool;
};

// Searched in this order; the first exact, case-sensitive match wins.
inline constexpr TSwitch kSwitches[] = {
    {"-u", TTool::Update},   {"-r", TTool::Resources}, {"-b", TTool::TrivaneSet},
    {"-x", TTool::Exmv3Set}, {"-a", TTool::Analizer},  {"-f", TTool::FabProg},
};

// The tool chosen by the first command-line argument; later arguments are never looked at.
std::optional<TTool> FindTool(std::string_view firstArgument);

// The first command-line argument, empty when there is none.
std::string_view FirstArgument(int argc, const char* const* argv);

// Shown when the program is started without a valid switch. The sentences are separated by
// one carriage return.
inline constexpr std::u16string_view kMsgNoSwitch =
    u"Błąd: uruchomienie programu możliwe tylko z parametrem.\rSzczegóły w instrukcji obsługi.";

}  // namespace trivane
