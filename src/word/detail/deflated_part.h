// A package part deflated while it is being serialised, so that the text of
// a large main part is never held whole next to its tree.
//
// The text is cut into blocks; worker threads deflate the blocks in parallel
// with libdeflate while the next ones are being serialised, and the pieces
// are joined into one raw deflate stream: every block but the last ends with
// a sync marker instead of its final-block mark.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <pugixml.hpp>
#include <string>
#include <thread>
#include <vector>

namespace word::detail {

class DeflatedPart : public pugi::xml_writer {
 public:
  // Raw deflate (as a zip entry holds it) at libdeflate's `level` (1 to 12).
  // Throws errors::commandFailed when the compressor cannot start.
  explicit DeflatedPart(int level);
  DeflatedPart(const DeflatedPart&) = delete;
  DeflatedPart& operator=(const DeflatedPart&) = delete;
  ~DeflatedPart() override;

  // Called by one thread, the serialising one.
  void write(const void* data, std::size_t size) override;
  // Ends the stream and waits for the workers; no write may follow. Throws
  // errors::commandFailed when compression failed.
  void finish();

  // Valid after finish().
  const std::string& compressed() const { return compressed_; }
  std::uint32_t crc() const { return crc_; }
  std::uint64_t size() const { return size_; }

 private:
  struct Block {
    std::string text;  // freed once deflated
    std::size_t length = 0;
    bool last = false;
    bool done = false;
    std::string deflated;
    std::uint32_t crc = 0;
  };

  class Compressor;

  void handOver(bool last);
  void startWorker();
  void work();
  static void compress(const Compressor& compressor, Block& block);
  // Appends the finished blocks at the front of the queue to the output.
  void collectDone();

  int level_;
  std::string pending_;  // the serialising side's block being filled

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Block> blocks_;        // in stream order, from the first not yet collected
  std::size_t nextToCompress_ = 0;  // index into blocks_
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::vector<std::thread> workers_;

  std::string compressed_;
  std::uint32_t crc_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace word::detail
