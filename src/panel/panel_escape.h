#pragma once

// Texts from a request on their way to the operator's terminal: control characters are shown
// as escapes, so a client can neither move the cursor, change colours nor forge a line.

#include <string>
#include <string_view>

namespace trivane {

// Every control character (U+0000 to U+001F, U+007F and U+0080 to U+009F) becomes "\x" and
// its code in two upper-case hexadecimal digits (ESC is "\x1B"), and so does every byte that is
// not part of valid UTF-8. Everything else is copied byte for byte.
std::string EscapeControlBytes(std::string_view Utf8Text);

// The request text of the "Request:" diagnostic: each part of the request target's query as
// RequestTextFromTarget decodes it, escaped, and followed by CR LF. A CR LF decoded inside a
// part is escaped, so only the separators break the line.
std::string DiagnosticRequestTextFromTarget(std::string_view Target);

// The same from a request text alone, where the parts cannot be told apart: every CR LF pair
// is kept as a separator and everything else is escaped.
std::string DiagnosticRequestText(std::u16string_view RequestText);

}  // namespace trivane
