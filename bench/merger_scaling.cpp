// Per-record cost of a merge at 1,000, 10,000 and 30,000 records, from one
// run, with the ratios that show any step growing faster than the records:
//   bench_merger_scaling [TEMPLATE [RUNS]]
// The template has 50 fields, then a 5-column table whose row 2 holds
// $$Line:Id$$ ... $$Line:Code$$ above a totals row. Without TEMPLATE it is
// made here; the peers' benchmark makes one of the same shape (templates/
// ours.docx), for a side-by-side comparison. The value documents are made
// here in the shape of the peers' ones.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "docx_builder.h"
#include "merger/xml_parser.h"
#include "platform/message_box.h"
#include "platform/temp_files.h"
#include "template/xml_text.h"
#include "word/application.h"

namespace {

std::string valueDocument(int records) {
  std::string xml = "<values>";
  char buffer[256];
  for (int i = 1; i <= 50; ++i) {
    std::snprintf(buffer, sizeof buffer, "<field name=\"Doc:Field%02d\" value=\"Value %02d\"/>", i, i);
    xml += buffer;
  }
  xml += "<field name=\"Doc:TotalQty\" value=\"123\"/><field name=\"Doc:TotalAmount\" value=\"456.78\"/><table>";
  const char* names[] = {"Id", "Name", "Qty", "Price", "Code"};
  for (int n = 0; n < records; ++n) {
    std::snprintf(buffer, sizeof buffer, "%d|Item %05d|%d|%.2f|C%03d", n + 1, n, n * 7 % 100 + 1,
                  (n * 37) % 10000 / 100.0, n % 1000);
    std::string fields = buffer;
    xml += "<row>";
    for (int k = 0; k < 5; ++k) {
      const std::size_t bar = fields.find('|');
      xml += "<cell name=\"Line:" + std::string(names[k]) + "\" value=\"" + fields.substr(0, bar) + "\" numCol=\"" +
             std::to_string(k + 1) + "\" numRow=\"" + std::to_string(n + 2) + "\"/>";
      fields.erase(0, bar == std::string::npos ? fields.size() : bar + 1);
    }
    xml += "</row>";
  }
  return xml + "</table></values>";
}

double medianMergeSeconds(const std::string& templatePath, int records, int runs, platform::MessageBox& box) {
  pugi::xml_document values;
  templating::loadXml(values, valueDocument(records));
  auto application = std::make_shared<word::Application>();
  const platform::PrivateFolder folder("bench-merger-");
  const std::string out = folder / "scaling.docx";
  std::vector<double> times;
  for (int i = 0; i <= runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    merger::XmlParser parser(box);
    parser.wo(application);
    parser.word_filename(templatePath);
    parser.xDoc(values);
    parser.save_as_location(out);
    parser.find_replace_in_Word();
    if (i) times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::filesystem::remove(out);
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The peers' template in this engine's keywords, written at `path`.
void writeTemplate(const std::string& path) {
  std::string body = testsupport::p("Benchmark template");
  char buffer[64];
  for (int i = 1; i <= 50; ++i) {
    std::snprintf(buffer, sizeof buffer, "Field %02d: $$Doc:Field%02d$$", i, i);
    body += testsupport::p(buffer);
  }
  body += testsupport::p("Lines:$$table condition=\"Line:Order=Order:Id\"$$");
  body += testsupport::table({{"Id", "Name", "Qty", "Price", "Code"},
                              {"$$Line:Id$$", "$$Line:Name$$", "$$Line:Qty$$", "$$Line:Price$$", "$$Line:Code$$"},
                              {"$$fin$$Total", "", "$$Doc:TotalQty$$", "", "$$Doc:TotalAmount$$"}});
  body += testsupport::p("End of document.");
  testsupport::writeDocx(path, body);
}

}  // namespace

int main(int argc, char** argv) {
  const platform::PrivateFolder folder("bench-merger-template-");
  std::string templatePath = argc > 1 ? argv[1] : folder / "template.docx";
  if (argc < 2) writeTemplate(templatePath);
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  platform::ConsoleMessageBox console;
  platform::CountingMessageBox box(console);
  const int sizes[] = {1000, 10000, 30000};
  double perRecord[3];
  std::printf("%8s %12s %16s\n", "records", "median s", "us per record");
  for (int i = 0; i < 3; ++i) {
    const double seconds = medianMergeSeconds(templatePath, sizes[i], runs, box);
    perRecord[i] = seconds / sizes[i];
    std::printf("%8d %12.4f %16.2f\n", sizes[i], seconds, perRecord[i] * 1e6);
  }
  std::printf("per-record cost 10000/1000: %.2f   30000/1000: %.2f (target <= 1.2)\n", perRecord[1] / perRecord[0],
              perRecord[2] / perRecord[0]);
  return box.count() == 0 ? 0 : 1;
}
