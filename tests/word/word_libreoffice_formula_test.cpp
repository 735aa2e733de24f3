// LibreOffice's table formulas in the field update: read as LibreOffice
// reads them, shown as it shows them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "command_output.h"
#include "docx_builder.h"
#include "grid_table.h"
#include "word/application.h"
#include "word/document.h"
#include "word/fields.h"
#include "word/fields/libreoffice_formula.h"
#include "word/office_converter.h"

namespace {

using testing::HasSubstr;
namespace fs = std::filesystem;

struct LibreOfficeCase {
  const char* name;
  std::string code;    // after "="
  std::string stored;  // the result the field showed
  std::string shown;   // "kept" when none
};

void PrintTo(const LibreOfficeCase& c, std::ostream* os) { *os << c.name; }

class LibreOfficeFormula : public testing::TestWithParam<LibreOfficeCase> {};

// Qty | Amount | Note, the field in the last row.
const std::vector<std::vector<std::string>> kOrder = {
    {"Item", "Qty", "Amount"}, {"A", "2", "19.60"}, {"B", "3", "87.50"}, {"C", "-1", "0.25"}, {"Total", "", ""}};

TEST_P(LibreOfficeFormula, ComputesAsLibreOfficeShows) {
  const wordtest::GridTable table(kOrder, 5, 3);
  const std::optional<std::string> shown = word::fields::formulaResult("=" + GetParam().code, &table, GetParam().stored,
                                                                       word::NumberConventions::decimalComma());
  EXPECT_EQ(shown.value_or("kept"), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, LibreOfficeFormula,
    testing::Values(LibreOfficeCase{"PrefixedRange", "ooow:sum <C2:C4>", "0.00", "107.35"},
                    LibreOfficeCase{"AsExportedToDocx", "sum C2:C4", "0.00", "107.35"},
                    LibreOfficeCase{"PrefixedBareRange", "ooow:sum B2:B3", "0", "5"},
                    LibreOfficeCase{"TableQualified", "ooow:sum <Totals.C2:Totals.C3>", "0.00", "107.10"},
                    LibreOfficeCase{"Mean", "ooow:mean <C2:C4>", "0.00", "35.78"},
                    LibreOfficeCase{"AverageAsExported", "AVERAGE B2:B4", "0", "1"},
                    LibreOfficeCase{"MinMax", "ooow:min <B2:B4>+max <C2:C4>", "0.00", "86.50"},
                    LibreOfficeCase{"ProductCount", "ooow:product <B2:B4>*count <C1:C4>", "0", "-18"},
                    LibreOfficeCase{"AbsSign", "ooow:abs <B4>+sign <B4>*<C2>", "0.00", "-18.60"},
                    LibreOfficeCase{"RoundBindsAsAProduct", "ooow:<C2>*2+<C3>/3 round 1", "0.00", "68.40"},
                    LibreOfficeCase{"Arithmetic", "ooow:(<C2>+<C3>)*<B2>^2/4-1", "0.00", "106.10"},
                    LibreOfficeCase{"List", "ooow:sum <B2>|<C2>|10", "0", "32"},
                    LibreOfficeCase{"ParenthesisedList", "ooow:max(<C2:C4>;100)", "0.00", "100.00"},
                    LibreOfficeCase{"DecimalCommaAndGroupingKept", "ooow:sum <C2:C3>*100", "1\u00A0000,00",
                                    "10\u00A0710,00"},
                    LibreOfficeCase{"GeneralFormWithoutAStoredNumber", "ooow:<C2>/3", "", "6,53"},
                    LibreOfficeCase{"OutsideTheTable", "ooow:sum <D2:D4>", "9.99", "kept"},
                    LibreOfficeCase{"DivisionByZero", "ooow:<C2>/0", "9.99", "kept"},
                    LibreOfficeCase{"NeitherSyntax", "ooow:sum <C2:", "9.99", "kept"},
                    LibreOfficeCase{"CellNameOfManyLetters", "ooow:sum <ZONEINFO2>", "9.99", "kept"},
                    LibreOfficeCase{"WordSyntaxStaysWords", "SUM(B2:B4)", "0.00", "4"}),
    [](const testing::TestParamInfo<LibreOfficeCase>& tested) { return std::string(tested.param.name); });

// The cells' numbers as the PDF shows them: the line of each row label.
std::map<std::string, std::string> rowsOf(const std::string& text) {
  std::map<std::string, std::string> rows;
  const std::regex line("^(Sum|Mean|Min Max|Product Count|Abs Sign|Round|List) +(\\S+) +(\\S+)$");
  std::istringstream lines(text);
  for (std::string l; std::getline(lines, l);) {
    std::smatch match;
    if (std::regex_match(l, match, line)) rows[match[1]] = std::string(match[2]) + " " + std::string(match[3]);
  }
  return rows;
}

// fixtures/libreoffice_totals.fodt holds LibreOffice table formulas whose
// stored results are stale; LibreOffice computes them when it lays the table
// out. Saved as .docx by LibreOffice and updated here, the totals must be
// LibreOffice's own.
TEST(LibreOfficeTemplate, TotalsEqualLibreOfficesOwnRendering) {
  testsupport::TempDir dir;
  const fs::path source = testsupport::sourceDir() / "tests/word/fixtures/libreoffice_totals.fodt";
  word::OfficeConverter::Options options;
  options.environment = {"LC_ALL=C"};
  word::OfficeConverter office(options);
  const auto failures = office.convertAll({{source.string(), (dir / "totals.pdf").string(), "pdf"},
                                           {source.string(), (dir / "totals.docx").string(), "docx"}});
  ASSERT_FALSE(failures[0] || failures[1]) << "LibreOffice could not convert the fixture";
  const auto expected = rowsOf(testsupport::pdfText(dir / "totals.pdf"));
  ASSERT_EQ(expected.size(), 7u);

  word::Application app;
  auto document = app.Documents().Open((dir / "totals.docx").string());
  document->Fields().Update();
  // The cells' texts in order: each ends with "\r\a", each row with one more.
  std::vector<std::string> cells;
  const std::string content = document->Content();
  for (std::size_t at = 0, end; (end = content.find("\r\a", at)) != std::string::npos; at = end + 2) {
    const std::string cell = content.substr(at, end - at);
    cells.push_back(cell.substr(cell.rfind('\r') == std::string::npos ? 0 : cell.rfind('\r') + 1));
  }
  std::map<std::string, std::string> computed;
  for (std::size_t row = 4; 4 * row + 2 < cells.size(); ++row) {
    computed[cells[4 * row]] = cells[4 * row + 1] + " " + cells[4 * row + 2];
  }
  EXPECT_EQ(computed, expected);
}

}  // namespace
