// The page that hosts the generator control, without a screen: what the
// web application's page does, for the commands that generate documents.
#pragma once

#include <string>
#include <vector>

#include "generator/batch_answers.h"
#include "generator/container.h"
#include "generator/headless_surface.h"
#include "generator/printer_dialog.h"
#include "generator/value_reader_activex.h"
#include "platform/message_box.h"

namespace app {

class HostPage {
 public:
  explicit HostPage(platform::MessageBox& box, generator::WordFactory word = generator::createWord);

  generator::ValueReaderActiveX& control() { return control_; }

  // Displays the control; false when it did not become ready.
  bool display();
  // One cycle over `oids`: each object's type set, its template downloaded,
  // its document generated; a batch's options answered before its first
  // object; finTraitement at the end.
  void cycle(const std::string& type, const std::string& templateId, const std::vector<std::string>& oids,
             const generator::BatchAnswers& answers = {});
  // The cycle's documents still on disk, in generation order.
  std::vector<std::string> remainingDocuments() const;

 private:
  generator::HeadlessContainer container_;
  generator::HeadlessSurface surface_;
  generator::DefaultPrinterDialog printerDialog_;
  generator::ValueReaderActiveX control_;
  bool ready_ = false;
};

// A folder as the user types it: relative names are taken from the current
// folder; an empty one stays empty.
std::string typedFolder(const std::string& folder);

}  // namespace app
