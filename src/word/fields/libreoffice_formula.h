// LibreOffice's own table formulas, as it writes them into a .docx field
// code: "=ooow:sum <B2:B4>", or without the "ooow:" and the angle brackets
// ("=sum B2:B4", "=AVERAGE B2:B3", "=C2*2+C3/3 round 1"), which Word's syntax
// cannot read.
//
// The language: numbers with "." as decimal sign; cell references A1,
// <A1>, <Table1.A1> and ranges <A1:B3> of the field's own table; the
// operators + - * / ^ (and ADD SUB MUL DIV POW), ROUND as a binary operator
// of the product level ("x round 2"), unary minus; the functions SUM, MEAN
// (AVERAGE), MIN, MAX, PRODUCT, COUNT over a range or a list whose items are
// separated by "|" (or ";" inside parentheses), and ABS, SIGN, SQRT, INT of
// the factor that follows. Names are read in any case.
//
// The result keeps the number format of the result stored with the field,
// as LibreOffice shows its cell's number format: as many decimals, the same
// decimal sign and digit grouping.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "word/fields/field_code.h"
#include "word/number_conventions.h"

namespace word::fields {

// The text after "=" (switches removed) as LibreOffice's formula: the text
// the field shows, or none when the text is not such a formula or cannot be
// computed (a reference outside the table, a division by zero). `stored` is
// the field's stored result; `table` is null outside tables.
std::optional<std::string> evaluateLibreOffice(std::string_view expression, const TableContext* table,
                                               std::string_view stored, const NumberConventions& conventions);

// True for the written form of LibreOffice's formulas ("ooow:" first).
bool isLibreOfficeFormula(std::string_view expression);

// The result of a calculated field's `code`: by Word's formula syntax when
// it reads the formula, else by LibreOffice's; none, so that the stored
// result stays, when neither can (never an error text for a formula no
// reader of ours understands).
std::optional<std::string> formulaResult(std::string_view code, const TableContext* table, std::string_view stored,
                                         const NumberConventions& conventions);

}  // namespace word::fields
