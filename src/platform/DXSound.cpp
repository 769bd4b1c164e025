#include "platform/DXSound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/Sdl.h"

namespace sc {

namespace {
constexpr int kChannels = 48;
constexpr int kRate = 44100;

// ALSA reports every device it fails to find on standard error, a screenful
// on a machine without sound; the game says it once in its own words instead.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

void SaySilent(const std::string& why) {
  static bool said = false;
  if (said) return;
  said = true;
  std::fprintf(stderr, "%s: 音声装置を開けません（%s）。音なしで続けます。\n", program_invocation_short_name,
               why.c_str());
}

// Voices are mixed in floating point, which leaves room above full scale, and
// the sum is brought back under it here: the gain drops at once to hold each
// peak at the ceiling and recovers over about a fifth of a second. A lone
// effect passes untouched; a battle's pile of blasts is turned down, not cut off.
struct TLimiter {
  static constexpr float Ceiling = 0.95f;  // above the loudest effect (0.92 of full scale)
  float Gain = 1.0f;
  float Release = 0.0f;
  int Channels = 2;

  void Run(float* samples, size_t count) {
    for (size_t at = 0; at + Channels <= count; at += Channels) {
      float peak = 0.0f;
      for (int c = 0; c < Channels; ++c) peak = std::max(peak, std::fabs(samples[at + c]));
      float gain = Gain + (1.0f - Gain) * Release;
      if (peak * gain > Ceiling) gain = Ceiling / peak;
      Gain = gain;
      for (int c = 0; c < Channels; ++c) samples[at + c] *= gain;
    }
  }
};

TLimiter limiter;

void LimitOutput(void*, Uint8* stream, int bytes) {
  limiter.Run(reinterpret_cast<float*>(stream), static_cast<size_t>(bytes) / sizeof(float));
}
}  // namespace

TDXSound::~TDXSound() { Finalize(); }

bool TDXSound::Initialize() {
  if (initialized_) return true;
  if (tried_) return false;
  tried_ = true;
  snd_lib_error_set_handler(QuietAlsa);
  if (!EnsureSdl(SDL_INIT_AUDIO)) {
    SaySilent(SDL_GetError());
    return false;
  }
  if (Mix_OpenAudio(kRate, AUDIO_F32SYS, 2, 1024) != 0) {
    SaySilent(Mix_GetError());
    return false;
  }
  int rate = kRate, channels = 2;
  Uint16 format = AUDIO_F32SYS;
  Mix_QuerySpec(&rate, &format, &channels);
  limiter = TLimiter{};
  limiter.Channels = std::max(1, channels);
  limiter.Release = 1.0f - std::exp(-1.0f / (0.2f * static_cast<float>(rate)));
  if (format == AUDIO_F32SYS) Mix_SetPostMix(LimitOutput, nullptr);
  Mix_AllocateChannels(kChannels);
  initialized_ = true;
  return true;
}

void TDXSound::Finalize() {
  if (!initialized_) return;
  Mix_HaltChannel(-1);
  Mix_SetPostMix(nullptr, nullptr);
  Mix_CloseAudio();
  initialized_ = false;
  tried_ = false;
}

TWaveCollectionItem::TWaveCollectionItem(TDXSound* sound, std::string name, std::vector<uint8_t> wav, bool looped)
    : Name(std::move(name)), Looped(looped), sound_(sound), wav_(std::move(wav)) {}

TWaveCollectionItem::TWaveCollectionItem(TDXSound* sound, std::string name, std::string archivePath, bool looped)
    : Name(std::move(name)), Looped(looped), sound_(sound), archivePath_(std::move(archivePath)) {}

namespace {
// The one piece of music the mixer streams, if any.
TWaveCollectionItem* streaming = nullptr;
}  // namespace

TWaveCollectionItem::~TWaveCollectionItem() {
  if (music_) {
    Mix_FreeMusic(music_);  // halts it if it is playing
    if (streaming == this) streaming = nullptr;
  }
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

void TWaveCollectionItem::PlayStreamed() {
  if (!music_) {
    // The archive was read whole at start-up; if it has gone bad since, the music stays silent.
    try {
      wav_ = ReadSoundArchiveEntry(archivePath_, Name).Wav;
    } catch (const EArchiveError&) {
      return;
    }
    music_ = Mix_LoadMUS_RW(SDL_RWFromConstMem(wav_.data(), static_cast<int>(wav_.size())), 1);
    if (!music_) return;
  }
  if (streaming && streaming != this) streaming->Stop();
  if (Mix_PlayMusic(music_, Looped ? -1 : 0) == 0) streaming = this;
}

bool TWaveCollectionItem::Playing() {
  if (!archivePath_.empty()) return sound_ && sound_->Initialized() && streaming == this && Mix_PlayingMusic();
  return !PlayingChannels().empty();
}

void TWaveCollectionItem::Play() {
  if (!sound_ || !sound_->Initialized()) return;
  if (!archivePath_.empty()) {
    PlayStreamed();
    return;
  }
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
  if (!archivePath_.empty()) {
    if (!music_) return;
    Mix_FreeMusic(music_);
    music_ = nullptr;
    std::vector<uint8_t>().swap(wav_);
    if (streaming == this) streaming = nullptr;
    return;
  }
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

void TDXWaveList::LoadFromFile(const std::string& path, TWaveKeeping keeping) {
  std::vector<TArchiveSound> sounds = ReadSoundArchive(path);
  std::vector<std::unique_ptr<TWaveCollectionItem>> loaded;
  for (auto& s : sounds) {
    if (keeping == TWaveKeeping::Music)
      loaded.push_back(std::make_unique<TWaveCollectionItem>(sound_, s.Name, path, s.Looped));
    else
      loaded.push_back(std::make_unique<TWaveCollectionItem>(sound_, s.Name, std::move(s.Wav), s.Looped));
  }
  items_ = std::move(loaded);
}

}  // namespace sc
