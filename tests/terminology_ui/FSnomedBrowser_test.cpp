// The SNOMED CT explorer over the fake terminology server: searches and the area restriction, the
// history of views, the query box and its history file, the concept id on the clipboard, the
// branch export and its cancelling, the picker's answers and the HL7-to-ADL seam.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TerminologyUiTestSupport.h"
#include "core/UserMessages.h"
#include "support/ScopedEnv.h"
#include "terminology/ebCETreeStore.h"
#include "terminology/ebSMObjects.h"
#include "controls_ui/ebButtons.h"
#include "terminology_ui/FSnomedBrowser.h"
#include "terminology_ui/TermSearchForms.h"

namespace halyard {
namespace {

class SnomedBrowserTest : public TTerminologyUiTest {
 protected:
  void SetUp() override {
    TTerminologyUiTest::SetUp();
    SetMessageBoxHook([this](TMsgDlgType, const std::string& text) { Messages.push_back(text); });
  }
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    SetHL7ToADLFormRunner(nullptr);
    ReleaseSMCache();
    TTerminologyUiTest::TearDown();
  }
  static QStringList TopRows(QTreeView& tree) {
    QStringList rows;
    for (int row = 0; row < tree.model()->rowCount(); ++row)
      rows << tree.model()->index(row, 0).data().toString();
    return rows;
  }
  static std::string ReadAll(const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  static void Enter(TfrmSnomed& form, const QString& query) {
    form.edQuery->setText(query);
    QTest::keyClick(form.edQuery, Qt::Key_Return);
  }

  ScopedEnv DataFolder{"XDG_DATA_HOME", Folder.Path() + "/userdata"};
  std::vector<std::string> Messages;
};

TEST_F(SnomedBrowserTest, SearchShowsAConceptOrRestrictsToTheArea) {
  TfrmSnomed form;
  form.Search("90009001");
  EXPECT_EQ(form.VST->model()->rowCount(), 1);
  EXPECT_EQ(form.SelectedConceptID(), "90009001");
  // A registered area restricts a text search to its hierarchy; a name not registered does not.
  struct TAreaCase {
    const char* Area;
    bool Restricted;
  };
  for (const TAreaCase& entry : {TAreaCase{"Procedure", true},
                                 TAreaCase{"Environments and geographic locations", false},
                                 TAreaCase{"All Areas", false}}) {
    SCOPED_TRACE(entry.Area);
    form.cbArea->setCurrentText(entry.Area);
    form.Search("heart");
    EXPECT_EQ(Server->LastQuery("CONCEPT_SEARCH").find("71388002") != std::string::npos,
              entry.Restricted);
  }
  // A number the server does not know: the message, and the tree as it was.
  const QStringList shown = TopRows(*form.VST);
  RunTermAction([&form] { form.Search("999999999"); });
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("999999999"), std::string::npos);
  EXPECT_EQ(TopRows(*form.VST), shown);
}

TEST_F(SnomedBrowserTest, EveryRootIsAViewAndTheOldestGoes) {
  TfrmSnomed form;
  TRef<ISMTreeData> first;
  for (int i = 0; i < 21; ++i) {
    form.Search("90009001");
    if (i == 0) first = form.RootNode();
  }
  EXPECT_EQ(form.BrowseHistory().Count(), 20);
  EXPECT_NE(form.BrowseHistory().Pages().front(), first);
  form.actBack->trigger();
  form.actBack->trigger();
  EXPECT_TRUE(form.actNext->isEnabled());
  EXPECT_EQ(form.SelectedConceptID(), "-1");
  // A new root goes after the newest view.
  form.Search("90010006");
  EXPECT_EQ(form.BrowseHistory().Pages().back(), form.RootNode());
  EXPECT_FALSE(form.actNext->isEnabled());
  EXPECT_TRUE(form.actBack->isEnabled());
}

TEST_F(SnomedBrowserTest, ClickedConceptGoesToTheClipboardWithItsAttributes) {
  TfrmSnomed form;
  QApplication::clipboard()->clear();
  form.Search("22298006");
  EXPECT_EQ(QApplication::clipboard()->text(), "22298006");
  EXPECT_EQ(TopRows(*form.vstProperties),
            QStringList{"Test heart structure (body structure) (90001003) Status: csCurrent "
                        "Relationship: Finding site"});
  EXPECT_TRUE(form.actBuildTree->isEnabled());
  form.VST->clearSelection();
  EXPECT_FALSE(form.actBuildTree->isEnabled());
  EXPECT_FALSE(form.actExportBranch->isEnabled());
}

TEST_F(SnomedBrowserTest, QueryBoxTurnsRedOnAMalformedQueryAndKeepsItsHistory) {
  const std::string history = TfrmSnomed::SearchHistoryFileName();
  EXPECT_EQ(history, Folder.Path() + "/userdata/SearchHistory.txt");
  std::filesystem::create_directories(Folder.Path() + "/userdata");
  std::ofstream(history) << "child of [90008009]\r\nchild of [404684003]\n";
  TfrmSnomed form;
  // The user's history is there when the form opens.
  ASSERT_EQ(form.cbHistory->count(), 2);
  EXPECT_EQ(form.cbHistory->itemText(1), "child of [404684003]");

  Enter(form, "child of [");
  EXPECT_TRUE(form.edQuery->property("queryError").toBool());
  EXPECT_FALSE(form.sbMain->currentMessage().isEmpty());
  EXPECT_EQ(form.cbHistory->count(), 2);
  QTest::keyClick(form.edQuery, Qt::Key_Backspace);
  EXPECT_FALSE(form.edQuery->property("queryError").toBool());
  EXPECT_TRUE(form.sbMain->currentMessage().isEmpty());

  // A new query is searched and added; one held already is not added again.
  Enter(form, "child of [90009001]");
  EXPECT_NE(TopRows(*form.VST).value(0).indexOf("Test severe asthma"), -1);
  Enter(form, "child of [90008009]");
  EXPECT_EQ(ReadAll(history), "child of [90008009]\nchild of [404684003]\nchild of [90009001]\n");
  // Choosing a history item puts it in the box.
  emit form.cbHistory->activated(1);
  EXPECT_EQ(form.edQuery->text(), "child of [404684003]");
}

TEST_F(SnomedBrowserTest, LeafExportIsOneValueSetRowAndCancellingWritesNothing) {
  TfrmSnomed form;
  form.Search("90010006");
  const std::string fileName = Folder.Path() + "/leaf.hl7";
  ASSERT_TRUE(form.ExportBranchTo(fileName));
  const std::string text = ReadAll(fileName);
  const std::size_t ztv = text.find("\rZTV|");
  ASSERT_NE(ztv, std::string::npos);
  // The header as the container makes it, its time and control id left out.
  QStringList header = QString::fromStdString(text.substr(0, ztv)).split('|');
  ASSERT_GT(header.size(), 10);
  header[6].clear();
  header[9].clear();
  EXPECT_EQ(header.join('|').toStdString(),
            "MSH|^~\\&|HALYARD|HOMEAF|||||ZTV||P|2.3.1^AUS&&ISO^AS4700.2&&L|||||AUS|UNICODE UTF-8");
  EXPECT_EQ(text.substr(ztv + 1), "ZTV|90010006|90010006|0|90010006^Test severe asthma^S-90010006\r");

  // The value-set reader takes the file back.
  TCETreeStore store;
  store.ReadMessage(text, "");
  EXPECT_EQ(store.RootNode().Identifier(), "90010006");
  EXPECT_EQ(store.RootNode().ChildCount(), 0);

  // A branch: pre-order, each row under its parent at the next level.
  form.Search("90008009");
  const std::string branch = BuildBranchMessage(form.SelectedConcept());
  EXPECT_NE(branch.find("ZTV|90008009|90008009|0|"), std::string::npos);
  EXPECT_LT(branch.find("ZTV|90009001|90008009|1|"), branch.find("ZTV|90010006|90009001|2|"));

  // Cancelled after the first row: no file.
  const std::string cancelled = Folder.Path() + "/cancelled.hl7";
  EXPECT_FALSE(form.ExportBranchTo(cancelled, [](std::int32_t done) { return done < 1; }));
  EXPECT_FALSE(std::filesystem::exists(cancelled));
}

TEST_F(SnomedBrowserTest, PickerAnswersOnlyForASelectedRow) {
  struct TPickCase {
    const char* Name;
    bool Select;
    bool Accept;
    bool Result;
    std::string Id;
  };
  for (const TPickCase& entry : {TPickCase{"OK on a row", true, true, true, "90009001"},
                                 TPickCase{"OK on no row", false, true, false, ""},
                                 TPickCase{"Cancel", true, false, false, ""}}) {
    SCOPED_TRACE(entry.Name);
    WhenModal([&entry](QWidget& modal) {
      auto& form = static_cast<TfrmSnomed&>(modal);
      EXPECT_TRUE(form.ebButtons1->isVisible());
      if (entry.Select) form.Search("90009001");
      (entry.Accept ? form.actClose : form.actCancel)->trigger();
    });
    std::string id = "old";
    EXPECT_EQ(TfrmSnomed::LookupSnomedCode(id), entry.Result);
    EXPECT_EQ(id, entry.Id);
  }
}

TEST_F(SnomedBrowserTest, HL7ToADLRunsTheInstalledFormWithTheBrowserAsOwner) {
  {
    TfrmSnomed form;
    EXPECT_FALSE(form.actHL7ToADL->isEnabled());
  }
  QWidget* owner = nullptr;
  SetHL7ToADLFormRunner([&owner](QWidget* given) { owner = given; });
  TfrmSnomed form;
  ASSERT_TRUE(form.actHL7ToADL->isEnabled());
  form.actHL7ToADL->trigger();
  EXPECT_EQ(owner, &form);
}

TEST_F(SnomedBrowserTest, ClosingClearsTheConceptCache) {
  {
    TfrmSnomed form;
    form.Search("90009001");
    EXPECT_GT(SMCache()->ConceptsCached(), 0);
  }
  EXPECT_EQ(SMCache()->ConceptsCached(), 0);
}

}  // namespace
}  // namespace halyard
