// In-process merges for the peers' harness:
//   bench_merger_inproc TEMPLATE VALUES.xml OUT N WARMUP
// reads the value document once, runs WARMUP untimed and N timed merges
// (value document handed over, template opened, merged, saved, closed) and
// prints {"times":[seconds,...]} as its last line. Exit 1 when a merge
// showed a message.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "merger/xml_parser.h"
#include "platform/message_box.h"
#include "word/application.h"

namespace {

// Each merge takes over its own value document, parsed from the text before
// the clock starts, as `talvero merge` hands over the document it parsed.
double mergeOnce(const std::string& templatePath, const std::string& text, const std::string& outPath,
                 const std::shared_ptr<word::Application>& application, platform::MessageBox& box) {
  merger::ValueDocument values;
  values.load(text);
  const auto start = std::chrono::steady_clock::now();
  merger::XmlParser parser(box);
  parser.wo(application);
  parser.word_filename(templatePath);
  parser.xDoc(std::move(values));
  parser.save_as_location(outPath);
  parser.find_replace_in_Word();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s TEMPLATE VALUES.xml OUT N WARMUP\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  const std::string values = read.str();
  if (!in || !merger::ValueDocument().load(values)) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 1;
  }
  platform::ConsoleMessageBox console;
  platform::CountingMessageBox box(console);
  auto application = std::make_shared<word::Application>();
  const int runs = std::atoi(argv[4]);
  const int warmups = std::atoi(argv[5]);
  for (int i = 0; i < warmups; ++i) mergeOnce(argv[1], values, argv[3], application, box);
  std::string times;
  for (int i = 0; i < runs; ++i) {
    if (i) times += ",";
    times += std::to_string(mergeOnce(argv[1], values, argv[3], application, box));
  }
  std::printf("{\"times\": [%s]}\n", times.c_str());
  return box.count() == 0 ? 0 : 1;
}
