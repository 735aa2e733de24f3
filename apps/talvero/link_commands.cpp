// talvero open-url LINK: a generation asked for by a link of the business
// web application, on the control's screen; talvero install-desktop: makes
// this program the user's handler of talvero: links.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "control_settings.h"
#include "generator/generation_link.h"
#include "generator/link_hosts.h"
#include "gui.h"
#include "host_page.h"
#include "platform/failure.h"
#include "platform/message_box.h"
#include "platform/run_program.h"
#include "platform/site_settings.h"
#include "platform/temp_files.h"
#include "print_options.h"
#include "word/application.h"

namespace app {

namespace {

namespace fs = std::filesystem;

const char* const openUsage = "open-url 'talvero:generate?host=URL&type=T&template=MID&oid=ID[&oid=ID...][&batch=1]'";
const char* const installUsage = "install-desktop";
const char* const desktopFileName = "talvero-url.desktop";

// The fresh PrintOptions names no printer and no command, so backend() yields CUPS with the user's
// default destination.
std::shared_ptr<word::Application> wordWithPrinter() {
  auto word = generator::createWord();
  word->setPrintBackend(PrintOptions().backend());
  return word;
}

// The user's saved properties, a server asked for by the link once the user
// agreed to it, then the cycle on the screen; the saved properties stay as
// they were.
int generateFromLink(const generator::GenerationLink& link, HostScreen& screen) {
  // The page reports through this counting box, whose count feeds the exit status. The question
  // about the link's server goes straight to the screen's box, so asking it adds nothing to that
  // count.
  platform::CountingMessageBox box(screen.messageBox());
  HostPage page(box, screen, wordWithPrinter);
  page.logAs("talvero open-url");
  generator::ValueReaderActiveX& control = page.control();
  platform::SiteSettings saved(kControlSettings);
  // Must come before the link is applied: the check below needs the saved server from
  // control.host(), and the link's values have to land on top of the saved ones.
  control.ReadProperties(saved);
  if (link.host) {
    generator::TrustedHosts trusted = generator::TrustedHosts::ofUser();
    if (!generator::allowLinkHost(*link.host, control.host(), trusted, screen.messageBox())) return 1;
  }
  if (page.display()) {
    if (link.host) control.host(*link.host);
    control.batchProcess(link.batch);
    page.cycle(link.type, link.templateId, link.oids);
    page.waitForUser();
  }
  // In batch mode a failed object gives status 1 even when no message was reported; outside it
  // only the reports count.
  const bool batchFailed = control.batchProcess() && page.summary().anyFailure();
  return box.reports() == 0 && !batchFailed ? 0 : 1;
}

int openUrlCommand(const std::vector<std::string>& args) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::printf(
        "usage: talvero %s\n\n"
        "Generates the documents a link of the business web application asks for,\n"
        "on the control's screen, with the user's settings (%s) over the site's.\n"
        "A link sets the server, the object type, the template, the objects and\n"
        "batch mode only; a server other than the saved one is used once the user\n"
        "has agreed to it. Exit status: 0, 1 when a message was shown or the server\n"
        "was refused, 2 for a link refused.\n",
        openUsage, generator::userPropertiesFile().c_str());
    return 0;
  }
  if (args.size() != 1) {
    std::fprintf(stderr, "talvero open-url: one link is needed\nusage: talvero %s\n", openUsage);
    return 2;
  }
  generator::GenerationLink link;
  // Parsing has its own try so that a bad link exits with 2, while a failure during the generation
  // below exits with 1.
  try {
    link = generator::parseGenerationLink(args[0]);
  } catch (const platform::Failure& failure) {
    std::fprintf(stderr, "talvero open-url: %s\n", failure.description().c_str());
    return 2;
  }
  try {
    return withGuiScreen([&link](HostScreen& screen) { return generateFromLink(link, screen); });
  } catch (const platform::Failure& failure) {
    std::fprintf(stderr, "talvero open-url: %s\n", failure.what());
    return 1;
  }
}

// An unset variable reads as an empty one, since a std::string must not be built from a null
// pointer.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A relative XDG_DATA_HOME is ignored, as the base directory specification asks. With /data the
// result is /data/applications; with the variable unset and HOME=/home/u it is
// /home/u/.local/share/applications.
fs::path userApplicationsFolder() {
  const std::string data = environment("XDG_DATA_HOME");
  if (!data.empty() && data.front() == '/') return fs::path(data) / "applications";
  return fs::path(environment("HOME")) / ".local/share/applications";
}

// The program's path as an Exec word: as it stands when it holds no
// character the desktop entry format reserves, since the generic xdg-open
// of a session without a desktop environment takes quotes as part of the
// name; else quoted, with the reserved characters escaped.
std::string execWord(const std::string& path) {
  // One character outside this list is enough for quoting: /usr/bin/talvero stays bare, "/opt/my
  // tools/talvero" is quoted because of its blank.
  if (path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._+-") ==
      std::string::npos) {
    return path;
  }
  std::string word = "\"";
  for (char c : path) {
    // Two backslashes are written because the entry's string escapes are undone before its
    // quoting: a$b is stored as a\\$b, read as a\$b, then as a$b.
    if (c == '"' || c == '`' || c == '$' || c == '\\') word += "\\\\";
    // A single percent sign would start a field code such as %u, so a literal one is doubled.
    if (c == '%') word += '%';
    word += c;
  }
  return word + "\"";
}

// The %u stays outside execWord, which would double its percent sign; the launcher replaces it
// with the clicked link, which reaches openUrlCommand as its one argument.
std::string desktopEntry(const std::string& program) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=talvero\n"
         "Comment=Génère les documents demandés par les liens talvero:\n"
         "Exec=" +
         execWord(program) +
         " open-url %u\n"
         "Terminal=false\n"
         "NoDisplay=true\n"
         "MimeType=x-scheme-handler/talvero;\n"
         "Categories=Office;\n";
}

int installDesktopCommand(const std::vector<std::string>& args) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::printf(
        "usage: talvero %s\n\n"
        "Makes this program the current user's handler of talvero: links: writes\n"
        "%s into the user's applications folder and makes it xdg-mime's default\n"
        "for x-scheme-handler/talvero. No administrator rights are needed.\n",
        installUsage, desktopFileName);
    return 0;
  }
  if (!args.empty()) {
    std::fprintf(stderr, "talvero install-desktop: no arguments are taken\nusage: talvero %s\n", installUsage);
    return 2;
  }
  std::error_code error;
  // The kernel's link gives the absolute path of the running program, whatever name it was started
  // by. The entry stores that path, so moving the program means running this command again.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) {
    std::fprintf(stderr, "talvero install-desktop: this program's path is unknown\n");
    return 1;
  }
  const fs::path folder = userApplicationsFolder();
  // The error code only keeps this call from throwing; a folder that could not be made shows up
  // when the entry is written into it.
  fs::create_directories(folder, error);
  const fs::path entry = folder / desktopFileName;
  try {
    platform::writePrivateFile(entry.string(), desktopEntry(program.string()));
  } catch (const platform::Failure& failure) {
    std::fprintf(stderr, "talvero install-desktop: %s\n", failure.what());
    return 1;
  }
  // The entry has to be in the folder first, since xdg-mime is given its file name and not its
  // path. When this step fails the written entry stays there.
  if (platform::runProgram({"xdg-mime", "default", desktopFileName, "x-scheme-handler/talvero"}) != 0) {
    std::fprintf(stderr, "talvero install-desktop: xdg-mime could not make %s the handler of talvero: links\n",
                 entry.c_str());
    return 1;
  }
  platform::runProgram({"update-desktop-database", folder.string()});  // a cache some desktops read; optional
  std::printf("%s\n", entry.c_str());
  return 0;
}

}  // namespace

// The bool exists only so that the registration runs as an initializer, before main looks the
// command up.
static const bool openRegistered = registerCommand({"open-url", openUsage, openUrlCommand});
static const bool installRegistered = registerCommand({"install-desktop", installUsage, installDesktopCommand});

}  // namespace app
