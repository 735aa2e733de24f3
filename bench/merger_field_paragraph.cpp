// The merge of a template whose one paragraph holds many fields, one after
// the other or each nested in the code of the next, at 2,000 and at 8,000
// fields: the ratio of the times (4 for work that grows as the fields)
// shows whether a step grows faster than the paragraph.
//   bench_merger_field_paragraph [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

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
    paragraph += mark("begin") + instruction(" IF " + number + " = " + number + " \"yes\" \"no\" ") + mark("separate") +
                 kResult + mark("end");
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

// One merge of a template at a time, each in the same application.
class Merges {
 public:
  Merges(const std::string& paragraph, platform::MessageBox& box) : box_(box) {
    testsupport::writeDocx(path_, paragraph);
    templating::loadXml(values_, "<values/>");
  }

  double seconds() {
    const auto start = std::chrono::steady_clock::now();
    merger::XmlParser parser(box_);
    parser.wo(application_);
    parser.word_filename(path_.string());
    parser.xDoc(values_);
    parser.save_as_location((dir_ / "merged.docx").string());
    parser.find_replace_in_Word();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

 private:
  platform::MessageBox& box_;
  const testsupport::TempDir dir_;
  const std::filesystem::path path_ = dir_ / "fields.docx";
  pugi::xml_document values_;
  std::shared_ptr<word::Application> application_ = std::make_shared<word::Application>();
};

// The fastest of `runs` merges of each size, the ones least disturbed by
// other work; the sizes take turns, so that a change of load weighs on both.
void compare(const char* shape, std::string (*paragraph)(int), int runs, platform::MessageBox& box) {
  Merges small(paragraph(2000), box);
  Merges large(paragraph(8000), box);
  double smallest = 1e9;
  double largest = 1e9;
  for (int i = 0; i < runs; ++i) {
    smallest = std::min(smallest, small.seconds());
    largest = std::min(largest, large.seconds());
  }
  std::printf("%-10s 2,000 fields %8.3f s   8,000 fields %8.3f s   ratio %.2f (target at most 4)\n", shape, smallest,
              largest, largest / smallest);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  platform::ConsoleMessageBox console;
  platform::CountingMessageBox box(console);
  std::printf("Merge of a template with many fields in one paragraph, fastest of %d runs\n", runs);
  compare("sequential", sequential, runs, box);
  compare("nested", nested, runs, box);
  return box.count() == 0 ? 0 : 1;
}
