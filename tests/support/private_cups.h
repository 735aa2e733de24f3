// A print server of the test's own: cupsd on a free port of 127.0.0.1 with
// its configuration, spool, logs, cache and state in a private folder, no
// browsing, no sharing, no authentication (it answers the loopback only),
// and virtual PDF printers (Debian's cups-pdf) that write each job's PDF
// into a folder of this server's.
//
// cups-pdf runs only as root: its backend is root's with mode 0700, which
// cupsd runs as root, and it refuses to run as anyone else. The server
// therefore needs the tests to run as root, as CI does; construction fails
// saying so otherwise, and names any missing program with its package, so a
// test that needs a print server fails rather than skips. cups-pdf reads its
// settings for a device "cups-pdf:/INSTANCE" from the file
// /etc/cups/cups-pdf-INSTANCE.conf: the server writes one under a name of its
// own (holding its process id) and removes it with itself; files left by a
// process that no longer runs are removed at the next start.
//
// Clients reach the server through environment(): CUPS_SERVER, and a client
// configuration folder and home of the test process's (emptied for each
// server), so that the user's lpoptions (where the default destination is
// kept) are the test's, never the machine's; PRINTER and LPDEST, which would name a destination of their
// own, are removed from this process's environment. Not thread-safe; one
// object per test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "docx_builder.h"

namespace testsupport {

class PrivateCups {
 public:
  // Starts the server; throws std::runtime_error naming the cause when it
  // cannot (a missing component, not root, cupsd not answering).
  // `keepJobHistory` off: the server forgets each job as soon as it is done
  // with it (PreserveJobHistory No), as some sites set it.
  explicit PrivateCups(bool keepJobHistory = true);
  // Stops the server and removes its folder and its cups-pdf settings.
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  // "127.0.0.1:PORT".
  const std::string& server() const { return server_; }
  // NAME=VALUE settings that point a process at this server.
  std::vector<std::string> environment() const;
  // Sets environment() in this process, for code under test that runs here.
  void useInThisProcess() const;

  // A PDF printer, enabled and accepting jobs.
  void addPdfPrinter(const std::string& name);
  // cupsdisable / cupsenable / cupsreject: a disabled printer keeps its jobs
  // pending, one that rejects refuses new ones.
  void disable(const std::string& name);
  void enable(const std::string& name);
  void reject(const std::string& name);
  void cancel(int job);
  // The jobs the server has not completed (pending, held, processing).
  std::vector<int> activeJobs();
  // Every job of the printer `name`, whatever its state.
  std::vector<int> jobsOn(const std::string& name);
  // Makes `name` the default destination in the user's lpoptions (lpoptions -d).
  void setUserDefault(const std::string& name);

  // The PDF cups-pdf wrote for `job`; empty while there is none.
  std::filesystem::path pdfOf(int job) const;
  std::vector<std::filesystem::path> pdfs() const;
  // Waits (up to `limit`) until `count` PDFs exist.
  bool waitForPdfs(std::size_t count, std::chrono::milliseconds limit) const;
  // The user's default destination in lpoptions, as the server's clients see it.
  std::string lpoptionsDefault() const;

 private:
  void writeConfiguration(int port);
  void start();
  void stop();
  std::string tool(const std::vector<std::string>& args);
  std::vector<int> listedJobs(const std::vector<std::string>& lpstatArgs);

  TempDir scratch_;             // holds root_
  std::filesystem::path root_;  // every folder of the server's
  std::filesystem::path clients_;
  bool keepJobHistory_;
  std::string instance_;  // cups-pdf's instance name
  std::filesystem::path pdfSettings_;
  std::string server_;
  pid_t pid_ = -1;
};

}  // namespace testsupport
