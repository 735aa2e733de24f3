// A control on a headless page, for the generator's tests.
#pragma once

#include <memory>

#include "generator/container.h"
#include "generator/headless_surface.h"
#include "generator/printer_dialog.h"
#include "generator/value_reader_activex.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"

namespace generator::testing {

struct Page {
  platform::RecordingMessageBox box;
  HeadlessContainer container;
  HeadlessSurface surface;
  DefaultPrinterDialog printerDialog;
  std::unique_ptr<ValueReaderActiveX> control;
  int readies = 0;
  int quits = 0;

  // `dialog`, when given, stands for the printer dialog (and must outlive the page).
  explicit Page(WordFactory factory = createWord, StampedNames names = StampedNames(),
                PrinterDialog* dialog = nullptr) {
    control = std::make_unique<ValueReaderActiveX>(box, container, surface, dialog ? *dialog : printerDialog,
                                                   std::move(factory), std::move(names));
    control->ready.subscribe([this] { ++readies; });
    control->quit.subscribe([this] { ++quits; });
  }
  // Nothing posted for this page may run after it is gone.
  ~Page() {
    platform::pumpMessages();
    control.reset();
  }

  ValueReaderActiveX& operator*() { return *control; }
  ValueReaderActiveX* operator->() { return control.get(); }

  // The user's click on an element, then its handler when the click landed.
  void click(Element element) {
    if (!surface.click(element)) return;
    switch (element) {
      case Element::Check1: control->Check1_Click(); break;
      case Element::Check2: control->Check2_Click(); break;
      case Element::Command5: control->Command5_Click(); break;
      case Element::Command4: control->Command4_Click(); break;
      default: break;
    }
  }
};

inline const char* const zeroOid = "0000000000000000";

}  // namespace generator::testing
