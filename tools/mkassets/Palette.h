#pragma once
// The one fixed 256-colour palette that every picture of img.dat and mapimg.dat carries.
// It is the game's colour table in 8-bit mode, so it holds ramps for everything drawn:
//     0..15   the sixteen standard colours; 0 is black (the screen fill), the HUD's pure
//             white, yellow, red, lime and aqua are exact
//    16..35   greys: smoke, metal, roads, concrete
//    36..51   grass          52..63   jungle        64..75   farmland
//    76..91   olive drab and khaki                  92..107  earth browns
//   108..119  sand          120..135  sea blues     136..147 shallow water
//   148..159  navy aircraft blue                   160..171 Japanese dark green
//   172..179  Japanese grey-green                  180..191 reds
//   192..203  oranges       204..215  yellows       216..223 rock
//   224..231  roof tiles    232..239  steel blue-grey
//   240..247  RAF dark earth                       248..254 light blues
//   255       the transparent key of every sprite; no opaque pixel uses it
#include <cstdint>

#include "platform/Graphics.h"

namespace mkassets {

inline constexpr int32_t kTransparent = 255;

const sc::TPalette& ArchivePalette();

// Nearest opaque entry of the palette (never the transparent key).
uint8_t NearestIndex(int r, int g, int b);

}  // namespace mkassets
