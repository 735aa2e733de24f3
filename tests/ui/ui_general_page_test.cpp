// The property page General as a Qt dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "generator/general.h"
#include "generator_control_fixture.h"
#include "ui/general_page.h"
#include "ui/twips.h"

using namespace generator;
using namespace generator::testing;

namespace {

// Drives the property page dialog over two generator controls and checks its layout, the values it
// loads, and what Apply and Cancel do. The constructor gives only the first control values of its
// own, so a write to the wrong control shows. Each test builds the dialog over the shared `page`
// afterwards, finds widgets by object name and works them through Qt's events. The results are
// read from `page.Changed`, from the controls and from the container's record of changed
// properties.
class GeneralPageTest : public ::testing::Test {
 protected:
  GeneralPageTest() {
    first->InitProperties();
    second->InitProperties();
    first->host("http://erp:8080/Corvane");
    first->objectType("Order");
    first->oid("0000000000000121");
    first->batchProcess(true);
    // The record must start empty: the tests compare it whole after Apply and expect nothing in it
    // after Cancel.
    first.container.changedProperties.clear();
    page.SelectedControls = {first.control.get(), second.control.get()};
  }
  template <class Widget>
  Widget& field(ui::GeneralPage& dialog, const char* name) {
    // A wrong name or widget type gives null; throwing the name makes the failure say which
    // element is missing.
    auto* found = dialog.findChild<Widget*>(QString::fromLatin1(name));
    if (found == nullptr) throw std::runtime_error(name);
    return *found;
  }
  QPushButton& apply(ui::GeneralPage& dialog) { return *dialog.buttons().button(QDialogButtonBox::Apply); }
  void retype(QLineEdit& box, const QString& text) {
    // With the old text selected, the first key replaces it, and real key events mark the text as
    // edited by the user.
    box.selectAll();
    QTest::keyClicks(&box, text);
  }

  // `page` holds raw pointers to these two controls, so it is declared after them and destroyed
  // before them.
  Page first, second;
  General page;
};

TEST_F(GeneralPageTest, LaysItsElementsOutAtTheirDesignPositions) {
  ui::GeneralPage dialog(page);
  const double dpi = ui::screenDpi(dialog);
  EXPECT_EQ(dialog.designArea().size(), QSize(ui::twipsToPixels(5925, dpi), ui::twipsToPixels(3495, dpi)));
  // In twips, 1440 to the inch. All share left 90 and width 2700, and each label ends 10 twips
  // above its field: 120 + 240 = 360, field at 370.
  const struct {
    const char* name;
    int top, height;
  } designs[] = {{"lbloid", 120, 240},   {"txtoid", 370, 330},         {"lblmid", 770, 240},
                 {"txtmid", 1020, 330},  {"lblobjectType", 1420, 240}, {"txtobjectType", 1670, 330},
                 {"lblhost", 2070, 240}, {"txthost", 2320, 330},       {"chkbatchProcess", 2720, 285}};
  for (const auto& design : designs) {
    EXPECT_EQ(field<QWidget>(dialog, design.name).geometry(), ui::twipsRect(90, design.top, 2700, design.height, dpi))
        << design.name;
  }
  EXPECT_EQ(field<QLabel>(dialog, "lblobjectType").text(), QStringLiteral("objectType:"));
  EXPECT_EQ(field<QCheckBox>(dialog, "chkbatchProcess").text(), QStringLiteral("batchProcess"));
}

TEST_F(GeneralPageTest, FillsItsFieldsFromTheFirstSelectedControlUnchanged) {
  ui::GeneralPage dialog(page);
  EXPECT_EQ(field<QLineEdit>(dialog, "txthost").text(), QStringLiteral("http://erp:8080/Corvane"));
  EXPECT_EQ(field<QLineEdit>(dialog, "txtobjectType").text(), QStringLiteral("Order"));
  EXPECT_EQ(field<QLineEdit>(dialog, "txtoid").text(), QStringLiteral("0000000000000121"));
  EXPECT_EQ(field<QLineEdit>(dialog, "txtmid").text(), QStringLiteral("0000000000000000"));
  EXPECT_TRUE(field<QCheckBox>(dialog, "chkbatchProcess").isChecked());
  // Loading the fields must not count as an edit.
  EXPECT_FALSE(page.Changed);
  EXPECT_FALSE(apply(dialog).isEnabled());
}

TEST_F(GeneralPageTest, EditsMarkThePageChangedAndApplyWritesTheFirstControlInOrder) {
  ui::GeneralPage dialog(page);
  int applications = 0;
  dialog.applied = [&] { ++applications; };
  // Typed without "http:/", which the control's host property puts in front, as the value read
  // back below shows.
  retype(field<QLineEdit>(dialog, "txthost"), QStringLiteral("/erp.example:8443/Corvane"));
  EXPECT_TRUE(page.Changed);
  EXPECT_TRUE(apply(dialog).isEnabled());
  // The click lands on the indicator; the centre of so wide a check box can lie beyond its text,
  // where Qt ignores clicks.
  QTest::mouseClick(&field<QCheckBox>(dialog, "chkbatchProcess"), Qt::LeftButton, {}, QPoint(4, 4));
  QComboBox& fileNames = field<QComboBox>(dialog, "cbofileNames");
  EXPECT_EQ(fileNames.currentText(), QStringLiteral("stamp"));
  QTest::keyClick(&fileNames, Qt::Key_Down);
  QTest::mouseClick(&apply(dialog), Qt::LeftButton);

  EXPECT_EQ(applications, 1);
  EXPECT_FALSE(page.Changed);
  EXPECT_EQ(first->host(), "http://erp.example:8443/Corvane") << "through the property write";
  EXPECT_FALSE(first->batchProcess());
  EXPECT_EQ(first->fileNames(), "object");
  // Apply also writes the fields left untouched (objectType, mid, oid), in this fixed order.
  EXPECT_EQ(first.container.changedProperties,
            (std::vector<std::string>{"batchProcess", "host", "objectType", "mid", "oid", "fileNames"}));
  EXPECT_EQ(second->host(), "http://localhost:8080/Corvane-dev") << "only the first control changes";
}

TEST_F(GeneralPageTest, CancelAppliesNothing) {
  ui::GeneralPage dialog(page);
  retype(field<QLineEdit>(dialog, "txtoid"), QStringLiteral("42"));
  QTest::mouseClick(dialog.buttons().button(QDialogButtonBox::Cancel), Qt::LeftButton);
  EXPECT_EQ(first->oid(), "0000000000000121");
  EXPECT_TRUE(first.container.changedProperties.empty());
}

}  // namespace
