#include "word/detail/deflated_part.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <system_error>

#include "word/detail/errors.h"

namespace word::detail {

namespace {

// Large enough that cutting the stream costs little ratio, small enough that
// the few blocks in flight stay a small part of a large document's memory.
constexpr std::size_t kBlockSize = 512 << 10;
constexpr unsigned kMaxWorkers = 6;

[[noreturn]] void compressionFailed() {
  throw errors::commandFailed("the package cannot be assembled: compression failed");
}

// Turns a complete raw deflate stream into one that goes on: its last block
// loses the final mark, and an empty stored block (a sync marker) brings the
// stream to a byte boundary, where the next block's stream can begin. The
// final block is found by inflating with zlib, which stops at block bounds.
void continueStream(std::string& stream) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) compressionFailed();
  z.next_in = reinterpret_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  unsigned char sink[1 << 15];
  std::uint64_t blockStart = 0;  // bit position of the current block's header
  unsigned unusedBits = 0;       // of the last byte, after the final block
  int status = Z_OK;
  do {
    z.next_out = sink;
    z.avail_out = sizeof sink;
    status = inflate(&z, Z_BLOCK);
    // At a block bound: after a block that was not the last, where the next
    // one begins, or after the final block, before the padding.
    if (status == Z_OK && (z.data_type & 128)) {
      const auto unused = static_cast<unsigned>(z.data_type & 7);
      if (z.data_type & 64) {
        unusedBits = unused;
      } else {
        blockStart = z.total_in * 8 - unused;
      }
    }
  } while (status == Z_OK);
  const bool whole = status == Z_STREAM_END && z.total_in == stream.size();
  inflateEnd(&z);
  if (!whole || stream.empty()) compressionFailed();

  auto* bytes = reinterpret_cast<unsigned char*>(stream.data());
  bytes[blockStart / 8] = static_cast<unsigned char>(bytes[blockStart / 8] & ~(1u << (blockStart % 8)));
  bytes[stream.size() - 1] = static_cast<unsigned char>(bytes[stream.size() - 1] & ((1u << (8 - unusedBits)) - 1));
  // A stored block's header is three zero bits, then the stream goes on at
  // the next byte with the empty block's length and its complement.
  if (unusedBits < 3) stream.push_back('\0');
  stream.append("\0\0\xff\xff", 4);
}

unsigned workerCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, kMaxWorkers);
}

}  // namespace

class DeflatedPart::Compressor {
 public:
  explicit Compressor(int level) : compressor_(libdeflate_alloc_compressor(level)) {
    if (!compressor_) throw errors::commandFailed("the package cannot be assembled: the compressor cannot start");
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
  ~Compressor() { libdeflate_free_compressor(compressor_); }

  std::string deflate(const std::string& text) const {
    std::string out(libdeflate_deflate_compress_bound(compressor_, text.size()), '\0');
    const std::size_t size = libdeflate_deflate_compress(compressor_, text.data(), text.size(), out.data(), out.size());
    if (size == 0) compressionFailed();
    out.resize(size);
    return out;
  }

 private:
  libdeflate_compressor* compressor_;
};

DeflatedPart::DeflatedPart(int level) : level_(level) {
  Compressor probe(level);  // fails here, not in a worker, on a bad level
  crc_ = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  pending_.reserve(kBlockSize);
}

DeflatedPart::~DeflatedPart() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
}

void DeflatedPart::write(const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const std::size_t room = kBlockSize - pending_.size();
    const std::size_t taken = std::min(room, size);
    pending_.append(bytes, taken);
    bytes += taken;
    size -= taken;
    if (pending_.size() == kBlockSize) handOver(false);
  }
}

void DeflatedPart::finish() {
  if (workers_.empty()) {
    // The part fits one block: no thread is worth starting.
    Block block;
    block.text.swap(pending_);
    block.length = block.text.size();
    block.last = true;
    compress(Compressor(level_), block);
    crc_ = block.crc;
    size_ = block.length;
    compressed_ = std::move(block.deflated);
    return;
  }
  handOver(true);
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] {
    collectDone();
    return blocks_.empty() || failure_;
  });
  stopping_ = true;
  lock.unlock();
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  if (failure_) std::rethrow_exception(failure_);
}

void DeflatedPart::handOver(bool last) {
  std::string text;
  text.reserve(last ? 0 : kBlockSize);
  text.swap(pending_);
  std::unique_lock<std::mutex> lock(mutex_);
  // Each worker has one block and the next ones wait ready: the text of at
  // most that many blocks is held.
  const std::size_t limit = workers_.size() + 2;
  changed_.wait(lock, [&] {
    collectDone();
    return blocks_.size() < limit;
  });
  Block& block = blocks_.emplace_back();
  block.text = std::move(text);
  block.length = block.text.size();
  block.last = last;
  size_ += block.length;
  lock.unlock();
  changed_.notify_all();
  startWorker();
}

// Workers start with the blocks, up to their number: a small part starts few.
void DeflatedPart::startWorker() {
  if (workers_.size() >= workerCount()) return;
  try {
    workers_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    if (workers_.empty()) throw errors::commandFailed("the package cannot be assembled: the compressor cannot start");
  }
}

void DeflatedPart::collectDone() {
  while (!blocks_.empty() && blocks_.front().done) {
    const Block& block = blocks_.front();
    crc_ = static_cast<std::uint32_t>(crc32_combine(crc_, block.crc, static_cast<z_off_t>(block.length)));
    compressed_ += block.deflated;
    blocks_.pop_front();
    --nextToCompress_;
  }
}

void DeflatedPart::compress(const Compressor& compressor, Block& block) {
  block.crc = static_cast<std::uint32_t>(libdeflate_crc32(0, block.text.data(), block.text.size()));
  block.deflated = compressor.deflate(block.text);
  if (!block.last) continueStream(block.deflated);
  std::string().swap(block.text);
}

void DeflatedPart::work() {
  try {
    const Compressor compressor(level_);
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || nextToCompress_ < blocks_.size(); });
      if (stopping_) return;
      Block& block = blocks_[nextToCompress_++];
      lock.unlock();
      try {
        compress(compressor, block);
      } catch (...) {
        lock.lock();
        failure_ = std::current_exception();
        lock.unlock();
      }
      lock.lock();
      block.done = true;
      lock.unlock();
      changed_.notify_all();
    }
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    failure_ = std::current_exception();
  }
  changed_.notify_all();
}

}  // namespace word::detail
