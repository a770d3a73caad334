// Real-window smoke test (Xvfb, CTest label gui): a form with a provider edit control and its
// button block against the loopback server: a name typed and looked up with Enter, then "New
// Doctor" from the control's menu with a provider number typed; saves new_doctor.png and
// provider_edit.png in the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <cstdlib>
#include <memory>

#include "StaffLookupTestSupport.h"
#include "controls_ui/ebButtons.h"
#include "controls_ui/ebframeButton.h"
#include "dialogs_ui/FXCN.h"
#include "dialogs_ui/FraXCNEdit.h"
#include "dialogs_ui/HL7EditXCN.h"
#include "dialogs_ui/frmStaffLookup.h"

namespace halyard {
namespace {

// Takes one edit control through two modal dialogs in turn: the look-up fills it from a scripted
// reply, then the new-doctor dialog replaces that provider. Each answer is installed before the
// key or action that opens its dialog, and the control is read after that call returns. An unset
// or empty DISPLAY skips the test before any window is built.
bool ProviderSmokeHasDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

class ProviderEditSmokeTest : public TStaffLoopbackTest {};

TEST_F(ProviderEditSmokeTest, LookUpAProviderThenTypeANewDoctorsProviderNumber) {
  if (!ProviderSmokeHasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
  // The reply is scripted before anything can ask for it, and holds a single record, so row 0 is
  // the one accepted later.
  Script("MFQ", StaffFixtureReply({StaffFixtureProvider("JONES", "Ann", "0001234W",
                                                       "General Practitioner", "Harbour Clinic")}));
  QWidget form;
  form.setWindowTitle("Referral");
  // The layout and the widgets are owned by the form on the stack and are deleted with it.
  auto* row = new QHBoxLayout(&form);
  row->addWidget(new QLabel("Send Referral to this Provider (F2 to Lookup)", &form));
  auto* edit = new TEditXCN(&form);
  edit->setMinimumWidth(260);
  row->addWidget(edit, 1);
  auto* button = new TXCNEditButton(&form);
  button->SetHL7XCNEdit(edit);
  row->addWidget(button);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  edit->setFocus();
  QTest::keyClicks(edit, "jones");
  // The helper only starts a timer and returns, so the look-up's own event loop stays free to
  // receive the reply.
  AnswerNextModal([](QWidget& dialog) { StaffLookupAcceptRowWhenFound(dialog, 0); });
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(edit->toPlainText().toStdString(), "Dr Ann JONES (0001234W)");

  // Both values are carried out of the answer by reference, since the dialog's widgets are not
  // read after it closes; saved stays false if the dialog never opens.
  bool saved = false;
  std::string scheme;
  AnswerNextModal([&](QWidget& dialog) {
    auto& doctor = dynamic_cast<TfrmXCN&>(dialog);
    TFrXCNEdit& frame = *doctor.FrXCNEdit1;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&doctor));
    frame.edProvNo->setFocus();
    QTest::keyClicks(frame.edProvNo, "2540617f");
    QTest::keyClick(frame.edProvNo, Qt::Key_Tab);
    // Read straight after Tab leaves the number field and before a name is typed, so the scheme
    // can only come from the number.
    scheme = frame.cbxCoding->currentText().toStdString();
    QTest::keyClicks(frame.edFirstname, "mary");
    QTest::keyClicks(frame.edSurname, "brown");
    frame.cbxPrefix->setEditText("Dr");
    QTest::keyClicks(frame.edDegree, "FRACP");
    QTest::qWait(200);
    saved = doctor.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR) + "/new_doctor.png");
    QTest::mouseClick(doctor.ebButtons1->btnOKButton(), Qt::LeftButton);
  });
  edit->InsertXCNAction()->trigger();
  EXPECT_TRUE(saved);
  EXPECT_EQ(scheme, kSchemeProviderNumber);
  // The input was typed as "mary", "brown" and "2540617f"; the control shows the given name
  // capitalised, and the surname and the number's last letter in upper case.
  EXPECT_EQ(edit->toPlainText().toStdString(), "Dr Mary BROWN (2540617F)");
  EXPECT_EQ(edit->XCN()->GetSourceTable(), "AUSHICPR");
  QTest::qWait(100);
  ASSERT_TRUE(form.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR) + "/provider_edit.png"));
}

}  // namespace
}  // namespace halyard
