#include "word/office_converter.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <sstream>

#include "platform/failure.h"
#include "platform/percent_encoding.h"
#include "platform/temp_files.h"
#include "word/detail/errors.h"
#include "word/detail/file_kind.h"
#include "word/detail/office_process.h"
#include "word/detail/program_output.h"

extern char** environ;

namespace word {

namespace fs = std::filesystem;

struct OfficeConverter::Job {
  Conversion conversion;
  std::promise<void> done;
  bool settled = false;

  void succeed() {
    done.set_value();
    settled = true;
  }
  void fail(std::exception_ptr failure) {
    done.set_exception(std::move(failure));
    settled = true;
  }
};

namespace {

struct TargetFormat {
  std::string_view name, filter, extension;
};

constexpr TargetFormat targetFormats[] = {
    {"pdf", "pdf:writer_pdf_Export", ".pdf"},
    {"docx", "docx:MS Word 2007 XML", ".docx"},
    {"doc", "doc:MS Word 97", ".doc"},
};

const TargetFormat* targetFormat(const std::string& name) {
  for (const TargetFormat& format : targetFormats) {
    if (format.name == name) return &format;
  }
  return nullptr;
}

unsigned slotsFor(unsigned asked) {
  if (asked != 0) return asked;
  return std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
}

// A file URL for LibreOffice's -env:UserInstallation.
std::string fileUrl(const std::string& path) { return "file://" + platform::percentEncoded(path, "/"); }

std::string variableName(const std::string& setting) { return setting.substr(0, setting.find('=')); }

// The caller's environment, headless, with every proxy pointing at a closed
// local port (a guard for kernels that refuse the network namespace), then
// the converter's own settings.
std::vector<std::string> officeEnvironment(const std::vector<std::string>& extra) {
  std::map<std::string, std::string> settings;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string setting(*variable);
    settings[variableName(setting)] = setting;
  }
  std::vector<std::string> ours{"SAL_USE_VCLPLUGIN=svp", "http_proxy=http://127.0.0.1:9",
                                "https_proxy=http://127.0.0.1:9", "HTTP_PROXY=http://127.0.0.1:9",
                                "HTTPS_PROXY=http://127.0.0.1:9"};
  ours.insert(ours.end(), extra.begin(), extra.end());
  settings.erase("no_proxy");
  settings.erase("NO_PROXY");
  for (const std::string& setting : ours) settings[variableName(setting)] = setting;
  std::vector<std::string> environment;
  environment.reserve(settings.size());
  for (auto& [name, setting] : settings) environment.push_back(std::move(setting));
  return environment;
}

// The office's last message lines, for a failure text.
std::string officeSaid(const std::string& messages) {
  std::string kept;
  std::istringstream lines(messages);
  for (std::string line; std::getline(lines, line);) {
    // javaldx's warning comes with every start and says nothing of the document.
    if (line.find("javaldx") == std::string::npos) kept += line + "\n";
  }
  const std::string said = detail::shortenedOutput(kept);
  return said.empty() ? "no message" : said;
}

}  // namespace

void Converter::convert(const Conversion& job) {
  const std::exception_ptr failure = convertAll({job}).front();
  if (failure) std::rethrow_exception(failure);
}

OfficeConverter::OfficeConverter() : OfficeConverter(Options{}) {}

OfficeConverter::OfficeConverter(Options options) : options_(std::move(options)), folder_("talvero-office-") {
  const unsigned slots = slotsFor(options_.slots);
  {
    platform::MutexLock lock(mutex_);
    freeSlots_ = slots;
  }
  for (unsigned slot = 0; slot < slots; ++slot) workers_.emplace_back([this, slot] { serve(slot); });
}

OfficeConverter::~OfficeConverter() {
  {
    platform::MutexLock lock(mutex_);
    stopping_ = true;
  }
  waiting_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

std::size_t OfficeConverter::officeRuns() const {
  platform::MutexLock lock(mutex_);
  return officeRuns_;
}

std::vector<std::exception_ptr> OfficeConverter::convertAll(const std::vector<Conversion>& jobs) {
  std::vector<std::future<void>> results;
  {
    platform::MutexLock lock(mutex_);
    for (const Conversion& conversion : jobs) {
      auto job = std::make_shared<Job>();
      job->conversion = conversion;
      results.push_back(job->done.get_future());
      if (!targetFormat(conversion.format)) {
        job->fail(std::make_exception_ptr(detail::errors::badParameter("no conversion to " + conversion.format)));
      } else {
        queue_.push_back(std::move(job));
      }
    }
  }
  waiting_.notify_all();
  std::vector<std::exception_ptr> failures;
  for (std::future<void>& result : results) {
    try {
      result.get();
      failures.emplace_back();
    } catch (...) {
      failures.push_back(std::current_exception());
    }
  }
  return failures;
}

void OfficeConverter::serve(unsigned slot) {
  const std::string slotFolder = folder_ / ("slot-" + std::to_string(slot));
  platform::MutexLock lock(mutex_);
  for (;;) {
    while (!stopping_ && queue_.empty()) lock.wait(waiting_);
    if (queue_.empty()) return;
    Batch batch = takeBatch();
    --freeSlots_;
    ++officeRuns_;
    lock.unlock();
    convertBatch(slotFolder, batch);
    lock.lock();
    ++freeSlots_;
  }
}

OfficeConverter::Batch OfficeConverter::takeBatch() {
  const std::size_t share = std::min(options_.batchLimit, (queue_.size() + freeSlots_ - 1) / freeSlots_);
  const std::string format = queue_.front()->conversion.format;
  Batch batch;
  std::deque<std::shared_ptr<Job>> rest;
  for (auto& job : queue_) {
    if (batch.size() < std::max<std::size_t>(share, 1) && job->conversion.format == format) {
      batch.push_back(std::move(job));
    } else {
      rest.push_back(std::move(job));
    }
  }
  queue_.swap(rest);
  return batch;
}

void OfficeConverter::convertBatch(const std::string& slotFolder, Batch& batch) {
  const std::string run = slotFolder + "/run";
  const TargetFormat& format = *targetFormat(batch.front()->conversion.format);
  std::vector<std::string> arguments{"--headless",
                                     "--invisible",
                                     "--nologo",
                                     "--norestore",
                                     "--nodefault",
                                     "--nolockcheck",
                                     "-env:UserInstallation=" + fileUrl(slotFolder + "/profile"),
                                     "--convert-to",
                                     std::string(format.filter),
                                     "--outdir",
                                     run + "/out"};
  try {
    std::error_code ignored;
    fs::remove_all(run, ignored);
    fs::create_directories(run + "/in");
    fs::create_directories(run + "/out");
    std::vector<std::string> outputs(batch.size());
    bool anyStaged = false;
    for (std::size_t i = 0; i < batch.size(); ++i) {
      try {
        const std::string bytes = platform::readFileBytes(batch[i]->conversion.source);
        const std::string staged =
            run + "/in/" + std::to_string(i) + std::string(detail::extensionOf(detail::fileKindOf(bytes)));
        platform::writeNewPrivateFile(staged, bytes);  // the run folder is made afresh
        arguments.push_back(staged);
        outputs[i] = run + "/out/" + std::to_string(i) + std::string(format.extension);
        anyStaged = true;
      } catch (...) {
        batch[i]->fail(std::current_exception());
      }
    }
    if (!anyStaged) return;
    const detail::OfficeEnd end = detail::runOffice(
        {detail::findProgram(options_.program), std::move(arguments), officeEnvironment(options_.environment), run,
         options_.startLimit + options_.documentLimit * static_cast<long>(batch.size())});
    for (std::size_t i = 0; i < batch.size(); ++i) {
      Job& job = *batch[i];
      if (job.settled) continue;
      try {
        if (end.timedOut) {
          throw detail::errors::commandFailed("LibreOffice did not convert " + job.conversion.source + " to " +
                                              job.conversion.format + " in time and was stopped");
        }
        std::error_code missing;
        if (fs::file_size(outputs[i], missing) == 0 || missing) {
          throw detail::errors::commandFailed("LibreOffice could not convert " + job.conversion.source + " to " +
                                              job.conversion.format + ": " + officeSaid(end.messages));
        }
        platform::writePrivateFile(job.conversion.target, platform::readFileBytes(outputs[i]));
        job.succeed();
      } catch (...) {
        job.fail(std::current_exception());
      }
    }
  } catch (...) {
    for (auto& job : batch) {
      if (!job->settled) job->fail(std::current_exception());
    }
  }
}

Converter& sharedConverter() {
  static OfficeConverter converter;
  return converter;
}

void convertToPdf(const std::string& source, const std::string& pdf) {
  sharedConverter().convert({source, pdf, "pdf"});
}

}  // namespace word
