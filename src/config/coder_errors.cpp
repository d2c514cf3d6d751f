#include "config/coder_errors.h"

#include <algorithm>
#include <array>

namespace trivane {
namespace {

// The coder runs on the user-interface thread; one state per thread keeps codings that tests or
// tools run elsewhere from seeing each other's errors.
struct TCoderState {
  std::int32_t LastInfo = ceNone;
  std::u16string LastLine;
};

TCoderState& State() {
  thread_local TCoderState state;
  return state;
}

// Index = -code. The texts are the controller tool's own, spelling included.
constexpr std::array<std::u16string_view, 28> kMessages = {
    u"",
    u"brak ustawień",
    u"nieznane ustawienie",
    u"brak dostępnego obwodu cyfrowego",
    u"brak dostępnego obwodu analogowego",
    u"błąd parametrów czasowych wejścia-wyjścia makroceli",
    u"brak zasobów na parametr czasowy makroceli",
    u"nieznana opcja makroceli",
    u"parametr tekstowy poza zakresem",
    u"brak zasowów tekstowych",
    u"nieznana lokalizacja tekstu",
    u"parametr bitowy poza zakresem",
    u"wartość bitu poza zakresem",
    u"parametr numeryczny poz zakresem",
    u"brak zasobów numerycznych",
    u"nieznana lokalizacja numeru",
    u"parametr bajtowy poza zakresem",
    u"wartość bajtu poza zakresem",
    u"nierozpoznany parametr makroceli",
    u"brak zasobów trivanea",
    u"dedykowany zasób jest już zajęty",
    u"nieznana logika obwodu cyfrowego",
    u"numer obwodu cyfrowego poza zakresem trivane-a",
    u"numer obwodu analogowego poza zakresem trivane-a",
    u"numer tekstu poza zakresem trivane-a",
    u"zmienna numeryczna poza zakresem trivane-a",
    u"uszkodzona wartość numeryczna",
    u"uszkodzony parametr alokacji makroceli",
};

}  // namespace

std::int32_t LastInfo() {
  return State().LastInfo;
}

const std::u16string& LastLine() {
  return State().LastLine;
}

std::u16string_view CodeErrorMessage(std::int32_t Code) {
  if (Code >= 0 || Code < -static_cast<std::int32_t>(kMessages.size() - 1)) return {};
  return kMessages[static_cast<std::size_t>(-Code)];
}

std::u16string CodeLastError() {
  TCoderState& state = State();
  if (state.LastInfo == ceNone) return {};
  std::erase(state.LastLine, u'\t');
  std::u16string message = u"Błąd konfiguracji: ";
  message += CodeErrorMessage(state.LastInfo);
  message += u" \"";
  message += state.LastLine;
  message += u"\".";
  return message;
}

void ResetCoderState() {
  TCoderState& state = State();
  state.LastInfo = ceNone;
  state.LastLine.clear();
}

bool CodeFail(TCodeError Code) {
  State().LastInfo = Code;
  return false;
}

void SetLastLine(std::u16string_view Line) {
  State().LastLine.assign(Line);
}

}  // namespace trivane
