#pragma once

// The built-in graphics: small icons that the pages show for states, buttons and directions,
// each numbered graphic with its own shape and colour so that a page shows which one it took.

#include "resources/gif_writer.h"

namespace trivane::resources {

// Graphic "NN_gif" (the F405 board's own from 84 on): number 0 is the logo, the others icons of
// 16 × 16 pixels.
TIndexedImage NumberedGraphic(int number);

// The built-in graphic of user slot 1 to 8 ("sK_gif"): a framed field with the slot's digit,
// for the user to replace.
TIndexedImage UserGraphic(int slot);

}  // namespace trivane::resources
