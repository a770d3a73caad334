// The "Report Details" widgets offscreen: the body's views keep the edited text, the window
// list's close answered with Cancel keeps the form, a refused accept keeps every value, F6, and
// the simple-letter entry writes the typed body and the held status into the caller's model.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QMessageBox>
#include <QTest>

#include "DataTypeEditorsTestSupport.h"
#include "config/ConfigObjects.h"
#include "config/DataRepositoryConfig.h"
#include "controls_ui/HL7CodedComboBoxes.h"
#include "controls_ui/HL7EditControls.h"
#include "dialogs_ui/FOBRSetup.h"
#include "editing/HL7EditingModel.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/types/HL7Contrns.h"
#include "repository_ui/ReportTitleComboBox.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

class TFormTestServices : public TOBRSetupServices {
 public:
  bool MayType = true;
  bool MaySendReportType(const TRef<IHL7CE>&) override { return MayType; }
};

class FOBRSetupTest : public TDataTypeEditorsTest {
 protected:
  // The variable is set before the base set-up, so everything started there already sees the
  // scratch folder. The services are registered by raw pointer to a member, which is why TearDown
  // clears the pointer before the fixture is destroyed.
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", Config.Path().c_str(), 1);
    TDataTypeEditorsTest::SetUp();
    SetOBRSetupServices(&Services);
    FrameworkConfig()->DataRepositoryConfig()->SetEnabled(false);
  }
  void TearDown() override {
    SetOBRSetupServices(nullptr);
    TDataTypeEditorsTest::TearDown();
    unsetenv("XDG_CONFIG_HOME");
  }
  // Selects a complete coded title (identifier, text and coding system) instead of typing one;
  // text typed into the box that matches no listed title is refused on accept.
  static void PickTitle(TfrmOBRSetup& form) {
    TRef<IHL7CE> title = MakeRef<TDefaultCE>();
    title->SetIdentifier("11488-4");
    title->SetText("Consultation Note");
    title->SetNameOfCodingSystem("LN");
    form.cbReportTitle->SetSelectedCE(title);
  }
  // As a member it is built before SetUp and destroyed after TearDown, so the path in the
  // environment variable stays valid for the whole test.
  ScopedFolder Config;
  TFormTestServices Services;
};

TEST_F(FOBRSetupTest, TogglingEditableTwiceKeepsTheEditedText) {
  TfrmOBRSetup form;
  form.SetEditPaneVisible(true);
  form.SetViewControl(vcHTML);
  ASSERT_TRUE(form.HTMLViewer);
  form.cbxEditable->click();
  ASSERT_EQ(form.ViewControl(), vcRTF);
  ASSERT_TRUE(form.HL7RichText);
  QTest::keyClicks(form.HL7RichText, "Seen today, much improved");
  // Switching back to HTML drops the editor and leaves HL7RichText null, so the typed text must
  // already be in the model's RTF. The third click creates an editor again, which has to be filled
  // from there.
  form.cbxEditable->click();
  EXPECT_EQ(form.ViewControl(), vcHTML);
  EXPECT_EQ(form.HL7RichText, nullptr);
  EXPECT_NE(form.Model().RTF().find("much improved"), std::string::npos);
  form.cbxEditable->click();
  ASSERT_TRUE(form.HL7RichText);
  EXPECT_TRUE(form.HL7RichText->toPlainText().contains("Seen today, much improved"));
}

TEST_F(FOBRSetupTest, WindowListCloseAnsweredCancelKeepsTheForm) {
  TfrmOBRSetup form;
  form.show();
  AnswerNextModal([](QWidget& box) {
    auto& message = dynamic_cast<QMessageBox&>(box);
    EXPECT_EQ(message.text().toStdString(), kSaveThisReport);
    message.button(QMessageBox::Cancel)->click();
  });
  EXPECT_FALSE(form.CloseRequested());
  EXPECT_TRUE(form.isVisible());
  // Rejected is also the result of a dialog that was never finished, so this line only rules out
  // an accept; the visibility check above shows that the form stayed open.
  EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(FOBRSetupTest, RefusedAcceptKeepsTheFormAndF6NeedsAnEnabledOK) {
  TfrmOBRSetup form;
  // With false the error list is answered as a refusal, so the accept stops there; the
  // simple-letter test passes true to go on.
  AnswerErrorLists(form.RzErrorHandler, false);
  form.SetEditPaneVisible(true);
  form.SetViewControl(vcRTF);
  form.show();
  QTest::keyClicks(form.HL7RichText, "Body text");
  // A typed title that is no listed one: the list shows and the form stays open with the body.
  form.cbReportTitle->setText("A title of my own");
  QTest::keyClick(&form, Qt::Key_F6);
  ASSERT_EQ(Lists.size(), 1u);
  EXPECT_NE(std::find(Lists[0].begin(), Lists[0].end(), kSupplyReportTitle), Lists[0].end())
      << ::testing::PrintToString(Lists[0]);
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.HL7RichText->toPlainText().contains("Body text"));
  // A disabled OK: F6 does nothing.
  form.actAcceptForm->setEnabled(false);
  QTest::keyClick(&form, Qt::Key_F6);
  // The title is still unlisted, so another accept would have added a second list; a count of 1
  // shows that F6 did not reach validation.
  EXPECT_EQ(Lists.size(), 1u);
}

TEST_F(FOBRSetupTest, SimpleLetterEntryWritesTheBodyAndTheHeldStatus) {
  Services.MayType = false;  // the report goes for approval
  THL7EditingModel model;
  model.SetSimpleOBXString("First line");
  model.OBR()->SetObservation_Date("202406011030");
  model.PID()->GetPatient_Name(0)->SetFamilyName("CITIZEN");
  model.PID()->GetPatient_Name(0)->SetGivenName("Jane");
  model.PID()->SetDate_Of_Birth("19700101");
  TRef<IHL7XCN> author = MakeRef<TDefaultXCN>();
  author->SetIDNumber("1234W");
  author->SetFamilyName("CITIZEN");
  // The checks inside the answer run only if the window opens; this flag makes the test fail when
  // it never does.
  bool shown = false;
  AnswerNextModal([&](QWidget& window) {
    auto& form = dynamic_cast<TfrmOBRSetup&>(window);
    shown = true;
    AnswerErrorLists(form.RzErrorHandler, true);
    EXPECT_TRUE(form.HL7RichText->toPlainText().contains("First line"));
    EXPECT_EQ(form.actAcceptForm->text().toStdString(), kSaveCaption);
    // Typing goes in at the cursor, so it is moved to the end first to keep "First line" intact
    // ahead of the new words.
    form.HL7RichText->moveCursor(QTextCursor::End);
    QTest::keyClicks(form.HL7RichText, " and a second");
    PickTitle(form);
    form.DoctorResponsibleEdit->AddXCN(author);
    form.DoctorResponsibleEdit->SetXCN(author);
    form.cbxForEditing->click();
    form.actAcceptForm->trigger();
    // If the accept was refused, the window is still open and the modal call would never return;
    // rejecting it turns a hang into a failed EXPECT_TRUE below.
    if (form.isVisible()) form.reject();
  });
  EXPECT_TRUE(TfrmOBRSetup::EditSimpleORUMessageModal(nullptr, &model, smSend, true));
  ASSERT_TRUE(shown);
  const std::string body = model.SimpleOBXString();
  EXPECT_NE(body.find("First line"), std::string::npos) << body;
  EXPECT_NE(body.find("and a second"), std::string::npos) << body;
  EXPECT_NE(model.RTF().find("and a second"), std::string::npos);
  // The held status "R" follows from MayType being false when the form asks about the report type.
  EXPECT_EQ(model.OBR()->GetResult_Status(), "R");
  EXPECT_EQ(model.OBR()->GetUniversal_Service_ID()->GetIdentifier(), "11488-4");
}

TEST_F(FOBRSetupTest, EntriesRefuseANilModelAndCancelLeavesTheModel) {
  // forApproval starts as true so that the EXPECT_FALSE at the end proves it was written: a
  // cancelled entry leaves the model's status "F" alone, but not this argument.
  bool forApproval = true, abnormal = false;
  EXPECT_THROW(TfrmOBRSetup::ShowORUSetup(nullptr, nullptr, smSend, forApproval, false, abnormal),
               EAssertionFailed);
  std::string text;
  EXPECT_THROW(TfrmOBRSetup::ShowSimpleMessageForEditing(nullptr, nullptr, smSend, text),
               EAssertionFailed);

  THL7EditingModel model;
  model.OBR()->SetResult_Status("F");
  AnswerNextModal([](QWidget& window) { dynamic_cast<TfrmOBRSetup&>(window).reject(); });
  EXPECT_FALSE(TfrmOBRSetup::ShowORUSetup(nullptr, &model, smSend, forApproval, false, abnormal));
  EXPECT_FALSE(forApproval);
  EXPECT_EQ(model.OBR()->GetResult_Status(), "F");
}

}  // namespace
}  // namespace halyard
