// The template analyser control. A template author goes through four steps,
// each button appearing once the step before it is done:
//
//   vezezivaz control(box, container, surface, dialog);
//   control.InitProperties();      // or ReadProperties(bag)
//   control.UserControl_Show();    // fetches the table list into Combo1
//   // the user picks a table:     Combo1_Click   -> Command1 shown
//   // "Open the document":        Command1_Click -> Command2 shown
//   // "Start verification":       Command2_Click -> List1 filled, Command3
//   //                                               shown when nothing was rejected
//   // "Store the file":           Command3_Click -> upload in the background
//
// The verification opens the template in a document engine of its own for
// the length of the click, sends every "$$...$$" text it finds to
// host + "/ValueParser" and lists the rejected ones; a click on a listed
// keyword shows the server's explanation in Text2. The upload posts the
// file's bytes to host + "/UploadDocument?ObjSql=" + the table code through
// Inet1 and returns at once; Inet1's state events, which report the
// transfer's outcome (a failure, a refusal, or what the server stored), run
// on the owner's thread when it pumps the platform's messages
// (platform::pumpMessages).
//
// Every handler traps its own failures and reports each in one OK box
// titled "vezezivaz"; what it did before the failure stays done and nothing
// is thrown to the caller. The property and the persistence handlers trap
// nothing. One thread: the one that created the control.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "analyser/common_dialog.h"
#include "analyser/surface.h"
#include "platform/container.h"
#include "platform/dictionary.h"
#include "platform/message_box.h"
#include "platform/property_bag.h"
#include "platform/trap.h"
#include "template/internet_transfer.h"

namespace pugi {
class xml_document;
}
namespace word {
class Application;
class Document;
class Selection;
}  // namespace word

namespace analyser {

namespace detail {
struct Verdict;
}

// The text `tableRadical` holds while no table is chosen.
inline constexpr const char* noTable = "null";
// The line List1 shows after a verification that rejected nothing, before
// the file's path.
inline constexpr const char* noErrorsLine = "No errors detected in your document ";

class vezezivaz {
 public:
  // The control borrows every argument for its whole life.
  vezezivaz(platform::MessageBox& box, platform::Container& container, Surface& surface, CommonDialog& dialog);
  // Cancels an upload still running; its pending events are dropped.
  ~vezezivaz();
  vezezivaz(const vezezivaz&) = delete;
  vezezivaz& operator=(const vezezivaz&) = delete;

  // The value server's base URL; paths are appended unchanged. Writing
  // stores the text as given and tells the container "host" changed.
  const std::string& host() const { return host_; }
  void host(const std::string& New_host);

  // Persistence, for the container: the default, load, save ("host"; a
  // value equal to the default is not stored).
  void InitProperties();
  void ReadProperties(platform::PropertyBag& bag);
  void WriteProperties(platform::PropertyBag& bag) const;

  // Each display: `tableRadical` back to "null", the table list fetched and
  // added to `tableCodes` and Combo1 (neither is cleared first).
  void UserControl_Show();
  // The user picked a table in Combo1.
  void Combo1_Click();
  // "Open the document to parse": the Open dialog, then Text1 and Command2.
  void Command1_Click();
  // The user clicked a line of List1: its explanation into Text2.
  void List1_Click();
  // "Start verification".
  void Command2_Click();
  // "Store the file in the server".
  void Command3_Click();
  // Inet1's state events: icError and the completed reply are reported.
  void Inet1_StateChanged(int State);

  // For hosts with no table list and no dialog of their own (the command
  // line): the code a table click would set, and the request a
  // verification would post for the dialog's FileName. requestText opens
  // and closes the template as Command2_Click does, reports as it does, and
  // gives empty text when the template could not be scanned.
  const std::string& tableRadical() const { return tableRadical_; }
  void tableRadical(const std::string& code) { tableRadical_ = code; }
  std::string requestText();

  // State for hosts and tests to read.
  const platform::Dictionary& tableCodes() const { return tableCodes_; }
  const platform::Dictionary& badKeywords() const { return badKeywords_; }
  const platform::Dictionary& goodKeywords() const { return goodKeywords_; }
  bool allGood() const { return allGood_; }
  // After an upload the server accepted: the first line of its reply (the
  // reference server's is the new template's id). Nothing before, while the
  // transfer runs, and after a failed one.
  const std::optional<std::string>& storedTemplate() const { return storedTemplate_; }
  templating::InternetTransfer& Inet1() { return inet1_; }
  CommonDialog& CommonDialog1() { return dialog_; }

 private:
  // The verification's steps 2 to 11, under the click's trap.
  void verify();
  void startWord();
  void openTemplate();
  void selectWholeTemplate();
  void closeTemplate();
  // The error path: Word quit without closing the document first.
  void abandonWord();
  std::string queryConstructor();
  // Rebuilds the verdicts from the reply, an empty document when the reply
  // was not XML. A reply that cannot be read whole leaves allGood false.
  void parser(const pugi::xml_document& reply);
  void record(const detail::Verdict& verdict);
  void tell(const std::string& text);
  // The state handler's "error code N : info" box.
  void tellTransferError(const std::string& info);
  void tellUploadOutcome();

  platform::MessageBox& box_;
  platform::Container& container_;
  Surface& surface_;
  CommonDialog& dialog_;
  platform::Trap trap_;
  templating::InternetTransfer inet1_;

  std::string host_;
  std::string tableRadical_;
  // What the server answered the verification with, for a reply that is no
  // XML (templating::serverAnswerSuffix).
  std::string replyAnswer_;
  platform::Dictionary tableCodes_;
  platform::Dictionary badKeywords_;
  platform::Dictionary goodKeywords_;
  bool allGood_ = false;
  std::optional<std::string> storedTemplate_;
  std::shared_ptr<word::Application> wordApplication;
  std::shared_ptr<word::Document> wordDocument;
  word::Selection* wordSelection = nullptr;
};

}  // namespace analyser
