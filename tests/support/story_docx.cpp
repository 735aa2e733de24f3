/*
 * Builds the XML of a Word package by joining strings and hands the parts to
 * writeDocxWithDocument. Each story with content becomes either a part of its own (headers,
 * footers, notes) or a run in the body (the text box). A part takes three matching entries, its
 * XML, a relationship and a content type, and the body then refers to it by relationship id or
 * note id. The body is therefore assembled last, and story content goes in as markup, unescaped.
 */
#include "story_docx.h"

#include <map>
#include <utility>
#include <vector>

#include "docx_builder.h"

namespace testsupport {

namespace {

const char* kNamespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\"";

// Both bases are completed by the same word: "footer" gives the relationship type ending in
// "/footer" and the content type ending in "footer+xml".
const char* kRelationshipBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const char* kContentTypeBase = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

// Returns a run, so it has to stand inside a paragraph. A reader that knows wps takes the Choice
// and others take the Fallback, so both carry the same content. The sizes agree as well: 2400000
// by 600000 EMU, at 12700 to the point, is about 189 by 47 points.
std::string textBox(const std::string& content) {
  return "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing>"
         "<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"2400000\" cy=\"600000\"/>"
         "<wp:docPr id=\"1\" name=\"Box 1\"/><a:graphic>"
         "<a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp>"
         "<wps:cNvSpPr txBox=\"1\"/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"2400000\" cy=\"600000\"/>"
         "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></wps:spPr><wps:txbx><w:txbxContent>" +
         content +
         "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:inline></w:drawing>"
         "</mc:Choice><mc:Fallback><w:pict><v:shape id=\"Box1\" style=\"width:189pt;height:47pt\"><v:textbox>"
         "<w:txbxContent>" +
         content + "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>";
}

// The note with id 1 is the one the body's reference names, so the two ids must stay equal. The
// separator, the rule drawn above the notes, is a note too and takes the id -1 to keep clear of
// it.
std::string notes(const char* root, const char* note, const std::string& content) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:") + root + " " + kNamespaces +
         "><w:" + note + " w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:" + note +
         "><w:" + note + " w:id=\"1\">" + content + "</w:" + note + "></w:" + root + ">";
}

}  // namespace

void writeStoriesDocx(const std::filesystem::path& path, const Stories& stories) {
  std::map<std::string, std::string> parts;
  std::string rels = std::string(
                         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"rIdStyles\" Type=\"") +
                     kRelationshipBase + "styles\" Target=\"styles.xml\"/>";
  std::string overrides;
  // Registers one part in all three places at once; a part lacking its relationship or its content
  // type would not be recognised by a reader. It appends to rels and overrides, so every call must
  // precede the lines that close those two strings.
  auto addPart = [&](const std::string& id, const std::string& type, const std::string& file, std::string xml) {
    rels += "<Relationship Id=\"" + id + "\" Type=\"" + kRelationshipBase + type + "\" Target=\"" + file + "\"/>";
    overrides += "<Override PartName=\"/word/" + file + "\" ContentType=\"" + kContentTypeBase + type + "+xml\"/>";
    parts["word/" + file] = std::move(xml);
  };

  std::string references;
  const std::vector<std::pair<const char*, const std::string*>> kinds = {
      {"header even", &stories.evenHeader},   {"header default", &stories.header},
      {"footer even", &stories.evenFooter},   {"footer default", &stories.footer},
      {"header first", &stories.firstHeader}, {"footer first", &stories.firstFooter}};
  // One counter serves headers and footers and skips empty stories, which keeps ids and file names
  // unique. With only header and footer set, the parts are header1.xml (rIdHf1) and footer2.xml
  // (rIdHf2).
  int number = 0;
  for (const auto& [kind, content] : kinds) {
    if (content->empty()) continue;
    // "header" and "footer" both have six letters, so the split is fixed: "header even" gives
    // "header" and, from position 7, "even". A new entry in kinds must keep that shape.
    const std::string what = std::string(kind).substr(0, 6);
    const std::string type = std::string(kind).substr(7);
    const std::string id = "rIdHf" + std::to_string(++number);
    const std::string file = what + std::to_string(number) + ".xml";
    const char* root = what == "header" ? "hdr" : "ftr";
    addPart(id, what, file,
            std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:") + root + " " +
                kNamespaces + ">" + *content + "</w:" + root + ">");
    references += "<w:" + what + "Reference w:type=\"" + type + "\" r:id=\"" + id + "\"/>";
  }
  // Collects runs only; the paragraph around them is added with the body, and only if there are
  // some.
  std::string holder;
  if (!stories.footnote.empty()) {
    addPart("rIdFootnotes", "footnotes", "footnotes.xml", notes("footnotes", "footnote", stories.footnote));
    holder += "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:footnoteReference w:id=\"1\"/></w:r>";
  }
  if (!stories.endnote.empty()) {
    addPart("rIdEndnotes", "endnotes", "endnotes.xml", notes("endnotes", "endnote", stories.endnote));
    holder += "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:endnoteReference w:id=\"1\"/></w:r>";
  }
  if (!stories.textBox.empty()) holder += textBox(stories.textBox);
  parts["word/_rels/document.xml.rels"] = rels + "</Relationships>";
  parts["[Content_Types].xml"] =
      std::string(
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/word/document.xml\" ContentType=\"") +
      kContentTypeBase + "document.main+xml\"/><Override PartName=\"/word/styles.xml\" ContentType=\"" +
      kContentTypeBase + "styles+xml\"/>" + overrides + "</Types>";
  // The section properties close the body, and their children follow the schema's order:
  // references, page size, then titlePg. Without titlePg a reader ignores the first-page header
  // and footer, so it is written as soon as either has content.
  const std::string document =
      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document ") + kNamespaces +
      "><w:body>" + stories.main + (holder.empty() ? std::string() : "<w:p>" + holder + "</w:p>") + "<w:sectPr>" +
      references + "<w:pgSz w:w=\"11906\" w:h=\"16838\"/>" +
      (stories.firstHeader.empty() && stories.firstFooter.empty() ? "" : "<w:titlePg/>") +
      "</w:sectPr></w:body></w:document>";
  writeDocxWithDocument(path, document, parts);
}

}  // namespace testsupport
