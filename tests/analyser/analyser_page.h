// The analyser control on a recording surface, as a template author uses
// it in tests, and the documents and replies the cases feed it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analyser/common_dialog.h"
#include "analyser/headless_surface.h"
#include "analyser/vezezivaz.h"
#include "docx_builder.h"
#include "platform/container.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "recording_message_box.h"
#include "template/url.h"

namespace analysertest {

using analyser::Element;

struct Page {
  explicit Page(const std::string& host) {
    control.InitProperties();
    control.host(host);
  }

  // The user picks the table shown as `name` in Combo1.
  void chooseTable(const std::string& name) {
    const std::vector<std::string> items = surface.items(Element::Combo1);
    for (std::size_t k = 0; k < items.size(); ++k) {
      if (items[k] == name && surface.choose(Element::Combo1, static_cast<int>(k))) return control.Combo1_Click();
    }
    ADD_FAILURE() << "no table " << name;
  }
  // The user opens `path` with the Open dialog.
  void openFile(const std::string& path) {
    dialog.answerNext(path);
    control.Command1_Click();
  }
  // Picks the table code and the file at once, as the command line does.
  void choose(const std::string& code, const std::string& path) {
    control.tableRadical(code);
    dialog.FileName(path);
  }
  // The user clicks line `index` of List1; Text2 afterwards.
  std::string explanation(int index) {
    EXPECT_TRUE(surface.choose(Element::List1, index));
    control.List1_Click();
    return surface.text(Element::Text2);
  }
  // Pumps the owner's messages until the upload has ended.
  void waitForUpload() {
    while (control.Inet1().StillExecuting()) {
      platform::pumpMessages();
      platform::sleepMilliseconds(1);
    }
  }
  std::vector<std::string> lines() const { return surface.items(Element::List1); }

  testsupport::RecordingMessageBox box;
  platform::HeadlessContainer container;
  analyser::HeadlessSurface surface;
  analyser::ScriptedDialog dialog;
  analyser::vezezivaz control{box, container, surface, dialog};
};

// A template whose main text is `body` (WordprocessingML of <w:body>).
inline std::string writeTemplate(const testsupport::TempDir& dir, const std::string& body,
                                 const std::string& name = "template.docx") {
  const std::filesystem::path path = dir / name;
  testsupport::writeDocx(path, body);
  return path.string();
}

// Paragraphs of one run each.
inline std::string paragraphs(const std::vector<std::string>& texts) {
  std::string body;
  for (const std::string& text : texts) body += testsupport::p(text);
  return body;
}

}  // namespace analysertest
