// The results of the fields computed without page layout, at a fixed moment,
// in the C (English) and French locales, each switch and each field kind.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "word/fields/field_computer.h"

namespace {

using word::fields::DocumentFacts;
using word::fields::FieldComputer;

const std::string kNbsp = "\u00A0";
const std::string kKept = "(kept)";

// Friday 18 December 2026, 14:05:09 UTC: 15:05:09 in Paris.
DocumentFacts facts(const std::string& locale) {
  DocumentFacts facts;
  facts.now = word::fields::civilTime(std::chrono::sys_days(std::chrono::year(2026) / 12 / 18) +
                                          std::chrono::hours(14) + std::chrono::minutes(5) + std::chrono::seconds(9),
                                      "Europe/Paris");
  facts.locale = locale;
  facts.timeZone = "Europe/Paris";
  facts.userName = "Jean Dupont";
  facts.path = "/srv/lettres/lettre.docx";
  facts.coreProperties = {{"Author", "Marie Curie"},
                          {"Title", "Lettre de relance"},
                          {"Subject", "Relance"},
                          {"Keywords", "relance; client"},
                          {"Comments", "Modèle type"},
                          {"LastSavedBy", "Pierre Martin"},
                          {"CreateTime", "2000-01-01T09:00:00Z"},
                          {"LastSavedTime", "2000-01-02T09:30:00Z"}};
  facts.extendedProperties = {{"Company", "Atelier Sud"}, {"Pages", "3"}};
  facts.customProperties = {{"Client", "Durand SA"}};
  facts.variables = {{"Ville", "Lyon"}};
  facts.bookmarkText = [](const std::string& name) -> std::optional<std::string> {
    if (name == "Nom") return std::string("Durand");
    return std::nullopt;
  };
  return facts;
}

struct KindCase {
  std::string name;
  std::string code;
  std::string english;  // kKept: the field keeps its stored result
  std::string french;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.code; }

std::string shown(const std::string& code, const std::string& locale) {
  const DocumentFacts f = facts(locale);
  FieldComputer computer(f);
  return computer.compute(code, nullptr).value_or(kKept);
}

class FieldKinds : public testing::TestWithParam<KindCase> {};

TEST_P(FieldKinds, ShowWordsResultInEnglish) { EXPECT_EQ(shown(GetParam().code, "en_US"), GetParam().english); }

TEST_P(FieldKinds, ShowWordsResultInFrench) { EXPECT_EQ(shown(GetParam().code, "fr_FR"), GetParam().french); }

INSTANTIATE_TEST_SUITE_P(
    Codes, FieldKinds,
    testing::Values(
        // Dates and times: the moment of the update, in the user's locale.
        KindCase{"Date", "DATE", "12/18/2026", "18/12/2026"},
        KindCase{"DateLongPicture", "DATE \\@ \"d MMMM yyyy\"", "18 December 2026", "18 décembre 2026"},
        KindCase{"DateDayName", "DATE \\@ \"dddd d MMMM yyyy\"", "Friday 18 December 2026",
                 "vendredi 18 décembre 2026"},
        KindCase{"DateShortNames", "DATE \\@ \"ddd dd MMM yy\"", "Fri 18 Dec 26", "ven. 18 déc. 26"},
        KindCase{"DateEscapedBlanks", "DATE \\@\"d\\ MMMM\\ yyyy\"", "18 December 2026", "18 décembre 2026"},
        KindCase{"DateNumbers", "DATE \\@ \"d/M/yy\"", "18/12/26", "18/12/26"},
        KindCase{"DateQuotedText", "DATE \\@ \"'le' d 'de' MMMM\"", "le 18 de December", "le 18 de décembre"},
        KindCase{"DateTwelveHours", "DATE \\@ \"h:mm am/pm\"", "3:05 pm", "3:05 pm"},
        KindCase{"DateCapitalAmPm", "DATE \\@ \"hh:mm:ss AM/PM\"", "03:05:09 PM", "03:05:09 PM"},
        KindCase{"Time", "TIME", "3:05 pm", "15:05"},
        KindCase{"TimePicture", "TIME \\@ \"HH:mm:ss\"", "15:05:09", "15:05:09"},
        KindCase{"DateUpper", "DATE \\@ \"MMMM\" \\* Upper", "DECEMBER", "DÉCEMBRE"},
        KindCase{"DateFirstCap", "DATE \\@ \"MMMM yyyy\" \\* FirstCap", "December 2026", "Décembre 2026"},
        // Dates of the package's properties, shown in local time.
        KindCase{"CreateDate", "CREATEDATE \\@ \"d MMMM yyyy HH:mm\"", "1 January 2000 10:00", "1 janvier 2000 10:00"},
        KindCase{"SaveDate", "SAVEDATE", "1/2/2000 10:30:00 am", "02/01/2000 10:30:00"},
        KindCase{"PrintDateNeverPrinted", "PRINTDATE", kKept, kKept},
        KindCase{"DocPropertyCreateTime", "DOCPROPERTY CreateTime \\@ \"yyyy\"", "2000", "2000"},
        // Properties, variables and the user.
        KindCase{"Author", "AUTHOR", "Marie Curie", "Marie Curie"},
        KindCase{"AuthorUpper", "AUTHOR \\* Upper", "MARIE CURIE", "MARIE CURIE"},
        KindCase{"Title", "TITLE \\* MERGEFORMAT", "Lettre de relance", "Lettre de relance"},
        KindCase{"Subject", "SUBJECT", "Relance", "Relance"},
        KindCase{"Keywords", "KEYWORDS", "relance; client", "relance; client"},
        KindCase{"Comments", "COMMENTS", "Modèle type", "Modèle type"},
        KindCase{"LastSavedBy", "LASTSAVEDBY", "Pierre Martin", "Pierre Martin"},
        KindCase{"DocPropertyCore", "DOCPROPERTY Title", "Lettre de relance", "Lettre de relance"},
        KindCase{"DocPropertyExtended", "DOCPROPERTY Company", "Atelier Sud", "Atelier Sud"},
        KindCase{"DocPropertyCustom", "DOCPROPERTY \"Client\"", "Durand SA", "Durand SA"},
        KindCase{"DocPropertyAnyCase", "DOCPROPERTY company", "Atelier Sud", "Atelier Sud"},
        KindCase{"DocPropertyUnknown", "DOCPROPERTY Nope", kKept, kKept},
        KindCase{"DocVariable", "DOCVARIABLE Ville", "Lyon", "Lyon"},
        KindCase{"DocVariableMissing", "DOCVARIABLE Pays", kKept, kKept},
        KindCase{"UserName", "USERNAME", "Jean Dupont", "Jean Dupont"},
        KindCase{"UserInitials", "USERINITIALS", "JD", "JD"},
        KindCase{"UserNameGiven", "USERNAME \"Paul\"", "Paul", "Paul"},
        KindCase{"FileName", "FILENAME", "lettre.docx", "lettre.docx"},
        KindCase{"FileNameWithPath", "FILENAME \\p", "/srv/lettres/lettre.docx", "/srv/lettres/lettre.docx"},
        KindCase{"FileNameLower", "FILENAME \\* Upper", "LETTRE.DOCX", "LETTRE.DOCX"},
        // QUOTE, and the general switches.
        KindCase{"Quote", "QUOTE \"Bonjour à tous\"", "Bonjour à tous", "Bonjour à tous"},
        KindCase{"Lower", "QUOTE \"ÉTÉ\" \\* Lower", "été", "été"},
        KindCase{"Caps", "QUOTE \"jean-paul dupont\" \\* Caps", "Jean-Paul Dupont", "Jean-Paul Dupont"},
        KindCase{"FirstCap", "QUOTE \"élan vital\" \\* FirstCap", "Élan vital", "Élan vital"},
        KindCase{"Arabic", "QUOTE 12 \\* Arabic", "12", "12"},
        KindCase{"Roman", "QUOTE 1994 \\* Roman", "MCMXCIV", "MCMXCIV"},
        KindCase{"SmallRoman", "QUOTE 14 \\* roman", "xiv", "xiv"},
        KindCase{"Alphabetic", "QUOTE 28 \\* ALPHABETIC", "BB", "BB"},
        KindCase{"SmallAlphabetic", "QUOTE 3 \\* alphabetic", "c", "c"},
        KindCase{"Ordinal", "QUOTE 22 \\* Ordinal", "22nd", "22nd"},
        KindCase{"OrdinalTeen", "QUOTE 13 \\* Ordinal", "13th", "13th"},
        KindCase{"CardText", "QUOTE 123 \\* CardText", "one hundred twenty-three", "one hundred twenty-three"},
        KindCase{"CardTextThousands", "QUOTE 2005 \\* CardText \\* Caps", "Two Thousand Five", "Two Thousand Five"},
        KindCase{"OrdText", "QUOTE 21 \\* OrdText", "twenty-first", "twenty-first"},
        KindCase{"OrdTextTens", "QUOTE 40 \\* OrdText", "fortieth", "fortieth"},
        KindCase{"DollarText", "QUOTE 123,45 \\* DollarText", "one hundred twenty-three and 45/100",
                 "one hundred twenty-three and 45/100"},
        KindCase{"Hex", "QUOTE 255 \\* Hex", "FF", "FF"},
        KindCase{"CharFormat", "QUOTE \"x\" \\* CHARFORMAT", "x", "x"},
        KindCase{"NumberFormOfText", "QUOTE \"abc\" \\* Roman", "abc", "abc"},
        KindCase{"NumericPicture", "QUOTE 1234,5 \\# \"# ##0,00\"", "1" + kNbsp + "234,50", "1" + kNbsp + "234,50"},
        KindCase{"NumericPictureEnglish", "QUOTE 1234.5 \\# \"#,##0.00\"", "1,234.50", "1,234.50"},
        // IF: numbers compared as numbers, texts with ? and *.
        KindCase{"IfNumbers", "IF 5 > 30 \"plus\" \"moins\"", "moins", "moins"},
        KindCase{"IfDecimals", "IF 2,5 = 2.50 \"égal\" \"différent\"", "égal", "égal"},
        KindCase{"IfTextEqual", "IF \"Lyon\" = \"Lyon\" \"oui\" \"non\"", "oui", "oui"},
        KindCase{"IfStar", "IF \"Lyon Part-Dieu\" = \"Lyon*\" \"oui\" \"non\"", "oui", "oui"},
        KindCase{"IfQuestionMark", "IF \"Lyon\" = \"L?on\" \"oui\" \"non\"", "oui", "oui"},
        KindCase{"IfWildcardMisses", "IF \"Lille\" = \"L?on\" \"oui\" \"non\"", "non", "non"},
        KindCase{"IfNotEqual", "IF \"Lyon\" <> \"Paris\" \"ailleurs\" \"ici\"", "ailleurs", "ailleurs"},
        KindCase{"IfTextOrder", "IF \"abc\" < \"abd\" \"avant\" \"après\"", "avant", "avant"},
        KindCase{"IfCaseMatters", "IF \"lyon\" = \"Lyon\" \"oui\" \"non\"", "non", "non"},
        KindCase{"IfNoFalseText", "IF 1 = 2 \"oui\"", "", ""},
        KindCase{"IfUpper", "IF 1 = 1 \"oui\" \"non\" \\* Upper", "OUI", "OUI"},
        // REF and bare bookmark references.
        KindCase{"Ref", "REF Nom", "Durand", "Durand"}, KindCase{"RefLinked", "REF Nom \\h", "Durand", "Durand"},
        KindCase{"RefUpper", "REF Nom \\* Upper", "DURAND", "DURAND"},
        KindCase{"BareBookmark", "Nom", "Durand", "Durand"}, KindCase{"RefMissing", "REF Absent \\h", kKept, kKept},
        // Formulas, as before.
        KindCase{"Formula", "= 2 + 3", "5", "5"}, KindCase{"FormulaPicture", "=1/3 \\# 0,00", "0,33", "0,33"},
        KindCase{"FormulaCardText", "=20+1 \\* OrdText", "twenty-first", "twenty-first"},
        // Numbers a form cannot show keep their digits.
        KindCase{"CardTextBeyondTheBillions", "QUOTE 5000000000000 \\* CardText", "5000000000000", "5000000000000"},
        KindCase{"OrdinalBeyondTheLargestWhole", "QUOTE 99999999999999999999 \\* Ordinal", "99999999999999999999",
                 "99999999999999999999"},
        KindCase{"RomanOfAHugeNumber", "QUOTE 1000000000000000 \\* Roman", "1000000000000000", "1000000000000000"},
        KindCase{"AlphabeticOfAHugeNumber", "QUOTE 1000000000000 \\* ALPHABETIC", "1000000000000", "1000000000000"},
        // Fields that need page layout, an index, a merge or a link keep their results.
        KindCase{"Page", "PAGE", kKept, kKept}, KindCase{"NumPages", "NUMPAGES \\* Arabic", kKept, kKept},
        KindCase{"SectionPages", "SECTIONPAGES", kKept, kKept}, KindCase{"PageRef", "PAGEREF Nom \\h", kKept, kKept},
        KindCase{"Toc", "TOC \\o \"1-3\" \\h", kKept, kKept}, KindCase{"Index", "INDEX \\e \"\t\"", kKept, kKept},
        KindCase{"MergeField", "MERGEFIELD Nom", kKept, kKept},
        KindCase{"Hyperlink", "HYPERLINK \"https://example.org\"", kKept, kKept},
        KindCase{"IncludePicture", "INCLUDEPICTURE \"logo.png\"", kKept, kKept},
        KindCase{"Unknown", "FROBNICATE 3", kKept, kKept}, KindCase{"UnknownWord", "Frobnicate", kKept, kKept}),
    [](const auto& test) { return test.param.name; });

TEST(SeqField, NumbersInDocumentOrderWithRestartRepeatAndHide) {
  const DocumentFacts f = facts("fr_FR");
  FieldComputer computer(f);
  std::string shownInOrder;
  for (const char* code : {"SEQ Figure", "SEQ Figure", "SEQ Figure \\c", "SEQ Tableau", "SEQ figure \\r 10",
                           "SEQ Figure \\h", "SEQ Figure \\* roman", "SEQ Tableau \\* ALPHABETIC"}) {
    shownInOrder += "[" + computer.compute(code, nullptr).value_or(kKept) + "]";
  }
  EXPECT_EQ(shownInOrder, "[1][2][2][1][10][][xii][B]");
}

}  // namespace
