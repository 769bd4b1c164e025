#pragma once
// Where the game reads its shipped data and where it keeps the player's files.
//
// Portable: the program folder holds the data and is where the game reads and
// writes everything. Installed: the data sits in ../share/stormcrest beside the
// program folder (PREFIX/bin and PREFIX/share/stormcrest) and is only read; the
// player's files go to the XDG folders: the settings under
// $XDG_CONFIG_HOME/stormcrest (else ~/.config/stormcrest), the logs and the
// player's missions under $XDG_DATA_HOME/stormcrest (else ~/.local/share/stormcrest).
#include <string>

namespace sc {

enum class TPlayerFolder {
  Settings,  // Skylance.ini
  Files,     // scores.log, ERRORS.LOG, the player's missions and scripts
};

// True when the program folder's ../share/stormcrest holds img.dat.
bool Installed();

// The folder the shipped data is read from, with its trailing '/'.
std::string DataFolder();

// The folder the player's files of that kind are read from and written to,
// with its trailing '/'. Installed, it is made (for the player alone) when it
// is missing; it may still be unusable (a file in its way, a full disk), and
// writes there then fail as writes do. Empty when there is none: installed,
// with neither HOME nor the XDG variable set.
std::string PlayerFolder(TPlayerFolder which);

// Why a player's file has no folder, for messages.
extern const char NoPlayerFolderReason[];

}  // namespace sc
