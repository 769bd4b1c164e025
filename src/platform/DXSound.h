#pragma once
// Sound effects and music: named wave lists played without waiting, each with
// a voice limit that restarts its oldest voice.
#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Archive.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace sc {

class EWaveNotFound : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The audio device. Without one the game runs silent.
class TDXSound {
public:
  ~TDXSound();
  bool Initialized() const { return initialized_; }
  // Opens the device; returns false (and stays silent) when there is none.
  bool Initialize();
  void Finalize();

private:
  bool initialized_ = false;
  bool tried_ = false;
};

// How a wave list keeps its sounds. Effects: each decoded for the device the
// first time it plays, and kept so. Music: streamed, one piece at a time, its
// wave read again from the archive when it starts and let go when it stops
// (a piece decoded for the device would take four times its file).
enum class TWaveKeeping { Effects, Music };

class TWaveCollectionItem {
public:
  TWaveCollectionItem(TDXSound* sound, std::string name, std::vector<uint8_t> wav, bool looped);
  // A piece of music streamed from the wave of `name` in the sound archive at archivePath.
  TWaveCollectionItem(TDXSound* sound, std::string name, std::string archivePath, bool looped);
  ~TWaveCollectionItem();
  TWaveCollectionItem(const TWaveCollectionItem&) = delete;
  TWaveCollectionItem& operator=(const TWaveCollectionItem&) = delete;

  std::string Name;
  bool Looped;
  int32_t MaxPlayingCount = 0;  // 0 = no limit

  // Starts a voice without waiting; restarts the oldest when all are busy.
  void Play();
  void Stop();
  bool Playing();
  // Mixer channels sounding this item, oldest first (none for streamed music).
  std::vector<int32_t> PlayingChannels();

private:
  Mix_Chunk* Chunk();
  void Prune();
  void PlayStreamed();

  TDXSound* sound_;
  std::vector<uint8_t> wav_;
  Mix_Chunk* chunk_ = nullptr;
  std::string archivePath_;  // set for streamed music
  _Mix_Music* music_ = nullptr;
  std::deque<int32_t> voices_;  // oldest first
};

class TDXWaveList {
public:
  explicit TDXWaveList(TDXSound* sound) : sound_(sound) {}

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  TWaveCollectionItem& operator[](int32_t i) { return *items_.at(i); }
  TWaveCollectionItem& Add(const TSoundSamples& samples, int32_t maxPlayingCount);
  // Raises EWaveNotFound naming the sound when it is missing; names match regardless of case.
  TWaveCollectionItem& Find(const std::string& name);
  // Loads a sound archive; on an error the list is left as it was.
  void LoadFromFile(const std::string& path, TWaveKeeping keeping = TWaveKeeping::Effects);
  void Clear() { items_.clear(); }

private:
  TDXSound* sound_;
  std::vector<std::unique_ptr<TWaveCollectionItem>> items_;
};

}  // namespace sc
