#include "private_cups.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/temp_files.h"
#include "process.h"

extern char** environ;

namespace testsupport {

namespace fs = std::filesystem;

namespace {

const char* const kCupsPdfSettings = "/etc/cups";
const char* const kCupsPdfDriver = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

struct Component {
  const char* path;
  const char* package;
};

const Component kComponents[] = {
    {"/usr/sbin/cupsd", "cups-daemon (cups)"},   {"/usr/sbin/lpadmin", "cups-client"},
    {"/usr/sbin/cupsdisable", "cups-client"},    {"/usr/bin/lpstat", "cups-client"},
    {"/usr/bin/cancel", "cups-client"},          {"/usr/lib/cups/backend/cups-pdf", "printer-driver-cups-pdf"},
    {kCupsPdfDriver, "printer-driver-cups-pdf"}, {"/usr/lib/cups/filter/pdftops", "cups-filters"},
    {"/usr/bin/pdftotext", "poppler-utils"},
};

void requireComponents() {
  for (const Component& component : kComponents) {
    if (!fs::exists(component.path)) {
      throw std::runtime_error(std::string("the private print server needs ") + component.path +
                               ": install the Debian package " + component.package);
    }
  }
  if (geteuid() != 0) {
    throw std::runtime_error(
        "the private print server's PDF printer (cups-pdf) runs only as root: run the printing tests as root");
  }
}

int freeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) close(fd);
    throw std::runtime_error("no free port on 127.0.0.1");
  }
  close(fd);
  return ntohs(address.sin_port);
}

bool accepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

// cups-pdf settings left by a server whose process is gone.
void removeStaleSettings() {
  std::error_code ignored;
  const std::regex ours("cups-pdf-talvero([0-9]+)x[0-9a-f]+\\.conf");
  for (const auto& entry : fs::directory_iterator(kCupsPdfSettings, ignored)) {
    std::smatch match;
    const std::string name = entry.path().filename().string();
    if (std::regex_match(name, match, ours) && kill(std::stoi(match[1]), 0) != 0 && errno == ESRCH) {
      fs::remove(entry.path(), ignored);
    }
  }
}

// The clients' configuration folder and home, one for the process: libcups
// reads where they are once per process. Removed when the process ends.
fs::path clientFolder() {
  // Never destroyed, so that it is still there for the removal at exit.
  static const platform::PrivateFolder* const folder = [] {
    const auto* created = new platform::PrivateFolder("talvero-cups-clients-");
    fs::create_directories(fs::path(created->path()) / "etc");
    fs::create_directories(fs::path(created->path()) / "home");
    std::atexit([] {
      std::error_code failed;
      fs::remove_all(folder->path(), failed);
    });
    return created;
  }();
  return folder->path();
}

std::string randomHex() {
  std::random_device device;
  std::ostringstream hex;
  hex << std::hex << device() << device();
  return hex.str();
}

}  // namespace

PrivateCups::PrivateCups(bool keepJobHistory) : keepJobHistory_(keepJobHistory) {
  requireComponents();
  // A destination named by the environment would hide the user's default.
  unsetenv("PRINTER");
  unsetenv("LPDEST");
  removeStaleSettings();
  // The server's folders must be reachable by the user its filters run as
  // (lp); the top folder lets them pass without listing it.
  root_ = scratch_ / "cups";
  for (const char* folder :
       {"", "/etc", "/spool", "/spool/tmp", "/log", "/cache", "/state", "/out", "/cups-pdf-spool"}) {
    fs::create_directories(root_.string() + folder);
  }
  clients_ = clientFolder();
  fs::remove_all(clients_ / "home/.cups");  // a previous server's lpoptions
  fs::remove(clients_ / "etc/lpoptions");
  fs::permissions(scratch_.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  instance_ = "talvero" + std::to_string(getpid()) + "x" + randomHex();
  pdfSettings_ = fs::path(kCupsPdfSettings) / ("cups-pdf-" + instance_ + ".conf");
  // A port found free may be taken before cupsd binds it: try another.
  for (int attempt = 1;; ++attempt) {
    try {
      writeConfiguration(freeLoopbackPort());
      start();
      return;
    } catch (const std::runtime_error&) {
      stop();
      if (attempt == 3) {
        std::error_code ignored;
        fs::remove(pdfSettings_, ignored);
        throw;
      }
    }
  }
}

PrivateCups::~PrivateCups() {
  stop();
  std::error_code ignored;
  fs::remove(pdfSettings_, ignored);
}

void PrivateCups::writeConfiguration(int port) {
  const std::string root = root_.string();
  server_ = "127.0.0.1:" + std::to_string(port);
  writeFile(root_ / "etc/cupsd.conf",
            "LogLevel info\n"
            "Listen " +
                server_ +
                "\n"
                "Browsing No\n"
                "BrowseLocalProtocols none\n"
                "WebInterface No\n"
                "DefaultShared No\n"
                "DefaultAuthType None\n" +
                std::string(keepJobHistory_ ? "" : "PreserveJobHistory No\n") +
                "<Location />\n  Order allow,deny\n  Allow from 127.0.0.1\n</Location>\n"
                "<Policy default>\n  JobPrivateAccess all\n  JobPrivateValues none\n"
                "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
  writeFile(root_ / "etc/cups-files.conf",
            "User lp\nGroup lp\nSystemGroup root\n"
            "ServerRoot " +
                root +
                "/etc\n"
                "RequestRoot " +
                root +
                "/spool\n"
                "TempDir " +
                root +
                "/spool/tmp\n"
                "CacheDir " +
                root +
                "/cache\n"
                "StateDir " +
                root +
                "/state\n"
                "AccessLog " +
                root +
                "/log/access_log\n"
                "ErrorLog " +
                root +
                "/log/error_log\n"
                "PageLog " +
                root +
                "/log/page_log\n"
                "Printcap " +
                root + "/state/printcap\n");
  // Each job's PDF is labelled with its job id ("...job_N..."), so that no
  // two jobs of the same title overwrite each other.
  writeFile(pdfSettings_, "Out " + root +
                              "/out\n"
                              "AnonDirName " +
                              root +
                              "/out\n"
                              "Spool " +
                              root +
                              "/cups-pdf-spool\n"
                              "Label 1\n"
                              "LogType 0\n");
  // The clients' side: no client.conf (CUPS_SERVER says where the server is)
  // and lpoptions of their own.
}

void PrivateCups::start() {
  const std::string log = (root_ / "log/cupsd.out").string();
  std::vector<std::string> args = {"/usr/sbin/cupsd",
                                   "-f",
                                   "-c",
                                   (root_ / "etc/cupsd.conf").string(),
                                   "-s",
                                   (root_ / "etc/cups-files.conf").string()};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const int error = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    pid_ = -1;
    throw std::runtime_error(std::string("cannot start cupsd: ") + std::strerror(error));
  }
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  const int port = std::stoi(server_.substr(server_.rfind(':') + 1));
  while (!accepts(port)) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("cupsd ended at once: " + readFile(log) + readFile(root_ / "log/error_log"));
    }
    if (std::chrono::steady_clock::now() > limit) throw std::runtime_error("cupsd does not answer on " + server_);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void PrivateCups::stop() {
  if (pid_ < 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

std::vector<std::string> PrivateCups::environment() const {
  return {"CUPS_SERVER=" + server_, "CUPS_SERVERROOT=" + (clients_ / "etc").string(),
          "HOME=" + (clients_ / "home").string()};
}

void PrivateCups::useInThisProcess() const {
  for (const std::string& setting : environment()) {
    const std::size_t equals = setting.find('=');
    const std::string name = setting.substr(0, equals);
    setenv(name.c_str(), setting.substr(equals + 1).c_str(), 1);
  }
  cupsSetServer(nullptr);  // read CUPS_SERVER again
}

std::string PrivateCups::tool(const std::vector<std::string>& args) {
  std::vector<std::string> withServer = {args.front(), "-h", server_};
  withServer.insert(withServer.end(), args.begin() + 1, args.end());
  const Outcome ran = runProgram(withServer.front(), {withServer.begin() + 1, withServer.end()}, {}, environment());
  if (ran.status != 0) throw std::runtime_error(args.front() + " failed: " + ran.out + ran.err);
  return ran.out;
}

void PrivateCups::addPdfPrinter(const std::string& name) {
  tool({"/usr/sbin/lpadmin", "-p", name, "-E", "-v", "cups-pdf:/" + instance_, "-P", kCupsPdfDriver,
        // Poppler's renderer keeps the text of the document extractable.
        "-o", "pdftops-renderer-default=pdftocairo"});
}

void PrivateCups::disable(const std::string& name) { tool({"/usr/sbin/cupsdisable", name}); }
void PrivateCups::enable(const std::string& name) { tool({"/usr/sbin/cupsenable", name}); }
void PrivateCups::reject(const std::string& name) { tool({"/usr/sbin/cupsreject", name}); }
void PrivateCups::cancel(int job) { tool({"/usr/bin/cancel", std::to_string(job)}); }

std::vector<int> PrivateCups::activeJobs() { return listedJobs({"-W", "not-completed", "-o"}); }

std::vector<int> PrivateCups::jobsOn(const std::string& name) { return listedJobs({"-W", "all", "-o", name}); }

void PrivateCups::setUserDefault(const std::string& name) { tool({"/usr/bin/lpoptions", "-d", name}); }

std::vector<int> PrivateCups::listedJobs(const std::vector<std::string>& lpstatArgs) {
  std::vector<std::string> args = {"/usr/bin/lpstat"};
  args.insert(args.end(), lpstatArgs.begin(), lpstatArgs.end());
  // One line a job, its id first: "NAME-ID USER SIZE DATE".
  std::istringstream lines(tool(args));
  std::vector<int> jobs;
  const std::regex id("^\\S+-([0-9]+) ");
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, id)) jobs.push_back(std::stoi(match[1]));
  }
  return jobs;
}

fs::path PrivateCups::pdfOf(int job) const {
  const std::regex labelled(".*job_" + std::to_string(job) + "([^0-9].*)?\\.pdf");
  for (const fs::path& pdf : pdfs()) {
    if (std::regex_match(pdf.filename().string(), labelled)) return pdf;
  }
  return {};
}

std::vector<fs::path> PrivateCups::pdfs() const {
  std::vector<fs::path> found;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(root_ / "out", ignored)) {
    if (entry.path().extension() == ".pdf") found.push_back(entry.path());
  }
  return found;
}

bool PrivateCups::waitForPdfs(std::size_t count, std::chrono::milliseconds limit) const {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (pdfs().size() < count) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string PrivateCups::lpoptionsDefault() const {
  const fs::path file = clients_ / "home/.cups/lpoptions";
  std::istringstream lines(fs::exists(file) ? readFile(file) : "");
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string keyword, name;
    if (words >> keyword >> name && keyword == "Default") return name;
  }
  return {};
}

}  // namespace testsupport
