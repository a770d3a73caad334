// Smoke test in a real window (Xvfb, CTest label gui): "Patient Details" opened modelessly on
// the loopback server, the names and a date of birth typed, an address added through "Edit
// Address", the summary page saved as patient_details.png, and OK, which sends the patient as
// ADT^A28.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "controls_ui/HL7DTComboBox.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "controls_ui/ebButtons.h"
#include "controls_ui/ebframeButton.h"
#include "dialogs_ui/DialogsLoopbackFixture.h"
#include "dialogs_ui/datatypes/FAddCXHealthFund.h"
#include "dialogs_ui/datatypes/FXADEdit.h"
#include "dialogs_ui/datatypes/FraXADEdit.h"
#include "dialogs_ui/datatypes/FraXADListEdit.h"
#include "dialogs_ui/records/FPIDEdit.h"
#include "editing/HL7EditingModel.h"
#include "hl7/IPIDGen.h"
#include "hl7client/caches/DLookupTables.h"
#include "parsers/RegisterParsers.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"

namespace halyard {

class PatientDetailsSmokeTest : public TDialogsLoopbackTest {
 protected:
  void SetUp() override {
    // Registered before the framework starts, so that its shut-down drops the service.
    RegisterLookupTables();
    TDialogsLoopbackTest::SetUp();
    RegisterParsers();
    // The code tables the editors show, as the look-up service's cache holds them.
    RunningTestFramework().SetBaseDirectory(FData.Path());
    const std::filesystem::path cache = std::filesystem::path(FData.Path()) / "cache/cds";
    std::filesystem::create_directories(cache);
    const std::pair<const char*, std::vector<const char*>> tables[] = {
        {"1", {"F|Female", "M|Male", "U|Unknown"}},
        {"190", {"C|Current Or Temporary", "H|Home", "M|Mailing"}},
        {"399", {"AUS|Australia", "NZL|New Zealand"}},
    };
    for (const auto& [table, rows] : tables) {
      std::ofstream file(cache / (std::string(table) + ".vqq"), std::ios::binary);
      file << "MSH|^~\\&|S|F||C|20240601||TBR|R1|P|2.3.1\r";
      for (const char* row : rows) file << "RDT|" << row << "|HL7\r";
    }
    SetHealthFundsSource([] { return std::string("MBF,Medibank Private\r\n"); });
  }
  void TearDown() override {
    SetHealthFundsSource(nullptr);
    TDialogsLoopbackTest::TearDown();
  }
  ScopedFolder FData{"halyard-patient-details"};
};

TEST_F(PatientDetailsSmokeTest, NamesAndAnAddressAreTypedAndSavedToTheServer) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  Script("ADT", kLoopbackReplyHeader);
  THL7EditingModel source;
  source.SetPID_Text(
      "PID|1|42^^^HOME^PI|2123456701^^^AUSHIC^MC||CITIZEN^Jane|||F|||||"
      "^PRN^PH^^61^3^98765432");
  TFrmPIDEdit* editor = TFrmPIDEdit::EditPIDNonModal(source.PID());
  QPointer<TFrmPIDEdit> alive(editor);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
  EXPECT_EQ(editor->windowTitle(), QStringLiteral("Patient Details - CITIZEN, Jane"));

  QTest::keyClicks(editor->edTitle->lineEdit(), QStringLiteral("Ms"));
  QTest::keyClicks(editor->MiddleNameEdit, QStringLiteral("Alice"));
  QTest::keyClicks(editor->HL7Edit1, QStringLiteral("Janey"));
  QTest::keyClicks(editor->edDOB, QStringLiteral("2/3/1981"));
  QTest::keyClicks(editor->EmailEdit, QStringLiteral("jane@example.com.au"));
  editor->FirstNameEdit->setFocus();
  QCoreApplication::processEvents();

  editor->PageControl1->setCurrentIndex(2);
  ASSERT_EQ(editor->PageControl1->currentIndex(), 2);
  AnswerNextModal([](QWidget& dialog) {
    auto& edit = dynamic_cast<TfrmXADEdit&>(dialog);
    QTest::keyClicks(edit.frXADEdit1->edStreet, "22 acacia avenue");
    QTest::keyClicks(edit.frXADEdit1->edCity, "richmond");
    edit.frXADEdit1->cbxState->setEditText("VIC");
    QTest::keyClicks(edit.frXADEdit1->cbxPostcode->lineEdit(), "3121");
    QCoreApplication::processEvents();
    dialog.findChild<TebButtons*>()->btnOKButton()->click();
  });
  editor->FraXADList->actInsert->trigger();
  ASSERT_EQ(editor->FraXADList->Count(), 1);

  editor->PageControl1->setCurrentIndex(0);
  ASSERT_EQ(editor->PageControl1->currentIndex(), 0);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return editor->AddressEdit->text() == QStringLiteral("22 Acacia Avenue"); }, 10000))
      << "the added address on the first page";
  EXPECT_EQ(editor->AddressEdit->text(), QStringLiteral("22 Acacia Avenue"));
  EXPECT_EQ(editor->CityEdit->text(), QStringLiteral("RICHMOND"));
  EXPECT_TRUE(editor->grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/patient_details.png")));

  editor->btnOK->click();
  ASSERT_TRUE(DialogsPump([&] { return alive.isNull(); }, std::chrono::seconds(5)));
  std::string sent;
  const std::vector<std::string> called = Called();
  for (std::size_t index = 0; index < called.size(); ++index)
    if (called[index] == "ADT") sent = Bodies()[index];
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(DialogsField(sent, "PID", 5).substr(0, 24), "CITIZEN^Jane^Alice^^Ms^^");
  EXPECT_EQ(DialogsField(sent, "PID", 7), "19810302");
  EXPECT_NE(DialogsField(sent, "PID", 11).find("22 Acacia Avenue^^RICHMOND^VIC^3121"),
            std::string::npos)
      << sent;
  EXPECT_EQ(source.PID()->GetPatient_Name(0)->GetMiddleName(), "Alice");
}

}  // namespace halyard
