/*
 * Turns a PNG's bytes into separately deflated blocks and unpacks them again on demand. FromPng
 * walks the chunks, then inflates and unfilters row by row on the calling thread, since each row
 * depends on the one before it. Full strips of rows go through TPackingLine to worker threads,
 * which cut them into blocks and deflate each one into its own place in packed_. The line must be
 * finished before the picture is returned, because the workers write straight into it. Later,
 * Block serves pixels from a small cache that drops the least recently used block, while AllPixels
 * unpacks everything past that cache.
 */
#include "platform/PagedPicture.h"

#include <sys/resource.h>
#include <zlib.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/Archive.h"

namespace sc {

namespace {

[[noreturn]] void Broken(const std::string& what, const std::string& why) {
  throw EArchiveError(what + ": bad PNG (" + why + ")");
}

// Each byte is widened before its shift, as a byte of 128 or more shifted by 24 would not fit an
// int. Bytes 0, 0, 1, 44 give 300.
uint32_t Big32(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }

// The IDAT chunks' data where it lies in the PNG, handed to the inflater a chunk at a time.
struct TChunks {
  std::vector<std::pair<const uint8_t*, uInt>> Data;
  size_t Next = 0;
  bool Feed(z_stream& stream) {
    if (Next == Data.size()) return false;
    stream.next_in = const_cast<uint8_t*>(Data[Next].first);
    stream.avail_in = Data[Next].second;
    ++Next;
    return true;
  }
};

// Inflates one filtered row (its filter byte first); false when the data ends or is bad.
bool InflateRow(z_stream& stream, TChunks& chunks, uint8_t* row, size_t bytes) {
  stream.next_out = row;
  stream.avail_out = static_cast<uInt>(bytes);
  while (stream.avail_out > 0) {
    // Input left over from the last row is used up first, so a row may begin in one chunk and end
    // in another.
    if (stream.avail_in == 0 && !chunks.Feed(stream)) return false;
    int rc = inflate(&stream, Z_NO_FLUSH);
    // The stream may end only exactly where this row does.
    if (rc == Z_STREAM_END) return stream.avail_out == 0;
    // Z_BUF_ERROR only means that no progress was possible with this input; the loop then feeds
    // the next chunk.
    if (rc != Z_OK && rc != Z_BUF_ERROR) return false;
  }
  return true;
}

// Undoes a row's filter (one byte a pixel); false for an unknown filter.
bool Unfilter(uint8_t filter, const uint8_t* in, const uint8_t* above, uint8_t* out, int32_t width) {
  // Sums wrap at 256, as the PNG filters require: 200 + 100 is stored as 44. The left neighbour of
  // the first pixel counts as zero, so filters 1, 3 and 4 treat that pixel apart.
  switch (filter) {
    case 0: std::memcpy(out, in, static_cast<size_t>(width)); return true;
    case 1:
      out[0] = in[0];
      for (int32_t i = 1; i < width; ++i) out[i] = static_cast<uint8_t>(in[i] + out[i - 1]);
      return true;
    case 2:
      for (int32_t i = 0; i < width; ++i) out[i] = static_cast<uint8_t>(in[i] + above[i]);
      return true;
    case 3:
      out[0] = static_cast<uint8_t>(in[0] + (above[0] >> 1));
      for (int32_t i = 1; i < width; ++i) out[i] = static_cast<uint8_t>(in[i] + ((out[i - 1] + above[i]) >> 1));
      return true;
    case 4:
      out[0] = static_cast<uint8_t>(in[0] + above[0]);
      for (int32_t i = 1; i < width; ++i) {
        int a = out[i - 1], b = above[i], c = above[i - 1];
        int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        // Takes the neighbour nearest to a + b - c, ties going to left, then above, then corner.
        // With a = 10, b = 20, c = 12, p is 18 and the distances are 8, 2 and 6, so 20 is
        // predicted.
        int predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        out[i] = static_cast<uint8_t>(in[i] + predicted);
      }
      return true;
    default: return false;
  }
}

// Raw deflate at the fastest level: unpacking a block costs a small part of a frame.
std::vector<uint8_t> Deflate(const uint8_t* data, size_t bytes) {
  z_stream z{};
  // The negative window size means no zlib header or checksum; Unpack has to inflate with the same
  // setting.
  if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
  // Room for the worst case, so a single Z_FINISH call can complete the block.
  std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(bytes)));
  z.next_in = const_cast<uint8_t*>(data);
  z.avail_in = static_cast<uInt>(bytes);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::bad_alloc();
  // Blocks stay for the picture's whole life, so the unused worst-case room is given back.
  out.shrink_to_fit();
  return out;
}

// Strips of full rows handed from the reading thread to the packers.
class TPackingLine {
public:
  using TPack = std::function<void(int32_t strip, const std::vector<uint8_t>& rows)>;
  // Under a tight address-space limit fewer packers (or none) may start: the
  // strips are then packed as they are handed over.
  TPackingLine(size_t workers, TPack pack) : pack_(std::move(pack)) {
    for (size_t i = 0; i < workers; ++i) {
      try {
        threads_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;
      }
    }
    // One buffer more than there are packers: the reader can fill one while each packer holds
    // another. This also caps the memory in use, as TakeBuffer waits once all are out.
    for (size_t i = 0; i < threads_.size() + 1; ++i) free_.emplace_back();
  }
  ~TPackingLine() {
    try {
      // Threads must be joined before they are destroyed. After an earlier Finish there are none
      // left and this does nothing.
      Finish();
    } catch (...) {  // only on the way out of a failure already being raised
    }
  }

  std::vector<uint8_t> TakeBuffer() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !free_.empty(); });
    std::vector<uint8_t> b = std::move(free_.front());
    free_.pop_front();
    return b;
  }
  void Hand(int32_t strip, std::vector<uint8_t> rows) {
    if (threads_.empty()) {
      // With no packers a failure goes straight to the caller.
      pack_(strip, rows);
      std::lock_guard<std::mutex> lock(mutex_);
      free_.push_back(std::move(rows));
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.emplace_back(strip, std::move(rows));
    changed_.notify_all();
  }
  // Waits for every strip handed over; rethrows a packer's failure.
  void Finish() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
      changed_.notify_all();
    }
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }

private:
  void Work() {
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return !jobs_.empty() || done_; });
      // Leaves only when the queue is empty, so strips handed over before Finish are still packed.
      if (jobs_.empty()) return;
      auto [strip, rows] = std::move(jobs_.front());
      jobs_.pop_front();
      // Packing runs outside the lock, otherwise the packers would take turns.
      lock.unlock();
      try {
        if (!failure_) pack_(strip, rows);
      } catch (...) {
        lock.lock();
        if (!failure_) failure_ = std::current_exception();
        lock.unlock();
      }
      lock.lock();
      // The buffer goes back even after a failure, or the reader could wait forever in TakeBuffer.
      free_.push_back(std::move(rows));
      // Packers and reader wait on the same condition; waking just one could pick a packer and
      // leave the reader asleep.
      changed_.notify_all();
    }
  }

  TPack pack_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<uint8_t>> free_;
  std::deque<std::pair<int32_t, std::vector<uint8_t>>> jobs_;
  std::vector<std::thread> threads_;
  bool done_ = false;
  std::exception_ptr failure_;
};

}  // namespace

std::unique_ptr<TPagedPicture> TPagedPicture::FromPng(const std::vector<uint8_t>& png, const std::string& what,
                                                      int32_t blockWidth) {
  static const uint8_t signature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
  if (png.size() < 8 || std::memcmp(png.data(), signature, 8) != 0) return nullptr;
  std::unique_ptr<TPagedPicture> pic(new TPagedPicture);
  bool header = false, palette = false;
  TChunks chunks;
  // A chunk has 12 bytes besides its data: length, type and checksum. The loop condition also
  // keeps the subtraction below from wrapping.
  for (size_t at = 8; at + 12 <= png.size();) {
    uint32_t length = Big32(&png[at]);
    if (length > png.size() - at - 12) Broken(what, "a chunk runs past the end");
    const uint8_t* type = &png[at + 4];
    const uint8_t* data = &png[at + 8];
    if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
      // Palette pictures of 8 bits a pixel, not interlaced; anything else is left to the library.
      if (data[8] != 8 || data[9] != 3 || data[10] != 0 || data[11] != 0 || data[12] != 0) return nullptr;
      // The cap keeps later sums within int32_t: at most 2^30 + 2^30 - 1 when the columns are
      // rounded up.
      pic->width_ = static_cast<int32_t>(std::min<uint32_t>(Big32(data), 1u << 30));
      pic->height_ = static_cast<int32_t>(std::min<uint32_t>(Big32(data + 4), 1u << 30));
      header = true;
    } else if (std::memcmp(type, "PLTE", 4) == 0) {
      for (uint32_t i = 0; i < length / 3 && i < 256; ++i)
        pic->palette_[i] = {data[3 * i], data[3 * i + 1], data[3 * i + 2], 0};
      palette = true;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      // These point into png, which must stay unchanged until the rows are inflated.
      if (length > 0) chunks.Data.emplace_back(data, length);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      break;
    }
    at += 12 + length;
  }
  if (!header) return nullptr;
  if (!palette) Broken(what, "no palette");
  if (pic->width_ <= 0 || pic->height_ <= 0) return nullptr;
  pic->blockWidth_ = std::clamp(blockWidth > 0 ? blockWidth : pic->width_, 1, pic->width_);
  // Rounded up: width 1000 in blocks of 256 gives 4 columns, the last 232 wide.
  pic->columns_ = (pic->width_ + pic->blockWidth_ - 1) / pic->blockWidth_;
  // Sized before any packer starts, so each can fill its own elements without a lock.
  pic->packed_.resize(static_cast<size_t>(pic->columns_) * pic->StripCount());
  pic->kept_.reserve(KeptBlocks);

  // Inflated raw, past the zlib header: the archive's checksum covers the data.
  if (chunks.Data.empty() || chunks.Data[0].second < 2) Broken(what, "bad compressed data");
  const uint8_t* head = chunks.Data[0].first;
  // Method 8 (deflate), the two bytes a multiple of 31, and no preset dictionary. 120 and 156
  // pass: 30876 is 31 * 996.
  if ((head[0] & 15) != 8 || (head[0] * 256 + head[1]) % 31 != 0 || (head[1] & 32)) Broken(what, "bad compressed data");
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) Broken(what, "out of memory");
  chunks.Data[0].first += 2;
  chunks.Data[0].second -= 2;

  const size_t w = static_cast<size_t>(pic->width_);
  TPagedPicture& p = *pic;
  auto pack = [&p, w](int32_t strip, const std::vector<uint8_t>& rows) {
    // The last strip may be shorter, so its height comes from the buffer's size.
    const size_t height = rows.size() / w;
    std::vector<uint8_t> block;
    for (int32_t c = 0; c < p.columns_; ++c) {
      const size_t pitch = static_cast<size_t>(p.BlockPitch(c));
      block.resize(pitch * height);
      for (size_t r = 0; r < height; ++r)
        std::memcpy(block.data() + r * pitch, rows.data() + r * w + static_cast<size_t>(c) * p.blockWidth_, pitch);
      p.packed_[static_cast<size_t>(strip) * p.columns_ + c] = Deflate(block.data(), block.size());
    }
  };
  // Each packer's stack and heap reserve some 70 MB of addresses: under a limit on
  // the address space the packing stays on this thread.
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  rlimit space{};
  const bool limited = ::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY;
  // One core is left to the reader: 4 cores give 3 packers, 16 give 8. Declared after the picture,
  // so on an exception the packers are joined before the picture goes.
  TPackingLine line(limited ? 0 : std::min<size_t>(cores > 1 ? cores - 1 : 1, 8), pack);
  // The row above the first one counts as zeros.
  std::vector<uint8_t> filtered(w + 1), above(w, 0);
  bool ok = true;
  for (int32_t strip = 0; ok && strip < pic->StripCount(); ++strip) {
    const int32_t rows = std::min(StripRows, pic->height_ - strip * StripRows);
    std::vector<uint8_t> buffer = line.TakeBuffer();
    buffer.resize(w * static_cast<size_t>(rows));
    for (int32_t r = 0; ok && r < rows; ++r) {
      uint8_t* row = buffer.data() + w * static_cast<size_t>(r);
      ok = InflateRow(stream, chunks, filtered.data(), filtered.size()) &&
           Unfilter(filtered[0], filtered.data() + 1, above.data(), row, pic->width_);
      // Copied because the strip's buffer is handed away, yet the next strip's first row still
      // needs its last row.
      if (ok) std::memcpy(above.data(), row, w);
    }
    if (ok) line.Hand(strip, std::move(buffer));
  }
  inflateEnd(&stream);
  // Joins the packers before the picture is returned or dropped; a packer's failure is raised
  // ahead of the damaged-data error.
  line.Finish();
  if (!ok) Broken(what, "its pixels are cut short or damaged");
  return pic;
}

size_t TPagedPicture::BlockBytes(int32_t index) const {
  const int32_t strip = index / columns_, column = index % columns_;
  return static_cast<size_t>(BlockPitch(column)) * std::min(StripRows, height_ - strip * StripRows);
}

void TPagedPicture::Unpack(int32_t index, std::vector<uint8_t>& out) const {
  const std::vector<uint8_t>& packed = packed_[static_cast<size_t>(index)];
  out.resize(BlockBytes(index));
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) throw std::bad_alloc();
  z.next_in = const_cast<uint8_t*>(packed.data());
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // Packed here from checked pixels: only memory can fail.
  inflate(&z, Z_FINISH);
  inflateEnd(&z);
}

// Though const, it changes kept_ and uses_ without a lock, so two threads must not call it on one
// picture at once.
const uint8_t* TPagedPicture::Block(int32_t column, int32_t strip) const {
  const int32_t index = strip * columns_ + column;
  ++uses_;
  TKept* oldest = nullptr;
  for (TKept& k : kept_) {
    if (k.Index == index) {
      k.LastUse = uses_;
      return k.Pixels.data();
    }
    if (!oldest || k.LastUse < oldest->LastUse) oldest = &k;
  }
  if (kept_.size() < KeptBlocks) oldest = &kept_.emplace_back();
  // Marked empty while its pixels are overwritten: if Unpack throws, the entry can't be found
  // under its old index.
  oldest->Index = -1;
  Unpack(index, oldest->Pixels);
  oldest->Index = index;
  oldest->LastUse = uses_;
  return oldest->Pixels.data();
}

std::vector<uint8_t> TPagedPicture::AllPixels() const {
  std::vector<uint8_t> all(static_cast<size_t>(width_) * height_), part;
  for (int32_t strip = 0; strip < StripCount(); ++strip)
    for (int32_t c = 0; c < columns_; ++c) {
      // Goes around Block, so the kept blocks and pointers to them are left alone.
      Unpack(strip * columns_ + c, part);
      const size_t pitch = static_cast<size_t>(BlockPitch(c));
      for (size_t r = 0; r < part.size() / pitch; ++r)
        std::memcpy(all.data() + (static_cast<size_t>(strip) * StripRows + r) * width_ + static_cast<size_t>(c) * blockWidth_,
                    part.data() + r * pitch, pitch);
    }
  return all;
}

}  // namespace sc
