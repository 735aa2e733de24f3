// Cell references of a table formula, followed when rows are inserted.
#pragma once

#include <string>
#include <string_view>

namespace word::fields {

// `code` (a calculated field's code, Word's or LibreOffice's syntax) after
// `added` rows were inserted below row `row` (1-based) as copies of it: a
// reference or range ending at `row` ends at `row` + `added` (C2 and C2:C2
// become C2:C4, B2:C2 becomes B2:C4, <C2> becomes <C2:C4>; a range's lower
// corner counts, whichever is written first: <D2:D1> becomes <D4:D1>), and
// references to rows below `row` move down by `added`. Switches are left as written.
std::string followInsertedRows(std::string_view code, int row, int added);

}  // namespace word::fields
