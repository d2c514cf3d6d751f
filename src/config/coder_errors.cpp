#include "config/coder_errors.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "config/config_keywords.h"

namespace trivane {
namespace {

// The coder runs on the user-interface thread; one state per thread keeps codings that tests or
// tools run elsewhere from seeing each other's errors.
struct TCoderState {
  std::int32_t LastInfo = ceNone;
  std::u16string LastLine;
  // The text being coded, while a coding runs, and where its last line stands in it.
  std::u16string_view Text;
  std::size_t LineStart = 0;
  std::int32_t LineNumber = 0;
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
  state.LineStart = 0;
  state.LineNumber = 0;
}

TCodedTextScope::TCodedTextScope(std::u16string_view Text) {
  State().Text = Text;
}

TCodedTextScope::~TCodedTextScope() {
  State().Text = {};
}

bool CodeFail(TCodeError Code) {
  State().LastInfo = Code;
  return false;
}

void SetLastLine(std::u16string_view Line) {
  TCoderState& state = State();
  state.LastLine.assign(Line);
  // Readers only move forward through the text, so counting the line ends passed since the last
  // call keeps a whole coding linear. A line that is not part of the text has no number.
  const std::u16string_view text = state.Text;
  const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
  const auto at = reinterpret_cast<std::uintptr_t>(Line.data());
  if (text.empty() || at < begin || at > begin + text.size() * sizeof(char16_t)) {
    state.LineNumber = 0;
    return;
  }
  const std::size_t offset = (at - begin) / sizeof(char16_t);
  if (offset < state.LineStart || state.LineNumber == 0) {
    state.LineStart = 0;
    state.LineNumber = 1;
  }
  for (std::size_t at = text.find(cCrLf, state.LineStart);
       at != std::u16string_view::npos && at + cCrLf.size() <= offset;
       at = text.find(cCrLf, state.LineStart)) {
    state.LineStart = at + cCrLf.size();
    ++state.LineNumber;
  }
}

std::int32_t LastLineNumber() {
  return State().LineNumber;
}

}  // namespace trivane
