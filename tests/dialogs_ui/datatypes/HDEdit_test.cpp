// The HD edit frame and dialog: the checks of the three values, reading and writing an HD (a
// type the table does not list kept), a new GUID and the installation's own HDs, the dialog's
// OK that stays open on an error and closes past a warning, Cancel leaving the HD alone, and the
// seam through which an HD button edit opens the dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <filesystem>
#include <fstream>

#include "collections/HDValue.h"
#include "controls_ui/HL7EditControls.h"
#include "controls_ui/HL7LookupComboBox.h"
#include "controls_ui/ebButtons.h"
#include "controls_ui/ebframeButton.h"
#include "dialogs_ui/RegisterDialogsUI.h"
#include "dialogs_ui/datatypes/FHDEdit.h"
#include "dialogs_ui/datatypes/FraHDEdit.h"
#include "editing/EditingTestSupport.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7client/caches/DLookupTables.h"
#include "hl7client/calls/StoredProcedureClient.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "ui/ClientErrHnd.h"
#include "ui/UiTestSupport.h"
#include "ui/ebDialogs.h"

namespace halyard {
namespace {

// The frame over an editing framework whose own authority is HOMEAA and facility HOMEAF, with
// the universal ID types of table 301 in the look-up tables' cache.
class HDEditTest : public TEditingTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    RegisterHL7Client();
    TEditingTest::SetUp();
    RunningTestFramework().SetBaseDirectory(FData.Path());
    std::filesystem::create_directories(FData.Path() + "/cache/cds");
    std::ofstream(FData.Path() + "/cache/cds/301.csv")
        << "id,code,text,scheme\n1,ISO,ISO Object Identifier,HL7\n2,GUID,Globally unique,HL7\n"
           "3,DNS,Domain Name System,HL7\n";
    HL7TableLookupStart();
  }
  void TearDown() override {
    TEditingTest::TearDown();
    UnregisterHL7Client();
  }
  static void Fill(TFrHDEdit& frame, const char* nameSpaceID, const char* universalID,
                   const char* type) {
    frame.ReadFromHD(MakeRef<TDefaultHD>(nameSpaceID, universalID, type));
  }
  static std::string Entries(TebErrorHandler& handler) {
    std::string text;
    for (int index = 0; index < handler.ErrorCount(); ++index) {
      const TebError& error = handler.GetError(index);
      text += std::string(error.ErrorType() == etWarning ? "W:" : "E:") + error.ErrorText() + ";";
    }
    return text;
  }

  ScopedFolder FData{"halyard-hdedit"};
};

TEST_F(HDEditTest, ChecksTheThreeValuesInOrder) {
  struct Case {
    const char* nameSpaceID;
    const char* universalID;
    const char* type;
    std::string entries;
  };
  const std::string ns = std::string("E:") + kHDNamespaceOutsideASCII + ";";
  const std::string uid = std::string("E:") + kHDUniversalIDOutsideASCII + ";";
  const std::string empty = std::string("W:") + kHDNamespaceUsuallyAssigned + ";";
  const std::string pair = std::string("E:") + kHDUniversalIDPair + ";";
  const Case cases[] = {
      {"LAB", "1.2.3", "ISO", ""},
      {"LAB", "", "", ""},
      {"LAB\xC3\xA9", "1.2.3", "ISO", ns},
      {"LAB", "1.2.\xC3\xA9", "ISO", uid},
      {"", "1.2.3", "ISO", empty},
      {"  ", "", "", empty},
      {"LAB", "1.2.3", "", pair},
      {"LAB", "  ", "ISO", pair},
      {"\xC3\xA9", "\xC3\xA9", "", ns + uid + pair},
  };
  TFrHDEdit frame;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.nameSpaceID) + "|" + c.universalID + "|" + c.type);
    Fill(frame, c.nameSpaceID, c.universalID, c.type);
    TebErrorHandler handler;
    frame.AddValidationEntries(handler);
    EXPECT_EQ(Entries(handler), c.entries);
  }
}

TEST_F(HDEditTest, ReadsAndWritesAnHDKeepingATypeTheTableDoesNotList) {
  TFrHDEdit frame;
  int changes = 0;
  frame.SetOnChange([&changes](TFrHDEdit*) { ++changes; });
  Fill(frame, "LAB", "1.2.36.1", "ISO");
  EXPECT_GT(changes, 0);
  EXPECT_EQ(frame.cbxUniversalIDType->currentText(), QStringLiteral("ISO Object Identifier"));
  TRef<IHL7HD> out = MakeRef<TDefaultHD>();
  frame.WriteToHD(out);
  EXPECT_EQ(out->GetNameSpaceID() + "|" + out->GetUniversalID() + "|" + out->GetUniversalIDType(),
            "LAB|1.2.36.1|ISO");
  EXPECT_EQ(frame.AsText(), "LAB^1.2.36.1^ISO");

  // "L" is not in table 301: edited and written back, it must come out as it went in.
  Fill(frame, "LOCAL", "X1", "L");
  EXPECT_EQ(frame.cbxUniversalIDType->placeholderText(), QStringLiteral("L"));
  frame.WriteToHD(out);
  EXPECT_EQ(out->GetUniversalIDType(), "L");
  TebErrorHandler handler;
  frame.AddValidationEntries(handler);
  EXPECT_EQ(handler.ErrorCount(), 0);
  frame.cbxUniversalIDType->setCurrentIndex(
      frame.cbxUniversalIDType->findText(QStringLiteral("Domain Name System")));
  frame.WriteToHD(out);
  EXPECT_EQ(out->GetUniversalIDType(), "DNS");

  frame.Clear();
  EXPECT_TRUE(frame.edNamespaceID->text().isEmpty());
  EXPECT_TRUE(frame.edUniversalID->text().isEmpty());
  EXPECT_EQ(frame.cbxUniversalIDType->currentIndex(), -1);
  frame.WriteToHD(out);
  EXPECT_EQ(out->GetUniversalIDType(), "");
  EXPECT_THROW(frame.WriteToHD(nullptr), EAssertionFailed);
}

TEST_F(HDEditTest, NewGUIDAndTheInstallationsOwnHDs) {
  TFrHDEdit frame;
  Fill(frame, "LAB", "", "");
  frame.actNewGUID->trigger();
  const QRegularExpression guid(
      QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
  EXPECT_TRUE(guid.match(frame.edUniversalID->text()).hasMatch()) << frame.AsText();
  EXPECT_EQ(frame.cbxUniversalIDType->HL7Code(), "GUID");
  EXPECT_EQ(frame.edNamespaceID->text(), QStringLiteral("LAB"));

  frame.actMyAssigningAuthority->trigger();
  EXPECT_EQ(frame.AsText(), "HOMEAA^1.2.36.1^ISO");
  frame.actMyAssigningFacility->trigger();
  EXPECT_EQ(frame.AsText(), "HOMEAF");

  frame.SetShowMyAssigningAuthority(false);
  EXPECT_FALSE(frame.actMyAssigningAuthority->isVisible());
  EXPECT_TRUE(frame.actMyAssigningFacility->isVisible());
  frame.SetReadOnly(true);
  EXPECT_TRUE(frame.edNamespaceID->isReadOnly());
  EXPECT_TRUE(frame.edUniversalID->isReadOnly());
  EXPECT_FALSE(frame.actNewGUID->isEnabled());
}

// Runs EditHD over `hd`; `answer` drives the dialog once it is up.
bool HDEditRun(const TRef<IHL7HD>& hd, std::function<void(TfrmHDEdit&)> answer) {
  AnswerNextModal([answer = std::move(answer)](QWidget& shown) {
    auto* dialog = qobject_cast<TfrmHDEdit*>(&shown);
    ASSERT_NE(dialog, nullptr);
    answer(*dialog);
  });
  return TfrmHDEdit::EditHD(hd, true, true);
}

TEST_F(HDEditTest, EditHDStaysOpenOnAnErrorAndCancelLeavesTheHD) {
  TRef<IHL7HD> hd = MakeRef<TDefaultHD>("LAB", "", "");
  std::vector<std::string> shown;
  bool stayedOpen = false;
  const bool accepted = HDEditRun(hd, [&](TfrmHDEdit& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Identifier"));
    EXPECT_EQ(dialog.FrHDEdit1->edNamespaceID->text(), QStringLiteral("LAB"));
    dialog.FrHDEdit1->edUniversalID->setText(QStringLiteral("1.2.3"));
    dialog.FrHDEdit1->ErrorHandler->SetDialogRunner([&](TFrmErrorDlg&) {
      shown.push_back(Entries(*dialog.FrHDEdit1->ErrorHandler));
      return mrCancel;
    });
    dialog.ebButtons1->btnOKButton()->click();
    stayedOpen = dialog.isVisible();
    dialog.ebButtons1->btnCancel()->click();
  });
  EXPECT_FALSE(accepted);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(shown, std::vector<std::string>{std::string("E:") + kHDUniversalIDPair + ";"});
  EXPECT_EQ(HDToText(hd), "LAB");
}

TEST_F(HDEditTest, EditHDClosesPastAWarningAndWritesTheHD) {
  TRef<IHL7HD> hd = MakeRef<TDefaultHD>("LAB", "1.2.3", "ISO");
  int asked = 0;
  const bool accepted = HDEditRun(hd, [&](TfrmHDEdit& dialog) {
    dialog.FrHDEdit1->edNamespaceID->clear();
    dialog.FrHDEdit1->ErrorHandler->SetDialogRunner([&](TFrmErrorDlg&) {
      ++asked;
      return mrProceed;
    });
    dialog.ebButtons1->btnOKButton()->click();
  });
  EXPECT_TRUE(accepted);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(HDToText(hd), "^1.2.3^ISO");
}

TEST_F(HDEditTest, AnHDButtonEditOpensTheInstalledEditor) {
  THL7HDButtonEdit edit;
  edit.SetHD(MakeRef<TDefaultHD>("LAB", "", ""));
  EXPECT_FALSE(edit.EditHD());  // nothing installed yet
  RegisterDialogsUI();
  AnswerNextModal([](QWidget& shown) {
    auto* dialog = qobject_cast<TfrmHDEdit*>(&shown);
    ASSERT_NE(dialog, nullptr);
    dialog->FrHDEdit1->actMyAssigningAuthority->trigger();
    dialog->ebButtons1->btnOKButton()->click();
  });
  edit.Button()->trigger();
  EXPECT_EQ(edit.text(), QStringLiteral("HOMEAA"));
  EXPECT_EQ(HDToText(edit.HD()), "HOMEAA^1.2.36.1^ISO");
  AnswerNextModal([](QWidget& shown) { static_cast<QDialog&>(shown).reject(); });
  EXPECT_FALSE(edit.EditHD());
  EXPECT_EQ(HDToText(edit.HD()), "HOMEAA^1.2.36.1^ISO");
  UnregisterDialogsUI();
  EXPECT_FALSE(HDEditor());
}

}  // namespace
}  // namespace halyard
