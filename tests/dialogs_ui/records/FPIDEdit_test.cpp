// "Patient Details" over its own editing model: the surname, date and death checks on OK, a
// future date of birth moved back a century, the deceased box, duplicate addresses and their
// shaded list, "Auto Fix" and "&Apply", the modal openers and one modeless editor per patient;
// against the loopback server the modeless save (ADT^A28), IHI re-validation and the patient
// look-up's "&Add...".
#include "dialogs_ui/records/FPIDEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "controls_ui/HL7DTComboBox.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "controls_ui/HL7LookupComboBox.h"
#include "controls_ui/ebFormManager.h"
#include "dialogs_ui/DataTypeEditorsTestSupport.h"
#include "dialogs_ui/DialogsLoopbackFixture.h"
#include "dialogs_ui/EditingModelDialogsUI.h"
#include "dialogs_ui/datatypes/FAddCXHealthFund.h"
#include "dialogs_ui/datatypes/FraCXListEdit.h"
#include "dialogs_ui/lookups/FPatLKU.h"
#include "dialogs_ui/records/FHTMLList.h"
#include "dialogs_ui/records/PIDEditRules.h"
#include "dialogs_ui/records/PatientAlertsUI.h"
#include "editing/HL7EditingModel.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7client/caches/DLookupTables.h"
#include "hl7client/calls/HL7SPRProcess.h"
#include "parsers/RegisterParsers.h"
#include "util/LevenshteinDistance.h"

namespace halyard {

namespace {

constexpr const char* kPIDEditPatient =
    "PID|1|42^^^HOME^PI|2123456701^^^AUSHIC^MC||SMITH^John||19700102|M|||"
    "1 Main St^^SYDNEY^NSW^2000^AUS||0298765432^PRN^PH";
constexpr const char* kPIDEditTwoAddresses =
    "PID|1||UR1^^^^UR||SMITH^John||19700102|M|||"
    "12 Smith Street^^SYDNEY^NSW^2000^AUS~12 Smtih Street^^SYDNEY^NSW^2000^AUS";

}  // namespace

TEST(PIDEditRulesTest, SurnameCharacterRulesInReportOrder) {
  struct Case {
    const char* Surname;
    std::vector<std::string> Errors;
  };
  const Case cases[] = {
      {"O'BRIEN", {}},
      {"SMITH-JONES", {}},
      {"VAN DER BERG", {}},
      {"O'", {kSurnameBadEnd}},
      {"-SMITH", {kSurnameBadStart}},
      {"SM1TH", {kSurnameIllegalCharacters}},
      {"'", {kSurnameBadStart}},
      {"-SMITH-", {kSurnameBadStart, kSurnameBadEnd}},
      {"'J0NES", {kSurnameIllegalCharacters, kSurnameBadStart}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Surname);
    EXPECT_EQ(SurnameCharacterErrors(c.Surname), c.Errors);
  }
}

TEST(PIDEditRulesTest, AFutureDateOfBirthGoesBackACentury) {
  struct Case {
    const char* Date;
    const char* Moved;
  };
  const Case cases[] = {
      // A two-digit year read into this century lands in the future.
      {"20450613", "19450613"},
      {"20240612", "20240612"},
      {"20240613", "20240613"},
      {"20240614", "19240614"},
      // 2096 is a leap year and 1996 too; 2100 is not, 2000 is.
      {"20960229", "19960229"},
      {"21000301", "20000301"},
      {"22000229", "21000228"},
      {"", ""},
      {"2045", "2045"},
      {"2045x613", "2045x613"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Date);
    EXPECT_EQ(MoveFutureDateBackACentury(c.Date, "20240613"), c.Moved);
  }
}

TEST(PIDEditRulesTest, DuplicateListShadesEverySecondAddressOfAGroup) {
  TStringList lines;
  lines.Add("12 Smith Street,SYDNEY,NSW,2000,AUS");
  lines.Add("12 Smtih Street,SYDNEY,NSW,2000,AUS");
  lines.Add("12 Smith St,SYDNEY,NSW,2000,AUS");
  lines.Add("PO Box 7,DARWIN,NT,0800,AUS");
  TListMatcher matcher(lines);
  ASSERT_TRUE(matcher.GetHasSimilarItems());
  const std::vector<std::string> html = DuplicateAddressHTMLLines(matcher);
  ASSERT_GE(html.size(), 3u);
  EXPECT_EQ(html[0], kPossibleDuplicatesHeader);
  EXPECT_EQ(html[1], "<FONT face=\"Tahoma\" size=\"8\"><IND x=\"8\">" + lines[0] + "</FONT>");
  EXPECT_EQ(html[2], "<BODY bgcolor=\"#F8F8F8\"><FONT face=\"Tahoma\" size=\"8\"><IND x=\"8\">" +
                         lines[1] + "</FONT></BODY>");
  for (const std::string& line : html) EXPECT_EQ(line.find("DARWIN"), std::string::npos);
}

class PIDEditTest : public TDataTypeEditorsTest {
 protected:
  void SetUp() override {
    TDataTypeEditorsTest::SetUp();
    SetHealthFundsSource([] { return std::string("MBF,Medibank Private\r\n"); });
    Model = std::make_unique<THL7EditingModel>();
    Model->SetPID_Text(kPIDEditPatient);
  }
  void TearDown() override {
    Model.reset();
    SetHealthFundsSource(nullptr);
    TDataTypeEditorsTest::TearDown();
  }
  // An editor over the fixture model's patient, as the modal opener loads it.
  std::unique_ptr<TFrmPIDEdit> Editor(const char* pidText = kPIDEditPatient) {
    Model->SetPID_Text(pidText);
    auto editor = std::make_unique<TFrmPIDEdit>();
    editor->Model().SetPID(Model->PID());
    editor->LoadForOpener();
    AnswerErrorLists(editor->ErrorHandler, false);
    return editor;
  }
  static void Type(QLineEdit* edit, const char* text) {
    edit->setText(QString::fromUtf8(text));
    emit edit->textEdited(edit->text());
  }
  // The checks OK runs; the error list they showed, empty when they let OK go on.
  std::vector<std::string> OKList(TFrmPIDEdit& editor) {
    Lists.clear();
    editor.SavePendingEdits();
    if (RunsToTheEnd([&editor] { editor.ValidateForOK(); })) return {};
    return Lists.empty() ? std::vector<std::string>{"<no list>"} : Lists.back();
  }
  std::unique_ptr<THL7EditingModel> Model;
};

// Tab walks the summary page as it reads: row by row, the left field of a row before the right,
// an area code before its number.
TEST_F(PIDEditTest, TabFollowsTheSummaryPageInReadingOrder) {
  std::unique_ptr<TFrmPIDEdit> editor = Editor();
  editor->show();
  editor->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
  const std::vector<QWidget*> reading = {
      editor->edTitle,      editor->HL7Edit1,          editor->FirstNameEdit,
      editor->MiddleNameEdit, editor->SurnameEdit,     editor->SexLookupComboBox,
      editor->edDOB,        editor->MaritalStatLookup, editor->AddressEdit,
      editor->CityEdit,     editor->StateComboBox,     editor->PostcodeEdit,
      editor->HomePhoneAreaCodeDBEdit, editor->HomePhoneDBEdit, editor->WorkPhoneAreaCodeDBEdit,
      editor->WorkPhoneDBEdit, editor->MobilePhoneAreaCodeDBEdit, editor->MobileDBEdit,
      editor->EmailEdit,    editor->MedicareEdit};
  const auto holds = [](const QWidget* field, const QWidget* focus) {
    for (const QWidget* at = focus; at; at = at->parentWidget())
      if (at == field) return true;
    return focus && field->focusProxy() == focus;
  };
  reading.front()->setFocus();
  for (std::size_t at = 1; at < reading.size(); ++at) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(holds(reading[at], QApplication::focusWidget()))
        << "step " << at << ": " << reading[at]->metaObject()->className() << " expected, "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                        : "nothing")
        << " has the focus";
  }
}

TEST_F(PIDEditTest, SamePatientComparesNamesBirthAndIdentifierNumbers) {
  const std::string base = "PID|1||55^^^HOME^MR~2123456701^^^AUSHIC^MC||SMITH^John||19700102";
  struct Case {
    const char* Other;
    bool Same;
  };
  const Case cases[] = {
      {"PID|1||55^^^OTHER^XX~2123456701^^^AUSHIC^MC||SMITH^John^Q||19700102|M", true},
      {"PID|1||55^^^HOME^MR~2123456701^^^AUSHIC^MC||SMITH^Jon||19700102", false},
      {"PID|1||55^^^HOME^MR~2123456701^^^AUSHIC^MC||SMYTH^John||19700102", false},
      {"PID|1||55^^^HOME^MR~2123456701^^^AUSHIC^MC||SMITH^John||19700103", false},
      {"PID|1||55^^^HOME^MR||SMITH^John||19700102", false},
      {"PID|1||2123456701^^^AUSHIC^MC~55^^^HOME^MR||SMITH^John||19700102", false},
  };
  THL7EditingModel left;
  left.SetPID_Text(base);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Other);
    THL7EditingModel right;
    right.SetPID_Text(c.Other);
    EXPECT_EQ(SamePatient(left.PID(), right.PID()), c.Same);
  }
  EXPECT_FALSE(SamePatient(left.PID(), nullptr));
  EXPECT_FALSE(SamePatient(nullptr, nullptr));
}

TEST_F(PIDEditTest, OKChecksTheSurnameFirstNameAndDates) {
  struct Case {
    const char* Surname;
    const char* FirstName;
    const char* DOB;
    const char* Death;
    std::vector<std::string> Listed;
  };
  const Case cases[] = {
      {"SMITH", "John", "2/1/1970", "", {}},
      {"O'", "John", "2/1/1970", "", {kSurnameBadEnd}},
      {"-SMITH", "John", "2/1/1970", "", {kSurnameBadStart}},
      {"SM1TH", "John", "2/1/1970", "", {kSurnameIllegalCharacters}},
      {"'", "John", "2/1/1970", "", {kSurnameBadStart}},
      {"  ", "John", "2/1/1970", "", {kMustEnterSurname}},
      // A warning alone lets the user proceed, which the fixture refuses.
      {"SMITH", "", "2/1/1970", "", {"Proceed", kFirstNameBlank}},
      {"SMITH", "John", "", "", {kMustSupplyDOB}},
      {"SMITH", "John", "2/1/1970", "1/1/1960", {kDeathBeforeBirth}},
      {"SMITH", "John", "2/1/1970", "1/1/2090", {kDeathInFuture}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Surname + std::string("/") + c.FirstName + "/" + c.DOB + "/" + c.Death);
    auto editor = Editor();
    Type(editor->SurnameEdit, c.Surname);
    Type(editor->FirstNameEdit, c.FirstName);
    Type(editor->edDOB, c.DOB);
    if (*c.Death) {
      editor->DeceasedRzDBCheckBox->click();
      Type(editor->hl7dfDateofDeath, c.Death);
    }
    EXPECT_EQ(OKList(*editor), c.Listed);
  }
}

TEST_F(PIDEditTest, OKWithoutErrorsHandsTheEditedPatientToTheModel) {
  AnswerNextModal([](QWidget& dialog) {
    auto& editor = dynamic_cast<TFrmPIDEdit&>(dialog);
    Type(editor.SurnameEdit, "jones");
    Type(editor.FirstNameEdit, "Mary");
    editor.btnOK->click();
  });
  ASSERT_TRUE(TFrmPIDEdit::EditPID(nullptr, *Model, false, false));
  EXPECT_EQ(Model->PID()->GetPatient_Name(0)->GetFamilyName(), "JONES");
  EXPECT_EQ(Model->PID()->GetPatient_Name(0)->GetGivenName(), "Mary");
  EXPECT_EQ(Model->PID()->GetDate_Of_Birth(), "19700102");

  // Cancel leaves a free-standing PID as it was.
  const TRef<IPID> pid = Model->PID();
  const std::string before = Model->PID_Text();
  AnswerNextModal([](QWidget& dialog) {
    auto& editor = dynamic_cast<TFrmPIDEdit&>(dialog);
    Type(editor.SurnameEdit, "BROWN");
    editor.btnCancel->click();
  });
  EXPECT_FALSE(TFrmPIDEdit::EditPID(nullptr, pid, false, false));
  EXPECT_EQ(Model->PID_Text(), before);
}

TEST_F(PIDEditTest, AFutureBirthDateMovesBackACenturyOnLeaving) {
  auto editor = Editor();
  Type(editor->edDOB, "13/6/2090");
  editor->DOBExit();
  EXPECT_EQ(editor->edDOB->HL7DateTime(), "19900613");
  EXPECT_EQ(editor->Model().PID()->GetDate_Of_Birth(), "19900613");
  Type(editor->edDOB, "13/6/1990");
  editor->DOBExit();
  EXPECT_EQ(editor->Model().PID()->GetDate_Of_Birth(), "19900613");
}

TEST_F(PIDEditTest, UncheckingDeceasedClearsTheDeathDate) {
  auto editor = Editor("PID|1||UR1^^^^UR||SMITH^John||19700102|M|||||||||||||||||||||20200101|Y");
  editor->LoadForOpener();
  ASSERT_TRUE(editor->DeceasedRzDBCheckBox->isChecked());
  EXPECT_FALSE(editor->hl7dfDateofDeath->isHidden());
  editor->DeceasedRzDBCheckBox->click();
  EXPECT_TRUE(editor->hl7dfDateofDeath->isHidden());
  EXPECT_EQ(editor->Model().PID()->GetPatient_Death_Date(), "");
  EXPECT_TRUE(editor->hl7dfDateofDeath->text().isEmpty());
}

TEST_F(PIDEditTest, SimilarAddressesShowTheWarningAndAShadedList) {
  auto editor = Editor(kPIDEditTwoAddresses);
  editor->UpdateDuplicateAddresses();
  EXPECT_FALSE(editor->pnlDuplicateAddresses->isHidden());
  EXPECT_FALSE(editor->PageControl1->tabIcon(2).isNull());
  std::vector<std::string> shown;
  std::string caption;
  AnswerNextModal([&](QWidget& dialog) {
    auto& list = dynamic_cast<TfrmHTMLList&>(dialog);
    caption = list.windowTitle().toStdString();
    for (int row = 0; row < list.HTMListBox1->count(); ++row)
      shown.push_back(list.HTMListBox1->item(row)->data(Qt::UserRole).toString().toStdString());
    EXPECT_EQ(list.HTMListBox1->item(2)->background().color(), QColor("#F8F8F8"));
    list.btnClose->click();
  });
  editor->ShowDuplicateAddresses();
  EXPECT_EQ(caption, kDuplicateAddressesCaption);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], kPossibleDuplicatesHeader);
  EXPECT_NE(shown[2].find("<BODY bgcolor=\"#F8F8F8\">"), std::string::npos);

  // One address: no warning, no icon.
  auto single = Editor();
  single->UpdateDuplicateAddresses();
  EXPECT_TRUE(single->pnlDuplicateAddresses->isHidden());
  EXPECT_TRUE(single->PageControl1->tabIcon(2).isNull());
}

TEST_F(PIDEditTest, AutoFixIsOfferedForMoreThanOneEntryInAList) {
  struct Case {
    const char* PID;
    bool Offered;
  };
  const Case cases[] = {
      {kPIDEditPatient, false},
      {kPIDEditTwoAddresses, true},
      {"PID|1||UR1^^^^UR||SMITH^John||19700102|M|||||0298765432^PRN^PH~0412345678^PRN^CP", true},
      {"PID|1||UR1^^^^UR||SMITH^John||19700102|M||||||0298765432^WPN^PH~0298765433^WPN^PH", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.PID);
    auto editor = Editor(c.PID);
    editor->UpdateAutoFixVisibility();
    EXPECT_EQ(!editor->btnAutoFix->isHidden(), c.Offered);
  }
}

TEST_F(PIDEditTest, ApplyIsEnabledOnlyWhileEditsArePendingAndFollowsKnownAs) {
  auto editor = Editor();
  editor->LoadForOpener();
  EXPECT_EQ(editor->EditCounter(), 0);
  EXPECT_FALSE(editor->btnApply->isEnabled());
  Type(editor->HL7Edit1, "Jack");
  editor->UpdateApply();
  EXPECT_GT(editor->EditCounter(), 0);
  EXPECT_TRUE(editor->btnApply->isEnabled());
  editor->btnApply->click();
  // The alias takes the legal surname; a blank "Known As" empties it again.
  const TRef<IHL7XPN> alias =
      editor->Model().PID()->GetPatient_Alias_List()->GetSpecificItem(TXPNType::xpnAlias);
  EXPECT_EQ(alias->GetGivenName(), "Jack");
  EXPECT_EQ(alias->GetFamilyName(), "SMITH");
  Type(editor->HL7Edit1, "");
  editor->Apply();
  EXPECT_EQ(editor->Model()
                .PID()
                ->GetPatient_Alias_List()
                ->GetSpecificItem(TXPNType::xpnAlias)
                ->GetFamilyName(),
            "");
}

TEST_F(PIDEditTest, MedicareTypedOnTheSummaryReachesTheIdentifiersAndDVAShowsItsColour) {
  struct Case {
    const char* PID;
    const char* Colour;
  };
  const Case cases[] = {
      {"PID|1||NX123456^^^AUSDVA^DVG||SMITH^John||19700102", "(Gold)"},
      {"PID|1||NX123456^^^AUSDVA^DVO||SMITH^John||19700102", "(Orange)"},
      {"PID|1||NX123456^^^AUSDVA^DVW||SMITH^John||19700102", "(White)"},
      {kPIDEditPatient, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.PID);
    auto editor = Editor(c.PID);
    editor->UpdateDVAColour();
    EXPECT_EQ(editor->lblDVAColor->text().toStdString(), c.Colour);
  }
  auto editor = Editor();
  Type(editor->MedicareEdit, "3123456");
  EXPECT_FALSE(editor->lblMedicareInvalid->isHidden());
  Type(editor->MedicareEdit, "3123456711");
  EXPECT_TRUE(editor->lblMedicareInvalid->isHidden());
  const TRef<IHL7CXList> ids = editor->Model().PID()->GetInternal_ID_List();
  ASSERT_NE(ids->FindCompatibleItem(TCXType::cxMedicare), nullptr);
  EXPECT_EQ(ids->FindCompatibleItem(TCXType::cxMedicare)->GetIDNumber(), "3123456711");
  // Leaving an invalid number lists it and applies nothing.
  Type(editor->MedicareEdit, "3123456791");
  Lists.clear();
  editor->MedicareExit();
  ASSERT_EQ(Lists.size(), 1u);
  EXPECT_EQ(Lists[0], (std::vector<std::string>{"Medicare Number \"3123456791\" is invalid"}));
}

TEST_F(PIDEditTest, APageChangeWaitsForTheChecksToPass) {
  auto editor = Editor();
  Type(editor->SurnameEdit, "");
  editor->SavePendingEdits();
  Lists.clear();
  editor->PageControl1->setCurrentIndex(2);
  EXPECT_EQ(editor->PageControl1->currentIndex(), 0);
  ASSERT_EQ(Lists.size(), 1u);
  EXPECT_EQ(Lists[0], (std::vector<std::string>{kMustEnterSurname}));
  Type(editor->SurnameEdit, "JONES");
  editor->PageControl1->setCurrentIndex(2);
  EXPECT_EQ(editor->PageControl1->currentIndex(), 2);
  EXPECT_EQ(editor->Model().PID()->GetPatient_Name(0)->GetFamilyName(), "JONES");
}

TEST_F(PIDEditTest, TheHealthFundAndAlertsFollowWhatIsInstalled) {
  auto editor = Editor();
  EXPECT_FALSE(editor->HealthFundEdit->isHidden());
  auto* alerts = qobject_cast<QLabel*>(editor->frmeAlerts1);
  ASSERT_NE(alerts, nullptr);
  EXPECT_EQ(alerts->text().toStdString(), kPatientAlertsNotAvailable);
  SetHealthFundsSource([] { return std::string(" \r\n"); });
  auto withoutFunds = Editor();
  EXPECT_TRUE(withoutFunds->HealthFundEdit->isHidden());
  EXPECT_TRUE(withoutFunds->lblHealthFund->isHidden());
}

TEST_F(PIDEditTest, ASecondModelessEditorForThePatientBringsTheFirstForward) {
  Model->SetPID_Text(kPIDEditPatient);
  TFrmPIDEdit* first = TFrmPIDEdit::EditPIDNonModal(Model->PID());
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->btnApply->isHidden());
  EXPECT_EQ(first->windowTitle().toStdString(), "Patient Details - SMITH, John");
  EXPECT_EQ(first->FrmClient().DisplayName(), "Edit Patient Details - SMITH J.");
  THL7EditingModel same;
  same.SetPID_Text(kPIDEditPatient);
  Boxes.clear();
  EXPECT_EQ(TFrmPIDEdit::EditPIDNonModal(same.PID()), first);
  EXPECT_EQ(TFrmPIDEdit::OpenEditorCount(), 1);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].second, "A patient details editor is already open for patient SMITH, John.");
  THL7EditingModel other;
  other.SetPID_Text("PID|1|42^^^HOME^PI|2123456701^^^AUSHIC^MC||SMITH^Jane||19700102");
  TFrmPIDEdit* second = TFrmPIDEdit::EditPIDNonModal(other.PID());
  EXPECT_NE(second, first);
  EXPECT_EQ(TFrmPIDEdit::OpenEditorCount(), 2);
  delete second;
  delete first;
  EXPECT_EQ(TFrmPIDEdit::OpenEditorCount(), 0);
}

TEST_F(PIDEditTest, AModelessCloseRequestAsksToSave) {
  TFrmPIDEdit* editor = TFrmPIDEdit::EditPIDNonModal(Model->PID());
  QPointer<TFrmPIDEdit> alive(editor);
  Answer = TYesNoCancel::No;
  editor->CloseRequested();
  ASSERT_EQ(Questions.size(), 1u);
  EXPECT_EQ(Questions[0], "Save patient (John SMITH) details?");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

// ---------------------------------------------------------------------------------------------
// Against the loopback messaging server

class PIDEditLoopbackTest : public TDialogsLoopbackTest {
 protected:
  void SetUp() override {
    // Registered before the framework starts, so that its shut-down drops the service.
    RegisterLookupTables();
    TDialogsLoopbackTest::SetUp();
    RegisterParsers();
    SetEditingModelDialogs(CreateEditingModelDialogsUI());
    SetHealthFundsSource([] { return std::string(); });
    SetMessageBoxHook(
        [this](TMsgDlgType kind, const std::string& text) { Boxes.emplace_back(kind, text); });
  }
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    SetHealthFundsSource(nullptr);
    EditingModelDialogEntries().editPID = nullptr;
    SetEditingModelDialogs(nullptr);
    TDialogsLoopbackTest::TearDown();
  }
  std::string BodyOf(const std::string& key) {
    const std::vector<std::string> called = Called();
    const std::vector<std::string> bodies = Bodies();
    for (std::size_t index = called.size(); index-- > 0;)
      if (called[index] == key) return bodies[index];
    return {};
  }
  std::vector<std::pair<TMsgDlgType, std::string>> Boxes;
};

TEST_F(PIDEditLoopbackTest, AModelessEditorSavesTheEditedPatientAsADTA28) {
  Script("ADT", kLoopbackReplyHeader);
  THL7EditingModel source;
  source.SetPID_Text(kPIDEditPatient);
  const TRef<IPID> original = source.PID();
  TFrmPIDEdit* editor = TFrmPIDEdit::EditPIDNonModal(original);
  QPointer<TFrmPIDEdit> alive(editor);
  editor->SurnameEdit->setText(QStringLiteral("BROWN"));
  emit editor->SurnameEdit->textEdited(editor->SurnameEdit->text());
  editor->btnOK->click();
  const std::string sent = BodyOf("ADT");
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(DialogsField(sent, "MSH", 8), "ADT^A28^ADT_A28");
  EXPECT_EQ(DialogsField(sent, "PID", 5), "BROWN^John^^^^^L");
  EXPECT_EQ(DialogsField(sent, "PID", 7), "19700102");
  // The PID the editor was opened with has the edit too; the editor is gone.
  EXPECT_EQ(original->GetPatient_Name(0)->GetFamilyName(), "BROWN");
  DialogsPump([&] { return alive.isNull(); }, std::chrono::seconds(2));
  EXPECT_TRUE(alive.isNull());
}

TEST_F(PIDEditLoopbackTest, IHIRevalidationAsksTheServerForThePatientsKey) {
  struct Case {
    const char* Row;
    TMsgDlgType Kind;
    std::string Text;
  };
  const Case cases[] = {
      {"RDT|VALIDATED||8003608166690503|Y|Y|Checked today\r", TMsgDlgType::mtInformation,
       std::string(kIHIValidated) + "\r\nChecked today"},
      {"RDT|REJECTED||||N|\r", TMsgDlgType::mtWarning, kIHINotValidated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Row);
    Script("ValidateIHI", std::string(kLoopbackReplyHeader) + "QAK||OK\r" + c.Row);
    THL7EditingModel source;
    source.SetPID_Text("PID|1|42^^^HOME^PI|8003608166690503^^^AUSHIC^NI||SMITH^John||19700102");
    TFrmPIDEdit editor;
    editor.Model().SetPID(source.PID());
    editor.LoadForOpener();
    Boxes.clear();
    editor.FraInternalCXList->SetItemIndex(0);
    ASSERT_TRUE(editor.FraInternalCXList->mnuRevalidate->isEnabled());
    editor.FraInternalCXList->mnuRevalidate->trigger();
    const std::string sent = BodyOf("ValidateIHI");
    EXPECT_NE(sent.find("PIDKey^42"), std::string::npos) << sent;
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].first, c.Kind);
    EXPECT_EQ(Boxes[0].second, c.Text);
  }
}

TEST_F(PIDEditLoopbackTest, AddInThePatientLookUpSavesTheNewPatientAndChoosesIt) {
  {
    TfrmPatLKU withoutEditor;
    EXPECT_TRUE(withoutEditor.btnAdd->isHidden());
  }
  EditingModelDialogEntries().editPID = [](THL7EditingModel& model, bool newRecord, bool) {
    EXPECT_TRUE(newRecord);
    model.SetPID_Text("PID|1||||NEWMAN^Alice^B||19800304|F");
    return true;
  };
  Script("ADT", kLoopbackReplyHeader);
  Script("QRY",
         "MSH|^~\\&|SRV|FAC||C|20240601||ADR^A19|R1|P|2.3.1\rMSA|AA|1\r"
         "PID|1||77^^^HOME^MR||NEWMAN^Alice^B||19800304|F\r");
  TfrmPatLKU dialog;
  EXPECT_FALSE(dialog.btnAdd->isHidden());
  bool done = false;
  QObject::connect(&dialog, &TfrmPatLKU::SearchDone, [&done] { done = true; });
  dialog.AddPatient();
  ASSERT_TRUE(DialogsPump([&done] { return done; }));
  EXPECT_EQ(DialogsField(BodyOf("ADT"), "PID", 5), "NEWMAN^Alice^B");
  const std::string query = BodyOf("QRY");
  EXPECT_NE(query.find("NEWMAN"), std::string::npos) << query;
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_NE(dialog.SelectedPID(), nullptr);
  EXPECT_EQ(dialog.SelectedPID()->GetPatient_Name(0)->GetFamilyName(), "NEWMAN");
}

}  // namespace halyard
