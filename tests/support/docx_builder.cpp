#include "docx_builder.h"

#include <zip.h>

#include <cstdlib>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace {

const char* kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "</Types>";

const char* kRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";

const char* kDocumentRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";

const char* kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
    "</w:styles>";

}  // namespace

std::string xmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string p(const std::string& text) {
  std::string runs;
  std::string pending;
  auto flush = [&] {
    if (!pending.empty()) runs += "<w:r><w:t xml:space=\"preserve\">" + xmlEscape(pending) + "</w:t></w:r>";
    pending.clear();
  };
  for (char c : text) {
    if (c == '\t') {
      flush();
      runs += "<w:r><w:tab/></w:r>";
    } else {
      pending += c;
    }
  }
  flush();
  return "<w:p>" + runs + "</w:p>";
}

std::string table(const std::vector<std::vector<std::string>>& rows) {
  std::size_t columns = 0;
  for (const auto& row : rows) columns = std::max(columns, row.size());
  std::string xml =
      "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid>";
  for (std::size_t c = 0; c < columns; ++c) xml += "<w:gridCol w:w=\"1800\"/>";
  xml += "</w:tblGrid>";
  for (const auto& row : rows) {
    xml += "<w:tr>";
    for (const auto& text : row)
      xml += "<w:tc><w:tcPr><w:tcW w:w=\"1800\" w:type=\"dxa\"/></w:tcPr>" + p(text) + "</w:tc>";
    xml += "</w:tr>";
  }
  return xml + "</w:tbl>";
}

std::string documentXml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<w:body>" +
         body +
         "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
         "<w:pgMar w:top=\"1417\" w:right=\"1417\" w:bottom=\"1417\" w:left=\"1417\" w:header=\"708\" "
         "w:footer=\"708\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
}

void writeDocxWithDocument(const std::filesystem::path& path, const std::string& document,
                           const std::map<std::string, std::string>& extraParts) {
  std::map<std::string, std::string> parts = {
      {"[Content_Types].xml", kContentTypes},
      {"_rels/.rels", kRels},
      {"word/_rels/document.xml.rels", kDocumentRels},
      {"word/styles.xml", kStyles},
      {"word/document.xml", document},
  };
  for (const auto& [name, bytes] : extraParts) parts[name] = bytes;

  std::filesystem::remove(path);
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("cannot create " + path.string());
  // [Content_Types].xml first, as Word writes it.
  std::vector<std::string> order = {"[Content_Types].xml"};
  for (const auto& entry : parts) {
    if (entry.first != "[Content_Types].xml") order.push_back(entry.first);
  }
  for (const auto& name : order) {
    const std::string& bytes = parts[name];
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_discard(archive);
      throw std::runtime_error("cannot add " + name);
    }
  }
  if (zip_close(archive) != 0) throw std::runtime_error("cannot write " + path.string());
}

void writeDocx(const std::filesystem::path& path, const std::string& body,
               const std::map<std::string, std::string>& extraParts) {
  writeDocxWithDocument(path, documentXml(body), extraParts);
}

std::map<std::string, std::string> readPackage(const std::filesystem::path& path) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive) throw std::runtime_error("cannot open " + path.string());
  std::map<std::string, std::string> parts;
  const auto count = static_cast<zip_uint64_t>(zip_get_num_entries(archive, 0));
  for (zip_uint64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, i, 0, &stat);
    std::string bytes(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(archive, i, 0);
    if (!file) continue;
    if (stat.size) zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    parts[stat.name] = bytes;
  }
  zip_discard(archive);
  return parts;
}

std::string rawEntry(const std::filesystem::path& path, const std::string& name) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive) throw std::runtime_error("cannot open " + path.string());
  zip_int64_t index = zip_name_locate(archive, name.c_str(), 0);
  std::string bytes;
  zip_stat_t stat;
  if (index >= 0 && zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) == 0) {
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), ZIP_FL_COMPRESSED);
    bytes.assign(stat.comp_size, '\0');
    if (file && stat.comp_size) zip_fread(file, bytes.data(), stat.comp_size);
    if (file) zip_fclose(file);
  }
  zip_discard(archive);
  return bytes;
}

namespace {
void collectText(const pugi::xml_node& node, std::string& out) {
  for (pugi::xml_node child : node.children()) {
    std::string name = child.name();
    if (name == "w:t") {
      out += child.text().get();
    } else if (name == "w:tab") {
      out += "\t";
    } else if (name == "w:br" || name == "w:cr") {
      out += "\v";
    } else if (name == "w:delText" || name == "w:instrText") {
      // not visible
    } else {
      collectText(child, out);
      if (name == "w:p") out += "\n";
    }
  }
}
}  // namespace

std::string visibleText(const std::filesystem::path& docx) {
  std::string document = readPackage(docx).at("word/document.xml");
  pugi::xml_document xml;
  // A run holding only blanks is text too.
  xml.load_buffer(document.data(), document.size(), pugi::parse_default | pugi::parse_ws_pcdata);
  std::string out;
  collectText(xml.child("w:document").child("w:body"), out);
  return out;
}

std::filesystem::path sourceDir() {
  const char* dir = std::getenv("TALVERO_SOURCE_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::path(TALVERO_SOURCE_DIR_DEFAULT);
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace testsupport
