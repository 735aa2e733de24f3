// Reading a verification reply: the verdicts it carries, in the reply's
// order, taken as they stand. Judging them (which keywords are accepted,
// what a keyword met twice keeps) is the control's part.
#pragma once

#include <functional>
#include <string>

namespace pugi {
class xml_document;
}

namespace analyser::detail {

struct Verdict {
  enum class Kind {
    keyword,    // a field's or a cell's verdict on the keyword `key`
    condition,  // the server's rejection of a table's condition
  };
  Kind kind;
  // The keyword as sent, or for a condition the key it is listed under:
  // "$$table condition=\"" + condition + "\"$$".
  std::string key;
  // The XML text of the verdict's node: "good" accepts a keyword, any other
  // text explains its rejection; for a condition, the explanation.
  std::string text;
};

// Hands `take` each verdict of `reply`, in order: a `field` child of the
// root element, each `cell` with a child node in a `table` child, and each
// text node directly in a `table`; every other node is passed over.
// Throws platform::Failure 91 when the reply holds no node or a `field` has
// no child, 13 when the reply's first node is not its root element; the
// verdicts before the failure have been handed over.
void readVerdicts(const pugi::xml_document& reply, const std::function<void(const Verdict&)>& take);

}  // namespace analyser::detail
