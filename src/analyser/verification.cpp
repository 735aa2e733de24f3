// The keyword verification: the template's keywords sent to the value
// server, its verdicts read back into the lists of rejected and accepted
// keywords.
#include <functional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <pugixml.hpp>

#include "analyser/characters.h"
#include "analyser/detail/reply_reading.h"
#include "analyser/vezezivaz.h"
#include "template/keyword.h"
#include "template/names.h"
#include "template/server_answer.h"
#include "template/xml_http_request.h"
#include "template/xml_text.h"
#include "word/application.h"
#include "word/constants.h"
#include "word/document.h"
#include "word/find.h"
#include "word/selection.h"

namespace analyser {

namespace names = templating::names;

namespace {

// Every piece between `separator`s, empty ones included.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    std::size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

bool beginsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// Texts already sent, looked up by view: a text met again costs no copy.
class SentTexts {
 public:
  // True the first time `text` is given.
  bool firstTime(std::string_view text) {
    if (texts_.find(text) != texts_.end()) return false;
    texts_.emplace(text);
    return true;
  }
  void clear() { texts_.clear(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_set<std::string, Hash, std::equal_to<>> texts_;
};

// The request document of one scan, with the texts already sent, written
// as its XML text directly (as xmlText would write the document).
//
// The root's children stand in the order they were made: a table element
// is finished when its block ends or the next table opens, and the fields
// met inside the block follow it.
class VerificationRequest {
 public:
  explicit VerificationRequest(const std::string& radical) {
    text_ = "<";
    text_ += names::dataBase;
    text_ += " ";
    appendAttribute(text_, names::radical, radical);
  }

  // One keyword text, read the analyser's way: multi-value names as
  // fields wherever they stand, any text beginning with "table" opens a
  // table, "end" or "fin" closes it (templates the generator fills close
  // their tables with "fin"), every other text is a cell inside a table and
  // a field outside (a formatted field's by its name).
  void add(const std::string& body) {
    if (beginsWith(body, "multival")) return addMultiValue(body);
    if (beginsWith(body, "table")) return openTable(body);
    if (insideTable_) {
      if (body == "end" || body == templating::tableCloser) {
        endTable();
      } else if (emittedCells_.firstTime(body)) {
        appendEmptyElement(tableCells_, names::cell, names::value, body);
      }
      return;
    }
    addField(templating::fieldOutsideBlocks(body));
  }

  // A table ends with the story it stands in.
  void endTable() {
    insideTable_ = false;
    emittedCells_.clear();
    finishTable();
  }

  std::string text() {
    finishTable();
    if (!hasChildren_) return text_ + "/>";
    return text_ + "</" + names::dataBase + ">";
  }

 private:
  static void appendAttribute(std::string& out, const char* name, std::string_view value) {
    out += name;
    out += "=\"";
    templating::appendAttributeValue(out, value);
    out += "\"";
  }
  static void appendEmptyElement(std::string& out, const char* element, const char* attribute, std::string_view value) {
    out += "<";
    out += element;
    out += " ";
    appendAttribute(out, attribute, value);
    out += "/>";
  }

  // The root's content, to append a child to.
  std::string& rootContent() {
    if (!hasChildren_) text_ += ">";
    hasChildren_ = true;
    return text_;
  }

  void addField(std::string_view name) {
    if (!emittedFields_.firstTime(name)) return;
    appendEmptyElement(tableOpen_ ? afterTable_ : rootContent(), names::field, names::value, name);
  }

  // Names from the 10th character up to the first double quote, each
  // followed by a comma.
  void addMultiValue(std::string_view body) {
    std::size_t namesStart = characterOffset(body, 9);
    if (namesStart >= body.size()) {
      throw platform::errors::indexOutOfRange("nothing follows \"multival\" and its parenthesis");
    }
    std::string_view list = body.substr(namesStart);
    list = list.substr(0, list.find('"'));
    std::vector<std::string_view> pieces = split(list, ',');
    pieces.pop_back();
    for (std::string_view name : pieces) addField(name);
  }

  // The condition is the text between the first two double quotes.
  void openTable(std::string_view body) {
    insideTable_ = true;
    std::vector<std::string_view> pieces = split(body, '"');
    if (pieces.size() < 2) throw platform::errors::indexOutOfRange("the table keyword holds no double quote");
    finishTable();
    tableOpen_ = true;
    tableStart_ = "<";
    tableStart_ += names::table;
    tableStart_ += " ";
    appendAttribute(tableStart_, names::condition, pieces[1]);
  }

  // Writes the open table element, then the fields met while it was open.
  void finishTable() {
    if (!tableOpen_) return;
    tableOpen_ = false;
    std::string& out = rootContent();
    out += tableStart_;
    if (tableCells_.empty()) {
      out += "/>";
    } else {
      out += ">";
      out += tableCells_;
      out += "</";
      out += names::table;
      out += ">";
    }
    out += afterTable_;
    tableCells_.clear();
    afterTable_.clear();
  }

  std::string text_;  // the root's start tag and its finished children
  bool hasChildren_ = false;
  bool insideTable_ = false;
  bool tableOpen_ = false;  // its element not written yet
  std::string tableStart_;  // the open table's start tag, unclosed
  std::string tableCells_;  // its cell elements
  std::string afterTable_;  // the fields met while it is open
  SentTexts emittedFields_;
  SentTexts emittedCells_;
};

// Adds key -> item unless the key is present, with a single lookup: Item
// adds an absent key with an empty item.
void addIfAbsent(platform::Dictionary& dictionary, const std::string& key, const std::string& item) {
  const int before = dictionary.Count();
  std::string& entry = dictionary.Item(key);
  if (dictionary.Count() > before) entry = item;
}

}  // namespace

void vezezivaz::Command2_Click() {
  startWord();
  const bool verified = trap_.run([&](platform::Step&) { verify(); }, platform::composer("error in Command2_Click : "));
  if (!verified) {
    abandonWord();
    container_.setMousePointer(platform::MousePointer::Default);
  }
  wordSelection = nullptr;
  wordDocument.reset();
  wordApplication.reset();
}

void vezezivaz::verify() {
  surface_.setVisible(Element::Command3, false);
  wordApplication->Visible(false);
  container_.setMousePointer(platform::MousePointer::Hourglass);
  openTemplate();
  if (tableRadical_ != noTable) {
    selectWholeTemplate();
    const std::string request = queryConstructor();
    templating::XmlHttpRequest http;
    http.open("POST", host_ + "/ValueParser", false);
    // The request text is a document's own XML text, or empty after a
    // failed scan: loading and writing it again would give it back as it is.
    http.send(request);
    if (http.readyState() == templating::XmlHttpRequest::completed) {
      // The reply as the request object parsed it, every node kept: reading
      // its XML text again would rebuild the same tree.
      replyAnswer_ = templating::serverAnswerSuffix(http.status(), http.statusText());
      parser(http.responseXML());
      const std::vector<std::string> rejected = badKeywords_.Keys();
      surface_.clear(Element::List1);
      surface_.setText(Element::Text2, "");
      if (!rejected.empty()) {
        for (const std::string& keyword : rejected) surface_.addItem(Element::List1, keyword);
      } else if (allGood_) {
        surface_.addItem(Element::List1, noErrorsLine + dialog_.FileName());
      }
    } else {
      tell("Transmission error");
    }
    if (allGood_) surface_.setVisible(Element::Command3, true);
  } else {
    tell("You must choose a table name in order to launch an analysis of your document");
  }
  closeTemplate();
  container_.setMousePointer(platform::MousePointer::Default);
}

std::string vezezivaz::requestText() {
  startWord();
  std::string request;
  const bool scanned = trap_.run(
      [&](platform::Step&) {
        wordApplication->Visible(false);
        openTemplate();
        selectWholeTemplate();
        request = queryConstructor();
        closeTemplate();
      },
      platform::composer("error in Command2_Click : "));
  if (!scanned) abandonWord();
  wordSelection = nullptr;
  wordDocument.reset();
  wordApplication.reset();
  return request;
}

void vezezivaz::startWord() { wordApplication = std::make_shared<word::Application>(); }

void vezezivaz::openTemplate() { wordDocument = wordApplication->Documents().Open(dialog_.FileName()); }

void vezezivaz::selectWholeTemplate() {
  wordSelection = &wordApplication->Selection();
  wordDocument->Select();
}

void vezezivaz::closeTemplate() {
  wordSelection = nullptr;
  wordDocument->Close(word::wdDoNotSaveChanges);
  wordApplication->Quit();
}

void vezezivaz::abandonWord() {
  wordSelection = nullptr;
  try {
    wordApplication->Quit(word::wdDoNotSaveChanges);
  } catch (...) {
    // Quitting an engine never fails in a way the user could act on.
  }
}

std::string vezezivaz::queryConstructor() {
  std::string text;
  trap_.run(
      [&](platform::Step&) {
        VerificationRequest request(tableRadical_);
        word::Find& find = wordSelection->Find();
        int story = 0;
        for (;;) {
          find.ClearFormatting();
          find.Text(templating::keywordPattern);
          find.MatchAllWordForms(false);
          find.MatchSoundsLike(false);
          find.MatchFuzzy(false);
          find.MatchWildcards(true);
          word::ExecuteOptions options;
          options.Forward = true;
          find.Execute(options);
          if (!find.Found()) break;
          if (wordSelection->Story() != story) request.endTable();
          story = wordSelection->Story();
          request.add(templating::keywordText(wordSelection->Text()));
        }
        text = request.text();
      },
      platform::composer("error in queryConstructor : "));
  return text;
}

void vezezivaz::parser(const pugi::xml_document& reply) {
  allGood_ = true;
  badKeywords_.RemoveAll();
  goodKeywords_.RemoveAll();
  const bool read = trap_.run(
      [&](platform::Step&) {
        try {
          detail::readVerdicts(reply, [this](const detail::Verdict& verdict) { record(verdict); });
        } catch (const platform::Failure& failure) {
          throw platform::followedBy(failure, replyAnswer_);  // a reply not read may be an error page
        }
      },
      platform::composer("error in parser : "));
  // A reply read only in part verified nothing beyond what it recorded.
  if (!read) allGood_ = false;
}

// One verdict per keyword however often the reply gives one: a rejection
// wins over an acceptance, and the first rejection's explanation is kept.
void vezezivaz::record(const detail::Verdict& verdict) {
  const bool accepted = verdict.kind == detail::Verdict::Kind::keyword && verdict.text == "good";
  if (accepted) {
    // Most replies reject nothing: no lookup among the rejected then.
    if (badKeywords_.Count() == 0 || !badKeywords_.Exists(verdict.key)) {
      addIfAbsent(goodKeywords_, verdict.key, verdict.text);
    }
    return;
  }
  allGood_ = false;
  if (goodKeywords_.Count() > 0 && goodKeywords_.Exists(verdict.key)) goodKeywords_.Remove(verdict.key);
  addIfAbsent(badKeywords_, verdict.key, verdict.text);
}

}  // namespace analyser
