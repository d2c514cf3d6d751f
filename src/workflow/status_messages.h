#pragma once

#include <string>
#include <string_view>

#include "link/task_types.h"

namespace trivane {

// Whether a workflow step reads from the controller or writes to it; the two kinds report
// failures with different messages.
enum class TStepKind { Read, Write };

inline constexpr std::u16string_view kMsgNoAnswer = u"Błąd: trivane nie odpowiada.";
inline constexpr std::u16string_view kMsgCommError = u"Błąd: błąd komunikacji ze trivane-em.";
inline constexpr std::u16string_view kMsgWriteError = u"Błąd zapisu Trivane-a.";

// A flash image could not be assembled from the program's resources and the user's files.
inline constexpr std::u16string_view kMsgNoProgramResources =
    u"Błąd: nie można pobrać zasobów programu.";

// The file messages: a fixed text, a blank, the file name between double quotes, a full stop.
inline constexpr std::u16string_view kMsgNoFileAccess = u"Błąd: brak dostępu do pliku";
std::u16string FileMessage(std::u16string_view fixedText, std::u16string_view fileName);

// The status-line message for a failed step, or an empty view when `status` is not a failure.
std::u16string_view FailureMessage(TStatus status, TStepKind kind);

}  // namespace trivane
