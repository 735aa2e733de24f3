// Conversion of documents between formats by an outside office program: a
// document to PDF for reading and printing, a template of another format
// (.doc, .dot, RTF, .odt, .ott) to .docx for opening.
//
// A converter only reads its sources and writes its targets; both are whole
// files. Every member may be called from any thread at the same time.
#pragma once

#include <exception>
#include <string>
#include <vector>

namespace word {

struct Conversion {
  std::string source;  // the file to convert; never written
  std::string target;  // the file to write, replaced when present (mode 0600)
  std::string format;  // what to write: "pdf", "docx" or "doc" (legacy binary Word)
};

class Converter {
 public:
  virtual ~Converter() = default;

  // Converts every job, in parallel where the converter can, and returns when
  // all are done: one entry per job, in order, empty when the job succeeded,
  // else its failure (a platform::Failure whose description names the cause:
  // the office program missing, a document it could not convert, a time-out).
  virtual std::vector<std::exception_ptr> convertAll(const std::vector<Conversion>& jobs) = 0;

  // One job; throws its failure.
  void convert(const Conversion& job);
};

// The converter of this process: LibreOffice found on PATH as `soffice`,
// started at first use and shared by every caller (see office_converter.h).
Converter& sharedConverter();

// The document at `source` (any format the office reads) as a PDF at `pdf`,
// through the shared converter; throws the failure.
void convertToPdf(const std::string& source, const std::string& pdf);

}  // namespace word
