// The generator control's property page `General` as a Qt dialog: the page
// at its design size (5925 by 3495 twips) with its labels, text boxes and
// check box at their design positions, the choice of file names in the
// column beside them, and the property frame's OK, Cancel
// and Apply below it. The fields are those of generator::General, which
// fills them from the first selected control and applies them to it. Any
// edit marks the page changed; OK applies the changes and closes, Apply
// applies them, Cancel closes without applying. Runs
// on the thread of the QApplication.
#pragma once

#include <QDialog>
#include <functional>

#include "generator/general.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;

namespace ui {

class GeneralPage : public QDialog {
  Q_OBJECT

 public:
  // `page` (not owned) holds the selected controls; the fields are filled
  // from the first one at once.
  explicit GeneralPage(generator::General& page, QWidget* parent = nullptr);

  // Runs after every application of the changes (the container saves).
  std::function<void()> applied;

  // The page's own widget, at its design size; and its elements by name
  // ("txthost", "chkbatchProcess", ...) through findChild.
  QWidget& designArea() const { return *area_; }
  QDialogButtonBox& buttons() const { return *buttons_; }

 private:
  QLineEdit* textBox(const char* name, int top, void (generator::General::*changed)());
  void fill();
  void apply();
  // Apply is offered while there are changes.
  void showChanged();

  generator::General& page_;
  QWidget* area_;
  QDialogButtonBox* buttons_;
  QLineEdit *txtoid_, *txtmid_, *txtobjectType_, *txthost_;
  QCheckBox* chkbatchProcess_;
  QComboBox* cbofileNames_;
  bool filling_ = false;
};

}  // namespace ui
