#include "shell/StartUpReading.h"

#include <stdexcept>
#include <system_error>

#include "platform/OS.h"
#include "shell/SoundEffects.h"

namespace sc {

namespace {
// Without its pictures the game has nothing to show: the fault names the file
// for the player, and the error goes on to the log.
void LoadPictureArchive(TDXImageList& list, const std::string& path, TLargePictures keeping, std::string& fault) {
  try {
    list.LoadFromFile(path, keeping);
    if (list.Items.Count() == 0) throw std::runtime_error(path + ": 画像がひとつもありません");
  } catch (const std::exception& e) {
    fault = path + (FileExists(path) ? " が壊れているか、このゲームの画像ファイルではありません。" : " がありません。") +
            "ゲームを始められません。ゲームを入れ直してください。\n（" + e.what() + "）";
    throw;
  }
}
}  // namespace

TStartUpReading::TStartUpReading(TDataReading reading, TStartUpFiles files, TDXSound* sound,
                                 std::function<void()> first)
    : Effects(sound), Music(sound) {
  if (reading == TDataReading::AtOnce) {
    Read(files, first);
    return;
  }
  try {
    // Copies: should the thread not start, the reading needs them here.
    thread_ = std::thread([this, files, first] { Read(files, first); });
  } catch (const std::system_error&) {
    Read(files, first);
  }
}

TStartUpReading::~TStartUpReading() { Wait(); }

void TStartUpReading::Wait() {
  if (thread_.joinable()) thread_.join();
}

void TStartUpReading::Read(const TStartUpFiles& files, const std::function<void()>& first) {
  try {
    if (first) first();
    LoadPictureArchive(Pictures, files.Pictures, files.Keeping, Fault);
    PicturesRead = true;
    LoadPictureArchive(MenuMaps, files.MenuMaps, files.Keeping, Fault);
    MenuMapsRead = true;
    LoadSoundEffects(Effects);
    EffectsMade = true;
    // The music last, after the pictures: under a tight memory limit it is the
    // music that runs short, and the game goes on silent.
    Music.LoadFromFile(files.Music, TWaveKeeping::Music);
    for (int32_t i = 0; i < Music.Count(); ++i) Music[i].Looped = true;
    MusicRead = true;
  } catch (...) {
    Error = std::current_exception();
  }
  done_.store(true, std::memory_order_release);
}

}  // namespace sc
