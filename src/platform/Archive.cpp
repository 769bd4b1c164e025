/*
 * Packs and unpacks the ZIP archives that hold the game's pictures and sounds. Reading starts from
 * manifest.txt: each row names an entry, whose bytes are charged to a budget before they are
 * unpacked and are then checked as PNG or WAV. Writing goes the other way: entries are encoded and
 * queued one by one, the manifest is added last, and Close puts the whole archive on disk.
 * Failures leave as EArchiveError, mostly with the path and entry in front of the reason. libpng
 * reports errors by a long jump, so the PNG functions turn them into exceptions only after its
 * structures are released.
 */
#include "platform/Archive.h"

#include <png.h>
#include <zip.h>

#include <cstring>
#include <strings.h>
#include <map>
#include <memory>
#include <sstream>

namespace sc {
namespace {

// Being noreturn lets value-returning callers end on this call without a dummy return.
[[noreturn]] void Fail(const std::string& what, const std::string& why) { throw EArchiveError(what + ": " + why); }

// Several manifest rows may name one entry, so a small archive could unpack to
// gigabytes. What a whole archive may unpack is capped, far above what the
// game's own need: its img.dat decodes to about 105 MB of pixels in some 4200
// patterns, its DefMusic.dxw holds 11 MB of sound.
constexpr uint64_t kPictureBytesBudget = uint64_t{1} << 30;  // 1 GiB of PNG files, and of decoded pixels, per image archive
constexpr uint64_t kPatternBudget = uint64_t{1} << 20;       // 1048576 patterns per image archive
constexpr uint64_t kSoundBytesBudget = uint64_t{256} << 20;   // 256 MiB of WAV data per sound archive

void Spend(uint64_t& budget, uint64_t amount, const std::string& what) {
  // Compared before subtracting, because the unsigned budget would wrap round to a huge value.
  // With 100 left, an amount of 100 passes and leaves 0, while 101 is refused.
  if (amount > budget) Fail(what, "the archive unpacks to more than the game allows");
  budget -= amount;
}

// --- ZIP -------------------------------------------------------------------

class TZipReader {
public:
  explicit TZipReader(const std::string& path) : path_(path) {
    int err = 0;
    zip_ = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!zip_) {
      // A failed zip_open gives no handle to ask for the reason, so the code is turned into text
      // through a temporary error object. The text is copied out before zip_error_fini releases
      // it.
      zip_error_t ze;
      zip_error_init_with_code(&ze, err);
      std::string why = zip_error_strerror(&ze);
      zip_error_fini(&ze);
      Fail(path, "cannot open archive (" + why + ")");
    }
  }
  ~TZipReader() { zip_discard(zip_); }
  TZipReader(const TZipReader&) = delete;
  TZipReader& operator=(const TZipReader&) = delete;

  // The entry's bytes; `budget` is what the archive may still unpack, and the
  // entry's size is taken from it before anything is read.
  std::vector<uint8_t> Read(const std::string& entry, uint64_t* budget = nullptr) {
    std::string what = path_ + ": entry " + entry;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip_, entry.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) Fail(what, "missing");
    // This limit of 1 GiB per entry holds even when no budget is passed, as for the manifest.
    if (st.size > (1u << 30)) Fail(what, "too large");
    // The size comes from the archive's directory, so an oversized entry is refused before memory
    // is allocated for it.
    if (budget) Spend(*budget, st.size, what);
    zip_file_t* f = zip_fopen(zip_, entry.c_str(), 0);
    if (!f) Fail(what, std::string("cannot open (") + zip_strerror(zip_) + ")");
    std::vector<uint8_t> data(st.size);
    // An empty entry skips the read and gives an empty vector.
    zip_int64_t n = data.empty() ? 0 : zip_fread(f, data.data(), data.size());
    // The reason belongs to the open entry, so it has to be copied before zip_fclose frees it.
    std::string why = n < 0 ? zip_file_strerror(f) : "";
    zip_fclose(f);
    if (n < 0) Fail(what, "cannot read (" + why + ")");
    if (static_cast<zip_uint64_t>(n) != st.size) Fail(what, "truncated");
    return data;
  }

private:
  std::string path_;
  zip_t* zip_ = nullptr;
};

// Collects entries for a new archive. Nothing is written until Close succeeds; a writer destroyed
// before that, for example by an exception, discards what was queued.
class TZipWriter {
public:
  explicit TZipWriter(const std::string& path) : path_(path) {
    int err = 0;
    zip_ = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!zip_) Fail(path, "cannot create archive");
  }
  ~TZipWriter() {
    if (zip_) zip_discard(zip_);
  }
  TZipWriter(const TZipWriter&) = delete;
  TZipWriter& operator=(const TZipWriter&) = delete;

  void Add(const std::string& entry, std::vector<uint8_t> data) {
    // The ZIP source made below refers to these bytes without copying them, and libzip reads them
    // only when the archive is closed. They must therefore stay alive until then.
    buffers_.push_back(std::move(data));
    auto& buf = buffers_.back();
    zip_source_t* src = zip_source_buffer(zip_, buf.data(), buf.size(), 0);
    if (!src || zip_file_add(zip_, entry.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
      // A successful zip_file_add takes over the source; after a failed one it still belongs to
      // this code and must be freed here.
      if (src) zip_source_free(src);
      Fail(path_ + ": entry " + entry, std::string("cannot add (") + zip_strerror(zip_) + ")");
    }
  }
  void Close() {
    if (zip_close(zip_) != 0) Fail(path_, std::string("cannot write archive (") + zip_strerror(zip_) + ")");
    // A successful zip_close frees the handle, so it is cleared to keep the destructor from
    // discarding it again. After a failure it stays set and the destructor releases it.
    zip_ = nullptr;
  }

private:
  std::string path_;
  zip_t* zip_ = nullptr;
  // Growing the outer vector moves the inner ones, which keep their heap storage, so pointers
  // already given to libzip stay valid.
  std::vector<std::vector<uint8_t>> buffers_;
};

// --- manifest --------------------------------------------------------------

std::vector<std::vector<std::string>> ParseManifest(const std::vector<uint8_t>& data, const std::string& what,
                                                    size_t fields) {
  std::vector<std::vector<std::string>> rows;
  std::string text(data.begin(), data.end());
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    // Comments and blank lines count too, so the number in an error message matches the line in a
    // text editor.
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cols;
    size_t start = 0;
    // Splits at each tab and keeps empty fields: "A", tab, tab, "B" gives three columns with the
    // middle one empty, and a trailing tab adds an empty last column.
    for (;;) {
      size_t tab = line.find('\t', start);
      cols.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (cols.size() != fields)
      Fail(what + " line " + std::to_string(lineNo), "expected " + std::to_string(fields) + " tab-separated fields");
    rows.push_back(std::move(cols));
  }
  return rows;
}

int32_t ParseInt(const std::string& s, const std::string& what, int32_t lo, int32_t hi) {
  try {
    size_t used = 0;
    long v = std::stol(s, &used);
    // The whole field must be used up: for "12x" stol stops after 2 of 3 characters, which is
    // refused. The exception thrown here and both kinds stol throws are logic_errors, so one
    // handler turns them all into an EArchiveError.
    if (used != s.size() || v < lo || v > hi) throw std::out_of_range(s);
    return static_cast<int32_t>(v);
  } catch (const std::logic_error&) {
    Fail(what, "bad number '" + s + "'");
  }
}

// --- PNG -------------------------------------------------------------------

struct TPngRead {
  const std::vector<uint8_t>* data;
  size_t pos;
};

void PngError(png_structp png, png_const_charp msg) {
  // libpng does not allow an error handler to return. The message is saved in the caller's string
  // first, then control jumps back to the setjmp in the encoder or decoder.
  auto* why = static_cast<std::string*>(png_get_error_ptr(png));
  *why = msg;
  png_longjmp(png, 1);
}
// Warnings are dropped; without this handler libpng would print them to standard error.
void PngWarning(png_structp, png_const_charp) {}

void PngReadData(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<TPngRead*>(png_get_io_ptr(png));
  if (r->pos + n > r->data->size()) png_error(png, "truncated");
  std::memcpy(out, r->data->data() + r->pos, n);
  r->pos += n;
}

void PngWriteData(png_structp png, png_bytep in, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), in, in + n);
}
void PngFlush(png_structp) {}

}  // namespace

TIndexedPicture DecodeIndexedPng(const std::vector<uint8_t>& data, const std::string& what, uint64_t* budget) {
  if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) Fail(what, "not a PNG picture");
  std::string why;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &why, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    Fail(what, "out of memory");
  }
  // These objects are declared before setjmp, so a jump out of libpng does not bypass their
  // construction or destruction.
  TIndexedPicture pic;
  std::vector<png_bytep> rows;
  TPngRead reader{&data, 0};
  // Volatile because a local changed after setjmp otherwise has no defined value once longjmp has
  // returned there.
  volatile bool ok = false;
  std::string shape;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &reader, PngReadData);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
    if (type != PNG_COLOR_TYPE_PALETTE) {
      shape = "not an indexed (palette) picture";
    } else if (w == 0 || h == 0 || w > 16384 || h > 16384) {
      shape = "bad picture size";
    } else if (budget && uint64_t{w} * h > *budget) {
      shape = "the archive unpacks to more than the game allows";
    } else {
      if (budget) *budget -= uint64_t{w} * h;
      // Pictures of 1, 2 or 4 bits a pixel are spread to one byte per pixel, which is the layout
      // Pixels and the row pointers assume. The index values themselves are unchanged.
      if (depth < 8) png_set_packing(png);
      png_colorp pal = nullptr;
      int n = 0;
      png_get_PLTE(png, info, &pal, &n);
      // A PNG may carry fewer than 256 colours; the remaining entries keep their zero value.
      for (int i = 0; i < n && i < 256; ++i) pic.Palette[i] = {pal[i].red, pal[i].green, pal[i].blue, 0};
      // Must follow the packing request and precede the reading of rows, since it puts the
      // requested conversions into effect.
      png_read_update_info(png, info);
      pic.Width = static_cast<int32_t>(w);
      pic.Height = static_cast<int32_t>(h);
      pic.Pixels.assign(static_cast<size_t>(w) * h, 0);
      rows.resize(h);
      for (png_uint_32 y = 0; y < h; ++y) rows[y] = pic.Pixels.data() + static_cast<size_t>(y) * w;
      png_read_image(png, rows.data());
      ok = true;
    }
  }
  // Success, a refused shape and a libpng error all arrive here, so the structures are freed
  // before anything is thrown.
  png_destroy_read_struct(&png, &info, nullptr);
  if (!shape.empty()) Fail(what, shape);
  if (!ok) Fail(what, "bad PNG (" + why + ")");
  return pic;
}

std::vector<uint8_t> EncodeIndexedPng(const TIndexedPicture& pic) {
  if (pic.Width <= 0 || pic.Height <= 0 || pic.Pixels.size() != static_cast<size_t>(pic.Width) * pic.Height)
    throw EArchiveError("PNG: picture size does not match its pixels");
  std::vector<uint8_t> out;
  std::string why;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &why, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw EArchiveError("PNG: out of memory");
  }
  std::vector<png_color> pal(256);
  for (int i = 0; i < 256; ++i) pal[i] = {pic.Palette[i].peRed, pic.Palette[i].peGreen, pic.Palette[i].peBlue};
  std::vector<png_bytep> rows(pic.Height);
  // libpng's writing interface takes non-const rows but only reads them, hence the cast.
  for (int32_t y = 0; y < pic.Height; ++y)
    rows[y] = const_cast<png_bytep>(pic.Pixels.data() + static_cast<size_t>(y) * pic.Width);
  volatile bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &out, PngWriteData, PngFlush);
    png_set_IHDR(png, info, pic.Width, pic.Height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // All 256 colours are written whether used or not, so any byte in Pixels is a valid index.
    png_set_PLTE(png, info, pal.data(), 256);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  if (!ok) throw EArchiveError("PNG: cannot encode (" + why + ")");
  return out;
}

// --- image archive ---------------------------------------------------------

namespace {
// Memory may run out below the budgets (a limit on the process): the archive is
// then refused like a broken one, naming it, and whatever was unpacked is let go.
template <class TRead>
auto WithinMemory(const std::string& path, TRead read) {
  // Only exhausted memory is translated; an EArchiveError from the reader passes through with its
  // own message.
  try {
    return read();
  } catch (const std::bad_alloc&) {
    Fail(path, "not enough memory to unpack it");
  }
}
}  // namespace

namespace {
uint32_t Big32(const std::vector<uint8_t>& v, size_t at) {
  // PNG stores numbers with the high byte first: 00 00 02 80 gives 640. The caller must make sure
  // that four bytes exist at this offset.
  return (uint32_t{v[at]} << 24) | (uint32_t{v[at + 1]} << 16) | (uint32_t{v[at + 2]} << 8) | v[at + 3];
}

// Width times height as the PNG's header gives them, or 0.
uint64_t PngPixels(const std::vector<uint8_t>& png) {
  // The signature takes 8 bytes, the chunk length 4 and the name IHDR 4, which puts the width at
  // 16 and the height at 20. A result of 0 is below the paging limit, so such data goes to
  // DecodeIndexedPng, which reports what is wrong.
  if (png.size() < 24 || std::memcmp(&png[12], "IHDR", 4) != 0) return 0;
  return uint64_t{Big32(png, 16)} * Big32(png, 20);
}

// A paged picture under the same checks and budget as an unpacked one; nullptr
// for a kind of PNG only the library reads.
std::shared_ptr<const TPagedPicture> ReadPagedPng(const std::vector<uint8_t>& png, const std::string& what,
                                                  int32_t patternWidth, TIndexedPicture& shape, uint64_t& budget) {
  // Reads the header without a length check, relying on the caller having had a nonzero result
  // from PngPixels.
  uint64_t w = Big32(png, 16), h = Big32(png, 20);
  if (w > 16384 || h > 16384) Fail(what, "bad picture size");
  if (w * h > budget) Fail(what, "the archive unpacks to more than the game allows");
  std::unique_ptr<TPagedPicture> paged = TPagedPicture::FromPng(png, what, patternWidth);
  // The budget is left alone here, because the caller falls back to DecodeIndexedPng, which
  // charges the same pixels itself.
  if (!paged) return nullptr;
  budget -= w * h;
  // Size and palette are copied so that the caller can count patterns and take the palette as for
  // an unpacked picture; Pixels stays empty.
  shape.Width = paged->Width();
  shape.Height = paged->Height();
  shape.Palette = paged->Palette();
  return paged;
}
}  // namespace

TImageArchive ReadImageArchive(const std::string& path, TLargePictures large) {
  return WithinMemory(path, [&] {
    TZipReader zip(path);
    auto rows = ParseManifest(zip.Read("manifest.txt"), path + ": manifest.txt", 5);
    TImageArchive archive;
    bool havePalette = false;
    // Three separate allowances for the whole archive: PNG file bytes, decoded pixels and
    // patterns.
    uint64_t packed = kPictureBytesBudget, pixels = kPictureBytesBudget, patterns = kPatternBudget;
    for (auto& row : rows) {
      std::string what = path + ": entry " + row[1] + " (" + row[0] + ")";
      TArchiveImage img;
      img.Name = row[0];
      img.PatternWidth = ParseInt(row[2], what, 0, 16384);
      img.PatternHeight = ParseInt(row[3], what, 0, 16384);
      img.TransparentIndex = ParseInt(row[4], what, -1, 255);
      std::vector<uint8_t> png = zip.Read(row[1], &packed);
      if (large == TLargePictures::Paged && PngPixels(png) >= PagedPictureMinPixels)
        img.Paged = ReadPagedPng(png, what, img.PatternWidth, img.Picture, pixels);
      if (!img.Paged) {
        img.Picture = DecodeIndexedPng(png, what, &pixels);
        if (large == TLargePictures::Paged) {
          // Swapping with an empty vector really releases the memory, which clear() need not do.
          // The full decoding above served as the check, and its size and palette are kept.
          std::vector<uint8_t>().swap(img.Picture.Pixels);
          img.Png = std::make_shared<const std::vector<uint8_t>>(std::move(png));
        }
      }
      // A pattern size of 0 is the whole picture; one larger than it gives no pattern.
      uint64_t across = img.Picture.Width / (img.PatternWidth > 0 ? img.PatternWidth : img.Picture.Width);
      uint64_t down = img.Picture.Height / (img.PatternHeight > 0 ? img.PatternHeight : img.Picture.Height);
      // A 640 by 480 picture with 32 by 32 patterns spends 20 * 15 = 300. With both pattern sizes
      // 0 it spends 1.
      Spend(patterns, across * down, what);
      // The first row's palette stands for the archive; with no rows it stays zeroed.
      if (!havePalette) {
        archive.Palette = img.Picture.Palette;
        havePalette = true;
      }
      archive.Images.push_back(std::move(img));
    }
    return archive;
  });
}

void WriteImageArchive(const std::string& path, const TImageArchive& archive) {
  TZipWriter zip(path);
  std::string manifest = "# name\tfile\tpattern width\tpattern height\ttransparent index\n";
  std::map<std::string, int> used;
  for (const auto& img : archive.Images) {
    std::string file = img.Name;
    for (char& c : file)
      if (c == '/' || c == '\\' || c == '\t') c = '_';
    // Counts names after the replacement above, so "A/B" and "A_B" become A_B.png and A_B_1.png.
    // The manifest keeps the original names.
    if (int n = used[file]++) file += "_" + std::to_string(n);
    file += ".png";
    manifest += img.Name + "\t" + file + "\t" + std::to_string(img.PatternWidth) + "\t" +
                std::to_string(img.PatternHeight) + "\t" + std::to_string(img.TransparentIndex) + "\n";
    // A copy, so the archive's palette can replace the picture's own. The picture must be
    // unpacked: one that was read as paged or packed has no Pixels and EncodeIndexedPng refuses
    // it.
    TIndexedPicture pic = img.Picture;
    pic.Palette = archive.Palette;
    zip.Add(file, EncodeIndexedPng(pic));
  }
  zip.Add("manifest.txt", std::vector<uint8_t>(manifest.begin(), manifest.end()));
  zip.Close();
}

// --- sound archive ---------------------------------------------------------

namespace {
// WAV numbers are stored low byte first: 22050 (0x5622) written by Put32 becomes 22 56 00 00.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(x & 255);
  v.push_back((x >> 8) & 255);
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}
uint32_t Get16(const std::vector<uint8_t>& v, size_t at) { return v[at] | (v[at + 1] << 8); }
uint32_t Get32(const std::vector<uint8_t>& v, size_t at) { return Get16(v, at) | (Get16(v, at + 2) << 16); }
}  // namespace

std::vector<uint8_t> EncodeWav(const TSoundSamples& s) {
  std::vector<uint8_t> v;
  uint32_t bytes = static_cast<uint32_t>(s.Samples.size() * 2);
  v.insert(v.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36. With 100 samples, bytes is 200 and this field 236.
  Put32(v, 36 + bytes);
  v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(v, 16);
  Put16(v, 1);
  Put16(v, s.Channels);
  Put32(v, s.Rate);
  // Bytes per second, then below it bytes per frame: 22050 Hz mono gives 44100 and 2, stereo 88200
  // and 4.
  Put32(v, s.Rate * s.Channels * 2);
  Put16(v, s.Channels * 2);
  Put16(v, 16);
  v.insert(v.end(), {'d', 'a', 't', 'a'});
  Put32(v, bytes);
  for (int16_t x : s.Samples) Put16(v, static_cast<uint16_t>(x));
  return v;
}

TSoundSamples DecodeWav(const std::vector<uint8_t>& v, const std::string& what) {
  if (v.size() < 12 || std::memcmp(v.data(), "RIFF", 4) != 0 || std::memcmp(v.data() + 8, "WAVE", 4) != 0)
    Fail(what, "not a WAV file");
  TSoundSamples s;
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= v.size()) {
    uint32_t size = Get32(v, at + 4);
    size_t body = at + 8;
    // Compared with what remains rather than by adding to body, so a huge size cannot overflow.
    // The loop condition guarantees that body is not past the end.
    if (size > v.size() - body) Fail(what, "truncated");
    if (std::memcmp(v.data() + at, "fmt ", 4) == 0) {
      // The fields read below reach up to byte 15 of the chunk; a longer format chunk is accepted
      // and its extra bytes ignored.
      if (size < 16) Fail(what, "bad format chunk");
      if (Get16(v, body) != 1 || Get16(v, body + 14) != 16) Fail(what, "not 16-bit PCM");
      s.Channels = static_cast<int32_t>(Get16(v, body + 2));
      s.Rate = static_cast<int32_t>(Get32(v, body + 4));
      if (s.Channels < 1 || s.Channels > 2 || s.Rate < 1000 || s.Rate > 192000) Fail(what, "bad channels or rate");
      haveFormat = true;
    } else if (std::memcmp(v.data() + at, "data", 4) == 0) {
      if (!haveFormat) Fail(what, "data before format");
      // An odd last byte is dropped: 5 bytes give 2 samples. The first data chunk ends the search,
      // and chunks of other kinds before it are skipped.
      s.Samples.resize(size / 2);
      for (size_t i = 0; i < s.Samples.size(); ++i) s.Samples[i] = static_cast<int16_t>(Get16(v, body + 2 * i));
      return s;
    }
    // Chunks are padded to an even length that their size does not include: a body at 20 with size
    // 5 puts the next chunk at 26. A missing final pad byte only ends the loop.
    at = body + size + (size & 1);
  }
  Fail(what, "no sound data");
}

namespace {
// Every sound of the archive, or only the one named `only`.
std::vector<TArchiveSound> ReadSounds(const std::string& path, const std::string* only) {
  return WithinMemory(path, [&] {
    TZipReader zip(path);
    auto rows = ParseManifest(zip.Read("manifest.txt"), path + ": manifest.txt", 3);
    std::vector<TArchiveSound> sounds;
    uint64_t budget = kSoundBytesBudget;
    for (auto& row : rows) {
      // Skipped before its number is parsed or its entry read, so another sound's faulty row or
      // data does not stop a single lookup.
      if (only && strcasecmp(row[0].c_str(), only->c_str()) != 0) continue;
      std::string what = path + ": entry " + row[1] + " (" + row[0] + ")";
      TArchiveSound s;
      s.Name = row[0];
      s.Looped = ParseInt(row[2], what, 0, 1) != 0;
      s.Wav = zip.Read(row[1], &budget);
      DecodeWav(s.Wav, what);  // checked here so a bad entry is named at load
      sounds.push_back(std::move(s));
      // When several rows match, the first one wins.
      if (only) break;
    }
    return sounds;
  });
}
}  // namespace

std::vector<TArchiveSound> ReadSoundArchive(const std::string& path) { return ReadSounds(path, nullptr); }

TArchiveSound ReadSoundArchiveEntry(const std::string& path, const std::string& name) {
  std::vector<TArchiveSound> found = ReadSounds(path, &name);
  if (found.empty()) Fail(path, "no sound " + name);
  return std::move(found.front());
}

void WriteSoundArchive(const std::string& path, const std::vector<TSoundSamples>& sounds) {
  TZipWriter zip(path);
  std::string manifest = "# name\tfile\tlooped\n";
  for (const auto& s : sounds) {
    std::string file = s.Name + ".wav";
    manifest += s.Name + "\t" + file + "\t" + (s.Looped ? "1" : "0") + "\n";
    zip.Add(file, EncodeWav(s));
  }
  zip.Add("manifest.txt", std::vector<uint8_t>(manifest.begin(), manifest.end()));
  // Needed for the archive to exist at all: the destructor discards anything not closed.
  zip.Close();
}

}  // namespace sc
