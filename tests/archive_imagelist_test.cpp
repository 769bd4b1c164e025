// Image and sound archives, and the image and wave lists built on them.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>

#include "platform/Archive.h"
#include "platform/DXImageList.h"
#include "platform/DXSound.h"

using namespace sc;
namespace fs = std::filesystem;

namespace {

// A folder for the running test alone: the process id and the test's name keep parallel runs and
// neighbouring tests apart. It has to be built inside a test, since current_test_info() is null
// outside one. The folder goes with the object, on an early ASSERT return too.
struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() / ("sc_archive_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

// Pattern size and key go into the entry as given, so the edge values 0 and -1 reach the archive
// code unchanged.
TArchiveImage Picture(const std::string& name, int32_t w, int32_t h, int32_t pw, int32_t ph, int32_t key) {
  TArchiveImage img;
  img.Name = name;
  img.PatternWidth = pw;
  img.PatternHeight = ph;
  img.TransparentIndex = key;
  img.Picture.Width = w;
  img.Picture.Height = h;
  img.Picture.Pixels.resize(static_cast<size_t>(w) * h);
  // The values 0 to 6 repeat along diagonals, so a row read at a wrong width no longer matches: at
  // width 40 the pixel (3, 5) sits at index 5 * 40 + 3 = 203 and holds 8 % 7 = 1.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) img.Picture.Pixels[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>((x + y) % 7);
  return img;
}

TImageArchive SmallArchive() {
  TImageArchive a;
  // No two entries are alike (entry 10 is {10, 245, 7, 0}), so a shifted or reordered palette
  // fails the comparison.
  for (int i = 0; i < 256; ++i) a.Palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7, 0};
  a.Images.push_back(Picture("Hayabusa", 40, 30, 10, 15, 0));  // 4 x 2 patterns
  a.Images.push_back(Picture("title", 8, 8, 0, 0, -1));
  return a;
}

// Writes a ZIP with the given entries, for malformed archives.
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr);
  // libzip does not copy a buffer source; it reads the bytes in zip_close. The copies must
  // therefore live and stay in place until then. The reserve matters: a growing vector would move
  // its strings, and a short string carries its bytes inside itself, which would leave earlier
  // sources pointing at freed memory.
  std::vector<std::string> keep;
  keep.reserve(entries.size());
  for (auto& [name, data] : entries) {
    keep.push_back(data);
    zip_source_t* src = zip_source_buffer(z, keep.back().data(), keep.back().size(), 0);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE), 0);
  }
  ASSERT_EQ(zip_close(z), 0);
}

}  // namespace

TEST(ImageArchive, WrittenArchiveReadsBackWithNamesPatternsAndPalette) {
  TempDir dir;
  TImageArchive a = SmallArchive();
  WriteImageArchive(dir / "img.dat", a);
  TDXImageList list;
  list.LoadFromFile(dir / "img.dat");
  ASSERT_EQ(list.Items.Count(), 2);
  EXPECT_EQ(list.Items.ColorTable, a.Palette);

  TPictureCollectionItem& h = list.Items.Find("HAYABUSA");
  EXPECT_EQ(&h, &list.Items.Find("hayabusa")) << "names match regardless of case";
  EXPECT_EQ(h.PatternWidth(), 10);
  EXPECT_EQ(h.PatternHeight(), 15);
  // 40 / 10 = 4 columns and 30 / 15 = 2 rows make 8. Number 3 thus ends the first row, 4 starts
  // the second, and 9 wraps to 9 - 8 = 1.
  EXPECT_EQ(h.PatternCount(), 8);
  EXPECT_EQ(h.PatternRect(0), Bounds(0, 0, 10, 15));
  EXPECT_EQ(h.PatternRect(3), Bounds(30, 0, 10, 15));
  EXPECT_EQ(h.PatternRect(4), Bounds(0, 15, 10, 15)) << "left to right, then top to bottom";
  EXPECT_EQ(h.PatternRect(9), h.PatternRect(1)) << "pattern numbers wrap";
  // Key 0 is a valid palette index and makes the picture transparent; the -1 of the second picture
  // does not.
  EXPECT_TRUE(h.Transparent);
  EXPECT_EQ(h.Pixels(), a.Images[0].Picture.Pixels);

  TPictureCollectionItem& t = list.Items.Find("Title");
  EXPECT_FALSE(t.Transparent);
  EXPECT_EQ(t.PatternWidth(), 8) << "pattern size 0 is the whole picture";
  EXPECT_EQ(t.PatternCount(), 1);
}

TEST(ImageArchive, MissingNameRaisesAnErrorNamingIt) {
  TDXImageList list;
  try {
    list.Items.Find("spitfire_mk5");
    // FAIL() returns from the test and throws nothing, so the handler below cannot swallow it.
    FAIL() << "no error";
  } catch (const EImageNotFound& e) {
    EXPECT_NE(std::string(e.what()).find("spitfire_mk5"), std::string::npos);
  }
}

// More names than the collection remembers, asked for again and again in
// either case; an item renamed since it was found is found no more by its old name.
TEST(PictureCollection, NamesAskedAgainFindTheirItemUntilItIsRenamed) {
  TPictureCollection items;
  for (int32_t i = 0; i < 12; ++i) items.Add().Name = "p" + std::to_string(i);
  for (int32_t round = 0; round < 3; ++round)
    for (int32_t i = 0; i < 12; ++i) {
      EXPECT_EQ(&items.Find("p" + std::to_string(i)), &items[i]) << i;
      EXPECT_EQ(items.IndexOf("P" + std::to_string(i)), i) << i;
    }
  // The old name was found in every round above, so a remembered position must not answer for it
  // now.
  items[3].Name = "gone";
  EXPECT_EQ(items.IndexOf("p3"), -1);
  EXPECT_THROW(items.Find("P3"), EImageNotFound);
  EXPECT_EQ(items.IndexOf("GONE"), 3);
  // Item 5 takes a name that was just searched for in vain and once stood for index 3; neither
  // answer may be reused.
  items[5].Name = "P3";
  EXPECT_EQ(items.IndexOf("p3"), 5) << "the item that bears the name now";
  EXPECT_EQ(items.IndexOf("p5"), -1);
  // "p0" was found at index 0 before, and that item is gone now.
  items.Clear();
  EXPECT_EQ(items.IndexOf("p0"), -1);
}

TEST(ImageArchive, BadArchivesNameFileAndEntryAndLeaveTheListAlone) {
  TempDir dir;
  WriteImageArchive(dir / "good.dat", SmallArchive());
  std::string png;
  {
    // A real picture, so that in the cases using it whole the manifest is the one thing wrong.
    auto bytes = EncodeIndexedPng(SmallArchive().Images[0].Picture);
    png.assign(bytes.begin(), bytes.end());
  }
  struct Case { std::string file; std::vector<std::pair<std::string, std::string>> entries; std::string expect; };
  // A manifest row has five fields parted by tabs: name, entry, pattern width, pattern height and
  // transparent index. The last string of each case must turn up in the error, beside the
  // archive's name.
  std::vector<Case> cases = {
      {"nomanifest.dat", {{"a.png", png}}, "manifest.txt"},
      {"missingentry.dat", {{"manifest.txt", "A\ta.png\t0\t0\t-1\n"}}, "a.png"},
      {"shortline.dat", {{"manifest.txt", "A\ta.png\t0\n"}, {"a.png", png}}, "line 1"},
      {"badnumber.dat", {{"manifest.txt", "A\ta.png\tx\t0\t-1\n"}, {"a.png", png}}, "a.png"},
      {"notpng.dat", {{"manifest.txt", "A\ta.png\t0\t0\t-1\n"}, {"a.png", "hello"}}, "a.png"},
      {"truncpng.dat", {{"manifest.txt", "# c\nA\ta.png\t0\t0\t-1\n"}, {"a.png", png.substr(0, png.size() / 2)}}, "a.png"},
  };
  for (const Case& c : cases) {
    WriteZip(dir / c.file, c.entries);
    TDXImageList list;
    // The good archive goes in first, so a load that fails halfway would show as a count other
    // than 2.
    list.LoadFromFile(dir / "good.dat");
    try {
      list.LoadFromFile(dir / c.file);
      ADD_FAILURE() << c.file << " loaded";
    } catch (const EArchiveError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find(c.file), std::string::npos) << what;
      EXPECT_NE(what.find(c.expect), std::string::npos) << what;
    }
    EXPECT_EQ(list.Items.Count(), 2) << c.file;
  }
  // Not a ZIP at all, and no file.
  std::ofstream(dir / "junk.dat") << "not a zip";
  // The stream above was a temporary, closed at the end of its statement, so the junk is on disk
  // by now.
  for (const std::string& f : {dir / "junk.dat", dir / "absent.dat"}) {
    TDXImageList list;
    EXPECT_THROW(list.LoadFromFile(f), EArchiveError) << f;
  }
}

TEST(ImageArchive, RgbPngIsRejected) {
  // A one-pixel RGB PNG, built by hand: signature, IHDR (colour type 2), IDAT, IEND.
  const unsigned char rgb[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                               0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
                               0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x08,
                               0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xDD, 0x8D,
                               0xB0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  std::vector<uint8_t> data(std::begin(rgb), std::end(rgb));
  try {
    DecodeIndexedPng(data, "x.png");
    FAIL() << "decoded";
  } catch (const EArchiveError& e) {
    EXPECT_NE(std::string(e.what()).find("indexed"), std::string::npos) << e.what();
  }
}

TEST(SoundArchive, RoundTripAndBadWav) {
  TempDir dir;
  TSoundSamples s;
  s.Name = "Theme";
  s.Rate = 22050;
  // Both ends of the 16-bit range are included, so clipping or a lost sign shows up.
  s.Samples = {0, 1000, -1000, 32767, -32768};
  s.Looped = true;
  WriteSoundArchive(dir / "m.dxw", {s});
  auto sounds = ReadSoundArchive(dir / "m.dxw");
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].Name, "Theme");
  EXPECT_TRUE(sounds[0].Looped);
  TSoundSamples back = DecodeWav(sounds[0].Wav, "Theme.wav");
  EXPECT_EQ(back.Samples, s.Samples);
  EXPECT_EQ(back.Rate, 22050);

  auto wav = EncodeWav(s);
  // Without its last four bytes the file is shorter than the length its header announces.
  std::string truncated(wav.begin(), wav.begin() + static_cast<long>(wav.size()) - 4);
  WriteZip(dir / "bad.dxw", {{"manifest.txt", "Theme\tTheme.wav\t1\n"}, {"Theme.wav", truncated}});
  try {
    ReadSoundArchive(dir / "bad.dxw");
    FAIL() << "read";
  } catch (const EArchiveError& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("bad.dxw"), std::string::npos) << what;
    EXPECT_NE(what.find("Theme.wav"), std::string::npos) << what;
  }
}

TEST(WaveList, VoiceLimitRestartsTheOldestVoice) {
  TDXSound sound;
  if (!sound.Initialize()) GTEST_SKIP() << "no audio device, not even the dummy one";
  // The list is given the device's address, so the device is declared first and outlives it.
  TDXWaveList list(&sound);
  TSoundSamples tone;
  tone.Name = "30cal";
  tone.Samples.assign(22050 * 30, 1000);  // long enough to be still sounding
  TWaveCollectionItem& item = list.Add(tone, 2);
  EXPECT_EQ(&list.Find("30CAL"), &item);
  item.Play();
  item.Play();
  // Channels are listed from the oldest voice to the newest: with [a, b] sounding, the third Play
  // restarts a and the list reads [b, a].
  auto two = item.PlayingChannels();
  ASSERT_EQ(two.size(), 2u);
  item.Play();
  auto after = item.PlayingChannels();
  ASSERT_EQ(after.size(), 2u) << "no more than the voice count sound at once";
  EXPECT_EQ(after[0], two[1]);
  EXPECT_EQ(after[1], two[0]) << "the oldest voice was restarted and is now the newest";

  TWaveCollectionItem& free = list.Add({"bomb_drop", 22050, 1, std::vector<int16_t>(22050 * 30, 500), false}, 0);
  for (int i = 0; i < 5; ++i) free.Play();
  EXPECT_EQ(free.PlayingChannels().size(), 5u) << "voice count 0 has no limit";
  EXPECT_THROW(list.Find("nothing"), EWaveNotFound);
}
