// A print backend that prints through outside commands, in the background,
// for sites that print otherwise than through CUPS (cups_printer.h).
//
// Each job writes the document into a private folder of its own (mode 0700)
// and runs a sequence of commands on it, one after the other, each started
// only when the one before ended with status 0. Commands run without a shell:
// every argument is given apart, and these placeholders are replaced inside
// arguments, so that no document name can change what runs:
//   {file}   the document, {dir}/document.docx
//   {dir}    the job's folder
//   {pdf}    {dir}/document.pdf, where a conversion to PDF puts its result
//   {title}  the document's file name, as given to submit; "./" + the name
//            when it begins with "-", so that it never arrives as an option
// Jobs advance whenever pendingJobs() is asked (Word's callers poll
// BackgroundPrintingStatus); a finished job's folder is removed. What the
// commands print goes into a failure's description (shortened), never to
// the caller's terminal.
#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

#include "platform/temp_files.h"
#include "word/print_backend.h"

namespace word {

class PrintCommand : public PrintBackend {
 public:
  using Command = std::vector<std::string>;  // program, then its arguments

  // `line` cut at runs of blanks into a command (no quoting).
  static Command splitArguments(const std::string& line);

  explicit PrintCommand(std::vector<Command> commands);
  // Waits for the jobs still running, so that none outlives its folder.
  ~PrintCommand() override;
  PrintCommand(const PrintCommand&) = delete;
  PrintCommand& operator=(const PrintCommand&) = delete;

  // Fails with 53 when the first program cannot be started.
  void submit(const std::string& package, const std::string& name) override;
  // Fails once for a job whose command failed (Word's 4198, "Command
  // failed", with the command's output), which then counts as finished.
  int pendingJobs() override;

 private:
  struct Job {
    platform::PrivateFolder dir;  // removed with the job
    std::string title;
    std::size_t next = 0;  // the command after the running one
    pid_t pid = -1;
  };

  void start(Job& job);
  // True when the job has no more commands to run.
  bool advance(Job& job, int status);

  std::vector<Command> commands_;
  std::vector<Job> jobs_;
};

}  // namespace word
