/*
 * Converts a document by copying it into a temporary folder, running soffice there as a child
 * process and copying the PDF out again. The office is given only paths inside that folder, so the
 * caller's two paths are touched by the first and the last copy alone. Its output goes to a log in
 * the same folder, which is read back only to explain a failed conversion.
 */
#include "word/detail/office_pdf.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/temp_files.h"
#include "word/detail/errors.h"
#include "word/detail/program_output.h"

extern char** environ;

namespace word::detail {

namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace

void officeToPdf(const std::string& docx, const std::string& pdf) {
  platform::PrivateFolder work("talvero-office-");
  const std::string source = work / "document.docx";
  std::filesystem::copy_file(docx, source);
  std::vector<std::string> args = {"soffice", "--headless", "--norestore",
                                   "-env:UserInstallation=file://" + work.path() + "/profile",
                                   "--convert-to", "pdf", "--outdir", work.path(), source};
  // The pointers lead into the strings of `args`, so `args` must stay unchanged until the spawn;
  // the null pointer ends the list.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string log = work / "office.log";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // File actions run in the order they were added: standard output must lead to the log already,
  // or the error messages would follow the parent's output.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    throw platform::Failure(53, std::string("File not found (LibreOffice is not installed: soffice: ") +
                                    std::strerror(error) + ")");
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // soffice names its output after the source, so document.docx becomes document.pdf in the
  // --outdir folder.
  const std::string converted = work / "document.pdf";
  // An exit status of 0 is not enough, the PDF must exist too. WEXITSTATUS means something only
  // once WIFEXITED holds, so a child killed by a signal is caught first.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !std::filesystem::exists(converted)) {
    throw errors::commandFailed("LibreOffice did not convert the document to PDF: " +
                                shortenedOutput(readAll(log)));
  }
  std::filesystem::copy_file(converted, pdf, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace word::detail
