// Letters dated by a DATE field: a template saved by LibreOffice
// (fixtures/date_letter.docx, converted from date_letter.fodt with
// `soffice --headless --convert-to docx`) and one written by python-docx,
// merged today; python-docx and LibreOffice's PDF both read today's date
// in the field's picture, and a fixed (locked) date stays as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "command_output.h"
#include "merge_run.h"
#include "word/office_converter.h"

namespace mergetest {
namespace {

using ::testing::HasSubstr;

std::filesystem::path fixture(const std::string& name) {
  return testsupport::sourceDir() / "tests" / "merger" / "fixtures" / name;
}

// Today in UTC, as "d MMMM yyyy" writes it in French, and its weekday.
struct Today {
  std::string date;
  std::string weekday;
};

Today today() {
  static const char* const kMonths[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                        "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
  static const char* const kWeekdays[] = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
  const auto days = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const std::chrono::year_month_day date(days);
  const std::chrono::weekday weekday(days);
  return {std::to_string(static_cast<unsigned>(date.day())) + " " + kMonths[static_cast<unsigned>(date.month()) - 1] +
              " " + std::to_string(static_cast<int>(date.year())),
          kWeekdays[weekday.c_encoding()]};
}

// The merge reads the system's clock; the locale and zone are the letter's.
void frenchUserAtTheSystemClock(MergeRun& run) {
  word::UserSettings settings = word::UserSettings::fromSystem();
  settings.locale = "fr_FR";
  settings.timeZone = "UTC";
  run.application->setUserSettings(settings);
}

std::string libreOfficePdfText(const std::filesystem::path& docx) {
  word::OfficeConverter::Options options;
  options.environment = {"LC_ALL=fr_FR.UTF-8"};
  word::OfficeConverter converter(options);
  const auto pdf = docx.parent_path() / "letter.pdf";
  converter.convert({docx.string(), pdf.string(), "pdf"});
  return testsupport::plainBlanks(testsupport::pdfText(pdf));
}

TEST(DatedLetter, ALibreOfficeTemplateIsDatedTheDayOfTheMerge) {
  MergeRun run;
  frenchUserAtTheSystemClock(run);
  run.templatePath = fixture("date_letter.docx");
  run.mergeTemplate(values(field("Client:Nom", "Durand")));
  ASSERT_TRUE(run.messages().empty());
  const Today day = today();
  EXPECT_EQ(readWithPythonDocx(run.outPath),
            "Lyon, le " + day.date + "\nMadame Durand,\nModèle établi le 1 janvier 2000.\n");
  const std::string pdf = libreOfficePdfText(run.outPath);
  EXPECT_THAT(pdf, HasSubstr("Lyon, le " + day.date));
  EXPECT_THAT(pdf, HasSubstr("Modèle établi le 1 janvier 2000."));
}

TEST(DatedLetter, APythonDocxTemplateIsDatedTheDayOfTheMerge) {
  MergeRun run;
  frenchUserAtTheSystemClock(run);
  // python-docx writes no fields of its own: the script builds the field's
  // runs. The letter is in French, as LibreOffice names months in the text's language.
  const std::string script =
      "import sys, docx\n"
      "from docx.oxml import OxmlElement\n"
      "from docx.oxml.ns import qn\n"
      "def add(paragraph, tag, text=None, kind=None):\n"
      "    r = paragraph.add_run()._r\n"
      "    e = OxmlElement(tag)\n"
      "    if kind: e.set(qn('w:fldCharType'), kind)\n"
      "    if text is not None:\n"
      "        e.text = text\n"
      "        e.set(qn('xml:space'), 'preserve')\n"
      "    r.append(e)\n"
      "d = docx.Document()\n"
      "lang = OxmlElement('w:lang')\n"
      "lang.set(qn('w:val'), 'fr-FR')\n"
      "d.styles['Normal'].element.get_or_add_rPr().append(lang)\n"
      "p = d.add_paragraph('Paris, le ')\n"
      "add(p, 'w:fldChar', kind='begin')\n"
      "add(p, 'w:instrText', ' DATE \\\\@ \"dddd d MMMM yyyy\" \\\\* MERGEFORMAT ')\n"
      "add(p, 'w:fldChar', kind='separate')\n"
      "p.add_run('samedi 1 janvier 2000')\n"
      "add(p, 'w:fldChar', kind='end')\n"
      "d.add_paragraph('Cher $$Client:Nom$$,')\n"
      "d.save(sys.argv[1])\n";
  testsupport::writeFile(run.dir / "make.py", script);
  ASSERT_TRUE(testsupport::commandOutput("/usr/bin/python3 '" + (run.dir / "make.py").string() + "' '" +
                                         run.templatePath.string() + "'"))
      << "python-docx could not write the template";
  run.mergeTemplate(values(field("Client:Nom", "Durand")));
  ASSERT_TRUE(run.messages().empty());
  const Today day = today();
  const std::string dated = "Paris, le " + day.weekday + " " + day.date;
  EXPECT_EQ(readWithPythonDocx(run.outPath), dated + "\nCher Durand,\n");
  EXPECT_THAT(libreOfficePdfText(run.outPath), HasSubstr(dated));
}

}  // namespace
}  // namespace mergetest
