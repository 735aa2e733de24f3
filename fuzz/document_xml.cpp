// document.xml of arbitrary bytes inside a valid package: scanned for its
// keywords as a generation scans a template, then edited and saved.
#include "fuzz_support.h"
#include "platform/failure.h"
#include "platform/message_box.h"
#include "recording_message_box.h"
#include "scanner/doc_parser.h"
#include "word/application.h"
#include "word/document.h"
#include "word/find.h"
#include "word/selection.h"

namespace {

void scan(const std::string& path, const std::shared_ptr<word::Application>& app) {
  testsupport::RecordingMessageBox box;
  scanner::DocParser parser(box);
  parser.wo(app);
  parser.templateFilenameLocation(path);
  parser.nomPage("Order");
  parser.idPage("1");
  parser.parser();
  (void)parser.getXMLDoc();
}

// Replaces every keyword by a value and saves, as a merge does.
void fill(const std::string& path, const std::string& out, word::Application& app) {
  auto document = app.Documents().Open(path);
  word::Find& find = document->Selection().Find();
  find.Text("($$)?*($$)");
  find.MatchWildcards(true);
  word::ExecuteOptions options;
  options.Forward = true;
  options.Format = false;
  options.Wrap = 0;
  for (int i = 0; i < 64 && find.Execute(options); ++i) document->Selection().Text("value\r\nline");
  document->SaveAs(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto in = fuzzing::scratch() / "template.docx";
  testsupport::writeDocxWithDocument(in, fuzzing::bytesOf(data, size));
  auto app = std::make_shared<word::Application>();
  scan(in.string(), app);
  try {
    fill(in.string(), (fuzzing::scratch() / "filled.docx").string(), *app);
  } catch (const platform::Failure&) {
    // A document the engine refuses, or an edit it refuses.
  }
  return 0;
}
