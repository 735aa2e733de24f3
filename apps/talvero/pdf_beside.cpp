/*
 * Names a PDF after each document and converts them all in one call to the shared converter, then
 * reports the failures one by one.
 */
#include "pdf_beside.h"

#include <cstdio>
#include <exception>
#include <filesystem>

#include "platform/failure.h"
#include "platform/trap.h"
#include "word/converter.h"

namespace app {

// Only the last extension goes: report.v2.docx gives report.v2.pdf.
std::string pdfBeside(const std::string& document) {
  return std::filesystem::path(document).replace_extension(".pdf").string();
}

bool writePdfsBeside(const std::vector<std::string>& documents, const std::string& prefix) {
  std::vector<word::Conversion> jobs;
  for (const std::string& document : documents) jobs.push_back({document, pdfBeside(document), "pdf"});
  const std::vector<std::exception_ptr> failures = word::sharedConverter().convertAll(jobs);
  bool all = true;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    // Failures line up with the jobs by index; a null entry means that conversion succeeded.
    if (!failures[i]) continue;
    const std::string why = platform::numberAndDescription(platform::asFailure(failures[i]));
    std::fprintf(stderr, "%sno PDF written to %s (%s)\n", prefix.c_str(), jobs[i].target.c_str(), why.c_str());
    all = false;
  }
  return all;
}

}  // namespace app
