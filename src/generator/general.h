// The control's property page: the five properties a page author edits at
// design time, and how the cycle's files are named (fileNames). The fields are the page's elements; a screen binds them
// to its widgets and calls the handlers as the user edits.
#pragma once

#include <string>
#include <vector>

#include "generator/value_reader_activex.h"

namespace generator {

class General {
 public:
  // The controls the author selected; the page shows and changes the first.
  std::vector<ValueReaderActiveX*> SelectedControls;
  // Set by any edit, until the changes are applied.
  bool Changed = false;

  std::string txtoid, txtmid, txtobjectType, txthost;
  bool chkbatchProcess = false;
  std::string cbofileNames;  // "stamp" or "object"

  // Fills the fields from the first selected control.
  void SelectionChanged();
  // Writes the fields to the first selected control through its property
  // writes: batchProcess, host, objectType, mid, oid, fileNames; then
  // nothing is left to apply.
  void ApplyChanges();

  void txtoid_Change() { Changed = true; }
  void txtmid_Change() { Changed = true; }
  void txtobjectType_Change() { Changed = true; }
  void txthost_Change() { Changed = true; }
  void chkbatchProcess_Click() { Changed = true; }
  void cbofileNames_Click() { Changed = true; }
};

}  // namespace generator
