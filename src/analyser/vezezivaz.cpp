// Creation, the property, persistence, display, and the table, file and
// list clicks of the analyser control.
#include "analyser/vezezivaz.h"

#include "analyser/characters.h"
#include "template/server_answer.h"
#include "template/url.h"
#include "word/application.h"

namespace analyser {

namespace {

const char* const title = "vezezivaz";

// Name -> code pairs of the table list "CODEName#CODEName...": the pieces
// between "#", empty ones kept, none for an empty reply; the code is a
// piece's first 3 characters.
struct TableEntry {
  std::string name, code;
};
TableEntry tableEntry(std::string_view piece) {
  std::size_t codeEnd = characterOffset(piece, 3);
  return {std::string(piece.substr(codeEnd)), std::string(piece.substr(0, codeEnd))};
}

}  // namespace

vezezivaz::vezezivaz(platform::MessageBox& box, platform::Container& container, Surface& surface, CommonDialog& dialog)
    : box_(box), container_(container), surface_(surface), dialog_(dialog), trap_(box, title) {
  inet1_.RequestTimeout(60);
  inet1_.subscribeStateChanged([this](int state) { Inet1_StateChanged(state); });
}

vezezivaz::~vezezivaz() = default;

void vezezivaz::host(const std::string& New_host) {
  host_ = New_host;
  container_.PropertyChanged("host");
}

void vezezivaz::InitProperties() { host_ = templating::defaultHost; }

void vezezivaz::ReadProperties(platform::PropertyBag& bag) {
  host_ = bag.ReadProperty("host", templating::defaultHost);
}

void vezezivaz::WriteProperties(platform::PropertyBag& bag) const {
  bag.WriteProperty("host", host_, templating::defaultHost);
}

void vezezivaz::tell(const std::string& text) {
  box_.show(platform::Message{text, platform::Buttons::OK, platform::Icon::None, title});
}

void vezezivaz::UserControl_Show() {
  trap_.run(
      [&](platform::Step&) {
        tableRadical_ = noTable;
        const std::string list = inet1_.OpenURL(host_ + "/ValueParser", templating::InternetTransfer::icString);
        // Another answer's body is no table list.
        if (!templating::isSuccessStatus(inet1_.ResponseCode())) {
          throw platform::followedBy(platform::errors::typeMismatch("the table list cannot be read"),
                                     templating::serverAnswerSuffix(inet1_.ResponseCode(), inet1_.ResponseInfo()));
        }
        if (list.empty()) return;
        for (std::size_t start = 0;;) {
          std::size_t end = list.find('#', start);
          TableEntry entry = tableEntry(std::string_view(list).substr(start, end - start));
          tableCodes_.Add(entry.name, entry.code);
          surface_.addItem(Element::Combo1, entry.name);
          if (end == std::string::npos) break;
          start = end + 1;
        }
      },
      platform::composer("erreor in UserControl_Initialize : "));
}

void vezezivaz::Combo1_Click() {
  trap_.run(
      [&](platform::Step&) {
        tableRadical_ = tableCodes_.Item(surface_.text(Element::Combo1));
        surface_.setVisible(Element::Command1, true);
      },
      [](const platform::Failure& failure, int) {
        return "error in Combo1_change : " + std::to_string(failure.number()) + ": " + failure.description();
      });
}

void vezezivaz::Command1_Click() {
  const bool ready = trap_.run(
      [&](platform::Step&) {
        dialog_.CancelError(true);
        dialog_.FileName("*.doc");
        // Every template format the engine opens; the initial name is the
        // legacy one, which the filter does not narrow.
        dialog_.Filter("Document Word|*.doc;*.docx;*.dot;*.dotx;*.rtf;*.odt;*.ott");
        dialog_.Flags(0xA004);  // no read-only return, create prompt, hide read-only
      },
      platform::composer("error in Command1_click : "));
  if (!ready) return;
  // From here any failure, the dialog's cancel error first, is a choice
  // not made.
  trap_.run(
      [&](platform::Step&) {
        dialog_.ShowOpen();
        surface_.setText(Element::Text1, dialog_.FileName());
        surface_.setVisible(Element::Command2, true);
      },
      [](const platform::Failure&, int) { return std::string("please select a document to analyze !"); });
}

void vezezivaz::List1_Click() {
  trap_.run(
      [&](platform::Step&) {
        const std::string line = surface_.text(Element::List1);
        if (line != noErrorsLine + dialog_.FileName()) surface_.setText(Element::Text2, badKeywords_.Item(line));
      },
      platform::composer("error in list1_click : "));
}

}  // namespace analyser
