// The "Report Details" widgets offscreen: the body's views keep the edited text, the window
// list's close answered with Cancel keeps the form, a refused accept keeps every value, F6, and
// the simple-letter entry writes the typed body and the held status into the caller's model.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/ConfigObjects.h"
#include "config/DataRepositoryConfig.h"
#include "controls_ui/HL7CodedComboBoxes.h"
#include "controls_ui/HL7EditControls.h"
#include "controls_ui/ebFormManager.h"
#include "core/Streams.h"
#include "dialogs_ui/OBRSetupFormTestSupport.h"
#include "dialogs_ui/orders/FOBRSetup.h"
#include "editing/EHRObjectIntf.h"
#include "editing/HL7EditingModel.h"
#include "editing/SpellCheckerIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/types/HL7Contrns.h"
#include "repository_ui/ReportTitleComboBox.h"
#include "store/IniFiles.h"
#include "support/ByteSweep.h"
#include "support/ScopedFolder.h"
#include "ui/DPIUtil.h"

namespace halyard {
namespace {

class TFormTestServices : public TOBRSetupFormServices {
 public:
  // "cx" stands for a sentence in the surrounding font, "sig" for one of its own.
  bool ReportShortcut(const std::string& word, std::string& rtf, bool& inheritFont) override {
    if (word == "cx") {
      rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Courier;}}\\f0 The chest is clear.}";
      inheritFont = true;
      return true;
    }
    if (word == "sig") {
      rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\b Dr Anne Citizen}";
      inheritFont = false;
      return true;
    }
    return false;
  }
};

// A form whose file dialogs answer with the test's names.
class TFileAnsweringForm : public TfrmOBRSetup {
 public:
  std::string OpenName, SaveName;
  using TfrmOBRSetup::eventFilter;

 protected:
  std::string ChooseRTFFileToOpen() override { return OpenName; }
  std::string ChooseRTFFileToSave() override { return SaveName; }
};

class FOBRSetupTest : public TOBRSetupFormTest<TFormTestServices> {
 protected:
  static void PickTitle(TfrmOBRSetup& form) {
    TRef<IHL7CE> title = MakeRef<TDefaultCE>();
    title->SetIdentifier("11488-4");
    title->SetText("Consultation Note");
    title->SetNameOfCodingSystem("LN");
    form.cbReportTitle->SetSelectedCE(title);
  }
};

// The large toolbar pictures come only above 150 %: 144 pixels per inch is exactly 150.
TEST_F(FOBRSetupTest, TheToolbarTakesLargePicturesOnlyAboveOneHundredAndFiftyPerCent) {
  const int designed = DPIUtil().DPI();
  for (const auto& [dpi, extent] : {std::pair{96, 16}, {144, 16}, {145, 32}, {192, 32}}) {
    DPIUtil().SetDPI(dpi);
    TfrmOBRSetup form;
    EXPECT_EQ(form.tbEditReport->iconSize(), QSize(extent, extent)) << dpi;
  }
  DPIUtil().SetDPI(designed);
}

// The toolbar's ini file keeps what its reader leaves out: a file holding comments or lines before
// the first section is kept beside itself once the state is written (the state and the person's
// other sections in the new file), and one that is there and cannot be read (a folder in its
// place: the tests run with every right) is never written over.
TEST(OBRSetupToolbarFile, TheStateIsWrittenWithoutLosingWhatTheFileHeld) {
  struct TCase {
    const char* Name;
    std::string Held;         // the file before the write; empty: a folder in its place
    bool Kept;                // it holds a line the reader leaves out: kept beside the file
    const char* WrittenLine;  // a line of the person's that the written file keeps
  };
  const TCase cases[] = {
      {"comment", "; laid out by hand\r\n[Other]\r\nKey=1\r\n", true, "Key=1"},
      {"line before the first section", "Width=4\r\n[ORU-TOOLBARS]\r\nState=old\r\n", true,
       nullptr},
      {"nothing left out", "[Other]\r\nKey=1\r\n", false, "Key=1"},
      {"folder in its place", "", false, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ScopedFolder folder("obr-toolbar");
    const std::string file = folder.File(kToolbarIniName);
    if (!c.Held.empty()) {
      folder.Write(kToolbarIniName, c.Held);
    } else {
      std::filesystem::create_directory(file);
      folder.Write(std::string(kToolbarIniName) + "/inside", "kept");
    }
    EXPECT_NO_THROW(WriteOBRToolbarState(file, "c3RhdGU="));
    const std::vector<std::string> copies = KeptCopiesBeside(folder.Path(), kToolbarIniName);
    if (c.Held.empty()) {
      ASSERT_TRUE(std::filesystem::is_directory(file));
      EXPECT_EQ(ReadFileToString(file + "/inside"), "kept");
      EXPECT_TRUE(copies.empty());
      continue;
    }
    TMemIniFile written(file);
    EXPECT_EQ(written.ReadString(kToolbarSection, "State", ""), "c3RhdGU=");
    const std::string saved = ReadFileToString(file);
    if (c.WrittenLine) {
      EXPECT_NE(saved.find(c.WrittenLine), std::string::npos);
    }
    if (c.Kept)
      EXPECT_EQ(copies, std::vector<std::string>{c.Held});
    else
      EXPECT_TRUE(copies.empty());
  }
}

TEST_F(FOBRSetupTest, TogglingEditableTwiceKeepsTheEditedText) {
  TfrmOBRSetup form;
  form.SetEditPaneVisible(true);
  form.SetViewControl(vcHTML);
  ASSERT_TRUE(form.HTMLViewer);
  form.cbxEditable->click();
  ASSERT_EQ(form.ViewControl(), vcRTF);
  ASSERT_TRUE(form.HL7RichText);
  QTest::keyClicks(form.HL7RichText, "Seen today, much improved");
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
  EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(FOBRSetupTest, WindowListNameFollowsTheChosenTitle) {
  TfrmOBRSetup form;
  ASSERT_TRUE(form.FrmClient1);
  EXPECT_EQ(form.FrmClient1->DisplayName(), kOBRSetupWindowListName);
  form.SetViewControl(vcHTML);
  PickTitle(form);
  form.cbReportTitle->OnAfterItemSelected();
  EXPECT_EQ(form.FrmClient1->DisplayName(), "Consultation Note");
  // In the HTML view the title goes into OBR-4 at once.
  EXPECT_EQ(form.Model().OBR()->GetUniversal_Service_ID()->GetIdentifier(), "11488-4");
}

TEST_F(FOBRSetupTest, RefusedAcceptKeepsTheFormAndF6NeedsAnEnabledOK) {
  TfrmOBRSetup form;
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
  bool shown = false;
  AnswerNextModal([&](QWidget& window) {
    auto& form = dynamic_cast<TfrmOBRSetup&>(window);
    shown = true;
    AnswerErrorLists(form.RzErrorHandler, true);
    EXPECT_TRUE(form.HL7RichText->toPlainText().contains("First line"));
    EXPECT_EQ(form.actAcceptForm->text().toStdString(), kSaveCaption);
    form.HL7RichText->moveCursor(QTextCursor::End);
    QTest::keyClicks(form.HL7RichText, " and a second");
    PickTitle(form);
    form.DoctorResponsibleEdit->AddXCN(author);
    form.DoctorResponsibleEdit->SetXCN(author);
    form.cbxForEditing->click();
    form.actAcceptForm->trigger();
    if (form.isVisible()) form.reject();
  });
  EXPECT_TRUE(TfrmOBRSetup::EditSimpleORUMessageModal(nullptr, &model, smSend, true));
  ASSERT_TRUE(shown);
  const std::string body = model.SimpleOBXString();
  EXPECT_NE(body.find("First line"), std::string::npos) << body;
  EXPECT_NE(body.find("and a second"), std::string::npos) << body;
  EXPECT_NE(model.RTF().find("and a second"), std::string::npos);
  EXPECT_EQ(model.OBR()->GetResult_Status(), "R");
  EXPECT_EQ(model.OBR()->GetUniversal_Service_ID()->GetIdentifier(), "11488-4");
}

// Report Details opens over the window it belongs to, wherever that window is, and all of it on
// the screen: centred on the window where there is room, pushed inside the work area where not.
// With no owner given (none is active for a moment after a dialog closes), the program's main
// window is the one.
TEST_F(FOBRSetupTest, TheFormOpensOverItsOwnersWindowInsideTheWorkArea) {
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  struct TCase {
    const char* Where;
    QRect Owner;
  };
  const TCase cases[] = {
      {"middle", QRect(work.center() - QPoint(300, 220), QSize(600, 440))},
      {"top left", QRect(work.topLeft(), QSize(400, 300))},
      {"top right", QRect(work.right() - 399, work.top(), 400, 300)},
      {"bottom right", QRect(work.bottomRight() - QPoint(299, 199), QSize(300, 200))},
      {"bottom left", QRect(work.left(), work.bottom() - 199, 300, 200)},
  };
  for (const TCase& c : cases) {
    for (const bool given : {true, false}) {
      SCOPED_TRACE(std::string(c.Where) + (given ? ", owner given" : ", the main window"));
      QWidget owner;
      QMainWindow main;
      QWidget& window = given ? owner : static_cast<QWidget&>(main);
      window.setGeometry(c.Owner);
      window.show();
      // The form with its frame, and the frame's width: before a window first shows, its frame
      // is not known yet, so the placement may be out by that much.
      QRect placed;
      int frame = 0;
      AnswerNextModal([&](QWidget& form) {
        placed = form.frameGeometry();
        const QRect inner = form.geometry();
        frame = std::max({inner.left() - placed.left(), placed.right() - inner.right(),
                          inner.top() - placed.top(), placed.bottom() - inner.bottom()});
        dynamic_cast<TfrmOBRSetup&>(form).reject();
      });
      THL7EditingModel model;
      bool forApproval = false, abnormal = false;
      TfrmOBRSetup::ShowORUSetup(given ? &owner : nullptr, &model, smSetup, forApproval, false,
                                 abnormal);
      ASSERT_FALSE(placed.isEmpty());
      EXPECT_TRUE(placed.intersects(window.frameGeometry())) << "over its window";
      if (placed.width() <= work.width() && placed.height() <= work.height()) {
        EXPECT_TRUE(work.adjusted(-2 * frame, -2 * frame, 2 * frame, 2 * frame).contains(placed))
            << "on the screen";
      }
      // Room on every side: the middles meet.
      const QRect room = work.adjusted(placed.width() / 2, placed.height() / 2,
                                       -(placed.width() + 1) / 2, -(placed.height() + 1) / 2);
      if (room.contains(window.frameGeometry().center())) {
        EXPECT_LE((placed.center() - window.frameGeometry().center()).manhattanLength(),
                  2 + 4 * frame);
      }
    }
  }
}

TEST_F(FOBRSetupTest, EntriesRefuseANilModelAndCancelLeavesTheModel) {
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

  // On the messaging server without the right to send: told so, no form, nothing changed.
  Services.Tolvane = true;
  Services.MayReport = false;
  Boxes.clear();
  EXPECT_FALSE(TfrmOBRSetup::EditSimpleORUMessageModal(nullptr, &model, smSend, true));
  EXPECT_EQ(TfrmOBRSetup::ShowSimpleMessageForEditing(nullptr, &model, smSend, text),
            QDialog::Rejected);
  EXPECT_EQ(Boxes.size(), 2u);
  for (const auto& [kind, said] : Boxes) EXPECT_EQ(said, kNoSendingPermissions);
  EXPECT_EQ(model.OBR()->GetResult_Status(), "F");
}

TEST_F(FOBRSetupTest, ReportShortcutsExpandWhenTheWordEnds) {
  TfrmOBRSetup form;
  form.SetEditPaneVisible(true);
  form.SetViewControl(vcRTF);
  QTest::keyClicks(form.HL7RichText, "Findings: cx and sig.");
  const QString text = form.HL7RichText->toPlainText();
  EXPECT_TRUE(text.contains("Findings: The chest is clear. and Dr Anne Citizen."))
      << text.toStdString();
  // An ordinary word stays.
  QTest::keyClicks(form.HL7RichText, " cxr ");
  EXPECT_TRUE(form.HL7RichText->toPlainText().endsWith(" cxr "))
      << form.HL7RichText->toPlainText().toStdString();
}

TEST_F(FOBRSetupTest, EditorCommandsBoldSpellingOpenAndSave) {
  TFileAnsweringForm form;
  form.SetEditPaneVisible(true);
  form.SetViewControl(vcRTF);
  form.show();
  form.HL7RichText->setFocus();

  // Ctrl+B toggles bold for what is typed next.
  QTest::keyClick(form.HL7RichText, Qt::Key_B, Qt::ControlModifier);
  QTest::keyClicks(form.HL7RichText, "Bold");
  EXPECT_GE(form.HL7RichText->fontWeight(), QFont::Bold);
  QTest::keyClick(form.HL7RichText, Qt::Key_B, Qt::ControlModifier);
  EXPECT_LT(form.HL7RichText->fontWeight(), QFont::Bold);

  // Without a spell checker: the check says so and live spelling is off.
  std::string said;
  AnswerNextModal([&](QWidget& box) {
    said = dynamic_cast<QMessageBox&>(box).text().toStdString();
    dynamic_cast<QMessageBox&>(box).accept();
  });
  form.actSpellcheck->trigger();
  EXPECT_EQ(said, kSpellCheckingNotAvailable);
  EXPECT_FALSE(form.actLiveSpelling->isEnabled()) << SpellChecker()->IsAvailable();

  // Save as writes the editor's RTF; Open reads it back as data.
  form.SaveName = Config.Path() + "/letter.rtf";
  form.actSaveas->trigger();
  EXPECT_EQ(form.actSaveas->text(), QStringLiteral("Save As")) << "title case, as the bar's other commands";
  form.HL7RichText->clear();
  form.OpenName = form.SaveName;
  form.actOpen->trigger();
  EXPECT_TRUE(form.HL7RichText->toPlainText().contains("Bold"));
  EXPECT_NE(form.Model().RTF().find("Bold"), std::string::npos);

  // A file that cannot be read: the error is shown and the text stays.
  form.OpenName = Config.Path() + "/missing.rtf";
  form.actOpen->trigger();
  ASSERT_FALSE(Boxes.empty());
  EXPECT_EQ(Boxes.back().first, TMsgDlgType::mtError);
  EXPECT_TRUE(form.HL7RichText->toPlainText().contains("Bold"));
}

TEST_F(FOBRSetupTest, DroppedTextFileIsReadIntoTheEditor) {
  TFileAnsweringForm form;
  form.SetEditPaneVisible(true);
  form.SetViewControl(vcRTF);
  const std::string path = Config.Path() + "/notes.TXT";
  {
    std::ofstream file(path);
    file << "Dropped notes";
  }
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  EXPECT_TRUE(form.eventFilter(form.HL7RichText->viewport(), &drop));
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(form.HL7RichText->toPlainText().toStdString(), "Dropped notes");
}

// A patient history that keeps what it is asked to send.
class TRecordingEHR : public TebInterfacedObject, public virtual IEHRObject {
 public:
  bool IsNullObject() override { return false; }
  void UpdatePID(const TRef<IPID>&) override {}
  TRef<ISinglePatient> GetEMR() override { return nullptr; }
  TRef<ITextTable> PastHistory() override { return nullptr; }
  TEHRTempFileHandle SaveEHRDataToTempRTFFile(const TEHRMergeRenderer&, int) override {
    return nullptr;
  }
  void SaveEditedMessage(const std::string& message) override { Sent.push_back(message); }
  std::vector<std::string> Sent;
};

TEST_F(FOBRSetupTest, PastHistoryNeedsItsEditorThePermissionAndAPatient) {
  {
    TfrmOBRSetup form;
    form.SetAllowEHREditing(true);
    EXPECT_TRUE(form.pnlEHREditing->isHidden());  // no editor in the program
  }
  int runs = 0;
  TfrmOBRSetup::PastHistoryEditor() = [&](IEHRObject& ehr) {
    ++runs;
    ehr.SaveEditedMessage("MSH|edited history");
    return true;
  };
  TfrmOBRSetup form;
  TRef<TRecordingEHR> ehr = MakeRef<TRecordingEHR>();
  form.Model().SetEHRObject(ehr);
  form.SetAllowEHREditing(false);
  EXPECT_TRUE(form.pnlEHREditing->isHidden());
  form.SetAllowEHREditing(true);
  EXPECT_FALSE(form.pnlEHREditing->isHidden());

  std::string said;
  AnswerNextModal([&](QWidget& box) {
    said = dynamic_cast<QMessageBox&>(box).text().toStdString();
    dynamic_cast<QMessageBox&>(box).accept();
  });
  form.actEditEHRData->trigger();
  EXPECT_EQ(said, kEnterPatientFirst);
  EXPECT_EQ(runs, 0);

  TRef<IPID> pid = form.Model().PID();
  pid->GetPatient_Name(0)->SetFamilyName("CITIZEN");
  pid->GetPatient_Name(0)->SetGivenName("Jane");
  pid->SetDate_Of_Birth("19700101");
  form.actEditEHRData->trigger();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ehr->Sent, std::vector<std::string>{"MSH|edited history"});
  TfrmOBRSetup::PastHistoryEditor() = nullptr;
}

TEST_F(FOBRSetupTest, HTMLImagesComeFromThePageListFirst) {
  TStringList images;
  auto* stream = new TMemoryStream();
  stream->Write("PNGDATA", 7);
  images.AddObject("OBX-1.png", stream);
  images.AddObject("empty.png", nullptr);
  const std::optional<QByteArray> found = TfrmOBRSetup::ResolveImageRequest(images, "OBX-1.png");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->toStdString(), "PNGDATA");
  EXPECT_FALSE(TfrmOBRSetup::ResolveImageRequest(images, "empty.png"));
  delete stream;
}

}  // namespace
}  // namespace halyard
