// Fields.Update over a whole document: headers, footers, notes and text
// boxes, nested fields from the inside out, locked and layout-bound fields
// left alone, at the moment the application's user settings give.
#include <gmock/gmock.h>

#include <chrono>
#include <cstdlib>

#include "word/fields.h"
#include "word_engine_fixture.h"

using testing::HasSubstr;
using testing::Not;
using wordtest::run;

namespace {

// Builds a complex field in five runs: begin, the code with a blank on each side, separate, one
// result run, end. `begin` goes unescaped into the attribute value, so a caller can close the
// quote and append attributes of its own; the lock test passes `begin" w:fldLock="true` that way.
std::string field(const std::string& code, const std::string& result, const std::string& begin = "begin") {
  return "<w:r><w:fldChar w:fldCharType=\"" + begin + "\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> " + code +
         " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run(result) +
         "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

// A field whose code holds another field.
std::string nested(const std::string& before, const std::string& inner, const std::string& after,
                   const std::string& result) {
  // The inner field stands between two instruction runs and before the separator, which makes it
  // part of the outer field's code. Placed after the separator it would be part of the old result
  // instead.
  return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> " + before +
         " </w:instrText></w:r>" + inner + "<w:r><w:instrText xml:space=\"preserve\"> " + after +
         " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run(result) +
         "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

// A header, notes or settings part is an XML document of its own, so its root must declare the w
// prefix that field() and run() write without a declaration.
const std::string kNamespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\"";

std::string story(const std::string& root, const std::string& content) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:" + root + " " + kNamespaces + ">" + content +
         "</w:" + root + ">";
}

// Pins the clock, user name, locale and time zone, so that dates and names in the expected texts
// stay constant whatever machine and day the tests run on.
class FieldStories : public wordtest::EngineTest {
 protected:
  // Settings go to the application before a test body opens its document. The clock gives 18
  // December 2026, 9:00 UTC, which is 10:00 in Paris: the same day either way, so the zone cannot
  // shift an expected date.
  FieldStories() {
    word::UserSettings settings;
    settings.now = [] { return std::chrono::sys_days(std::chrono::year(2026) / 12 / 18) + std::chrono::hours(9); };
    settings.userName = "Jean Dupont";
    settings.locale = "fr_FR";
    settings.timeZone = "Europe/Paris";
    app.setUserSettings(settings);
  }

  // Saves the open document again on each call, then unpacks the file and returns one part of it.
  // This reads what was written to disk, not what the engine holds in memory.
  std::string savedPart(const std::string& name) {
    const auto path = dir / "saved.docx";
    document->SaveAs(path.string());
    return testsupport::readPackage(path).at(name);
  }
};

TEST_F(FieldStories, HeadersFootersAndNotesAreUpdated) {
  // Each story gets a field whose stored result differs from the recalculated one, apart from
  // PAGE, whose number must stay. The main text holds no field, so the changes checked below come
  // from the other stories.
  const std::map<std::string, std::string> parts = {
      {"word/header1.xml", story("hdr", "<w:p>" + field("DATE \\@ \"d MMMM yyyy\"", "1 janvier 2000") + "</w:p>")},
      {"word/footer1.xml", story("ftr", "<w:p>" + field("USERNAME", "ancien") + field("PAGE", "7") + "</w:p>")},
      {"word/footnotes.xml",
       story("footnotes", "<w:footnote w:id=\"1\"><w:p>" + field("FILENAME", "x.doc") + "</w:p></w:footnote>")},
      {"word/endnotes.xml", story("endnotes", "<w:endnote w:id=\"1\"><w:p>" + field("QUOTE \"fin\" \\* Upper", "?") +
                                                  "</w:p></w:endnote>")}};
  open("<w:p>" + run("texte") + "</w:p>", parts);
  document->Fields().Update();
  // The closing `>` and `</w:t>` around the expected text make it the end of a w:t, so text inside
  // an instruction cannot satisfy the check. The French month name comes from the fr_FR setting.
  EXPECT_THAT(savedPart("word/header1.xml"), HasSubstr(">18 décembre 2026</w:t>"));
  const std::string footer = savedPart("word/footer1.xml");
  EXPECT_THAT(footer, HasSubstr(">Jean Dupont</w:t>"));
  // A page number depends on layout, so PAGE keeps its stored 7 while USERNAME beside it in the
  // same paragraph changes.
  EXPECT_THAT(footer, HasSubstr(">7</w:t>"));
  EXPECT_THAT(savedPart("word/footnotes.xml"), HasSubstr(">source.doc</w:t>"));
  EXPECT_THAT(savedPart("word/endnotes.xml"), HasSubstr(">FIN</w:t>"));
}

TEST_F(FieldStories, TextBoxesOfTheMainTextAreUpdated) {
  // The field's paragraph lies inside a shape, inside a run of another paragraph. Going through
  // the direct runs of the body's paragraphs would not meet it.
  open("<w:p>" + run("avant") + "<w:r><w:pict><v:shape><v:textbox><w:txbxContent><w:p>" +
       field("DATE \\@ \"yyyy\"", "2000") + "</w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>");
  document->Fields().Update();
  EXPECT_THAT(savedXml(), HasSubstr(">2026</w:t>"));
}

TEST_F(FieldStories, NestedFieldsAreUpdatedFromTheInsideOut) {
  // The variable is kept in the settings part and holds Lyon, while the field's stored result says
  // Paris. The new value can therefore come from nowhere but this part.
  const std::string settings = story("settings", "<w:docVars><w:docVar w:name=\"Ville\" w:val=\"Lyon\"/></w:docVars>");
  // Both paragraphs give a wrong result if the outer field goes first: IF would compare the stale
  // Paris with Lyon and show "non", and QUOTE would turn the stale month into JANVIER. With the
  // inner field first they give "oui" and DÉCEMBRE.
  open("<w:p>" + nested("IF", field("DOCVARIABLE Ville", "Paris"), "= \"Lyon\" \"oui\" \"non\"", "non") + "</w:p>" +
           "<w:p>" + nested("QUOTE", field("DATE \\@ \"MMMM\"", "janvier"), "\\* Upper", "JANVIER") + "</w:p>",
       {{"word/settings.xml", settings}});
  document->Fields().Update();
  const std::string xml = savedXml();
  EXPECT_THAT(xml, HasSubstr(">oui</w:t>"));
  EXPECT_THAT(xml, HasSubstr(">Lyon</w:t>"));  // the nested field's own result
  EXPECT_THAT(xml, HasSubstr(">DÉCEMBRE</w:t>"));
  EXPECT_THAT(xml, Not(HasSubstr(">JANVIER</w:t>")));
}

// One paragraph where the nested fields' code is passed over: a result
// made where the field had none, two fields side by side in one code, and
// thousands of fields in a row or nested in one another.
TEST_F(FieldStories, FieldsNestedInOneParagraphReadTheResultsOfTheFieldsInTheirCode) {
  // Begin, code and end with no separator, so the update has to create the place for the result
  // before the enclosing IF can read it.
  const std::string withoutResult =
      "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText "
      "xml:space=\"preserve\"> QUOTE \"b\" </w:instrText></w:r><w:r><w:fldChar "
      "w:fldCharType=\"end\"/></w:r>";
  // Works outwards in three steps: QUOTE gives b, the middle IF finds b = "b" and gives a, the
  // outer IF finds a = "a" and gives oui.
  const std::string threeDeep =
      nested("IF", nested("IF", withoutResult, "= \"b\" \"a\" \"z\"", "?"), "= \"a\" \"oui\" \"non\"", "?");
  // The quotation mark opens before the first inner field and closes after the second, so the
  // quoted text is put together from x, the hyphen and y. The blanks nested() adds fall inside the
  // quotes, hence the result " x-y " with a blank at each end.
  const std::string sideBySide = nested(
      "QUOTE \"", field("QUOTE x", "?") + "<w:r><w:instrText>-</w:instrText></w:r>" + field("QUOTE y", "?"), "\"", "?");
  std::string many;
  // The comparison holds for n = 1999 alone, the last field, which gives 1999 hyphens followed by
  // one "fin". A field that took its neighbour's result or code would break the row.
  for (int n = 0; n < 2000; ++n) many += field("IF " + std::to_string(n) + " = 1999 \"fin\" \"-\"", "?");
  std::string deep = field("QUOTE \"1\"", "?");
  // Each round wraps the field so far in "= ... + 1". The innermost gives 1 and the 300 levels
  // around it give 2 to 301, each needing the result just inside it.
  for (int n = 0; n < 300; ++n) deep = nested("=", deep, "+ 1", "?");
  open("<w:p>" + threeDeep + sideBySide + "</w:p><w:p>" + many + "</w:p><w:p>" + deep + "</w:p>");
  document->Fields().Update();
  document->SaveAs((dir / "saved.docx").string());
  // Every result shows, those nested in a code included, in document order.
  std::string counted;
  // Inner results stand before the outer ones in the text, because a field's code precedes its
  // result. The chain therefore reads 1, 2, 3 and so on up to 301, without separators.
  for (int n = 1; n <= 301; ++n) counted += std::to_string(n);
  EXPECT_EQ(testsupport::visibleText(dir / "saved.docx"),
            "b"
            "a"
            "oui"
            "x"
            "y"
            " x-y \n" +
                std::string(1999, '-') + "fin\n" + counted + "\n");
}

TEST_F(FieldStories, LockedAndLayoutBoundFieldsKeepTheirResults) {
  // The lock is written once as "true" on a begin character and once as "1" on a simple field, and
  // both spellings must hold. NUMPAGES and TOC depend on layout, and the MERGEFIELD keeps its
  // placeholder.
  open("<w:p>" + field("DATE", "01/01/2000", "begin\" w:fldLock=\"true") + "</w:p><w:p>" + field("NUMPAGES", "12") +
       "</w:p><w:p><w:fldSimple w:instr=\" TIME \" w:fldLock=\"1\">" + run("08:00") + "</w:fldSimple></w:p><w:p>" +
       field("TOC \\o \"1-3\"", "Sommaire") + "</w:p><w:p>" + field("MERGEFIELD Nom", "«Nom»") + "</w:p>");
  document->Fields().Update();
  const std::string xml = savedXml();
  // An updated DATE or TIME would show the pinned clock's values, so finding the old texts proves
  // the fields were left alone.
  for (const char* kept : {">01/01/2000<", ">12<", ">08:00<", ">Sommaire<", ">«Nom»<"})
    EXPECT_THAT(xml, HasSubstr(kept));
}

TEST_F(FieldStories, RefShowsTheBookmarksCurrentTextAndSeqCountsInOrder) {
  // A code made of a bare bookmark name counts as a reference like REF. The sequence fields all
  // start from a stale 9: the first two count 1 and 2, and \c repeats the current number without
  // advancing, so the line reads 122.
  open("<w:p><w:bookmarkStart w:id=\"0\" w:name=\"Client\"/>" + run("Durand") +
       "<w:bookmarkEnd w:id=\"0\"/></w:p><w:p>" + field("REF Client \\h", "ancien") + field("Client", "ancien") +
       "</w:p><w:p>" + field("SEQ Figure", "9") + field("SEQ Figure", "9") + field("SEQ Figure \\c", "9") + "</w:p>");
  document->Fields().Update();
  const std::string xml = savedXml();
  // Checked over the whole XML, so an old result left beside a new one would also be noticed.
  EXPECT_THAT(xml, Not(HasSubstr("ancien")));
  EXPECT_THAT(xml, HasSubstr("REF Client \\h"));  // the link switch stays in the code
  EXPECT_THAT(testsupport::visibleText(dir / "saved.docx"), HasSubstr("DurandDurand\n122\n"));
}

TEST_F(FieldStories, PropertiesOfThePackageAreRead) {
  // The creation time is 9:00 UTC, still 1 January in Paris. No time of last printing is given, so
  // PRINTDATE has nothing to show and must keep its "jamais".
  const std::string core =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cp:coreProperties "
      "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\">"
      "<dc:creator>Marie Curie</dc:creator><dcterms:created>2000-01-01T09:00:00Z</dcterms:created>"
      "</cp:coreProperties>";
  const std::string custom =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Properties "
      "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
      "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
      "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"Dossier\">"
      "<vt:lpwstr>D-42</vt:lpwstr></property></Properties>";
  // The bars between the fields show which one produced which text, even if a result came out
  // empty.
  open("<w:p>" + field("AUTHOR", "?") + run("|") + field("CREATEDATE \\@ \"d MMMM yyyy\"", "?") + run("|") +
           field("DOCPROPERTY Dossier", "?") + run("|") + field("PRINTDATE", "jamais") + "</w:p>",
       {{"docProps/core.xml", core}, {"docProps/custom.xml", custom}});
  document->Fields().Update();
  // Called for the file it writes, which the next line reads; its return value is not needed.
  savedXml();
  EXPECT_EQ(testsupport::visibleText(dir / "saved.docx"), "Marie Curie|1 janvier 2000|D-42|jamais\n");
}

// A field whose code is bold and whose result is in italics.
std::string styledField(const std::string& code) {
  // Code and result get different looks while the field characters have none, so the look of the
  // new result tells which of the two it was copied from.
  return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:rPr><w:b/></w:rPr><w:instrText "
         "xml:space=\"preserve\"> " +
         code + " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run("old", "<w:i/>") +
         "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

TEST_F(FieldStories, MergeFormatKeepsTheResultsLookAndCharFormatTakesTheCodes) {
  open("<w:p>" + styledField("QUOTE \"un\" \\* MERGEFORMAT") + "</w:p><w:p>" +
       styledField("QUOTE \"deux\" \\* CHARFORMAT") + "</w:p>");
  document->Fields().Update();
  const std::string xml = savedXml();
  // The properties and the text are matched as one string, which ties each look to its own result
  // run.
  EXPECT_THAT(xml, HasSubstr("<w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\">un</w:t>"));
  EXPECT_THAT(xml, HasSubstr("<w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">deux</w:t>"));
}

TEST_F(FieldStories, FileNameWithPathShowsTheDocumentsWholePath) {
  open("<w:p>" + field("FILENAME \\p", "?") + "</w:p>");
  document->Fields().Update();
  // The expected path goes through absolute() and lexically_normal(), so the test also holds when
  // the source path is relative or contains dot segments.
  EXPECT_THAT(savedXml(), HasSubstr(">" + std::filesystem::absolute(source()).lexically_normal().string() + "</w:t>"));
}

TEST(UserSettingsFromSystem, TakeTheLocaleOfTheEnvironmentAndTheAccountsName) {
  // LC_ALL overrides the other locale variables, so setting it decides the outcome whatever the
  // rest of the environment says.
  const char* saved = std::getenv("LC_ALL");
  // A later setenv may invalidate the pointer from getenv, so the text is copied now. Afterwards
  // `saved` serves merely as a sign that the variable was set.
  const std::string before = saved ? saved : "";
  setenv("LC_ALL", "fr_FR.UTF-8", 1);
  // The encoding suffix is dropped, leaving language and country.
  EXPECT_EQ(word::UserSettings::fromSystem().locale, "fr_FR");
  setenv("LC_ALL", "C", 1);
  // The "C" locale names no language or country, so en_US stands in for it.
  EXPECT_EQ(word::UserSettings::fromSystem().locale, "en_US");
  // A variable that was unset is removed again rather than left empty, so later tests in the
  // process see the environment as it was.
  if (saved) {
    setenv("LC_ALL", before.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
  // Read again after the environment is restored. The values depend on the machine, so the checks
  // ask just that they are not empty.
  const word::UserSettings settings = word::UserSettings::fromSystem();
  EXPECT_FALSE(settings.userName.empty());
  EXPECT_FALSE(settings.timeZone.empty());
  // The difference can have either sign, hence abs(); five seconds leave room for a slow machine.
  const auto skew = std::chrono::system_clock::now() - settings.now();
  EXPECT_LT(std::chrono::abs(skew), std::chrono::seconds(5));
}

}  // namespace
