// Smoke test in a real window (Xvfb, CTest label gui): "Edit Identifier" opened over an HD, the
// namespace looked up through "Select identifier - press enter for all" on the loopback server
// (Enter, a row clicked), the dialog's screenshots saved in the build folder, and OK.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "collections/HDValue.h"
#include "controls_ui/ebButtons.h"
#include "controls_ui/ebframeButton.h"
#include "dialogs_ui/DialogsLoopbackFixture.h"
#include "dialogs_ui/datatypes/FHDEdit.h"
#include "dialogs_ui/datatypes/FraHDEdit.h"
#include "dialogs_ui/lookups/FHDLookup.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7client/caches/DLookupTables.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"

namespace halyard {

class HDEditSmokeTest : public TDialogsLoopbackTest {
 protected:
  void SetUp() override {
    TDialogsLoopbackTest::SetUp();
    RunningTestFramework().SetBaseDirectory(FHDEditSmokeData.Path());
    std::filesystem::create_directories(FHDEditSmokeData.Path() + "/cache/cds");
    std::ofstream(FHDEditSmokeData.Path() + "/cache/cds/301.csv")
        << "id,code,text,scheme\n1,ISO,ISO Object Identifier,HL7\n2,DNS,Domain Name System,HL7\n";
    HL7TableLookupStart();
  }
  void TearDown() override {
    HL7TableLookupStop();
    TDialogsLoopbackTest::TearDown();
  }
  ScopedFolder FHDEditSmokeData{"halyard-hdedit-gui"};
};

TEST_F(HDEditSmokeTest, AnIdentifierIsLookedUpAndAccepted) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  Script("MFQ",
         "MSH|^~\\&|SRV|FAC||C|20240601||MFR^M01|R1|P|2.3.1\rMSA|AA|1\rQAK|HD|OK\r"
         "RDF|3|Namespace ID^ST^20~Universal ID^ST^20~Universal ID Type^ST^10\r"
         "RDT|NORTH_WEST_PATH|1.2.36.1.2001.1005.41|ISO\r"
         "RDT|SOUTHERN_LABS|1.2.36.1.2001.1005.77|ISO\r"
         "RDT|EASTERN_IMAGING|imaging.example.org|DNS\r");
  TRef<IHL7HD> hd = MakeRef<TDefaultHD>("SOUTH", "", "");
  bool lookedUp = false;
  AnswerNextModal([&](QWidget& shown) {
    auto* edit = qobject_cast<TfrmHDEdit*>(&shown);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->windowTitle(), QStringLiteral("Edit Identifier"));
    AnswerNextModal([&](QWidget& inner) {
      auto* lookup = qobject_cast<TfrmHDLookup*>(&inner);
      ASSERT_NE(lookup, nullptr);
      EXPECT_EQ(lookup->windowTitle(), QStringLiteral("Select identifier - press enter for all"));
      EXPECT_EQ(lookup->edSearch->text(), QStringLiteral("SOUTH"));
      lookup->edSearch->clear();
      QTest::keyClick(lookup->edSearch, Qt::Key_Return);
      ASSERT_TRUE(DialogsPump([lookup] { return lookup->ListView->topLevelItemCount() == 3; }));
      QCoreApplication::processEvents();
      EXPECT_TRUE(lookup->grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/hd_lookup.png")));
      QTreeWidget& view = *lookup->ListView;
      QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                        view.visualItemRect(view.topLevelItem(1)).center());
      lookedUp = true;
    });
    edit->FrHDEdit1->actLookupHD->trigger();
    EXPECT_EQ(edit->FrHDEdit1->edNamespaceID->text(), QStringLiteral("SOUTHERN_LABS"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(edit->grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/hd_edit.png")));
    edit->ebButtons1->btnOKButton()->click();
  });
  EXPECT_TRUE(TfrmHDEdit::EditHD(hd, true, true));
  EXPECT_TRUE(lookedUp);
  EXPECT_EQ(HDToText(hd), "SOUTHERN_LABS^1.2.36.1.2001.1005.77^ISO");
}

}  // namespace halyard
