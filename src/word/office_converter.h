// A converter that runs LibreOffice headless, through a small pool of office
// processes.
//
// Design. LibreOffice converts any number of files in one run of
// `soffice --convert-to`, and most of a conversion's cost is the office's
// start (about a second; a document converts in about a tenth of that). The
// pool therefore has a few slots, each a worker thread with a private profile
// folder of its own, kept for the converter's life (two offices never share
// a profile: a second office on the same profile would hand its work to the
// first and return before the result exists). A free slot takes a fair share
// of the waiting jobs of one format (the waiting jobs divided by the free
// slots, at most `batchLimit`) and converts them in one office run, inside a
// run folder of its own: each source is copied there under a name of the
// converter's (so no name of the caller's reaches the command, and the
// original is never open in the office), the results are copied to their
// targets. So a batch costs one office start per slot and share, the slots
// run side by side on as many cores, and a single conversion still starts
// at once.
//
// The office is started without a shell (fork and execve with an argument
// vector), in a process group of its own, in a network namespace of its own
// (no network: a document's links to remote images or data are not fetched;
// where the kernel refuses namespaces, the office runs with its proxies set
// to a closed local port instead), with standard input and output closed and
// its messages kept for the failure text. A run that outlives its limit
// (`startLimit` plus `documentLimit` for each of its documents) is killed
// with its whole group, and its jobs fail with a time-out.
//
// Failures (platform::Failure):
//   53    the office program cannot be found or started ("LibreOffice is not
//         installed ...")
//   4198  a document the office could not convert, or a time-out; the
//         description names the document and the cause, with the office's
//         own message when it gave one
//   53    a source that does not exist (70 or 75 when it cannot be read)
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/mutex.h"
#include "platform/temp_files.h"
#include "platform/thread_annotations.h"
#include "word/converter.h"

namespace word {

class OfficeConverter : public Converter {
 public:
  struct Options {
    // The office program: a path, or a name looked up on PATH.
    std::string program = "soffice";
    // Office processes at most; 0 chooses from the machine's cores.
    unsigned slots = 0;
    // Documents converted by one office run at most.
    std::size_t batchLimit = 25;
    std::chrono::seconds startLimit{90};
    std::chrono::seconds documentLimit{30};
    // NAME=VALUE settings added to the office's environment (a locale, say).
    std::vector<std::string> environment;
  };

  OfficeConverter();
  explicit OfficeConverter(Options options);
  // Waits for the office runs in progress; removes the profile folders.
  // No call may be running or start meanwhile.
  ~OfficeConverter() override;
  OfficeConverter(const OfficeConverter&) = delete;
  OfficeConverter& operator=(const OfficeConverter&) = delete;

  // Called from any thread; calls run side by side.
  std::vector<std::exception_ptr> convertAll(const std::vector<Conversion>& jobs) override EXCLUDES(mutex_);

  unsigned slots() const { return static_cast<unsigned>(workers_.size()); }
  // Office runs started so far (one office start each).
  std::size_t officeRuns() const EXCLUDES(mutex_);

 private:
  struct Job;
  using Batch = std::vector<std::shared_ptr<Job>>;

  // A worker thread's loop.
  void serve(unsigned slot) EXCLUDES(mutex_);
  Batch takeBatch() REQUIRES(mutex_);  // with jobs waiting
  // Without the mutex: the batch is the slot's alone.
  void convertBatch(const std::string& slotFolder, Batch& batch) EXCLUDES(mutex_);

  // Set by the constructor, then only read.
  const Options options_;
  platform::PrivateFolder folder_;  // one subfolder a slot
  mutable platform::Mutex mutex_;
  std::condition_variable waiting_;  // notified when jobs are queued or stopping_ is set
  std::deque<std::shared_ptr<Job>> queue_ GUARDED_BY(mutex_);
  unsigned freeSlots_ GUARDED_BY(mutex_) = 0;
  std::size_t officeRuns_ GUARDED_BY(mutex_) = 0;
  bool stopping_ GUARDED_BY(mutex_) = false;
  // Made by the constructor, joined by the destructor.
  std::vector<std::thread> workers_;
};

}  // namespace word
