// The engine's memory for a large document, as a multiple of its XML: the
// peak resident memory that opening a document adds, then reading its text,
// searching it, editing it and saving it, divided by the size of its
// word/document.xml. Paragraph text and a large table are measured apart.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "docx_builder.h"
#include "word/application.h"
#include "word/document.h"
#include "word/find.h"
#include "word/selection.h"

namespace {

// Kilobytes of a /proc/self/status line ("VmHWM:", "VmRSS:").
long statusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
  }
  return -1;
}

// The peak so far is forgotten: from now on VmHWM measures anew.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string run(const std::string& text) {
  return "<w:r><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/><w:sz w:val=\"20\"/></w:rPr><w:t>" + text +
         "</w:t></w:r>";
}

std::string paragraphs(int count) {
  std::string body;
  for (int i = 0; i < count; ++i) {
    body += "<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr>" + run("Paragraph " + std::to_string(i) + " of the report, ") +
            run("with a keyword $$Client:Name$$ and some more text to read.") + "</w:p>";
  }
  return body;
}

std::string table(int rows) {
  std::string body = "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>";
  for (int r = 0; r < rows; ++r) {
    body += "<w:tr>";
    for (int c = 0; c < 5; ++c) {
      body += "<w:tc><w:tcPr><w:tcW w:w=\"1800\" w:type=\"dxa\"/></w:tcPr><w:p>" +
              run("R" + std::to_string(r) + "C" + std::to_string(c)) + "</w:p></w:tc>";
    }
    body += "</w:tr>";
  }
  return body + "</w:tbl><w:p>" + run("$$Client:Name$$") + "</w:p>";
}

void measure(const char* name, const std::string& body, const testsupport::TempDir& dir) {
  const auto source = dir / (std::string(name) + ".docx");
  std::size_t xmlBytes = 0;
  {
    const std::string xml = testsupport::documentXml(body);
    xmlBytes = xml.size();
    testsupport::writeDocxWithDocument(source, xml);
  }
  ::malloc_trim(0);  // what earlier measures freed goes back first
  const long before = statusKilobytes("VmRSS:");
  resetPeak();
  {
    word::Application app;
    auto document = app.Documents().Open(source.string());
    const std::size_t characters = document->Content().size();
    word::Find& find = document->Selection().Find();
    find.Text("($$)Client:Name($$)");
    find.MatchWildcards(true);
    word::ExecuteOptions options;
    options.Forward = true;
    options.Format = false;
    options.Wrap = 0;
    if (find.Execute(options)) document->Selection().Text("Ann");
    document->SaveAs((dir / "saved.docx").string());
    std::printf("%-10s %7.1f MB of XML, %9zu characters: ", name, static_cast<double>(xmlBytes) / 1e6, characters);
  }
  const long peak = statusKilobytes("VmHWM:");
  const double added = static_cast<double>(peak - before) * 1024.0;
  std::printf("peak %7.1f MB above the start, %.1f x the XML\n", added / 1e6, added / static_cast<double>(xmlBytes));
}

}  // namespace

int main() {
  testsupport::TempDir dir;
  std::printf("engine memory: the peak resident memory of open + read + find + edit + save, over the XML's size\n");
  measure("paragraphs", paragraphs(200'000), dir);
  measure("table", table(100'000), dir);
  return 0;
}
