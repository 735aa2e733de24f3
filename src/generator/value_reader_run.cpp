// The generation cycle: download, Start and its two completion handlers,
// finTraitement.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "generator/detail/outside_names.h"
#include "generator/value_reader_activex.h"
#include "merger/xml_parser.h"
#include "platform/message_pump.h"
#include "platform/temp_files.h"
#include "scanner/doc_parser.h"
#include "template/server_answer.h"
#include "template/url.h"
#include "template/xml_http_request.h"
#include "word/application.h"
#include "word/constants.h"

namespace generator {

namespace {

const char* const noObject = "0000000000000000";
constexpr int completeState = 4;

// Reported as failure 0 without a description, at no step.
[[noreturn]] void refuse(platform::Step& at) {
  at(0);
  throw platform::Failure(0, "");
}

bool fileExists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored);
}

void deleteFile(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::remove(path, error) || error) throw platform::errors::fileNotFound(path);
}

}  // namespace

void ValueReaderActiveX::download(const std::string& id) {
  trap_.run(
      [&](platform::Step& at) {
        try {
          at(1);
          container_.setMousePointer(MousePointer::Hourglass);
          at(2);
          show(Panel::loading);
          at(3);
          if (!isAcceptableName(id)) refuse(at);
          const std::string templatePath = downloadFolder() / (id + ".doc");
          at(4);
          if (!templateFiles_.Exists(objectType_)) {
            templateFiles_.Add(objectType_, templatePath);
            at(5);
            requestUrl_ = host_ + "/ValueReader?mid=" + templating::encodeQueryValue(id);
            at(6);
            std::string bytes = internetCtl_.OpenURL(requestUrl_, templating::InternetTransfer::icByteArray);
            requireTemplateAnswer(id);
            at(7);
            writeTemplate(templatePath, bytes);
          }
          at(8);
          container_.setMousePointer(MousePointer::Default);
        } catch (...) {
          container_.setMousePointer(MousePointer::Default);
          throw;
        }
      },
      [this](const platform::Failure& failure, int step) {
        return "Erreur lors du download du document : " + platform::numberAndDescription(failure) + "\r\nLigne " +
               std::to_string(step) + "\r\nHôte : " + host_;
      });
}

const platform::PrivateFolder& ValueReaderActiveX::downloadFolder() {
  if (!downloads_) downloads_.emplace("talvero-templates-");
  return *downloads_;
}

// Any answer but 2xx is the server's explanation, not the template.
void ValueReaderActiveX::requireTemplateAnswer(const std::string& id) const {
  const long status = internetCtl_.ResponseCode();
  if (templating::isSuccessStatus(status)) return;
  throw platform::Failure(
      static_cast<std::int32_t>(status),
      "The server sent no template " + id + templating::serverAnswerSuffix(status, internetCtl_.ResponseInfo()));
}

// The folder is this control's own: only a template of its own can be at
// the path (the same id fetched for another object type), and only that is
// replaced.
void ValueReaderActiveX::writeTemplate(const std::string& path, const std::string& bytes) {
  const std::vector<std::string> registered = templateFiles_.Items();
  if (std::count(registered.begin(), registered.end(), path) > 1) ::unlink(path.c_str());
  platform::writeNewPrivateFile(path, bytes);
}

void ValueReaderActiveX::Start() {
  trap_.run(
      [&](platform::Step& at) {
        at(1);
        docP_ = std::make_unique<scanner::DocParser>(box_);
        docP_->xmlGenerated.subscribe([this] { docP_xmlGenerated(); });
        xmlP_ = std::make_unique<merger::XmlParser>(box_);
        xmlP_->docGenerated.subscribe([this] { xmlP_docGenerated(); });
        at(2);
        docP().wo(appli);
        xmlP().wo(appli);
        xmlP().keepFields(keepFields_);
        at(3);
        show(Panel::leaveInitial);
        at(4);
        if (!batchProcess_ || executeRequested_) {
          show(Panel::processing);
        } else if (!waitForBatchOptions()) {
          return;
        }
        runGeneration(at);
      },
      [this](const platform::Failure& failure, int step) {
        return "erreur dans Start : " + platform::numberAndDescription(failure) + "hôte : " + host_ +
               "\r\nà la ligne " + std::to_string(step);
      });
}

bool ValueReaderActiveX::waitForBatchOptions() {
  show(Panel::configuration);
  while (!executeRequested_) {
    platform::sleepMilliseconds(1);
    platform::pumpMessages();
    if (bquit_) return false;
  }
  show(Panel::leaveConfiguration);
  return true;
}

void ValueReaderActiveX::runGeneration(platform::Step& at) {
  at(5);
  if (oid_ == noObject || !isAcceptableName(oid_) || !isAcceptableName(objectType_)) refuse(at);
  at(6);
  if (!fileExists(templateFiles_.Item(objectType_))) refuse(at);
  at(7);
  docP().templateFilenameLocation(templateFiles_.Item(objectType_));
  xmlP().word_filename(templateFiles_.Item(objectType_));
  docP().idPage(oid_);
  docP().nomPage(objectType_);
  at(8);
  currentValueFile_ = takeFileName(platform::temporaryDirectory(), "object", ".xml");
  valueFiles_.Add(oid_, currentValueFile_);
  at(9);
  if (batchProcess_ && printRequested_) xmlP().tobeP(true);
  const bool intoSaveDirectory = batchProcess_ && saveToDirectory_;
  at(10);
  currentDocumentFile_ =
      takeFileName(intoSaveDirectory ? saveDirectory_ : platform::temporaryDirectory(), objectType_, ".doc");
  documentFiles_.Add(oid_, currentDocumentFile_);
  at(11);
  docP().parser();
}

std::string ValueReaderActiveX::takeFileName(const std::string& directory, const std::string& prefix,
                                             const std::string& extension) {
  if (fileNames_ == kObjectFileNames) return names_.takeNamed(directory, prefix + "-" + oid_, extension);
  return names_.take(directory, prefix, extension);
}

void ValueReaderActiveX::docP_xmlGenerated() {
  std::unique_ptr<templating::XmlHttpRequest> request;
  trap_.run(
      [&](platform::Step& at) {
        try {
          at(1);
          requestUrl_ = host_ + "/ValueReader";
          at(2);
          request = std::make_unique<templating::XmlHttpRequest>();
          request->open("POST", requestUrl_, false);
          at(3);
          request->setRequestHeader("Content-Type", "text/xml");
          at(4);
          request->send(docP().getXMLDoc());
          at(5);
          if (request->readyState() == completeState) {
            at(6);
            xmlP().serverAnswer(templating::serverAnswerSuffix(request->status(), request->statusText()));
            const bool parsed = handValueDocument(request->responseText());
            at(7);
            saveValueDocument(parsed ? request->responseText() : std::string());
            at(8);
            xmlP().save_as_location(currentDocumentFile_);
            at(9);
            xmlP().find_replace_in_Word();
          }
          at(10);
          request.reset();
        } catch (...) {
          container_.setMousePointer(MousePointer::Default);
          request.reset();
          throw;
        }
      },
      platform::composer("erreur dans docP_xmlGenerated : ", "\r\nLigne {L}"));
}

// The reply goes to the merger parsed once, in place, into its index (a copy
// of the text is parsed: the text itself is kept for the value file).
bool ValueReaderActiveX::handValueDocument(const std::string& reply) {
  merger::ValueDocument values;
  const bool parsed = values.load(reply);
  xmlP().xDoc(std::move(values));
  return parsed;
}

// The copy of the value document: the reply's bytes as they came, or nothing
// when they did not parse (the merger then holds an empty document), under a
// name no file had: a file that appeared there since is left alone.
void ValueReaderActiveX::saveValueDocument(const std::string& text) {
  platform::writeNewPrivateFile(currentValueFile_, text);
}

void ValueReaderActiveX::xmlP_docGenerated() {}

void ValueReaderActiveX::finTraitement() {
  trap_.run(
      [&](platform::Step& at) {
        at(1);
        container_.setMousePointer(MousePointer::Default);
        at(2);
        applyPanel(Panel::end, surface_);
        show(batchProcess_ ? Panel::batchEnd : Panel::result);
        at(3);
        deleteDownloadedTemplates();
        downloads_.reset();
        if (batchProcess_) {
          deleteFiles(valueFiles_);
          if (!saveRequested_) deleteFiles(documentFiles_);
        }
        at(4);
        docP_.reset();
        xmlP_.reset();
        at(5);
        if (!appli) throw platform::errors::objectMissing("appli");
        appli->Quit(word::wdDoNotSaveChanges);
        // A quit Word generates nothing more: it is gone until the next display.
        appli.reset();
      },
      [this](const platform::Failure& failure, int step) {
        return "erreur dans finTraitement : " + platform::numberAndDescription(failure) + "hôte : " + host_ +
               "\r\nà la ligne " + std::to_string(step);
      });
}

void ValueReaderActiveX::deleteFiles(const platform::Dictionary& files) {
  for (const std::string& path : files.Items()) deleteFile(path);
}

// A download that failed wrote no template (a refused answer is never
// written): its path is passed over. The empty path that a Start registers
// for a type never downloaded still fails the deletion, as it always has.
void ValueReaderActiveX::deleteDownloadedTemplates() {
  for (const std::string& path : templateFiles_.Items()) {
    if (path.empty() || std::filesystem::exists(path)) deleteFile(path);
  }
}

}  // namespace generator
