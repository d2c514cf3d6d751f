#pragma once

// The termios settings of a bootloader line, built without touching a device. A
// pseudo-terminal ignores parity, so what COM_Open asks of a real adapter can only be seen here.

#include <termios.h>

#include <cstdint>

namespace trivane {

// `current` (what the driver reports) changed to a raw line: 8 data bits, the parity of code
// `parity` (0 none, 1 odd, 2 even, 3 mark, 4 space), two stop bits, the receiver on, modem
// status lines ignored, CTS flow control only with `flow`, no software flow control, reads
// that return at once, `speed` in both directions (a standard rate from 1200 to 1000000 baud).
// False, with `settings` untouched, for a rate without a constant or a parity code above 4.
bool LineSettings(const termios& current, std::uint32_t speed, std::uint8_t parity, bool flow,
                  termios& settings);

}  // namespace trivane
