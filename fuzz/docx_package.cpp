// Opening a .docx from arbitrary bytes, reading it, editing and saving it,
// then opening what was saved.
#include <exception>
#include <vector>

#include "fuzz_support.h"
#include "platform/failure.h"
#include "word/application.h"
#include "word/converter.h"
#include "word/document.h"
#include "word/selection.h"

namespace {

// Legacy files are converted by the office program, which is not what is
// fuzzed: every conversion fails as an office program that refuses the file.
class NoConverter : public word::Converter {
 public:
  std::vector<std::exception_ptr> convertAll(const std::vector<word::Conversion>& jobs) override {
    return std::vector<std::exception_ptr>(
        jobs.size(), std::make_exception_ptr(platform::Failure(5792, "not converted while fuzzing")));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto in = fuzzing::scratch() / "in.docx";
  const auto out = fuzzing::scratch() / "out.docx";
  testsupport::writeFile(in, fuzzing::bytesOf(data, size));
  word::Application app;
  app.setConverter(std::make_shared<NoConverter>());
  try {
    auto document = app.Documents().Open(in.string());
    const std::string text = document->Content();
    document->Selection().Text("fuzz");
    document->SaveAs(out.string());
    auto saved = app.Documents().Open(out.string());
    (void)saved->Content();
  } catch (const platform::Failure&) {
    // Refusing the file is the expected outcome for most inputs.
  }
  return 0;
}
