#include "platform/DXSound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <strings.h>

#include "platform/Sdl.h"

namespace sc {

namespace {
constexpr int kChannels = 48;
}

TDXSound::~TDXSound() { Finalize(); }

bool TDXSound::Initialize() {
  if (initialized_) return true;
  if (tried_) return false;
  tried_ = true;
  if (!EnsureSdl(SDL_INIT_AUDIO)) return false;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) return false;
  Mix_AllocateChannels(kChannels);
  initialized_ = true;
  return true;
}

void TDXSound::Finalize() {
  if (!initialized_) return;
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  initialized_ = false;
  tried_ = false;
}

TWaveCollectionItem::TWaveCollectionItem(TDXSound* sound, std::string name, std::vector<uint8_t> wav, bool looped)
    : Name(std::move(name)), Looped(looped), sound_(sound), wav_(std::move(wav)) {}

TWaveCollectionItem::~TWaveCollectionItem() {
  if (chunk_) {
    if (sound_ && sound_->Initialized()) Stop();
    Mix_FreeChunk(chunk_);
  }
}

Mix_Chunk* TWaveCollectionItem::Chunk() {
  // Converted to the device's format once the device is open.
  if (!chunk_) chunk_ = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav_.data(), static_cast<int>(wav_.size())), 1);
  return chunk_;
}

void TWaveCollectionItem::Prune() {
  std::deque<int32_t> still;
  for (int32_t ch : voices_)
    if (Mix_Playing(ch) && Mix_GetChunk(ch) == chunk_) still.push_back(ch);
  voices_.swap(still);
}

std::vector<int32_t> TWaveCollectionItem::PlayingChannels() {
  if (!sound_ || !sound_->Initialized() || !chunk_) return {};
  Prune();
  return {voices_.begin(), voices_.end()};
}

void TWaveCollectionItem::Play() {
  if (!sound_ || !sound_->Initialized()) return;
  Mix_Chunk* chunk = Chunk();
  if (!chunk) return;
  Prune();
  int loops = Looped ? -1 : 0;
  if (MaxPlayingCount > 0 && static_cast<int32_t>(voices_.size()) >= MaxPlayingCount) {
    int32_t ch = voices_.front();
    voices_.pop_front();
    Mix_HaltChannel(ch);
    if (Mix_PlayChannel(ch, chunk, loops) >= 0) voices_.push_back(ch);
    return;
  }
  int32_t ch = Mix_PlayChannel(-1, chunk, loops);
  if (ch >= 0) voices_.push_back(ch);
}

void TWaveCollectionItem::Stop() {
  if (!sound_ || !sound_->Initialized() || !chunk_) return;
  Prune();
  for (int32_t ch : voices_) Mix_HaltChannel(ch);
  voices_.clear();
}

TWaveCollectionItem& TDXWaveList::Add(const TSoundSamples& samples, int32_t maxPlayingCount) {
  items_.push_back(std::make_unique<TWaveCollectionItem>(sound_, samples.Name, EncodeWav(samples), samples.Looped));
  items_.back()->MaxPlayingCount = maxPlayingCount;
  return *items_.back();
}

TWaveCollectionItem& TDXWaveList::Find(const std::string& name) {
  for (auto& item : items_)
    if (strcasecmp(item->Name.c_str(), name.c_str()) == 0) return *item;
  throw EWaveNotFound("サウンド \"" + name + "\" が見つかりません");
}

void TDXWaveList::LoadFromFile(const std::string& path) {
  std::vector<TArchiveSound> sounds = ReadSoundArchive(path);
  std::vector<std::unique_ptr<TWaveCollectionItem>> loaded;
  for (auto& s : sounds) loaded.push_back(std::make_unique<TWaveCollectionItem>(sound_, s.Name, std::move(s.Wav), s.Looped));
  items_ = std::move(loaded);
}

}  // namespace sc
