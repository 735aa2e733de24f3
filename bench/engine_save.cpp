// Open + SaveAs of a document with a 10,000-row table, against the floor of
// any engine that parses and writes the document: unzip, parse and serialise
// word/document.xml with pugixml, zip again (other entries copied raw).
// Also prints the cost and size of each deflate level for the main part.
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "docx_builder.h"
#include "word/application.h"
#include "word/detail/deflated_part.h"
#include "word/detail/package.h"
#include "word/document.h"
#include "word/selection.h"

namespace {

double medianSeconds(int runs, const std::function<void()>& body) {
  body();  // warm-up
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    body();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

std::string run(const std::string& text) {
  return "<w:r><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/><w:sz w:val=\"20\"/></w:rPr><w:t>" + text +
         "</w:t></w:r>";
}

std::string tableDocument(int rows) {
  std::string body = "<w:p>" + run("Lines:") + "</w:p><w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>";
  for (int r = 0; r < rows; ++r) {
    body += "<w:tr w:rsidR=\"00A1B2C3\">";
    const std::string cells[] = {std::to_string(r + 1), "Item " + std::to_string(r + 1), std::to_string(r % 17),
                                 std::to_string(r * 3 % 1000) + ",50", "C" + std::to_string(r * 7919 % 100000)};
    for (const std::string& text : cells) {
      body += "<w:tc><w:tcPr><w:tcW w:w=\"1800\" w:type=\"dxa\"/></w:tcPr><w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr>" +
              run(text) + "</w:p></w:tc>";
    }
    body += "</w:tr>";
  }
  return body + "</w:tbl><w:p>" + run("End") + "</w:p>";
}

struct StringWriter : pugi::xml_writer {
  std::string bytes;
  void write(const void* data, std::size_t size) override { bytes.append(static_cast<const char*>(data), size); }
};

void passThrough(const std::string& in, const std::string& out) {
  int error = 0;
  zip_t* source = zip_open(in.c_str(), ZIP_RDONLY, &error);
  const auto main = static_cast<zip_uint64_t>(zip_name_locate(source, "word/document.xml", 0));
  zip_stat_t stat;
  zip_stat_index(source, main, 0, &stat);
  std::string xml(stat.size, '\0');
  zip_file_t* file = zip_fopen_index(source, main, 0);
  zip_fread(file, xml.data(), stat.size);
  zip_fclose(file);
  pugi::xml_document doc;
  doc.load_buffer_inplace(xml.data(), xml.size(),
                          pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration);
  StringWriter writer;
  doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
  zip_t* target = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(zip_get_num_entries(source, 0)); ++i) {
    zip_source_t* s = i == main ? zip_source_buffer(target, writer.bytes.data(), writer.bytes.size(), 0)
                                : zip_source_zip(target, source, i, ZIP_FL_COMPRESSED, 0, -1);
    const zip_int64_t added = zip_file_add(target, zip_get_name(source, i, 0), s, ZIP_FL_ENC_UTF_8);
    if (i == main) zip_set_file_compression(target, static_cast<zip_uint64_t>(added), ZIP_CM_DEFLATE, 6);
  }
  zip_close(target);
  zip_discard(source);
}

}  // namespace

int main() {
  testsupport::TempDir dir;
  const std::string in = (dir / "table.docx").string();
  const std::string out = (dir / "out.docx").string();
  testsupport::writeDocx(in, tableDocument(10000));
  const int runs = 7;

  const double floor = medianSeconds(runs, [&] { passThrough(in, out); });
  word::Application app;
  const double unchanged = medianSeconds(runs, [&] {
    auto document = app.Documents().Open(in);
    document->SaveAs(out);
    document->Close(0);
  });
  const double edited = medianSeconds(runs, [&] {
    auto document = app.Documents().Open(in);
    document->Selection().Text("x");  // the main part must be serialised again
    document->SaveAs(out);
    document->Close(0);
  });
  std::printf("10,000-row table, %zu bytes of document.xml\n",
              testsupport::readPackage(in).at("word/document.xml").size());
  std::printf("floor (parse + serialise + zip, deflate 6): %8.1f ms\n", floor * 1e3);
  std::printf("engine open + SaveAs, unchanged:             %8.1f ms  ratio %.2f\n", unchanged * 1e3,
              unchanged / floor);
  std::printf("engine open + edit + SaveAs:                 %8.1f ms  ratio %.2f (target <= 1.5)\n", edited * 1e3,
              edited / floor);

  const word::detail::Package package = word::detail::Package::open(in);
  const std::string xml = package.readMainPart();
  for (int level : {1, 4, 6, 7, 9}) {
    std::size_t size = 0;
    const double seconds = medianSeconds(runs, [&] {
      word::detail::DeflatedPart part(level);
      part.write(xml.data(), xml.size());
      part.finish();
      size = package.write(&part).size();
    });
    std::printf("deflate level %d: %7.1f ms, package %zu bytes\n", level, seconds * 1e3, size);
  }
  return 0;
}
