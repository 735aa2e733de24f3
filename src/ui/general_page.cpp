/*
 * Lays out the property page and carries values both ways between its widgets and the page object.
 * Construction places the widgets and connects their signals, then fill() loads the fields and
 * shows them. An edit calls the page object's handler, and showChanged() then sets the Apply
 * button from its Changed flag. Edited values stay in the widgets until apply() copies them over
 * and calls ApplyChanges(), so Cancel only has to close the dialog.
 */
#include "ui/general_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/caption_fit.h"
#include "ui/twips.h"

namespace ui {

namespace {

// Sizes here are in twips, 1440 to the inch: at 96 DPI the page is 395 by 233 pixels.
constexpr int pageWidth = 5925;
constexpr int pageHeight = 3495;
constexpr int fieldLeft = 90;
constexpr int fieldWidth = 2700;
constexpr int sideLeft = 3090;  // the column right of the five properties

void placeLabel(QWidget& area, const char* name, const char* caption, int top, int left = fieldLeft) {
  auto* label = new QLabel(QString::fromUtf8(caption), &area);
  label->setObjectName(QString::fromLatin1(name));
  placeInTwips(*label, left, top, fieldWidth, 240);
  fitCaption(*label);
}

}  // namespace

GeneralPage::GeneralPage(generator::General& page, QWidget* parent)
    : QDialog(parent), page_(page), area_(new QWidget(this)) {
  setWindowTitle(QStringLiteral("General"));
  const double dpi = screenDpi(*this);
  area_->setObjectName(QStringLiteral("General"));
  area_->setFixedSize(twipsToPixels(pageWidth, dpi), twipsToPixels(pageHeight, dpi));

  // Each label and text box pair takes 650 twips: the label at 120 is 240 high, the box follows at
  // 370 with a height of 330 and ends at 700, and the next label starts at 770.
  placeLabel(*area_, "lbloid", "oid:", 120);
  txtoid_ = textBox("txtoid", 370, &generator::General::txtoid_Change);
  placeLabel(*area_, "lblmid", "mid:", 770);
  txtmid_ = textBox("txtmid", 1020, &generator::General::txtmid_Change);
  placeLabel(*area_, "lblobjectType", "objectType:", 1420);
  txtobjectType_ = textBox("txtobjectType", 1670, &generator::General::txtobjectType_Change);
  placeLabel(*area_, "lblhost", "host:", 2070);
  txthost_ = textBox("txthost", 2320, &generator::General::txthost_Change);
  chkbatchProcess_ = new QCheckBox(QStringLiteral("batchProcess"), area_);
  chkbatchProcess_->setObjectName(QStringLiteral("chkbatchProcess"));
  placeInTwips(*chkbatchProcess_, fieldLeft, 2720, fieldWidth, 285);
  fitCaption(*chkbatchProcess_, QStringLiteral("batchProcess"));
  // clicked comes from the user and not from setChecked, so fill() marks no change here. The same
  // holds for activated on the combo box below.
  connect(chkbatchProcess_, &QCheckBox::clicked, this, [this] {
    page_.chkbatchProcess_Click();
    showChanged();
  });

  placeLabel(*area_, "lblfileNames", "fileNames:", 120, sideLeft);
  cbofileNames_ = new QComboBox(area_);
  cbofileNames_->setObjectName(QStringLiteral("cbofileNames"));
  cbofileNames_->addItems(
      {QString::fromLatin1(generator::kStampFileNames), QString::fromLatin1(generator::kObjectFileNames)});
  placeInTwips(*cbofileNames_, sideLeft, 370, fieldWidth, 330);
  connect(cbofileNames_, &QComboBox::activated, this, [this] {
    page_.cbofileNames_Click();
    showChanged();
  });

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
  connect(buttons_, &QDialogButtonBox::accepted, this, [this] {
    // Applying comes first, so that the applied callback has run before the dialog closes.
    apply();
    accept();
  });
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons_->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] { apply(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(area_);
  layout->addWidget(buttons_);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Comes last because it writes to the widgets made above.
  fill();
  showChanged();
}

void GeneralPage::showChanged() { buttons_->button(QDialogButtonBox::Apply)->setEnabled(page_.Changed); }

QLineEdit* GeneralPage::textBox(const char* name, int top, void (generator::General::*changed)()) {
  auto* box = new QLineEdit(area_);
  box->setObjectName(QString::fromLatin1(name));
  placeInTwips(*box, fieldLeft, top, fieldWidth, 330);
  connect(box, &QLineEdit::textChanged, this, [this, changed] {
    // setText emits textChanged just as typing does; without this test fill() would report its own
    // values as edits.
    if (filling_) return;
    (page_.*changed)();
    showChanged();
  });
  return box;
}

// The page's fields from the first selected control, shown in the widgets;
// filling is no edit.
void GeneralPage::fill() {
  page_.SelectionChanged();
  filling_ = true;
  chkbatchProcess_->setChecked(page_.chkbatchProcess);
  txthost_->setText(QString::fromStdString(page_.txthost));
  txtobjectType_->setText(QString::fromStdString(page_.txtobjectType));
  txtmid_->setText(QString::fromStdString(page_.txtmid));
  txtoid_->setText(QString::fromStdString(page_.txtoid));
  // The combo box is not editable, so this picks the entry with the same text; a name that is not
  // in the list leaves the choice as it was.
  cbofileNames_->setCurrentText(QString::fromStdString(page_.cbofileNames));
  filling_ = false;
}

// Nothing to apply while nothing changed.
void GeneralPage::apply() {
  if (!page_.Changed) return;
  // All six values are copied, whichever was edited, before ApplyChanges() runs.
  page_.chkbatchProcess = chkbatchProcess_->isChecked();
  page_.txthost = txthost_->text().toStdString();
  page_.txtobjectType = txtobjectType_->text().toStdString();
  page_.txtmid = txtmid_->text().toStdString();
  page_.txtoid = txtoid_->text().toStdString();
  page_.cbofileNames = cbofileNames_->currentText().toStdString();
  page_.ApplyChanges();
  showChanged();
  // The callback may be unset, and calling an empty std::function throws.
  if (applied) applied();
}

}  // namespace ui
