/*
 * Copies the same six properties between the page's fields and the first selected control, in
 * either direction. An empty selection or a null first entry throws before a field or property is
 * touched.
 */
#include "generator/general.h"

#include "platform/failure.h"

namespace generator {

namespace {

ValueReaderActiveX& first(const std::vector<ValueReaderActiveX*>& controls) {
  if (controls.empty() || controls.front() == nullptr) throw platform::errors::indexOutOfRange("SelectedControls");
  return *controls.front();
}

}  // namespace

void General::SelectionChanged() {
  const ValueReaderActiveX& control = first(SelectedControls);
  chkbatchProcess = control.batchProcess();
  txthost = control.host();
  txtobjectType = control.objectType();
  txtmid = control.mid();
  txtoid = control.oid();
  cbofileNames = control.fileNames();
}

void General::ApplyChanges() {
  ValueReaderActiveX& control = first(SelectedControls);
  control.batchProcess(chkbatchProcess);
  control.host(txthost);
  control.objectType(txtobjectType);
  control.mid(txtmid);
  control.oid(txtoid);
  control.fileNames(cbofileNames);
  // Cleared last, so that a property write that throws leaves the page marked as changed.
  Changed = false;
}

}  // namespace generator
