// Fields.Update through the engine on a document of N fields, one a
// paragraph: every kind the update computes mixed (dates, properties,
// variables, IF with a nested field, REF, SEQ, QUOTE, formulas, and a PAGE it
// leaves), against N formula fields alone. Prints the cost per field at
// 1,000 and 10,000 fields, the mixed/formula ratio (target <= 1.5) and the
// 10,000/1,000 ratio of the per-field cost (linear: about 1).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "docx_builder.h"
#include "word/application.h"
#include "word/document.h"
#include "word/fields.h"

namespace {

std::string field(const std::string& code, const std::string& result) {
  return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> " +
         testsupport::xmlEscape(code) +
         " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
         "<w:r><w:t>" +
         testsupport::xmlEscape(result) + "</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

std::string nestedIf() {
  return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> IF "
         "</w:instrText></w:r>" +
         field("DOCVARIABLE Ville", "x") +
         "<w:r><w:instrText xml:space=\"preserve\"> = \"Ly*\" \"oui\" \"non\" </w:instrText></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>x</w:t></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

std::string mixedField(int i) {
  switch (i % 12) {
    case 0: return field("DATE \\@ \"dddd d MMMM yyyy\"", "x");
    case 1: return field("TIME \\@ \"HH:mm\"", "x");
    case 2: return field("AUTHOR \\* Upper", "x");
    case 3: return field("DOCPROPERTY Company", "x");
    case 4: return nestedIf();
    case 5: return field("USERNAME", "x");
    case 6: return field("FILENAME \\p", "x");
    case 7: return field("QUOTE \"jean dupont\" \\* Caps", "x");
    case 8: return field("REF Nom \\h", "x");
    case 9: return field("SEQ Ligne \\* roman", "x");
    case 10: return field("PAGE", "1");
    default: return field("=" + std::to_string(i) + ",5*2 \\# \"# ##0,00\"", "x");
  }
}

std::string formulaField(int i) { return field("=" + std::to_string(i) + ",5*2 \\# \"# ##0,00\"", "x"); }

const std::map<std::string, std::string> kParts = {
    {"docProps/core.xml",
     "<?xml version=\"1.0\"?><cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
     "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:creator>Marie Curie</dc:creator>"
     "</cp:coreProperties>"},
    {"docProps/app.xml",
     "<?xml version=\"1.0\"?><Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
     "extended-properties\"><Company>Atelier Sud</Company></Properties>"},
    {"word/settings.xml",
     "<?xml version=\"1.0\"?><w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
     "<w:docVars><w:docVar w:name=\"Ville\" w:val=\"Lyon\"/></w:docVars></w:settings>"}};

// Nanoseconds per field of one update, the fastest of a few runs.
double updateCost(int count, bool mixed) {
  testsupport::TempDir dir;
  std::string body =
      "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"Nom\"/><w:r><w:t>Durand</w:t></w:r>"
      "<w:bookmarkEnd w:id=\"0\"/></w:p>";
  for (int i = 0; i < count; ++i) body += "<w:p>" + (mixed ? mixedField(i) : formulaField(i)) + "</w:p>";
  testsupport::writeDocx(dir / "fields.docx", body, mixed ? kParts : std::map<std::string, std::string>{});
  double best = 1e300;
  for (int run = 0; run < 5; ++run) {
    word::Application app;
    auto document = app.Documents().Open((dir / "fields.docx").string());
    const auto start = std::chrono::steady_clock::now();
    document->Fields().Update();
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, ns / count);
    document->Close(0);
  }
  return best;
}

}  // namespace

int main() {
  const double formulaSmall = updateCost(1000, false);
  const double formulaLarge = updateCost(10000, false);
  const double mixedSmall = updateCost(1000, true);
  const double mixedLarge = updateCost(10000, true);
  std::printf("Fields.Update per field:  formulas %8.0f ns at 1,000  %8.0f ns at 10,000  (10,000/1,000 %.2f)\n",
              formulaSmall, formulaLarge, formulaLarge / formulaSmall);
  std::printf("                          mixed    %8.0f ns at 1,000  %8.0f ns at 10,000  (10,000/1,000 %.2f)\n",
              mixedSmall, mixedLarge, mixedLarge / mixedSmall);
  std::printf("mixed / formulas at 10,000: %.2f (target <= 1.5)\n", mixedLarge / formulaLarge);
  return 0;
}
