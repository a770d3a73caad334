// Smoke test in a real window (Xvfb, CTest label gui): a form with two edits bound to one field,
// a date edit, a check box, the report's rich text, a selection edit with its box and the button
// panel; a name typed, a row picked, F6 pressed, and a screenshot saved in the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <cstdlib>

#include "controls_ui/HL7EditControls.h"
#include "controls_ui/ebButtons.h"
#include "controls_ui/ebSelectionBox.h"
#include "editing/EditingTestSupport.h"
#include "ui/ClientErrHnd.h"
#include "ui/UiTestSupport.h"

namespace halyard {

class ControlsKitSmokeTest : public TEditingTest {};

TEST_F(ControlsKitSmokeTest, AFormOfBoundControlsIsFilledAndConfirmedWithF6) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  THL7EditingModel model;
  TRzErrorHandler errors;
  model.SetErrorHandler(&errors);
  model.SetPID_Text("PID|1||123||SMITH^John||19700102|M");
  model.SetPV1_Text("PV1|1|O");
  model.SetOBXSimple_Text("OBX|1|FT|||Potassium \\H\\6.1\\N\\ mmol/L");
  const std::vector<std::string> names = {"Smith, John", "Smithers, Anne", "Smythe, Carol",
                                          "Jones, Mary", "Brown, Peter"};
  std::vector<int> shown;

  QWidget window;
  window.setWindowTitle(QStringLiteral("Patient and report"));
  auto* outer = new QVBoxLayout(&window);
  auto* columns = new QHBoxLayout;
  outer->addLayout(columns);
  auto* fields = new QFormLayout;
  columns->addLayout(fields, 1);
  const auto bind = [&](auto* control, THL7SegmentType segment, const char* field) {
    control->SetHL7Model(&model);
    control->SetHL7Segment(segment);
    control->SetHL7Fieldname(field);
    return control;
  };
  auto* given = bind(new THL7Edit, THL7SegmentType::sPID, "Patients_Legal_Name.GivenName");
  auto* givenAgain = bind(new THL7Edit, THL7SegmentType::sPID, "Patients_Legal_Name.GivenName");
  auto* family = bind(new THL7Edit, THL7SegmentType::sPID, "Patients_Legal_Name.FamilyName");
  auto* born = bind(new THL7RzDateEdit, THL7SegmentType::sPID, "Date_Of_Birth");
  auto* vip = bind(new THL7CheckBox, THL7SegmentType::sPV1, "VIP_Indicator");
  vip->setText(QStringLiteral("Confidential"));
  vip->SetHL7CheckedValue("V1");
  vip->SetHL7UncheckedValueCanBeEmpty(true);
  fields->addRow(QStringLiteral("Given name"), given);
  fields->addRow(QStringLiteral("Given name (again)"), givenAgain);
  fields->addRow(QStringLiteral("Family name"), family);
  fields->addRow(QStringLiteral("Date of birth"), born);
  fields->addRow(QString(), vip);
  auto* hovered = new THL7CheckBox;
  hovered->setText(QStringLiteral("Copy to the practice"));
  fields->addRow(QString(), hovered);
  auto* search = new TebSelectionEdit;
  auto* box = new TebSelectionBox;
  fields->addRow(QStringLiteral("Look up"), search);
  fields->addRow(QString(), box);
  search->SetSelectionBox(box);
  box->OnFilterChanged = [&](QObject*) {
    shown.clear();
    for (int i = 0; i < static_cast<int>(names.size()); ++i)
      if (names[static_cast<std::size_t>(i)].rfind(box->Filter(), 0) == 0 || box->Filter().empty())
        shown.push_back(i);
    box->SetCount(static_cast<int>(shown.size()));
  };
  box->OnNeedDisplayText = [&](TqdSelectionBox*, int index, int, std::string& text) {
    if (index < static_cast<int>(shown.size()))
      text = names[static_cast<std::size_t>(shown[static_cast<std::size_t>(index)])];
  };
  box->OnItemSelected = [&](QObject*) {
    const std::string chosen =
        names[static_cast<std::size_t>(shown[static_cast<std::size_t>(box->LastSelectedIndex())])];
    family->setText(QString::fromStdString(chosen.substr(0, chosen.find(','))));
  };
  auto* report = bind(new THL7RichText, THL7SegmentType::sOBX, "Freetext_value");
  columns->addWidget(report, 1);
  auto* buttons = new TebButtons;
  buttons->SetCancelButton(true);
  buttons->SetOKButton(true);
  buttons->SetDivider(true);
  buttons->setMinimumHeight(41);
  outer->addWidget(buttons);
  bool confirmed = false;
  buttons->SetOnOKButtonClick([&](TebButtons*) {
    model.Save();
    confirmed = true;
  });
  box->OnFilterChanged(box);
  window.resize(900, 460);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  model.Load();
  EXPECT_EQ(given->text(), QStringLiteral("John"));
  EXPECT_EQ(born->date(), QDate(1970, 1, 2));

  given->setFocus();
  given->selectAll();
  QTest::keyClicks(given, QStringLiteral("Jonathan"));
  EXPECT_EQ(givenAgain->text(), QStringLiteral("Jonathan"));
  vip->click();
  search->setFocus();
  QTest::keyClicks(search, QStringLiteral("Sm"));
  EXPECT_EQ(box->Count(), 3);
  QTest::keyClick(search, Qt::Key_Down);
  QTest::keyClick(search, Qt::Key_Return);
  EXPECT_EQ(family->text(), QStringLiteral("Smithers"));
  report->setFocus();
  report->moveCursor(QTextCursor::End);
  QTest::keyClicks(report, QStringLiteral(" Repeat tomorrow."));
  QTest::keyClick(search, Qt::Key_F6);
  QApplication::processEvents();

  EXPECT_TRUE(confirmed);
  const std::string pid = model.PID_Text();
  EXPECT_NE(pid.find("Smithers^Jonathan"), std::string::npos) << pid;
  EXPECT_NE(model.PV1_Text().find("|V1"), std::string::npos) << model.PV1_Text();
  EXPECT_NE(model.SimpleOBXString().find("Repeat tomorrow."), std::string::npos)
      << model.SimpleOBXString();
  // The mouse over the second box shows its hot frame; the first keeps its frame and its mark.
  QTest::mouseMove(hovered, QPoint(8, hovered->height() / 2));
  EXPECT_TRUE(QTest::qWaitFor([&] { return hovered->HotTracking(); }, 2000));
  EXPECT_FALSE(vip->HotTracking());
  const QString shot = QStringLiteral(HALYARD_SCREENSHOT_DIR "/controls_kit.png");
  EXPECT_TRUE(window.grab().save(shot));
}

}  // namespace halyard
