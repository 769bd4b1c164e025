#pragma once
// The archives the game reads at start-up, read on a thread of their own so
// that the launcher is on screen at once. The reading touches no display, no
// sound device, no desktop and none of the game's random numbers: the game
// window takes what was read in on the main thread (TMainForm::AwaitData).
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <thread>

#include "platform/DXImageList.h"
#include "platform/DXSound.h"

namespace sc {

// How the start-up reads the archives: waiting for them, or while the launcher is shown.
enum class TDataReading : uint8_t { AtOnce, InBackground };

struct TStartUpFiles {
  std::string Pictures, MenuMaps, Music;
  TLargePictures Keeping = TLargePictures::Paged;  // how the large pictures are kept
};

class TStartUpReading {
public:
  // Reads at once, or begins the reading on a thread of its own (where no
  // thread can be had, at once after all); `first` runs before anything is read.
  TStartUpReading(TDataReading reading, TStartUpFiles files, TDXSound* sound, std::function<void()> first = {});
  // Waits for the reading to end.
  ~TStartUpReading();
  TStartUpReading(const TStartUpReading&) = delete;
  TStartUpReading& operator=(const TStartUpReading&) = delete;

  bool Done() const { return done_.load(std::memory_order_acquire); }
  void Wait();

  // In the order of the start-up: an error stops it, and what comes after is
  // left empty and marked unread.
  TDXImageList Pictures, MenuMaps;
  TDXWaveList Effects, Music;
  bool PicturesRead = false, MenuMapsRead = false, EffectsMade = false, MusicRead = false;
  // Set when the pictures could not be read: what to tell the player.
  std::string Fault;
  // The error that stopped the reading, for the log.
  std::exception_ptr Error;

private:
  void Read(const TStartUpFiles& files, const std::function<void()>& first);

  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace sc
