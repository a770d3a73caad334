// The SNOMED CT explorer over the fake terminology server: searches and the area restriction, the
// history of views, the query box, its history file and drop-down, the concept id on the
// clipboard, the synonym, ICD-10-AM and word-equivalent messages, the branch export and its
// cancelling, the picker's answers and the HL7-to-ADL seam.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QAbstractItemView>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <optional>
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
  static std::string Reply(const std::string& rows) {
    return std::string(TFakeTerminologyServer::kReplyHeader) + "MSA|AA|Q1\r" + rows;
  }
  // Answers the next input box with `text` (Cancel for none).
  static void AnswerInput(std::optional<QString> text) {
    WhenModal([text](QWidget& modal) {
      auto& box = static_cast<QInputDialog&>(modal);
      if (!text) return box.reject();
      box.setTextValue(*text);
      box.accept();
    });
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

TEST_F(SnomedBrowserTest, HistoryDropDownCoversTheQueryBoxWhileOpen) {
  TfrmSnomed form;
  form.cbHistory->addItem("child of [90008009]");
  form.show();
  QApplication::processEvents();
  EXPECT_EQ(form.cbHistory->width(), kHistoryClosedWidth);
  const int queryWidth = form.edQuery->width();
  const int open = form.pnlSearch->width() - form.pnlSnomed->width();
  ASSERT_GT(queryWidth, 100);

  form.cbHistory->showPopup();
  EXPECT_EQ(form.cbHistory->width(), open);
  EXPECT_EQ(form.cbHistory->x(), form.pnlSnomed->width());  // over the query box, the prompt shown
  EXPECT_FALSE(form.edQuery->isVisible());
  EXPECT_GE(form.cbHistory->view()->width(), open);

  form.cbHistory->hidePopup();
  EXPECT_EQ(form.cbHistory->width(), kHistoryClosedWidth);
  EXPECT_TRUE(form.edQuery->isVisible());
  EXPECT_EQ(form.edQuery->width(), queryWidth);
}

TEST_F(SnomedBrowserTest, SynonymIcdAndWordEquivalentMessages) {
  TfrmSnomed form;
  form.Search("90009001");
  ASSERT_EQ(form.SelectedConceptID(), "90009001");

  // Synonyms, one a line.
  form.actSynonym->trigger();
  Server->SetReplyFor("SYNONYM_OF", Reply(TFakeTerminologyServer::Row({"Test wheezy chest"}) +
                                          TFakeTerminologyServer::Row({"Test tight chest"})));
  SMFileCache()->ClearCache();  // the synonyms came from the reply cache otherwise
  form.actSynonym->trigger();

  // The ICD-10-AM mapping: columns 1 to 3 of every row, or that there is none.
  form.actSnomedToICD10->trigger();
  Server->SetReplyFor("SNOMED-ICD10",
                      Reply(TFakeTerminologyServer::Row({"90009001", "J45.9", "TRUE", "ALWAYS J45.9"}) +
                            TFakeTerminologyServer::Row({"90009001", "J46", "IFA 90010006", "MAP"})));
  form.actSnomedToICD10->trigger();
  EXPECT_NE(Server->LastQuery("SNOMED-ICD10").find("90009001"), std::string::npos);

  // Word equivalents: the word asked for, then the list; an empty answer and Cancel show nothing.
  Server->SetReplyFor("WORD_EQUIVALENTS", Reply(TFakeTerminologyServer::Row({"cardiac"}) +
                                                TFakeTerminologyServer::Row({"coronary"})));
  AnswerInput(QString("heart"));
  form.actWordEquivalents->trigger();
  EXPECT_NE(Server->LastQuery("WORD_EQUIVALENTS").find("heart"), std::string::npos);
  const int asked = Server->Calls("WORD_EQUIVALENTS");
  AnswerInput(std::nullopt);
  form.actWordEquivalents->trigger();
  EXPECT_EQ(Server->Calls("WORD_EQUIVALENTS"), asked);
  Server->SetReplyFor("WORD_EQUIVALENTS", Reply(""));
  AnswerInput(QString("xyzzy"));
  form.actWordEquivalents->trigger();
  EXPECT_EQ(Server->Calls("WORD_EQUIVALENTS"), asked + 1);

  EXPECT_EQ(Messages, (std::vector<std::string>{
                          "Test wheezy chest",
                          "Test wheezy chest\nTest tight chest",
                          "No match found",
                          "ICD 10 Code(s):J45.9\nTarget Rule:   TRUE\nTarget Advice: ALWAYS J45.9\n"
                          "------------------\nICD 10 Code(s):J46\nTarget Rule:   IFA 90010006\n"
                          "Target Advice: MAP\n------------------\n",
                          "cardiac\ncoronary"}));

  // A failing server: its message in a box, the tree as it was.
  Messages.clear();
  Server->SetReplyFor("SNOMED-ICD10", TFakeTerminologyServer::ErrorReply("Mapping service down", true));
  form.actSnomedToICD10->trigger();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("Mapping service down"), std::string::npos);
  EXPECT_EQ(form.SelectedConceptID(), "90009001");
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
