#include "word/cups_printer.h"

#include <cups/cups.h>

#include <utility>

#include "platform/temp_files.h"
#include "word/converter.h"
#include "word/detail/cups_session.h"
#include "word/detail/errors.h"

namespace word {

using detail::cups;

namespace {

using detail::errors::commandFailed;

struct Response {
  explicit Response(ipp_t* answer) : ipp(answer) {}
  ~Response() { cups().ippDelete(ipp); }
  Response(const Response&) = delete;
  Response& operator=(const Response&) = delete;
  ipp_t* ipp;
};

struct JobState {
  ipp_jstate_t state = IPP_JSTATE_PENDING;
  std::string reason;  // the server's reasons and message, for a job that ended badly
};

std::string reasonOf(ipp_t* response) {
  std::string reason;
  if (ipp_attribute_t* reasons = cups().ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD)) {
    for (int i = 0; i < cups().ippGetCount(reasons); ++i) {
      if (!reason.empty()) reason += ", ";
      reason += cups().ippGetString(reasons, i, nullptr);
    }
  }
  for (const char* name : {"job-state-message", "job-printer-state-message"}) {
    ipp_attribute_t* message = cups().ippFindAttribute(response, name, IPP_TAG_TEXT);
    const char* text = message ? cups().ippGetString(message, 0, nullptr) : nullptr;
    if (text && *text) reason += std::string(reason.empty() ? "" : ", ") + text;
  }
  return reason.empty() ? "no reason given" : reason;
}

JobState stateOf(const detail::CupsSession& session, int job) {
  const detail::CupsLibrary& library = cups();
  ipp_t* request = library.ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  const std::string uri = "ipp://localhost/jobs/" + std::to_string(job);
  library.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
  library.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, library.cupsUser());
  static const char* const wanted[] = {"job-state", "job-state-reasons", "job-state-message",
                                       "job-printer-state-message"};
  library.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
  Response response(library.cupsDoRequest(session.http(), request, "/"));
  // A server that keeps no job history forgets a job once it is done with it.
  if (response.ipp && library.ippGetStatusCode(response.ipp) == IPP_STATUS_ERROR_NOT_FOUND) {
    return {IPP_JSTATE_COMPLETED, {}};
  }
  if (!response.ipp || library.ippGetStatusCode(response.ipp) > IPP_STATUS_OK_CONFLICTING) {
    throw commandFailed("the print server at " + session.server() + " does not tell the state of job " +
                        std::to_string(job) + ": " + library.cupsLastErrorString());
  }
  JobState state;
  if (ipp_attribute_t* attribute = library.ippFindAttribute(response.ipp, "job-state", IPP_TAG_ENUM)) {
    state.state = static_cast<ipp_jstate_t>(library.ippGetInteger(attribute, 0));
  }
  if (state.state == IPP_JSTATE_CANCELED || state.state == IPP_JSTATE_ABORTED) state.reason = reasonOf(response.ipp);
  return state;
}

}  // namespace

CupsPrinter::CupsPrinter(std::string destination, ToPdf toPdf)
    : destination_(std::move(destination)), toPdf_(toPdf ? std::move(toPdf) : ToPdf(convertToPdf)) {}

CupsPrinter::~CupsPrinter() = default;

void CupsPrinter::submit(const std::string& package, const std::string& name) {
  if (!session_) session_ = std::make_unique<detail::CupsSession>();
  const std::shared_ptr<cups_dest_t> dest = session_->find(destination_);

  platform::PrivateFolder folder("talvero-print-");
  platform::writeNewPrivateFile(folder / "document.docx", package);  // a fresh folder of its own
  toPdf_(folder / "document.docx", folder / "document.pdf");

  cups_option_t* options = nullptr;
  int count = 0;
  for (int i = 0; i < dest->num_options; ++i) {
    count = cups().cupsAddOption(dest->options[i].name, dest->options[i].value, count, &options);
  }
  count = cups().cupsAddOption("document-format", "application/pdf", count, &options);
  const int job = cups().cupsPrintFile2(session_->http(), dest->name, (folder / "document.pdf").c_str(), name.c_str(),
                                        count, options);
  cups().cupsFreeOptions(count, options);
  if (job == 0) {
    throw commandFailed("the print server at " + session_->server() + " refused the job for printer \"" + dest->name +
                        "\": " + cups().cupsLastErrorString());
  }
  jobs_.push_back({job, name});
  lastAsked_ = std::chrono::steady_clock::now();
}

int CupsPrinter::pendingJobs() {
  if (!jobs_.empty() && std::chrono::steady_clock::now() - lastAsked_ >= pollInterval) refresh();
  return static_cast<int>(jobs_.size());
}

void CupsPrinter::refresh() {
  lastAsked_ = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < jobs_.size();) {
    JobState state;
    try {
      state = stateOf(*session_, jobs_[i].id);
    } catch (...) {
      jobs_.clear();  // a server that does not answer finishes no job
      throw;
    }
    if (state.state < IPP_JSTATE_CANCELED) {
      ++i;
      continue;
    }
    const Job ended = jobs_[i];
    jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(i));
    if (state.state != IPP_JSTATE_COMPLETED) {
      throw commandFailed("the print server " +
                          std::string(state.state == IPP_JSTATE_CANCELED ? "cancelled" : "aborted") + " job " +
                          std::to_string(ended.id) + " (" + ended.title + "): " + state.reason);
    }
  }
}

}  // namespace word
