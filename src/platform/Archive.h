#pragma once
// The game's image and sound archives: ZIP files with a manifest.txt.
//   image archive: NAME<TAB>FILE<TAB>PATTERN_WIDTH<TAB>PATTERN_HEIGHT<TAB>TRANSPARENT_INDEX
//                  and one 8-bit indexed PNG per image, all with the same palette;
//   sound archive: NAME<TAB>FILE<TAB>LOOPED and 16-bit PCM WAV files.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/PagedPicture.h"

namespace sc {

// Raised for a missing, truncated or malformed archive or entry; the message names both.
class EArchiveError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct TIndexedPicture {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;  // Width * Height palette indices, rows top to bottom
  TPalette Palette{};
};

// 8-bit indexed PNG in memory. Decoding rejects anything that is not a palette
// picture, and a picture of more pixels than a given budget, which it then lowers.
std::vector<uint8_t> EncodeIndexedPng(const TIndexedPicture& picture);
TIndexedPicture DecodeIndexedPng(const std::vector<uint8_t>& data, const std::string& what,
                                 uint64_t* budget = nullptr);

struct TArchiveImage {
  std::string Name;
  int32_t PatternWidth = 0, PatternHeight = 0;  // 0 = the whole picture
  int32_t TransparentIndex = -1;                // -1 = opaque
  TIndexedPicture Picture;  // size and palette only when the picture is paged or packed
  std::shared_ptr<const TPagedPicture> Paged;
  std::shared_ptr<const std::vector<uint8_t>> Png;  // packed: the checked PNG itself
};

// Whole: every picture unpacked. Paged: a picture of PagedPictureMinPixels or
// more (the terrain tile set) is kept packed and unpacked a block at a time, and
// every other one is checked and kept as its PNG, to be unpacked when first used.
enum class TLargePictures { Whole, Paged };
inline constexpr uint64_t PagedPictureMinPixels = uint64_t{32} << 20;

struct TImageArchive {
  TPalette Palette{};  // the archive's colour table
  std::vector<TArchiveImage> Images;
};

struct TSoundSamples {
  std::string Name;
  int32_t Rate = 22050;
  int32_t Channels = 1;
  std::vector<int16_t> Samples;  // interleaved
  bool Looped = false;
};

struct TArchiveSound {
  std::string Name;
  std::vector<uint8_t> Wav;  // the whole WAV file
  bool Looped = false;
};

// Whole archives are read within budgets of decoded pixels, patterns and sound
// bytes (Archive.cpp); an archive beyond them is refused as malformed.
TImageArchive ReadImageArchive(const std::string& path, TLargePictures large = TLargePictures::Whole);
void WriteImageArchive(const std::string& path, const TImageArchive& archive);

std::vector<TArchiveSound> ReadSoundArchive(const std::string& path);
// The one sound of that name (regardless of case), read and checked as ReadSoundArchive does.
TArchiveSound ReadSoundArchiveEntry(const std::string& path, const std::string& name);
void WriteSoundArchive(const std::string& path, const std::vector<TSoundSamples>& sounds);

std::vector<uint8_t> EncodeWav(const TSoundSamples& sound);
// Checks a WAV file is 16-bit PCM and returns its samples.
TSoundSamples DecodeWav(const std::vector<uint8_t>& data, const std::string& what);

}  // namespace sc
