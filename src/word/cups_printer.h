// A print backend on CUPS: each document is converted to PDF and sent to a
// CUPS destination as a job of its own, titled with the document's file name.
//
// The print server is the one libcups finds for the user (CUPS_SERVER, else
// client.conf, else the local server). The destination is the one named at
// construction, else the user's default destination at the time of each
// submission (LPDEST or PRINTER, the user's lpoptions, the server's default),
// so that a printer chosen in the printer dialog serves the next job.
//
// pendingJobs() counts the jobs submitted through this object that the server
// has not completed: pending, held, stopped (on a disabled printer) or
// processing. It asks the server at most once every `pollInterval` and
// answers what it last found in between, so that callers may poll it in a
// tight loop. A job the server cancelled or aborted counts as finished, and
// the call that finds it fails once, with the server's reason. A job the
// server no longer knows (one that keeps no job history) counts as finished.
//
// Failures are platform::Failure 4198 ("Command failed (...)") whose
// description names the cause: no print server, no destination at all, an
// unknown destination, no default destination, a job the server refused, a
// job it cancelled or aborted, a conversion that failed.
//
// One thread at a time.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "word/print_backend.h"

namespace word {

namespace detail {
class CupsSession;
}

class CupsPrinter : public PrintBackend {
 public:
  // Writes the PDF of the .docx at `docx` to `pdf`; throws platform::Failure.
  // By default the process's shared converter (converter.h).
  using ToPdf = std::function<void(const std::string& docx, const std::string& pdf)>;

  static constexpr std::chrono::milliseconds pollInterval{10};

  // `destination`: a destination's name ("name" or "name/instance"), or empty
  // for the user's default destination.
  explicit CupsPrinter(std::string destination = {}, ToPdf toPdf = {});
  ~CupsPrinter() override;
  CupsPrinter(const CupsPrinter&) = delete;
  CupsPrinter& operator=(const CupsPrinter&) = delete;

  // Converts `package` and submits the PDF as one job titled `name`.
  void submit(const std::string& package, const std::string& name) override;
  int pendingJobs() override;

 private:
  struct Job {
    int id;
    std::string title;
  };

  // Asks the server about every job; drops the finished ones.
  void refresh();

  std::string destination_;
  ToPdf toPdf_;
  std::unique_ptr<detail::CupsSession> session_;
  std::vector<Job> jobs_;
  std::chrono::steady_clock::time_point lastAsked_{};
};

}  // namespace word
