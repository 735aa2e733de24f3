// A merge whose 100 field keywords stand in page headers and footers, against
// the same merge with those keywords in the main text, from one run:
//   bench_merger_stories [RUNS]
// Both templates hold the same table block, filled with 10,000 records, and
// take the same value document; the ratio of their median times shows what
// reading the other stories costs (target <= 1.1).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "docx_builder.h"
#include "merger/value_document.h"
#include "merger/xml_parser.h"
#include "platform/message_box.h"
#include "platform/temp_files.h"
#include "story_docx.h"
#include "word/application.h"

namespace {

constexpr int kFields = 100;
constexpr int kRecords = 10000;

std::string fieldName(int i) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "Doc:Field%03d", i);
  return buffer;
}

std::string valueDocument() {
  std::string xml = "<values>";
  for (int i = 1; i <= kFields; ++i)
    xml += "<field name=\"" + fieldName(i) + "\" value=\"Value " + std::to_string(i) + "\"/>";
  xml += "<table>";
  char buffer[512];
  for (int n = 0; n < kRecords; ++n) {
    std::snprintf(buffer, sizeof buffer,
                  "<row><cell name=\"Line:Id\" value=\"%d\" numCol=\"1\" numRow=\"%d\"/>"
                  "<cell name=\"Line:Name\" value=\"Item %05d\" numCol=\"2\" numRow=\"%d\"/>"
                  "<cell name=\"Line:Price\" value=\"%.2f\" numCol=\"3\" numRow=\"%d\"/></row>",
                  n + 1, n + 2, n, n + 2, (n * 37) % 10000 / 100.0, n + 2);
    xml += buffer;
  }
  return xml + "</table></values>";
}

// The keywords' paragraphs, `from` to `to`.
std::string keywordParagraphs(int from, int to) {
  std::string xml;
  for (int i = from; i <= to; ++i) xml += testsupport::p("Field " + std::to_string(i) + ": $$" + fieldName(i) + "$$");
  return xml;
}

std::string tableBlock() {
  return testsupport::p("Lines:$$table condition=\"Line:Order=Order:Id\"$$") +
         testsupport::table(
             {{"Id", "Name", "Price"}, {"$$Line:Id$$", "$$Line:Name$$", "$$Line:Price$$"}, {"$$fin$$Total", "", ""}});
}

void writeTemplates(const std::string& inStories, const std::string& inMain) {
  testsupport::Stories stories;
  stories.main = testsupport::p("Benchmark template") + tableBlock() + testsupport::p("End of document.");
  stories.header = keywordParagraphs(1, 25);
  stories.footer = keywordParagraphs(26, 50);
  stories.firstHeader = keywordParagraphs(51, 75);
  stories.firstFooter = keywordParagraphs(76, 100);
  testsupport::writeStoriesDocx(inStories, stories);
  testsupport::Stories main;
  main.main = testsupport::p("Benchmark template") + keywordParagraphs(1, 50) + tableBlock() +
              keywordParagraphs(51, 100) + testsupport::p("End of document.");
  testsupport::writeStoriesDocx(inMain, main);
}

double mergeSeconds(const std::string& templatePath, const std::string& values, const std::string& out,
                    const std::shared_ptr<word::Application>& application, platform::MessageBox& box) {
  merger::ValueDocument document;
  document.load(values);
  const auto start = std::chrono::steady_clock::now();
  merger::XmlParser parser(box);
  parser.wo(application);
  parser.word_filename(templatePath);
  parser.xDoc(std::move(document));
  parser.save_as_location(out);
  parser.find_replace_in_Word();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const platform::PrivateFolder folder("bench-merger-stories-");
  const std::string inStories = folder / "stories.docx";
  const std::string inMain = folder / "main.docx";
  writeTemplates(inStories, inMain);
  const std::string values = valueDocument();
  platform::ConsoleMessageBox console;
  platform::CountingMessageBox box(console);
  auto application = std::make_shared<word::Application>();
  const std::string out = folder / "out.docx";
  mergeSeconds(inStories, values, out, application, box);  // warm-up
  std::vector<double> stories, main;
  // Alternated, so that both see the same machine.
  for (int i = 0; i < runs; ++i) {
    stories.push_back(mergeSeconds(inStories, values, out, application, box));
    main.push_back(mergeSeconds(inMain, values, out, application, box));
  }
  const double s = median(stories);
  const double m = median(main);
  std::printf("%d fields, %d records: keywords in headers and footers %.4f s, in the main text %.4f s\n", kFields,
              kRecords, s, m);
  std::printf("headers and footers / main text: %.3f (target <= 1.1)\n", s / m);
  return box.count() == 0 ? 0 : 1;
}
