#pragma once
// The game's message box on the desktop (FLTK): buttons in Japanese, an icon
// of the box's kind, centred on the window it speaks for.
#include <cstdint>
#include <string>

namespace sc {

// Shows the box and waits for the answer (idOK, idCancel, idYes, idNo of
// platform/OS.h). Over the launcher it is centred on the launcher; over the
// game window on the game window, which leaves full screen while the box is up
// so that the box is seen in front of it.
int32_t ShowMessageDialog(const std::string& text, const std::string& caption, int32_t flags);

}  // namespace sc
