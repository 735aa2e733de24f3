// The merge of a template whose one paragraph holds many fields, one after
// the other or each nested in the code of the next, at 2,000 and at 8,000
// fields: the ratio of the times (4 for work that grows as the fields)
// shows whether a step grows faster than the paragraph.
//   bench_merger_field_paragraph [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "docx_builder.h"
#include "merger/xml_parser.h"
#include "platform/message_box.h"
#include "template/xml_text.h"
#include "word/application.h"

namespace {

std::string instruction(const std::string& code) {
  return "<w:r><w:instrText xml:space=\"preserve\">" + code + "</w:instrText></w:r>";
}

std::string mark(const char* type) { return "<w:r><w:fldChar w:fldCharType=\"" + std::string(type) + "\"/></w:r>"; }

const std::string kResult = "<w:r><w:t>?</w:t></w:r>";

// { IF n = n "yes" "no" } `count` times.
std::string sequential(int count) {
  std::string paragraph = "<w:p>";
  for (int n = 0; n < count; ++n) {
    const std::string number = std::to_string(n);
    paragraph += mark("begin") + instruction(" IF " + number + " = " + number + " \"yes\" \"no\" ") +
                 mark("separate") + kResult + mark("end");
  }
  return paragraph + "</w:p>";
}

// { IF { IF ... = 1 "1" "0" } = 1 "1" "0" }, `count` deep.
std::string nested(int count) {
  std::string paragraph = "<w:p>";
  for (int n = 1; n < count; ++n) paragraph += mark("begin") + instruction(" IF ");
  paragraph += mark("begin") + instruction(" IF 1 = 1 \"1\" \"0\" ") + mark("separate") + kResult + mark("end");
  for (int n = 1; n < count; ++n) {
    paragraph += instruction(" = 1 \"1\" \"0\" ") + mark("separate") + kResult + mark("end");
  }
  return paragraph + "</w:p>";
}

double mergeSeconds(const std::string& paragraph, int runs, platform::MessageBox& box) {
  const testsupport::TempDir dir;
  const auto path = dir / "fields.docx";
  testsupport::writeDocx(path, paragraph);
  pugi::xml_document values;
  templating::loadXml(values, "<values/>");
  auto application = std::make_shared<word::Application>();
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    merger::XmlParser parser(box);
    parser.wo(application);
    parser.word_filename(path.string());
    parser.xDoc(values);
    parser.save_as_location((dir / "merged.docx").string());
    parser.find_replace_in_Word();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void compare(const char* shape, std::string (*paragraph)(int), int runs, platform::MessageBox& box) {
  const double small = mergeSeconds(paragraph(2000), runs, box);
  const double large = mergeSeconds(paragraph(8000), runs, box);
  std::printf("%-10s 2,000 fields %8.3f s   8,000 fields %8.3f s   ratio %.2f (target at most 4)\n", shape, small,
              large, large / small);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  platform::ConsoleMessageBox console;
  platform::CountingMessageBox box(console);
  std::printf("Merge of a template with many fields in one paragraph, median of %d runs\n", runs);
  compare("sequential", sequential, runs, box);
  compare("nested", nested, runs, box);
  return box.count() == 0 ? 0 : 1;
}
