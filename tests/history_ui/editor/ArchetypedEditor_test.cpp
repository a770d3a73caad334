// The archetyped data-entry form, the archetype documents the program carries and the archetype
// tabs of the EHR editor, offscreen, over the editor box tests' world (fixture archetypes in a
// store of the test's own, stand-in value panels).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "archetype/ArchetypeGroups.h"
#include "archetype/ConstraintsCoded.h"
#include "archetype_ui/EditorBoxTestSupport.h"
#include "archetype_ui/editor/ArchetypeEditingParams.h"
#include "archetype_ui/segments/ArchetypeSegmentPanels.h"
#include "archetype_ui/tree/ArchetypeContainerPanels.h"
#include "archetype_ui/values/ArchetypePanelsCoded.h"
#include "archetype_ui/values/ArchetypePanelsTerminology.h"
#include "archetype_ui/values/ArchetypePanelsText.h"
#include "controls_ui/HL7CodedComboBoxes.h"
#include "core/ApplicationEnd.h"
#include "core/StringList.h"
#include "dialogs_ui/providers/FraPRDSegment.h"
#include "editing/HL7EditingModel.h"
#include "editing/SinglePatientIntf.h"
#include "history/HL7EHREdit.h"
#include "history_ui/EHREditFixtures.h"
#include "history_ui/HeldValues.h"
#include "history_ui/editor/ArchetypeTab.h"
#include "history_ui/editor/DEmbeddedArchetypes.h"
#include "history_ui/editor/FArchetypedEditor.h"
#include "history_ui/editor/FEHREdit.h"
#include "history_ui/editor/HL7EHREditVisual.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPRDGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/util/HL7UtilMessages.h"
#include "logging/ebStatusManager.h"
#include "pit/RegisterPIT.h"
#include "support/TestFramework.h"
#include "terminology_ui/HeldConcepts.h"
#include "terminology_ui/SnomedControl.h"
#include "ui/ClientErrDlg.h"
#include "ui/UiTestSupport.h"
#include "ui/ebDialogs.h"
#include "util/UtilExceptions.h"
#include "vmr/ebGelloHL7Impl.h"

namespace halyard {
namespace {

using namespace archetype_ui_fixtures;

constexpr const char* kVMRFixtureID = "HL7V2-VMR.v1";

// The fixture document under another identifier (and concept text).
std::string RenamedFixture(const std::string& id, const std::string& text) {
  std::string xml = kBPArchetypeXML;
  const std::string oldID = kBPArchetypeID;
  for (std::size_t at = xml.find(oldID); at != std::string::npos; at = xml.find(oldID, at + id.size()))
    xml.replace(at, oldID.size(), id);
  const std::string conceptText = "<text>Blood pressure</text>\n      <nameOfCodingSystem>";
  const std::size_t at = xml.find(conceptText);
  xml.replace(at, conceptText.size(), "<text>" + text + "</text>\n      <nameOfCodingSystem>");
  return xml;
}

// The CDAI stand-in: item "CEN-CDAI.v1", concept "CEN-CrohnsDiseaseActivityIndex.v1".
std::string CDAIFixture() { return RenamedFixture("CEN-CrohnsDiseaseActivityIndex.v1", "Crohn's disease activity index"); }

std::vector<std::string> Items(const TStringList& list) {
  std::vector<std::string> items;
  for (int index = 0; index < list.Count(); ++index) items.push_back(list[index]);
  return items;
}

// The fixture's received observations under "HL7V2-VMR.v1", in a result.
std::string ReceivedVMR() {
  std::string observations = kReceivedBPObservations;
  for (std::size_t at = observations.find(kBPArchetypeID); at != std::string::npos;
       at = observations.find(kBPArchetypeID, at))
    observations.replace(at, std::string(kBPArchetypeID).size(), kVMRFixtureID);
  return std::string(kReceivedMSHORU) + kReceivedPID +
         "OBR|1|ORD1|LAB1|417662000^Past Medical History^SCT\r" + observations;
}

// ---- Embedded archetypes -------------------------------------------------------------------

class EmbeddedArchetypesTest : public TEditorBoxTest {
 protected:
  void TearDown() override {
    SetArchetypeFinderFactory({});
    TEditorBoxTest::TearDown();
  }
  // A finder over the shipped documents and the CDAI stand-in.
  static TRef<IArchetypeFinder> FinderWithCDAI() {
    auto module = std::make_unique<TdmEmbeddedArchetypes>();
    module->AddBinaryItem("CEN-CDAI.v1", CDAIFixture());
    return TRef<IArchetypeFinder>(MakeRef<TArchetypeFinder>(std::move(module)).get());
  }
};

TEST_F(EmbeddedArchetypesTest, ShippedDocumentsAreCompleteArchetypesOfTheirConcept) {
  struct TCase {
    const char* Name;
    const char* Useage;
  };
  for (const TCase& c : {TCase{"CEN-PatientHistory.v1", "openEHR"}, TCase{"CEN-LegacyHistory.v1", "Quandrel"}}) {
    std::string xml;
    ASSERT_TRUE(ArchetypeFinder()->RetrieveArchetypeByName(c.Name, xml)) << c.Name;
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u) << c.Name;
    TRef<IArchetypeCollection> collection = TArchetypeCollection::Create();
    collection->LoadFromString(xml, kEmbeddedArchetypeFileName);
    ASSERT_EQ(collection->count(), 1) << c.Name;
    EXPECT_EQ(collection->GetArchetype(0)->ArchetypeID(), c.Name);
    EXPECT_EQ(collection->GetArchetype(0)->Useage(), c.Useage);
  }
}

TEST_F(EmbeddedArchetypesTest, NamesAreFoundIgnoringCaseAndNeverByConcept) {
  TRef<IArchetypeFinder> finder = FinderWithCDAI();
  struct TCase {
    const char* ID;
    bool Found;
  };
  for (const TCase& c : {TCase{"cen-cdai.v1", true}, TCase{"CEN-CrohnsDiseaseActivityIndex.v1", false},
                         TCase{"cen-patienthistory.V1", true}, TCase{kVMRFixtureID, false},
                         TCase{"", false}}) {
    std::string xml = "left over";
    EXPECT_EQ(finder->RetrieveArchetypeByName(c.ID, xml), c.Found) << c.ID;
    EXPECT_EQ(xml.empty(), !c.Found) << c.ID;
  }
  std::string xml;
  ASSERT_TRUE(finder->RetrieveArchetypeByName("CEN-CDAI.v1", xml));
  EXPECT_NE(xml.find("<identifier>CEN-CrohnsDiseaseActivityIndex.v1</identifier>"), std::string::npos);
}

TEST_F(EmbeddedArchetypesTest, ListAppendsTheNamesInOrder) {
  TStringList list;
  list.Add("already there");
  FinderWithCDAI()->ArchetypeList(list);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"already there", "CEN-PatientHistory.v1",
                                                   "CEN-LegacyHistory.v1", "CEN-CDAI.v1"}));
  // Each call makes a new module: the stand-in is not left in the shipped one.
  TStringList shipped;
  ArchetypeFinder()->ArchetypeList(shipped);
  EXPECT_EQ(Items(shipped), (std::vector<std::string>{"CEN-PatientHistory.v1", "CEN-LegacyHistory.v1"}));
}

TEST_F(EmbeddedArchetypesTest, StoreTakesAnEmbeddedDocumentOnlyWhenItHasNone) {
  SetArchetypeFinderFactory([] { return FinderWithCDAI(); });
  const int before = Store->Count();
  EXPECT_FALSE(Store->HaveArchetype("CEN-CrohnsDiseaseActivityIndex.v1"));
  // The document is filed under its item's name's archetype, which here is the concept inside.
  EXPECT_FALSE(EnsureArchetypeInStore(*Store, "CEN-CDAI.v1", false));
  EXPECT_TRUE(EnsureArchetypeInStore(*Store, "CEN-PatientHistory.v1", true));
  EXPECT_TRUE(Store->HaveArchetype("CEN-PatientHistory.v1"));
  EXPECT_EQ(Store->GetInfo(Store->Indexof("CEN-PatientHistory.v1"))->GetFilename().find(kEmbeddedArchetypeFileName) !=
                std::string::npos,
            true);
  const int after = Store->Count();
  EXPECT_TRUE(EnsureArchetypeInStore(*Store, "CEN-PatientHistory.v1", true));
  EXPECT_EQ(Store->Count(), after);
  EXPECT_GT(after, before);

  SetArchetypeFinderFactory({});
  try {
    EnsureArchetypeInStore(*Store, kVMRFixtureID, true);
    ADD_FAILURE() << "no error for a missing archetype";
  } catch (const EHL7FailedMethod& error) {
    EXPECT_STREQ(error.what(), "Archetype \"HL7V2-VMR.v1\" is not available");
  }
  try {
    EnsureArchetypeInStore(*Store, "CEN-CDAI.v1", true);
    ADD_FAILURE() << "no error for a missing archetype";
  } catch (const EHL7FailedMethod& error) {
    EXPECT_STREQ(error.what(), "Archetype \"CEN-CDAI.v1\" is not available");
  }
}

// ---- The archetyped result form ------------------------------------------------------------

class TArchetypedRouteEHR;

class ArchetypedEditorTest : public TEditorBoxTest {
 protected:
  // The received patient's EHR object on the archetyped route (the setting off).
  TRef<TArchetypedRouteEHR> RouteEHR();
  void SetUp() override {
    TEditorBoxTest::SetUp();
    // The builder renders the result's PIT display.
    RegisterPIT();
    Store->AddQDArchetype(RenamedFixture(kVMRFixtureID, "Patient history"), "vmr.xml", false);
    SetEHRArchetypeStore(TRef<IQDADLManager>(Store.get()));
  }
  void TearDown() override {
    SetArchetypedEditorRunner({});
    SetEHRArchetypeStore(nullptr);
    TEditorBoxTest::TearDown();
  }
  // Parameters on the fixture "HL7V2-VMR.v1" with the report name and a patient record.
  TRef<TArchetypedEditingParams> Params() {
    TRef<TArchetypedEditingParams> params = MakeRef<TArchetypedEditingParams>();
    TRef<IArchetypeCollection> collection;
    EXPECT_TRUE(Store->ArchetypebyID(kVMRFixtureID, collection));
    params->SetArchetypes(collection);
    params->GetIncludedArchetypes()->Add(kVMRFixtureID);
    params->SetReportName(TextToCE("417662000^Past Medical History^SCT"));
    params->SetShowPIDEditor(false);
    return params;
  }
  // A runner that types a systolic value and presses OK (or Cancel).
  void RunWith(const std::string& systolic, bool ok) {
    SetArchetypedEditorRunner([this, systolic, ok](TfrmArchetypedEditor& form) {
      Titles.push_back(form.windowTitle().toStdString());
      Heights.push_back(form.height());
      if (!systolic.empty()) Enter(*form.QDArchetypeEditorBox->RootFrame(), "at0001", systolic);
      form.UpdateActions();
      OKEnabled.push_back(form.actOK->isEnabled());
      form.RzErrorHandler1->SetDialogRunner([this, &form](TFrmErrorDlg&) {
        for (int index = 0; index < form.RzErrorHandler1->ErrorCount(); ++index)
          Validation.push_back(form.RzErrorHandler1->GetError(index).ErrorText());
        return ValidationAnswer;
      });
      // Cancel after a value asks first: the value is given up.
      if (!ok && !systolic.empty())
        AnswerNextModal([](QWidget& dialog) {
          if (auto* box = qobject_cast<QMessageBox*>(&dialog))
            box->button(QMessageBox::Yes)->click();
        });
      (ok ? form.actOK : form.actCancel)->trigger();
      return form.result() == QDialog::Accepted;
    });
  }
  static std::string Message(TArchetypedEditingParams& params) { return params.GetACombo()->AsString(); }
  // A new document's form shown, handed to `check`, then closed unaccepted.
  void WithTheShownForm(const std::function<void(TfrmArchetypedEditor&)>& check) {
    TRef<TArchetypedEditingParams> params = Params();
    params->SetModel(TRef<ISinglePatient>(nullptr));
    bool ran = false;
    SetArchetypedEditorRunner([&](TfrmArchetypedEditor& form) {
      ran = true;
      form.show();
      check(form);
      form.hide();
      return false;
    });
    EXPECT_FALSE(TfrmArchetypedEditor::CreateNewDocumentModal(TRef<IArchetypeEditingParams>(params.get())));
    EXPECT_TRUE(ran);
  }

  std::vector<std::string> Titles;
  std::vector<int> Heights;
  std::vector<bool> OKEnabled;
  // What the validation list showed, and the user's answer to it.
  std::vector<std::string> Validation;
  int ValidationAnswer = mrProceed;
};

TEST_F(ArchetypedEditorTest, ModalHeightFollowsThePanelsWithinTheScreen) {
  struct TCase {
    int Screen, Root, Chrome;
    bool AtLeast500;
    int Height;
  };
  for (const TCase& c :
       {TCase{1024, 200, 150, false, 350}, TCase{1024, 200, 150, true, 500},
        TCase{1024, 600, 150, true, 750}, TCase{1024, 2000, 150, false, 974},
        TCase{400, 100, 150, true, 350}, TCase{400, 10, 150, false, 160},
        // The form's own bars and buttons, whatever their height: the panels fill the rest.
        TCase{1024, 121, 62, false, 183}, TCase{1024, 121, 62, true, 500},
        TCase{1024, 480, 62, true, 542}})
    EXPECT_EQ(ArchetypedEditorHeight(c.Screen, c.Root, c.Chrome, c.AtLeast500), c.Height)
        << c.Screen << " " << c.Root << " " << c.Chrome << " " << c.AtLeast500;
}

TEST_F(ArchetypedEditorTest, NewDocumentOKBuildsTheResultIntoTheContainer) {
  TRef<TArchetypedEditingParams> params = Params();
  TRef<IPID> pid;
  ASSERT_TRUE(THL7ComboBase::SegmentFromString("PID", kReceivedPID, pid));
  params->SetModel(TRef<ISinglePatient>(nullptr));
  RunWith("135", true);
  ASSERT_TRUE(TfrmArchetypedEditor::CreateNewDocumentModal(TRef<IArchetypeEditingParams>(params.get())));
  ASSERT_EQ(OKEnabled, std::vector<bool>{true});
  EXPECT_EQ(Titles, std::vector<std::string>{kArchetypedEditorCaption});
  const std::string message = Message(*params);
  EXPECT_NE(Lines(message, "OBR").find("|417662000^Past Medical History^SCT|"), std::string::npos) << message;
  EXPECT_NE(Lines(message, "OBX").find("|1.1|135|"), std::string::npos) << message;
}

TEST_F(ArchetypedEditorTest, ValidationListKeepsTheFormOpenUntilTheUserProceeds) {
  TRef<TArchetypedEditingParams> params = Params();
  std::vector<bool> acceptedAfter;
  SetArchetypedEditorRunner([&](TfrmArchetypedEditor& form) {
    Enter(*form.QDArchetypeEditorBox->RootFrame(), "at0001", "135");
    form.UpdateActions();
    form.RzErrorHandler1->SetDialogRunner([&](TFrmErrorDlg&) {
      Titles.push_back(form.RzErrorHandler1->Caption().toStdString());
      for (int index = 0; index < form.RzErrorHandler1->ErrorCount(); ++index)
        Validation.push_back(form.RzErrorHandler1->GetError(index).ErrorText());
      return ValidationAnswer;
    });
    for (int answer : {mrCancel, mrOk, mrProceed}) {
      ValidationAnswer = answer;
      form.actOK->trigger();
      acceptedAfter.push_back(form.result() == QDialog::Accepted);
    }
    return form.result() == QDialog::Accepted;
  });
  ASSERT_TRUE(TfrmArchetypedEditor::CreateNewDocumentModal(TRef<IArchetypeEditingParams>(params.get())));
  EXPECT_EQ(acceptedAfter, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(Titles, std::vector<std::string>(3, kValidationCaption));
  // Each OK starts a fresh list: the same three lines every time.
  ASSERT_EQ(Validation.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(Validation.begin(), Validation.begin() + 3),
            (std::vector<std::string>{"Diastolic must have a value", "Cuff must have values",
                                      "Cuff size must have a value"}));
  EXPECT_NE(Lines(Message(*params), "OBX").find("|1.1|135|"), std::string::npos);
}

// Shown, the form has the focus in its first value, so that the first keys typed go there: not
// in the scrolling box, on Cancel or on the container's "Edit" (whose Space asks for a log-in).
TEST_F(ArchetypedEditorTest, TheShownFormHasTheFocusInItsFirstValue) {
  WithTheShownForm([](TfrmArchetypedEditor& form) {
    QCoreApplication::processEvents();
    TDataElementPanel* first = ElementPanel(*form.QDArchetypeEditorBox->RootFrame(), "at0001");
    QLineEdit* value = first ? first->findChild<QLineEdit*>() : nullptr;
    EXPECT_NE(value, nullptr);
    EXPECT_EQ(form.FirstValueField(), value);
    EXPECT_EQ(form.focusWidget(), value)
        << (form.focusWidget() ? form.focusWidget()->metaObject()->className() : "no focus");
    EXPECT_TRUE(TfrmArchetypedEditor::ValueHolds(form.focusWidget()));
    EXPECT_FALSE(TfrmArchetypedEditor::ValueHolds(form.QDArchetypeEditorBox));
  });
}

// The hints of the values and the panels' messages show in the form itself, from whatever part
// of the program tells them: in the form's status line, the hint of the value with the focus
// first (whole in its tool tip), then a panel's message such as a quantity's original value.
TEST_F(ArchetypedEditorTest, HintsAndMessagesShowInTheFormsOwnPanes) {
  // The form listens to the program's status reports.
  RunningTestFramework().FStatusManager = MakeRef<TStatusManager>();
  WithTheShownForm([](TfrmArchetypedEditor& form) {
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    TDataElementPanel* first = ElementPanel(*form.QDArchetypeEditorBox->RootFrame(), "at0001");
    EXPECT_NE(first, nullptr);
    const std::string hint = first && first->DataItem() ? first->DataItem()->HelpText() : "";
    EXPECT_FALSE(hint.empty()) << "the first value has a hint to give";
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.memHelp->text().toStdString() == hint; }, 2000))
        << form.memHelp->text().toStdString();
    EXPECT_EQ(form.memHelp->parentWidget(), form.RzStatusBar1);
    EXPECT_TRUE(form.memHelp->isVisibleTo(&form));
    struct Told {
      int Pane;
      const char* Text;
      const char* Status;
      const char* Help;
    };
    for (const Told& told : {Told{28, "Pressure at the height of the beat", "", "Pressure at the height of the beat"},
                             Told{32, "Weight original value = 72", "Weight original value = 72",
                                  "Pressure at the height of the beat"},
                             Told{26, "Checked", "Checked", "Pressure at the height of the beat"},
                             Told{28, "", "Checked", ""}, Told{1, "Sending", "Checked", ""}}) {
      SCOPED_TRACE(told.Pane);
      Framework()->StatusManager()->SetStatusText(told.Text, told.Pane);
      QCoreApplication::processEvents();
      EXPECT_EQ(form.RzStatusPane1->text().toStdString(), told.Status);
      EXPECT_EQ(form.memHelp->text().toStdString(), told.Help);
      EXPECT_EQ(form.memHelp->toolTip().toStdString(), told.Help);
    }
  });
  RunningTestFramework().FStatusManager = nullptr;
}

// Shutting down with the form up asks about what Cancel would: nothing changed, no question; a
// value typed into its field (before the form's delayed change has run) or entered through the
// form, the question, whose No keeps the program and whose Yes lets it go. The Yes holds only
// for a road that ended: while the program goes on (a restart that did not start, a changeover
// that raised, a later record's No), Cancel asks again; once it ends, the form closes unasked.
TEST_F(ArchetypedEditorTest, ShutdownAsksAboutTheValuesCancelWouldAskAbout) {
  const struct {
    const char* Name;
    const char* Typed;    // keys typed into the first value's field
    const char* Entered;  // a value set through the form
  } cases[] = {
      {"nothing changed", "", ""},
      {"typed", "13", ""},
      {"entered through the form", "", "135"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const bool changed = *c.Typed || *c.Entered;
    TRef<TArchetypedEditingParams> params = Params();
    params->SetModel(TRef<ISinglePatient>(nullptr));
    std::vector<std::string> questions;
    std::vector<bool> answers;
    int closed = 0;
    SetArchetypedEditorRunner([&](TfrmArchetypedEditor& form) {
      QObject::connect(&form, &QDialog::rejected, [&] { ++closed; });
      form.show();
      QCoreApplication::processEvents();
      if (*c.Typed) QTest::keyClicks(form.FirstValueField(), QString::fromLatin1(c.Typed));
      if (*c.Entered) {
        Enter(*form.QDArchetypeEditorBox->RootFrame(), "at0001", c.Entered);
        form.UpdateActions();
      }
      QTimer answer;
      QMessageBox::StandardButton reply = QMessageBox::No;
      answer.setInterval(10);
      QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        questions.push_back(box->text().toStdString());
        box->button(reply)->click();
      });
      answer.start();
      for (const QMessageBox::StandardButton given : {QMessageBox::No, QMessageBox::Yes}) {
        reply = given;
        answers.push_back(TfrmArchetypedEditor::ConfirmLosingOpenChanges(nullptr));
      }
      // The road did not end: Cancel asks again, and No keeps the form.
      reply = QMessageBox::No;
      if (changed) {
        form.reject();
        EXPECT_TRUE(form.isVisible()) << "No keeps the form";
      }
      // The program ends and closes the form: it asks nothing more.
      MarkApplicationEnding();
      form.close();
      ClearApplicationEnding();
      return false;
    });
    EXPECT_FALSE(
        TfrmArchetypedEditor::CreateNewDocumentModal(TRef<IArchetypeEditingParams>(params.get())));
    const std::string question = "\"" + std::string(kArchetypedEditorCaption) +
                                 "\" has changes that are not saved. Shut down and lose them?";
    const std::vector<bool> kept = {false, true}, unasked = {true, true};
    EXPECT_EQ(answers, changed ? kept : unasked);
    const std::vector<std::string> asked = {question, question, kEHRCancelChanges}, none;
    EXPECT_EQ(questions, changed ? asked : none);
    EXPECT_EQ(closed, 1) << "the form closed";
  }
}

// Cancel, Escape and the title bar's close ask "Cancel changes?" once the user changed a value,
// typed into its field (before the form's delayed change has run) or changed through the form;
// "No" keeps the form open with the value, "Yes" closes it. Without a change, none asks.
TEST_F(ArchetypedEditorTest, LeavingAskedOnlyAfterAValueWasChanged) {
  const struct {
    const char* Name;
    const char* Typed;    // keys typed into the first value's field
    const char* Entered;  // a value set through the form
    bool Escape;          // else the Cancel button
    QMessageBox::StandardButton Answer;
    bool Asked, Closed;
  } cases[] = {
      {"nothing changed, Cancel", "", "", false, QMessageBox::No, false, true},
      {"nothing changed, Escape", "", "", true, QMessageBox::No, false, true},
      {"typed, kept", "13", "", false, QMessageBox::No, true, false},
      {"typed, dropped", "13", "", false, QMessageBox::Yes, true, true},
      {"typed, Escape, kept", "13", "", true, QMessageBox::No, true, false},
      {"entered through the form, kept", "", "135", false, QMessageBox::No, true, false},
      {"entered through the form, dropped", "", "135", true, QMessageBox::Yes, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRef<TArchetypedEditingParams> params = Params();
    params->SetModel(TRef<ISinglePatient>(nullptr));
    std::vector<std::string> asked;
    int closed = 0;
    SetArchetypedEditorRunner([&](TfrmArchetypedEditor& form) {
      QObject::connect(&form, &QDialog::rejected, [&] { ++closed; });
      form.show();
      QCoreApplication::processEvents();
      if (*c.Typed) QTest::keyClicks(form.FirstValueField(), QString::fromLatin1(c.Typed));
      if (*c.Entered) Enter(*form.QDArchetypeEditorBox->RootFrame(), "at0001", c.Entered);
      // Answered only where a question is due: an answerer left waiting would take the next
      // case's box.
      if (c.Asked) AnswerNextModal([&](QWidget& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        if (!box) {
          dialog.close();
          return;
        }
        asked.push_back(box->text().toStdString());
        box->button(c.Answer)->click();
      });
      if (c.Escape)
        QTest::keyClick(&form, Qt::Key_Escape);
      else
        form.actCancel->trigger();
      form.hide();
      return false;
    });
    TfrmArchetypedEditor::CreateNewDocumentModal(TRef<IArchetypeEditingParams>(params.get()));
    EXPECT_EQ(asked, c.Asked ? std::vector<std::string>{"Cancel changes?"}
                             : std::vector<std::string>{});
    EXPECT_EQ(closed, c.Closed ? 1 : 0);
  }
}

TEST_F(ArchetypedEditorTest, CancelOrNothingEnteredLeavesTheContainerEmpty) {
  TRef<TArchetypedEditingParams> params = Params();
  RunWith("135", false);
  EXPECT_FALSE(TfrmArchetypedEditor::CreateNewDocumentModal(TRef<IArchetypeEditingParams>(params.get())));
  EXPECT_EQ(Lines(Message(*params), "OBX"), "");
  // Nothing typed: OK stays disabled and the form cannot end with it.
  RunWith("", true);
  EXPECT_FALSE(TfrmArchetypedEditor::CreateNewDocumentModal(TRef<IArchetypeEditingParams>(params.get())));
  EXPECT_EQ(OKEnabled.back(), false);
  EXPECT_EQ(Lines(Message(*params), "OBX"), "");
}

TEST_F(ArchetypedEditorTest, OnlyACorrectionKeepsTheBuiltObservationStatuses) {
  struct TCase {
    const char* Status;
    const char* Systolic;
  };
  // A changed received value is written as corrected ("C"); the result's status decides.
  for (const TCase& c : {TCase{"C", "|1.1|135|mm[Hg]|||||C"}, TCase{"F", "|1.1|135|mm[Hg]|||||F"},
                         TCase{"", "|1.1|135|mm[Hg]|||||F"}, TCase{"P", "|1.1|135|mm[Hg]|||||F"}}) {
    QWidget host;
    TRef<TArchetypedEditingParams> params = Params();
    TfrmArchetypedEditor* form =
        TfrmArchetypedEditor::NewDocumentForEmbedding(TRef<IArchetypeEditingParams>(params.get()), &host);
    form->QDArchetypeEditorBox->SetupForNewReport(TResultingMessage::rmORU);
    THL7ComboBase received;
    received.LoadFromString(ReceivedVMR());
    form->LoadHL7Message(received.HL7Decoder());
    Enter(*form->QDArchetypeEditorBox->RootFrame(), "at0001", "135");
    params->SetResultStatus(c.Status);
    THL7ComboBase target;
    form->CreateHL7FromEnteredData(TRef<IArchetypeEditingParams>(params.get()), target.HL7Decoder(), true);
    const std::string obx = Lines(target.AsString(), "OBX");
    EXPECT_NE(obx.find(c.Systolic), std::string::npos) << c.Status << "\n" << obx;
    if (*c.Status) {
      EXPECT_NE(Lines(target.AsString(), "OBR").find(std::string("|") + c.Status + "\r"), std::string::npos)
          << c.Status << " " << Lines(target.AsString(), "OBR");
    }
  }
}

TEST_F(ArchetypedEditorTest, GLIFClearsOnlyAPlacerNumberOfThisServersGroup) {
  struct TCase {
    const char* Placer;
    const char* Expected;
  };
  for (const TCase& c : {TCase{"ORD1^HOMEAF", "OBR|1||LAB9|"}, TCase{"ORD1^OTHERLAB", "|ORD1^OTHERLAB|LAB9|"}}) {
    TRef<TArchetypedEditingParams> params = Params();
    TRef<IOBR> obr;
    ASSERT_TRUE(THL7ComboBase::SegmentFromString("OBR", std::string("OBR|1|") + c.Placer + "|LAB9", obr));
    params->SetOriginalOBR(obr);
    params->SetResultStatus("F");
    ASSERT_TRUE(TfrmArchetypedEditor::NewDocumentForGLIF(TRef<IArchetypeEditingParams>(params.get()), true));
    EXPECT_NE(Lines(Message(*params), "OBR").find(c.Expected), std::string::npos)
        << c.Placer << "\n" << Lines(Message(*params), "OBR");
  }
}

TEST_F(ArchetypedEditorTest, GLIFFormTakesItsCaptionAndAtLeast500Pixels) {
  TRef<TArchetypedEditingParams> params = Params();
  params->SetBaseLabNumber("LAB7");
  RunWith("120", false);
  EXPECT_FALSE(TfrmArchetypedEditor::NewDocumentForGLIF(TRef<IArchetypeEditingParams>(params.get()), false));
  ASSERT_EQ(Titles.size(), 1u);
  EXPECT_EQ(Titles[0], "Creating Past Medical History Lab No: \"LAB7\"");
  ASSERT_EQ(Heights.size(), 1u);
  EXPECT_GE(Heights[0], 500);
}

TEST_F(ArchetypedEditorTest, EnteredDataGoesToTheTranslatorWholeOrAsReportOnly) {
  QWidget host;
  TRef<TArchetypedEditingParams> params = Params();
  TfrmArchetypedEditor* form =
      TfrmArchetypedEditor::NewDocumentForEmbedding(TRef<IArchetypeEditingParams>(params.get()), &host);
  ASSERT_NE(form, nullptr);
  Enter(*form->QDArchetypeEditorBox->RootFrame(), "at0001", "128");
  struct TCase {
    bool JustReport;
    std::vector<std::string> Names;
  };
  for (const TCase& c : {TCase{true, {"OBR", "OBX"}}, TCase{false, {"MSH", "PID", "OBR", "OBX"}}}) {
    THL7ComboBase built;
    params->SetACombo(&built);
    THL7ComboBase target;
    form->CreateHL7FromEnteredData(TRef<IArchetypeEditingParams>(params.get()), target.HL7Decoder(),
                                   c.JustReport);
    std::vector<std::string> names;
    THL7MsgTranslator& translator = target.HL7Decoder();
    for (std::int32_t index = 0; index < translator.GetCount(); ++index) {
      const std::string name = translator.GetSegmentName(index);
      if (names.empty() || names.back() != name) names.push_back(name);
    }
    // Other segments the builder writes (ORC, PV1) may sit between; only the order of these
    // counts, and a report carries nothing else.
    std::vector<std::string> kept;
    for (const std::string& name : names)
      if (std::find(c.Names.begin(), c.Names.end(), name) != c.Names.end()) kept.push_back(name);
    EXPECT_EQ(kept, c.Names) << c.JustReport;
    if (c.JustReport) {
      EXPECT_EQ(names, c.Names);
    }
  }
}

TEST_F(ArchetypedEditorTest, EmbeddedFormHidesItsBarsAndKeepsItsParameters) {
  QWidget host;
  TRef<TArchetypedEditingParams> params = Params();
  TfrmArchetypedEditor* form =
      TfrmArchetypedEditor::NewDocumentForEmbedding(TRef<IArchetypeEditingParams>(params.get()), &host);
  EXPECT_EQ(form->parentWidget(), &host);
  EXPECT_FALSE(form->IsModal());
  EXPECT_TRUE(form->ebButtons1->isHidden());
  EXPECT_TRUE(form->TBDock1->isHidden());
  EXPECT_TRUE(form->TBDock2->isHidden());
  EXPECT_TRUE(form->RzStatusBar1->isHidden());
  EXPECT_EQ(form->Params().get(), static_cast<IArchetypeEditingParams*>(params.get()));
  EXPECT_EQ(form->windowTitle().toStdString(), "Creating Past Medical History");
  EXPECT_EQ(form->CollectionCount(), 1);
  EXPECT_EQ(form->GetArchetypeCollection(1), nullptr);
}

TEST_F(ArchetypedEditorTest, VMRtoPIDCarriesTheRecordsDemographics) {
  TRef<IPID> source;
  ASSERT_TRUE(THL7ComboBase::SegmentFromString(
      "PID", "PID|1||2123456701^^^AUSHIC^MC||CITIZEN^JANE^MARY^^^^L||19600101|F|||1 MAIN ST^^SYDNEY^NSW^2000", source));
  TRef<HL7_v2_VMR_V1::ebGelloHL7Impl::TOCLModel> record =
      HL7_v2_VMR_V1::ebGelloHL7Impl::TOCLModel::CreateForPID(source);
  TRef<IPID> pid = TfrmArchetypedEditor::VMRtoPID(record->Getpatient());
  ASSERT_NE(pid, nullptr);
  SCOPED_TRACE(THL7ComboBase::SegmentString("PID", pid));
  EXPECT_EQ(pid->GetDate_Of_Birth().substr(0, 8), "19600101");
  EXPECT_EQ(pid->GetSex(), "F");
  EXPECT_EQ(pid->GetPatient_Name(0)->GetFamilyName(), "CITIZEN");
  EXPECT_EQ(pid->GetInternal_ID_List()->GetSpecificItem(TCXType::cxMedicare)->GetIDNumber(), "2123456701");
  TRef<IPID> empty = TfrmArchetypedEditor::VMRtoPID(nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(THL7ComboBase::SegmentString("PID", empty).substr(0, 4), "PID|");
  EXPECT_EQ(empty->GetSex(), "");
}

// ---- The archetyped route of the history editor entry --------------------------------------

// A patient's EHR object whose server calls are counted, not made.
class TArchetypedRouteEHR : public TebInterfacedObject,
                            public virtual IEHRObject,
                            public virtual IEHRObjectInternal {
 public:
  explicit TArchetypedRouteEHR(const TRef<IPID>& pid) : FInner(TEHRData::CreateForPID(pid)) {}
  // The server's answer to the history query, when it holds one: the record is built again from
  // it, as the real object's retrieval does.
  std::string ServerHistory;
  bool IsNullObject() override { return false; }
  void UpdatePID(const TRef<IPID>&) override {}
  TRef<ISinglePatient> GetEMR() override { return FInner->GetEMR(); }
  TRef<ITextTable> PastHistory() override { return nullptr; }
  TEHRTempFileHandle SaveEHRDataToTempRTFFile(const TEHRMergeRenderer&, int) override { return nullptr; }
  void SaveEditedMessage(const std::string& message) override { Sent.push_back(message); }
  void RetrievePatientHistory() override {
    ++Retrievals;
    if (!ServerHistory.empty()) FInner = TEHRData::CreateForEHRData(ServerHistory, "");
  }
  TRef<HL7_v2_VMR_V1::IHL7Model> GetEMRHL7() override { return FInner->GetEMRHL7(); }
  std::string GetPatientHistoryORU() override { return FInner->GetPatientHistoryORU(); }
  void SetPatientHistoryORU(const std::string&) override {}
  void MarkEdited() override { Edited = true; }
  std::string UnsentEditedMessage() override { return {}; }
  void SetUnsentEditedMessage(const std::string&) override {}

  std::vector<std::string> Sent;
  int Retrievals = 0;
  bool Edited = false;

 private:
  TRef<TEHRData> FInner;
};

TRef<TArchetypedRouteEHR> ArchetypedEditorTest::RouteEHR() {
  Storage->DeleteKey("EMR_EDITOR", "USE_MEDICATION_CAPABLE_EMR_EDITOR");
  ReleaseFrameworkConfig();
  TRef<IPID> pid;
  if (!THL7ComboBase::SegmentFromString("PID", kReceivedPID, pid)) return nullptr;
  return MakeRef<TArchetypedRouteEHR>(pid);
}

TEST_F(ArchetypedEditorTest, WithoutTheSettingTheHistoryIsEnteredOnTheHistoryArchetype) {
  const TRef<TArchetypedRouteEHR> ehr = RouteEHR();
  ASSERT_TRUE(ehr);
  bool called = false;
  const TEHREditorCallBackOnDestroy callback = [&](const std::string&) { called = true; };

  RunWith("135", false);
  std::string edited = "stale";
  EXPECT_FALSE(THL7EHREdit::CreateForEHRData(TRef<IEHRObject>(ehr.get()))->EditPastHistory(true, edited, callback));
  EXPECT_EQ(edited, "");
  EXPECT_FALSE(ehr->Edited);

  RunWith("135", true);
  ASSERT_TRUE(THL7EHREdit::CreateForEHRData(TRef<IEHRObject>(ehr.get()))->EditPastHistory(true, edited, callback));
  EXPECT_EQ(ehr->Retrievals, 2);
  EXPECT_TRUE(ehr->Edited);
  EXPECT_FALSE(called);
  EXPECT_NE(Lines(edited, "OBR").find("|417662000^Past Medical History^SCT|"), std::string::npos) << edited;
  EXPECT_NE(Lines(edited, "OBX").find("|1.1|135|"), std::string::npos) << edited;
  EXPECT_NE(Lines(edited, "PID").find("CITIZEN^JANE"), std::string::npos) << edited;
  // No patient editor on this route: the "GLIF" collapse took the header strips away.
  EXPECT_EQ(Titles, (std::vector<std::string>{kArchetypedEditorCaption, kArchetypedEditorCaption}));
}

// The history the server holds for the patient opens in the form, its values once each, and
// OK sends the values as they stand then.
TEST_F(ArchetypedEditorTest, TheArchetypedRouteOpensWithTheHistoryTheServerHolds) {
  const TRef<TArchetypedRouteEHR> ehr = RouteEHR();
  ASSERT_TRUE(ehr);
  // As the server answers the query: the results of the patient's history with their order.
  std::string answer = ReceivedVMR();
  answer.replace(answer.find("ORU^R01"), 7, "ORF^R04");
  answer.insert(answer.find("PID|"), "MSA|AA|Q1\r");
  answer.insert(answer.find("OBR|"), "ORC|RE||LAB1\r");
  ehr->ServerHistory = answer;
  std::vector<std::string> shown;
  int systolicPanels = 0;
  SetArchetypedEditorRunner([&](TfrmArchetypedEditor& form) {
    std::vector<TDataElementPanel*> panels;
    CollectElementPanels(*form.QDArchetypeEditorBox->RootFrame(), panels);
    for (TDataElementPanel* panel : panels) {
      if (!panel->DataElement()) continue;
      const std::string code = panel->DataElement()->LocalCode();
      if (code == "at0001") ++systolicPanels;
      if (code != "at0001" && code != "at0002") continue;
      QLineEdit* value = panel->findChild<QLineEdit*>();
      shown.push_back(value ? value->text().toStdString() : "no value field");
    }
    Enter(*form.QDArchetypeEditorBox->RootFrame(), "at0001", "135");
    form.UpdateActions();
    form.RzErrorHandler1->SetDialogRunner([](TFrmErrorDlg&) { return mrProceed; });
    form.actOK->trigger();
    return form.result() == QDialog::Accepted;
  });
  std::string edited;
  ASSERT_TRUE(THL7EHREdit::CreateForEHRData(TRef<IEHRObject>(ehr.get()))->EditPastHistory(true, edited, nullptr));
  EXPECT_EQ(ehr->Retrievals, 1);
  EXPECT_EQ(systolicPanels, 1);
  EXPECT_EQ(shown, (std::vector<std::string>{"120", "80"}));
  EXPECT_TRUE(Shown.empty()) << "every segment of the answer has its place: " << Shown[0];
  // The result is the history's, with the value changed.
  EXPECT_NE(Lines(edited, "OBR").find("|417662000^Past Medical History^SCT|"), std::string::npos) << edited;
  EXPECT_NE(Lines(edited, "OBX").find("|1.1|135|"), std::string::npos) << edited;
  EXPECT_NE(Lines(edited, "OBX").find("|1.2|80|"), std::string::npos) << edited;
  EXPECT_NE(Lines(edited, "PID").find("CITIZEN^JANE"), std::string::npos) << edited;
}

// The form opened with the history the server holds: the values read in are nothing to lose, so
// shutting down asks nothing until the user types.
TEST_F(ArchetypedEditorTest, ShutdownAsksNothingAboutTheHistoryTheFormOpenedWith) {
  const TRef<TArchetypedRouteEHR> ehr = RouteEHR();
  ASSERT_TRUE(ehr);
  std::string answer = ReceivedVMR();
  answer.replace(answer.find("ORU^R01"), 7, "ORF^R04");
  answer.insert(answer.find("PID|"), "MSA|AA|Q1\r");
  ehr->ServerHistory = answer;
  std::vector<std::string> questions;
  std::vector<bool> answers;
  SetArchetypedEditorRunner([&](TfrmArchetypedEditor& form) {
    form.show();
    QCoreApplication::processEvents();
    QTimer answerNo;
    answerNo.setInterval(10);
    QObject::connect(&answerNo, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      questions.push_back(box->text().toStdString());
      // Named so that a road that stops waiting can answer it No.
      EXPECT_EQ(box->objectName().toStdString(), kShutdownQuestionName);
      box->button(QMessageBox::No)->click();
    });
    answerNo.start();
    // What the upgrade's changeover waits for: changes Shutdown would ask about.
    EXPECT_FALSE(TfrmArchetypedEditor::AnyOpenChanges());
    answers.push_back(TfrmArchetypedEditor::ConfirmLosingOpenChanges(nullptr));
    QTest::keyClicks(form.FirstValueField(), QStringLiteral("5"));
    EXPECT_TRUE(TfrmArchetypedEditor::AnyOpenChanges());
    answers.push_back(TfrmArchetypedEditor::ConfirmLosingOpenChanges(nullptr));
    answerNo.stop();
    form.hide();
    return false;
  });
  std::string edited;
  EXPECT_FALSE(THL7EHREdit::CreateForEHRData(TRef<IEHRObject>(ehr.get()))
                   ->EditPastHistory(true, edited, nullptr));
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));
  EXPECT_EQ(questions.size(), 1u) << "asked only once a value was typed";
}

TEST_F(ArchetypedEditorTest, TheArchetypedRouteTakesTheProgramsOwnDocumentOrSaysItIsMissing) {
  const TRef<TArchetypedRouteEHR> ehr = RouteEHR();
  ASSERT_TRUE(ehr);
  // A store without the history archetype, a program carrying none either.
  TQDADLManagerSetup setup;
  setup.CacheFolder = Cache.Path() + "/empty/";
  auto empty = MakeRef<TQDADLManager>(std::move(setup));
  SetEHRArchetypeStore(TRef<IQDADLManager>(empty.get()));
  std::string edited;
  try {
    THL7EHREdit::CreateForEHRData(TRef<IEHRObject>(ehr.get()))->EditPastHistory(true, edited, nullptr);
    ADD_FAILURE() << "nothing raised";
  } catch (const EHL7FailedMethod& error) {
    EXPECT_STREQ(error.what(), kVMRArchetypeNotAvailable);
  }
  EXPECT_TRUE(Titles.empty());
  // Carried by the program, the document goes into the store under "Embedded" and opens.
  SetArchetypeFinderFactory([] {
    auto module = std::make_unique<TdmEmbeddedArchetypes>();
    module->AddBinaryItem(kVMRFixtureID, RenamedFixture(kVMRFixtureID, "Patient history"));
    return TRef<IArchetypeFinder>(MakeRef<TArchetypeFinder>(std::move(module)).get());
  });
  RunWith("120", true);
  EXPECT_TRUE(THL7EHREdit::CreateForEHRData(TRef<IEHRObject>(ehr.get()))->EditPastHistory(true, edited, nullptr));
  SetArchetypeFinderFactory({});
  EXPECT_TRUE(empty->HaveArchetype(kVMRFixtureID));
  EXPECT_NE(Lines(edited, "OBX").find("|1.1|120|"), std::string::npos) << edited;
}

// ---- Archetype tabs --------------------------------------------------------------------------

class ArchetypeTabsTest : public ArchetypedEditorTest {
 protected:
  void Tabs(const std::string& setting) {
    Storage->Set("EHR", "ARCHETYPES", setting);
    ReleaseFrameworkConfig();
  }
  // The OBX lines `model` holds, as "<Set ID>|<sub-ID>" each.
  static std::vector<std::string> OBXIDs(THL7EditingModel& model) {
    std::vector<std::string> ids;
    for (std::int32_t index = 0; index < model.OBX_Count(); ++index)
      ids.push_back(model.OBX(index)->GetSet_ID() + "|" + model.OBX(index)->GetObservation_SubID());
    return ids;
  }
};

TEST_F(ArchetypeTabsTest, SubIDsMoveIntoTheTabsGroup) {
  struct TCase {
    const char* SubID;
    int Group;
    const char* Expected;
  };
  for (const TCase& c : {TCase{"1.2.3", 2, "2.2.3"}, TCase{"1.2.3", 10, "10.2.3"}, TCase{"1", 3, "3"},
                         TCase{"11.2", 2, "11.2"}, TCase{"", 2, ""}, TCase{"2.1", 3, "2.1"}})
    EXPECT_EQ(ArchetypeGroupSubID(c.SubID, c.Group), c.Expected) << c.SubID << " " << c.Group;
}

TEST_F(ArchetypeTabsTest, OnlyKnownArchetypesGetATabAndItsGroupIsTwo) {
  Tabs(std::string("CEN-Unknown.v1|||") + kVMRFixtureID + "|||");
  QTabWidget pages;
  pages.addTab(new QWidget, QStringLiteral("Medical History"));
  std::vector<TArchetypeTab*> tabs = CreateArchetypeTabs(pages, nullptr, nullptr);
  ASSERT_EQ(tabs.size(), 1u);
  ASSERT_EQ(pages.count(), 2);
  EXPECT_EQ(pages.widget(1), tabs[0]);
  EXPECT_EQ(pages.tabText(1).toStdString(), "Patient history");
  // Absent from the loaded message: the tab opens empty.
  EXPECT_FALSE(tabs[0]->Editor()->QDArchetypeEditorBox->Controller()->DataChanged());
  Enter(*tabs[0]->Editor()->QDArchetypeEditorBox->RootFrame(), "at0001", "140");
  THL7EditingModel model;
  std::int32_t setID = 7;
  WriteArchetypeTabGroups(pages, model, setID);
  const std::vector<std::string> ids = OBXIDs(model);
  ASSERT_FALSE(ids.empty());
  for (std::size_t index = 0; index < ids.size(); ++index) {
    EXPECT_EQ(ids[index].substr(0, ids[index].find('|')), std::to_string(7 + index));
    const std::string subID = ids[index].substr(ids[index].find('|') + 1);
    // The result's PIT display carries no sub-ID; every archetype item is in group 2.
    if (!subID.empty()) {
      EXPECT_TRUE(subID == "2" || subID.rfind("2.", 0) == 0) << ids[index];
    }
  }
  EXPECT_EQ(setID, 7 + static_cast<std::int32_t>(ids.size()));
}

TEST_F(ArchetypeTabsTest, TwoTabsWriteGroupsTwoAndThreeWithoutSetIDGaps) {
  Store->AddQDArchetype(RenamedFixture("CEN-Second.v1", ""), "second.xml", false);
  Tabs(std::string(kVMRFixtureID) + "|||CEN-Second.v1");
  QTabWidget pages;
  std::vector<TArchetypeTab*> tabs = CreateArchetypeTabs(pages, nullptr, nullptr);
  ASSERT_EQ(tabs.size(), 2u);
  // A concept without text: the identifier is the caption.
  EXPECT_EQ(pages.tabText(1).toStdString(), "CEN-Second.v1");
  EXPECT_EQ(tabs[1]->Title(), "CEN-Second.v1");
  Enter(*tabs[0]->Editor()->QDArchetypeEditorBox->RootFrame(), "at0001", "140");
  Enter(*tabs[1]->Editor()->QDArchetypeEditorBox->RootFrame(), "at0002", "90");
  THL7EditingModel model;
  // The history sections wrote Set IDs 1 to 3 before.
  std::int32_t setID = 4;
  WriteArchetypeTabGroups(pages, model, setID);
  const std::vector<std::string> ids = OBXIDs(model);
  ASSERT_GE(ids.size(), 2u);
  std::vector<char> groups;
  for (std::size_t index = 0; index < ids.size(); ++index) {
    EXPECT_EQ(ids[index].substr(0, ids[index].find('|')), std::to_string(4 + index)) << ids[index];
    const std::string subID = ids[index].substr(ids[index].find('|') + 1);
    if (!subID.empty()) groups.push_back(subID[0]);
  }
  EXPECT_EQ(groups.front(), '2');
  EXPECT_EQ(groups.back(), '3');
  EXPECT_TRUE(std::is_sorted(groups.begin(), groups.end()));
}

TEST_F(ArchetypeTabsTest, ALoadedMessageFillsTheTabFromItsOwnTree) {
  // The record made of the tab's OBX gives archetype roots without their OBX tree, so the
  // message's own tree of the archetype fills the panels; its group is written.
  Tabs(kVMRFixtureID);
  QTabWidget pages;
  std::vector<TArchetypeTab*> tabs = CreateArchetypeTabs(pages, Reader(ReceivedVMR()), nullptr);
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_EQ(Lines(tabs[0]->Editor()->Params()->GetACombo()->AsString(), "OBX"), "");
  std::vector<std::string> shown;
  for (const TControlValue& value : HeldValues(*tabs[0])) shown.push_back(value.Value.toStdString());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "QLineEdit:120"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "QLineEdit:80"), shown.end());
  EXPECT_FALSE(tabs[0]->Editor()->QDArchetypeEditorBox->Controller()->DataChanged())
      << "what was read is no change";
  Enter(*tabs[0]->Editor()->QDArchetypeEditorBox->RootFrame(), "at0001", "150");
  THL7EditingModel model;
  std::int32_t setID = 1;
  WriteArchetypeTabGroups(pages, model, setID);
  bool found = false;
  for (std::int32_t index = 0; index < model.OBX_Count(); ++index)
    if (model.OBX(index)->GetObservation_SubID() == "2.1")
      found = THL7ComboBase::SegmentString("OBX", model.OBX(index)).find("|150|") != std::string::npos;
  EXPECT_TRUE(found);
}

// The EHR editor itself with two archetype tabs: their groups follow the history sections.
class EHREditArchetypeTabs : public ArchetypeTabsTest {
 protected:
  void SetUp() override {
    RegisterXML();
    RegisterTerminology();
    RegisterLookupTables();
    ArchetypeTabsTest::SetUp();
    RunningTestFramework().FStatusManager = MakeRef<TStatusManager>();
    RegisterParsers();
    RegisterHistoryUI();
  }
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RunningTestFramework().FStatusManager = nullptr;
    ArchetypeTabsTest::TearDown();
  }
  // The editor over the history result `history`, loaded and shown.
  static std::unique_ptr<TfrmEHREdit> ShownEditor(const std::string& history) {
    auto form = std::make_unique<TfrmEHREdit>(nullptr, true);
    form->FinalMessageType = "ORU";
    form->InputORUMessage = history;
    form->LoadMessage();
    form->show();
    QCoreApplication::processEvents();
    return form;
  }
  // The editor over the fixture history with one tab, "First".
  std::unique_ptr<TfrmEHREdit> EditorWithFirstTab() {
    Store->AddQDArchetype(RenamedFixture("CEN-First.v1", "First"), "first.xml", false);
    Tabs("CEN-First.v1");
    return ShownEditor(ehr_test::FixtureHistoryORU(1));
  }
  // The form's (last) archetype tab; null without one.
  static TArchetypeTab* TabOf(TfrmEHREdit& form) {
    TArchetypeTab* tab = nullptr;
    for (int page = 0; page < form.pcEHR->count(); ++page)
      if (auto* found = dynamic_cast<TArchetypeTab*>(form.pcEHR->widget(page))) tab = found;
    return tab;
  }
};

TEST_F(EHREditArchetypeTabs, TheFormsTabsWriteGroupsTwoAndThreeAfterTheHistory) {
  Store->AddQDArchetype(RenamedFixture("CEN-First.v1", "First"), "first.xml", false);
  Store->AddQDArchetype(RenamedFixture("CEN-Second.v1", "Second"), "second.xml", false);
  Tabs("CEN-First.v1|||CEN-Missing.v1|||CEN-Second.v1");
  TfrmEHREdit form(nullptr, true);
  form.Clock = [] { return EncodeDateTime(2024, 6, 1, 9, 30, 0, 0); };
  form.FinalMessageType = "ORU";
  form.InputORUMessage = ehr_test::FixtureHistoryORU(1);
  form.LoadMessage();
  form.show();
  std::vector<TArchetypeTab*> tabs;
  for (int page = 0; page < form.pcEHR->count(); ++page)
    if (auto* tab = dynamic_cast<TArchetypeTab*>(form.pcEHR->widget(page))) tabs.push_back(tab);
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_EQ(form.pcEHR->tabText(form.pcEHR->count() - 1).toStdString(), "Second");
  Enter(*tabs[0]->Editor()->QDArchetypeEditorBox->RootFrame(), "at0001", "111");
  Enter(*tabs[1]->Editor()->QDArchetypeEditorBox->RootFrame(), "at0001", "222");
  form.actOK->trigger();
  const std::string result = form.ResultHL7Message();
  ASSERT_NE(result.find("ORU^R01"), std::string::npos) << (Shown.empty() ? "" : Shown[0]);
  // Every OBX numbered 1, 2, ... without a gap; the tabs' values last, in groups 2 and 3.
  std::vector<std::string> setIDs, subIDs;
  THL7ComboBase message;
  message.LoadFromString(result);
  THL7MsgTranslator& translator = message.HL7Decoder();
  for (std::int32_t index = 0; index < translator.GetCount(); ++index) {
    if (translator.GetSegmentName(index) != "OBX") continue;
    TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(index));
    setIDs.push_back(obx->GetSet_ID());
    subIDs.push_back(obx->GetObservation_SubID());
  }
  ASSERT_GT(setIDs.size(), 4u);
  for (std::size_t index = 0; index < setIDs.size(); ++index)
    EXPECT_EQ(setIDs[index], std::to_string(index + 1)) << index;
  const auto first = std::find(subIDs.begin(), subIDs.end(), "2.1");
  const auto second = std::find(subIDs.begin(), subIDs.end(), "3.1");
  ASSERT_NE(first, subIDs.end());
  ASSERT_NE(second, subIDs.end());
  EXPECT_LT(first, second);
  EXPECT_NE(result.find("|2.1|111|"), std::string::npos);
  EXPECT_NE(result.find("|3.1|222|"), std::string::npos);
  // Nothing of the history sections comes after the first tab's group.
  for (auto at = first; at != subIDs.end(); ++at)
    EXPECT_TRUE(at->empty() || (*at)[0] == '2' || (*at)[0] == '3') << *at;
  form.done(QDialog::Accepted);
}

// The tabs' values are part of what the record holds: shown and untouched, the record has no
// change; a value entered into a tab is one. Written again (an IHE summary is built after the
// referral), the tabs write what they wrote.
TEST_F(EHREditArchetypeTabs, AValueEnteredInATabIsAChangeOfTheRecord) {
  const std::unique_ptr<TfrmEHREdit> shown = EditorWithFirstTab();
  TfrmEHREdit& form = *shown;
  TArchetypeTab* tab = TabOf(form);
  ASSERT_NE(tab, nullptr);
  form.pcEHR->setCurrentWidget(tab);
  QCoreApplication::processEvents();
  EXPECT_FALSE(form.HasChanges());
  EXPECT_FALSE(form.HasChanges()) << "read twice, still the same";
  Enter(*tab->Editor()->QDArchetypeEditorBox->RootFrame(), "at0001", "111");
  EXPECT_TRUE(form.HasChanges());
  std::vector<std::vector<std::string>> writes;
  for (int write = 0; write < 2; ++write) {
    THL7EditingModel model;
    std::int32_t setID = 1;
    WriteArchetypeTabGroups(*form.pcEHR, model, setID);
    writes.push_back(OBXIDs(model));
  }
  EXPECT_FALSE(writes[0].empty());
  EXPECT_EQ(writes[1], writes[0]);
  form.done(QDialog::Rejected);
}

// A value entered into a tab, saved, reads back when the saved record is opened again.
TEST_F(EHREditArchetypeTabs, AValueEnteredInATabReadsBackWhenTheRecordIsOpenedAgain) {
  Store->AddQDArchetype(RenamedFixture("CEN-First.v1", "First"), "first.xml", false);
  Tabs("CEN-First.v1");
  const auto values = [](TArchetypeTab& tab) {
    std::vector<std::string> read;
    for (const TControlValue& value : HeldValues(tab)) read.push_back(value.Value.toStdString());
    return read;
  };
  std::string saved;
  std::vector<std::string> entered;
  {
    const std::unique_ptr<TfrmEHREdit> form = ShownEditor(ehr_test::FixtureHistoryORU(1));
    TArchetypeTab* tab = TabOf(*form);
    ASSERT_NE(tab, nullptr);
    Enter(*tab->Editor()->QDArchetypeEditorBox->RootFrame(), "at0001", "111");
    entered = values(*tab);
    form->actOK->trigger();
    saved = form->ResultHL7Message();
    ASSERT_NE(saved.find("|2.1|111|"), std::string::npos) << saved;
  }
  const std::unique_ptr<TfrmEHREdit> again = ShownEditor(saved);
  TArchetypeTab* tab = TabOf(*again);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(values(*tab), entered);
  EXPECT_FALSE(again->HasChanges()) << "opened and not touched";
  again->done(QDialog::Rejected);
}

// The staff cache counts what it is asked to complete.
class TCountingPRDCache : public TEditingRegistrar {
 public:
  void CompletePRD(const TRef<IPRD>&) override { ++Completed; }
  int Completed = 0;
};

// A tab holding a provider and the value panels of every concept control, each given free text
// or a choice no notice tells its panel of.
class EHREditArchetypeTabReading : public EHREditArchetypeTabs {
 protected:
  EHREditArchetypeTabReading() { Registrar = Cache; }
  // A panel of the class under `parent`, over a new coded element of the tab's archetype.
  TArchetypePanel* Added(TArchetypePanel& parent, const std::string& className,
                         const std::vector<const char*>& choices = {}) {
    TArchetypePanel* panel = parent.AddPanel(className);
    Elements.push_back(std::make_unique<TDataElement>(Collection.get(), Archetype));
    TDataElement& element = *Elements.back();
    element.SetLocalCode("at0009");
    element.CreateDomainDataType(TcADLMatchType::mtReferenceSection);
    for (const char* code : choices)
      dynamic_cast<TReferenceSectionData*>(element.DomainDataType())->Choices().Add(code);
    panel->ReadDataElement(&element);
    return panel;
  }
  // Every control of the tab, the concept each combo holds, the value the concept panels hold
  // themselves (a search panel's is its combo's), the provider editor's PRD and the panel's copy.
  static std::string TabState(TArchetypeTab& tab) {
    std::ostringstream state;
    for (const TControlValue& value : HeldValues(tab)) state << value.Value.toStdString() << "\n";
    state << HeldConceptsState(tab);
    // The panels are no Q_OBJECT classes of their own: found among the widgets.
    for (QWidget* widget : tab.findChildren<QWidget*>()) {
      if (auto* panel = dynamic_cast<TSimpleSnomedArchetypePanel*>(widget)) {
        TRef<IOBX> held = Supports<IOBX>(THL7ComboBase::SegmentHolder("OBX"));
        panel->WriteOBX(held);
        state << "holds " << THL7ComboBase::SegmentString("OBX", held) << "\n";
      }
      if (auto* panel = dynamic_cast<TCodedTextArchetypePanel*>(widget))
        state << "coded " << panel->Coded().CodeIndex() << " "
              << HeldCEState(panel->Coded().Concept()) << "\n";
      if (auto* panel = dynamic_cast<TPRDPanel*>(widget)) {
        const TRef<IPRD>& shown = panel->SegmentEditor()->Frame()->HeldPRD();
        state << "provider " << static_cast<const void*>(shown.get()) << " "
              << THL7ComboBase::SegmentString("PRD", shown) << " copy "
              << THL7ComboBase::SegmentString("PRD", panel->PanelModel().PRD()) << "\n";
      }
    }
    return state.str();
  }

  TRef<TCountingPRDCache> Cache = MakeRef<TCountingPRDCache>();
  TRef<IArchetypeCollection> Collection;
  TArchetype* Archetype = nullptr;
  std::vector<std::unique_ptr<TDataElement>> Elements;
};

// Building the record's value reads every panel of the tab as it stands: no combo's concept
// takes the typed text, no panel takes its controls in, the provider editor keeps its PRD and
// the staff cache is not asked. Save then takes them in and writes what the value read.
TEST_F(EHREditArchetypeTabReading, BuildingTheValueChangesNoPanelControlOrProvider) {
  const std::unique_ptr<TfrmEHREdit> shown = EditorWithFirstTab();
  TfrmEHREdit& form = *shown;
  TArchetypeTab* tab = TabOf(form);
  ASSERT_NE(tab, nullptr);
  Collection = tab->Editor()->GetArchetypeCollection(0);
  Archetype = Collection->ArchetypeByName("CEN-First.v1");
  ASSERT_NE(Archetype, nullptr);
  TDataGroupPanel* root = nullptr;
  for (TArchetypePanel* child : tab->Editor()->QDArchetypeEditorBox->RootFrame()->PanelList())
    if (auto* container = dynamic_cast<TArchetypeContainerPanel*>(child); container && !root)
      root = container->FindArchetypeRootPanel("CEN-First.v1");
  ASSERT_NE(root, nullptr);

  auto* host = dynamic_cast<TPRDHost*>(root->AddPanel("TPRDHost"));
  ASSERT_NE(host, nullptr);
  auto* provider = dynamic_cast<TPRDPanel*>(host->AddPanel("TPRDPanel"));
  ASSERT_NE(provider, nullptr);
  provider->ReadHL7Segment(
      "PRD", THL7ComboBase::SegmentFromString("PRD",
                                              "PRD|RP^Referring Provider^HL70286|JONES^ALAN|"
                                              "1 High St^^Town||||0123456A^^^AUSHICPR"));
  provider->SegmentEditor()->Frame()->SetRoleEnabled("CP", true);
  const auto type = [](QLineEdit* edit, const char* text) {
    edit->setText(QString::fromUtf8(text));
    emit edit->textEdited(edit->text());
  };
  type(dynamic_cast<TSQLiteSnomedArchetypePanel*>(Added(*root, "TSQLiteSnomedArchetypePanel"))
           ->SnomedLookup(),
       "knee pain");
  type(dynamic_cast<TFragmentSnomedArchetypePanel*>(Added(*root, "TFragmentSnomedArchetypePanel"))
           ->SnomedLookup(),
       "mild-ish");
  type(dynamic_cast<TSnomedArchetypePanel*>(Added(*root, "TSnomedArchetypePanel"))->SnomedLookup(),
       "cough");
  auto* simple =
      dynamic_cast<TSimpleSnomedArchetypePanel*>(Added(*root, "TSimpleSnomedArchetypePanel"));
  simple->SnomedLookup()->SetSelectedConcept(NewCE("71388002", "Procedure", "SCT"));
  auto* coded = dynamic_cast<TCodedTextArchetypePanel*>(
      Added(*root, "TCodedTextArchetypePanel", {"at0001", "at0002"}));
  coded->NameCode()->SetNewCE(NewCE("22298006", "Myocardial infarction", "SCT"));
  coded->CEList()->setCurrentIndex(1);
  auto* section = dynamic_cast<TReferenceSectionArchetypePanel*>(
      Added(*root, "TReferenceSectionArchetypePanel", {"at0001"}));
  section->CEList()->SetAllowTextValue(true);
  section->CEList()->setEditText(QStringLiteral("other"));
  QCoreApplication::processEvents();

  const std::string before = TabState(*tab);
  const std::vector<TEHRRecordValue> value = form.RecordValueReadNow();
  EXPECT_EQ(form.RecordValueReadNow(), value);
  EXPECT_EQ(TabState(*tab), before);
  EXPECT_EQ(Cache->Completed, 0) << "the staff cache asked";
  std::string read;
  for (const TEHRRecordValue& part : value) read += part.Record;
  for (const char* shownValue : {"71388002^Procedure", "22298006^Myocardial infarction", "other"})
    EXPECT_NE(read.find(shownValue), std::string::npos) << shownValue << " read as shown";

  // Save takes the panels' controls in and writes the tab's group as the value read it.
  form.actOK->trigger();
  const std::string saved = form.ResultHL7Message();
  EXPECT_NE(TabState(*tab), before);
  EXPECT_GT(Cache->Completed, 0);
  // The tab's group: its OBX after their Set IDs.
  const auto tabGroup = [](const std::string& message) {
    std::vector<std::string> group;
    std::istringstream lines(message);
    for (std::string line; std::getline(lines, line, '\r');) {
      if (line.rfind("OBX|", 0) != 0) continue;
      const std::string fields = line.substr(line.find('|', 4));
      const std::string subID = fields.substr(fields.find('|', fields.find('|', 1) + 1) + 1);
      if (subID.rfind("2|", 0) == 0 || subID.rfind("2.", 0) == 0) group.push_back(fields);
    }
    return group;
  };
  EXPECT_FALSE(tabGroup(read).empty());
  EXPECT_EQ(tabGroup(saved), tabGroup(read));
  form.done(QDialog::Accepted);
}

}  // namespace
}  // namespace halyard
