// Multi-value keywords, multival(N1,N2,"S"): a block of lines, line j the
// j-th elements of the named fields joined by S.
#include <algorithm>

#include "merger/value_text.h"
#include "merger/xml_parser.h"
#include "platform/failure.h"
#include "word/constants.h"
#include "word/document.h"
#include "word/selection.h"
#include "word/table.h"

namespace merger {

namespace {

std::string trimBlanks(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

struct MultiValueKeyword {
  std::vector<std::string> names;
  std::string separator;
};

// "$$multival(N1, N2,"S")$$": the names before the first comma followed by
// a double quote, trimmed, and the separator after it.
MultiValueKeyword parseKeyword(platform::Step& at, const std::string& text) {
  at(2);
  std::string body = replaceAll(text, "$$", "");
  if (body.size() < 2) throw platform::errors::invalidArgument("\"" + text + "\" is too short");
  body.resize(body.size() - 2);  // the closing double quote and parenthesis
  at(3);
  body = replaceAll(std::move(body), "multival(", "");
  at(4);
  const std::vector<std::string> pieces = split(body, ",\"");
  if (pieces.size() < 2) throw platform::errors::indexOutOfRange("no quoted separator in \"" + text + "\"");
  at(5);
  MultiValueKeyword keyword{split(pieces[0], ","), pieces[1]};
  if (keyword.names.empty()) throw platform::errors::indexOutOfRange("no name in \"" + text + "\"");
  for (auto& name : keyword.names) name = trimBlanks(name);
  return keyword;
}

// This keyword's part of a value: the text before its first "$$$"; the
// parts after it stay for the next keyword that names the field.
std::string takePart(std::string& stored) {
  if (stored.find("$$$") == std::string::npos) return stored;
  std::vector<std::string> parts = split(stored, "$$$");
  std::string first = parts.front();
  parts.erase(parts.begin());
  stored = join(parts, "$$$");
  return first;
}

std::string withoutNoValue(std::string item) {
  return replaceAll(replaceAll(std::move(item), "[<%UNKNOWN%>]", ""), "<%UNKNOWN%>", "");
}

using Grid = std::vector<std::vector<std::string>>;

std::string blockOf(const Grid& grid, const std::string& separator) {
  std::string block;
  for (const auto& row : grid) {
    std::string line = join(row, separator);
    // Empty lines at the start of the block are dropped.
    if (block.empty()) {
      block = std::move(line);
    } else {
      block.append("\r\n").append(line);
    }
  }
  return block;
}

}  // namespace

// The search never wraps, and goes on after each keyword it met, expanded or
// kept (inside a table, or after a failed expansion), so every keyword
// outside tables is expanded once, in document order, and the walk ends at
// the end of the text.
void XmlParser::findReplaceMultis(platform::Dictionary& /*inTable*/, platform::Dictionary& outTable) {
  static const platform::Composer report = platform::composer("erreur dans findReplaceMultis :", "\r\nà la ligne {L}");
  trap_.run(
      [&](platform::Step& at) {
        at(1);
        document().Select();
        word::ExecuteOptions onward;
        onward.Forward = true;
        onward.Wrap = word::wdFindStop;
        for (;;) {
          at(2);
          if (!searchFor("($$)multival?*($$)").Execute(onward)) break;
          at(4);
          if (selection().Information(word::wdWithInTable) == 0) findReplaceMultival(outTable);
        }
      },
      report);
}

void XmlParser::findReplaceMultival(platform::Dictionary& values) {
  static const platform::Composer report = platform::composer("Erreur findReplaceMultival ", "\r\nà la ligne {L}");
  trap_.run(
      [&](platform::Step& at) {
        at(1);
        const std::string block = multiValueBlock(at, selection().Text(), values);
        at(9);
        writeValue(block);
      },
      report);
}

// A cell of a table row: each multi-value keyword of `text`, the cell's
// text in the template row, becomes its block of the row's own values.
void XmlParser::findReplaceMultivalInCell(std::int16_t row, std::int16_t column, const std::string* given,
                                          platform::Dictionary& values) {
  static const platform::Composer report = platform::composer("Erreur findReplaceMultival ", "\r\nà la ligne {L}");
  trap_.run(
      [&](platform::Step& at) {
        at(1);
        word::Cell cell = selection().Tables().Item(1).Cell(row, column);
        const std::string text = given ? *given : cell.Text();
        std::string expanded;
        std::size_t from = 0;
        for (;;) {
          const std::size_t begin = text.find("$$multival", from);
          const std::size_t end = begin == std::string::npos ? begin : text.find("$$", begin + 11);
          if (end == std::string::npos) break;
          expanded += text.substr(from, begin - from);
          expanded += shieldMarks(multiValueBlock(at, text.substr(begin, end + 2 - begin), values));
          from = end + 2;
        }
        expanded += text.substr(from);
        at(9);
        cell.Select();
        writeCellText(expanded);
      },
      report);
}

std::string XmlParser::multiValueBlock(platform::Step& at, const std::string& text, platform::Dictionary& values) {
  const MultiValueKeyword keyword = parseKeyword(at, text);
  at(6);
  const std::vector<std::string> firstPart = split(values.Item(keyword.names.front()), "$$$");
  const std::size_t rows = firstPart.empty() ? 0 : split(firstPart.front(), "@@").size();
  if (rows == 0) throw platform::errors::indexOutOfRange("no value for " + keyword.names.front());
  Grid grid(rows, std::vector<std::string>(keyword.names.size()));
  at(7);
  for (std::size_t k = 0; k < keyword.names.size(); ++k) {
    const std::vector<std::string> items = split(takePart(values.Item(keyword.names[k])), "@@");
    for (std::size_t j = 0; j < items.size(); ++j) {
      // Items beyond the first field's count join the last line.
      if (j < rows) {
        grid[j][k] = withoutNoValue(items[j]);
      } else {
        grid[rows - 1][k] += "," + withoutNoValue(items[j]);
      }
    }
  }
  return blockOf(grid, keyword.separator);
}

}  // namespace merger
