// The ICD-10-AM and SNOMED CT search dialogs over the fake terminology server: the browse history,
// searches and their placeholder, the entry points' set-ups, back and forward, and errors shown
// to the user with the tree kept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <memory>

#include "TerminologyUiTestSupport.h"
#include "core/UserMessages.h"
#include "terminology/ebICDObjects.h"
#include "terminology/ebSMObjects.h"
#include "terminology_ui/FICD10Search.h"
#include "terminology_ui/FSnomedSearch.h"

// GoogleTest finds PrintTo through the namespace of its argument, so it has to stand in Qt's own
// namespace, which these macros open when Qt was built with one and which is otherwise the global
// one. A failed comparison then prints {Cholera (A00)  | Typhoid (A01) } rather than the strings
// taken apart into characters.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* out) {
  *out << "{" << list.join(" | ").toStdString() << "}";
}
QT_END_NAMESPACE

namespace halyard {
namespace {

// An accepted reply without rows. Sent alone it means that nothing matched; rows from ICDRow are
// appended to it.
constexpr const char* kICDReplyHeader =
    "MSH|^~\\&|TERMINOLOGY|FAKE||CLIENT|20240601||MFR^M03|R1|P|2.3.1\rMSA|AA\r";

// An ICD-10-AM reply row: code, description, valid, rare.
std::string ICDRow(const std::string& code, const std::string& description, bool valid = true,
                   bool rare = false) {
  // Fields that are not set stay empty but keep their place, which is what the reader of the row
  // goes by. ICDRow("A00", "Cholera") gives
  // RDT|A00|Cholera||20000701|1|3||0|0||||1||0||||N|2|DISEASE and a carriage return, with the 1 of
  // field 12 for valid and the 0 of field 14 for not rare.
  std::vector<std::string> fields(21);
  fields[0] = code;
  fields[1] = description;
  fields[3] = "20000701";
  fields[4] = "1";
  fields[5] = "3";
  fields[7] = "0";
  fields[8] = "0";
  fields[12] = valid ? "1" : "0";
  fields[14] = rare ? "1" : "0";
  fields[18] = "N";
  fields[19] = "2";
  fields[20] = "DISEASE";
  std::string text = "RDT";
  for (const std::string& field : fields) text += "|" + field;
  return text + "\r";
}

// Messages gathers the text of each message box the code under test would show, so a test can
// count and read them.
class TermSearchDialogsTest : public TTerminologyUiTest {
 protected:
  void SetUp() override {
    TTerminologyUiTest::SetUp();
    // With the hook the text is recorded instead of a box waiting for a click. The hook holds a
    // pointer to this test object, so TearDown has to take it away before the object goes.
    SetMessageBoxHook([this](TMsgDlgType, const std::string& text) { Messages.push_back(text); });
    // Any ICD-10 search gets these same three rows until a test sets another reply: A00 is valid,
    // A01 not valid and A02 valid but rare.
    Server->SetReplyFor("ICD10_SEARCH", std::string(kICDReplyHeader) + ICDRow("A00", "Cholera") +
                                            ICDRow("A01", "Typhoid", false) +
                                            ICDRow("A02", "Rare fever", true, true));
  }
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    ReleaseICDCache();
    ReleaseSMCache();
    TTerminologyUiTest::TearDown();
  }
  static void Type(QLineEdit& edit, const QString& text) {
    // Replaces the text already there, so one form can be searched repeatedly; simulated typing
    // would add to the old text.
    edit.setText(text);
    QTest::keyClick(&edit, Qt::Key_Return);
  }
  static QStringList TopRows(QTreeView& tree) {
    // Only the first column of the top level is read; the children of expanded rows do not count.
    QStringList rows;
    for (int row = 0; row < tree.model()->rowCount(); ++row)
      rows << tree.model()->index(row, 0).data().toString();
    return rows;
  }
  std::vector<std::string> Messages;
};

// The second template argument decides what happens to a view already held: true passes over it,
// false appends it again. Adding 1, 2, 1 therefore leaves {1, 2} in one history and {1, 2, 1} in
// the other.
TEST(BrowseHistoryTest, HeldViewsAndTheLinearHistory) {
  // The search dialogs pass over a view they hold; the browser appends it again.
  TBrowseHistory<int, true> search;
  TBrowseHistory<int, false> browser;
  for (int view : {1, 2, 1}) {
    search.AddView(view);
    browser.AddView(view);
  }
  EXPECT_EQ(search.Pages(), (std::vector<int>{1, 2}));
  EXPECT_EQ(browser.Pages(), (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(search.Position(), 1);
  // Back twice, then a new view: it goes at the end and Next has nothing.
  TBrowseHistory<int, true> history;
  for (int view : {1, 2, 3}) history.AddView(view);
  // Previous moves first and then returns the view it arrives at: from 3 it gives 2, then 1, where
  // there is nothing further back.
  EXPECT_EQ(history.Previous(), 2);
  EXPECT_EQ(history.Previous(), 1);
  EXPECT_FALSE(history.HavePrevious());
  EXPECT_TRUE(history.HaveNext());
  // Views 2 and 3, which lay ahead of the position, are not cut off when 4 is added; 4 goes behind
  // them and becomes the current view.
  history.AddView(4);
  EXPECT_EQ(history.Pages(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_FALSE(history.HaveNext());
  // A cleared view puts the position past the end, so Previous gives the last view.
  history.ViewCleared();
  EXPECT_EQ(history.Previous(), 4);
  // 21 views keep the newest 20; a smaller size drops the oldest.
  TBrowseHistory<int, true> full;
  for (int view = 1; view <= 21; ++view) full.AddView(view);
  EXPECT_EQ(full.Count(), 20);
  EXPECT_EQ(full.Pages().front(), 2);
  // Going from 20 views to 5 drops 2 to 16. The current view is still 21, so the position has to
  // move along with the entries dropped in front of it.
  full.SetCacheSize(5);
  EXPECT_EQ(full.Pages(), (std::vector<int>{17, 18, 19, 20, 21}));
  EXPECT_EQ(full.Currentpage(), 21);
}

TEST_F(TermSearchDialogsTest, ICDSearchNoMatchShowsOneLineAndOKStaysDisabled) {
  Server->SetReplyFor("ICD10_SEARCH", kICDReplyHeader);
  TfrmICD10Search form;
  // With no text typed yet there is nothing to search for, so the action is disabled.
  EXPECT_FALSE(form.actSearch->isEnabled());
  Type(*form.edSearch, "nothing");
  // The placeholder is a row of the tree but stands for no code: it leaves OK disabled, and the
  // empty result does not enter the history.
  EXPECT_EQ(TopRows(*form.VST), QStringList{kNoMatchingItems});
  EXPECT_FALSE(form.actOK->isEnabled());
  EXPECT_EQ(form.BrowseHistory().Count(), 0);
}

TEST_F(TermSearchDialogsTest, ICDSearchesBackAndForward) {
  TfrmICD10Search form;
  // The fake server answers all three texts with the same rows, yet each search makes a view of
  // its own, which gives the history three entries to step through.
  for (const char* text : {"chol", "typh", "fever"}) Type(*form.edSearch, text);
  EXPECT_EQ(TopRows(*form.VST),
            (QStringList{"Cholera (A00) ", "Typhoid (A01) ", "Rare fever (A02) "}));
  // The first row is current after a search, and A00 is valid, so OK can be used without a click
  // in the tree.
  EXPECT_TRUE(form.actOK->isEnabled());
  // The colours: rare red, valid black, not valid blue.
  QAbstractItemModel& model = *form.VST->model();
  EXPECT_EQ(model.index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
  EXPECT_EQ(model.index(2, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  // A selected row takes its text colour from a separate role, so the rare code has a second
  // colour there.
  EXPECT_EQ(model.index(2, 0).data(kSelectedForegroundRole).value<QColor>(), QColor(Qt::yellow));
  form.actPrev->trigger();
  form.actPrev->trigger();
  // Two steps back from the third search reach the first, the oldest view.
  EXPECT_FALSE(form.actPrev->isEnabled());
  EXPECT_TRUE(form.actNext->isEnabled());
  EXPECT_FALSE(form.actOK->isEnabled());  // no row selected after going back
  Type(*form.edSearch, "again");
  // Searching from the oldest view keeps the two newer ones, so the three views become four, and
  // the new one is the page now shown in the tree.
  EXPECT_EQ(form.BrowseHistory().Count(), 4);
  EXPECT_EQ(form.BrowseHistory().Pages().back(), form.RootNode());
  EXPECT_FALSE(form.actNext->isEnabled());
  // An invalid code cannot be chosen.
  form.VST->setCurrentIndex(model.index(1, 0));
  EXPECT_FALSE(form.actOK->isEnabled());
  // Four views and 21 more would make 25; the history stops at its limit of 20.
  for (int i = 0; i < 21; ++i) Type(*form.edSearch, QString("search %1").arg(i));
  EXPECT_EQ(form.BrowseHistory().Count(), 20);
}

TEST_F(TermSearchDialogsTest, ICDSearchTypesAndTheProcedureRestriction) {
  TfrmICD10Search form;
  form.cbProcedure->setChecked(true);
  Type(*form.edSearch, "chol");
  EXPECT_NE(Server->LastQuery("ICD10_SEARCH").find("PROCEDURE"), std::string::npos);
  form.SetSearchType(TTermSearchType::icdDisease);
  EXPECT_EQ(form.windowTitle(), kICDDiseaseCaption);
  EXPECT_TRUE(form.cbProcedure->isHidden());
  Type(*form.edSearch, "typh");
  // The box was ticked above and this test never unticks it, yet once the disease type has hidden
  // it, the query no longer carries the procedure restriction.
  EXPECT_EQ(Server->LastQuery("ICD10_SEARCH").find("PROCEDURE"), std::string::npos);
  form.SetSearchType(TTermSearchType::icdProcedure);
  EXPECT_EQ(form.windowTitle(), kICDProcedureCaption);
  // A value outside the search types is refused with an exception instead of being treated as one
  // of the known types.
  EXPECT_THROW(form.SetSearchType(static_cast<TTermSearchType>(7)), Exception);
}

TEST_F(TermSearchDialogsTest, ICDEntryPointsAnswerOnlyOnOK) {
  // The old values show that a cancelled dialog clears both outputs instead of leaving what the
  // caller passed in.
  std::string code = "old", description = "old";
  WhenModal([](QWidget& modal) { static_cast<TfrmICD10Search&>(modal).actCancel->trigger(); });
  EXPECT_FALSE(TfrmICD10Search::SearchForICD10(code, description));
  EXPECT_EQ(code, "");
  EXPECT_EQ(description, "");
  WhenModal([](QWidget& modal) {
    auto& form = static_cast<TfrmICD10Search&>(modal);
    Type(*form.edSearch, "chol");
    QTest::keyClick(form.VST, Qt::Key_Return);
  });
  EXPECT_TRUE(TfrmICD10Search::SearchForICD10(code, description));
  EXPECT_EQ(code, "A00");
  // The caller gets the bare description, while the tree shows it together with the code as
  // "Cholera (A00) ".
  EXPECT_EQ(description, "Cholera");
  TRef<IICDConcept> concept_;
  WhenModal([](QWidget& modal) {
    auto& form = static_cast<TfrmICD10Search&>(modal);
    EXPECT_EQ(form.windowTitle(), kICDDiseaseCaption);
    EXPECT_TRUE(form.cbProcedure->isHidden());
    // Triggering a disabled action does nothing, so the dialog stays open here and the cancel
    // below is what closes it.
    form.actOK->trigger();  // nothing selected: OK is disabled
    form.actCancel->trigger();
  });
  EXPECT_FALSE(TfrmICD10Search::SearchForICDConcept(TTermSearchType::icdDisease, concept_));
  EXPECT_FALSE(concept_);
}

TEST_F(TermSearchDialogsTest, ICDServerErrorIsShownAndTheTreeKept) {
  TfrmICD10Search form;
  Type(*form.edSearch, "chol");
  // From here on the server answers with an error: AE in the acknowledgement, and an ERR segment
  // with the text.
  Server->SetReplyFor("ICD10_SEARCH",
                      "MSH|^~\\&|TERMINOLOGY|FAKE||CLIENT|20240601||MFR^M03|R1|P|2.3.1\rMSA|AE\r"
                      "ERR|^^^207&Application internal error\r");
  Type(*form.edSearch, "typh");
  // The failed search is reported once, and the three rows of the earlier search stay in the tree.
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(TopRows(*form.VST).size(), 3);
  // Backspace in the tree empties the search and the tree.
  QTest::keyClick(form.VST, Qt::Key_Backspace);
  EXPECT_EQ(form.edSearch->text(), "");
  EXPECT_EQ(form.VST->model()->rowCount(), 0);
}

// One way of opening the SNOMED CT search and how the form should look once it is up. Open calls
// the entry point, which returns when the queued step cancels the dialog; Rows must match the top
// level of the tree in order and number.
struct TSnomedEntryCase {
  const char* Name;
  std::function<bool(TRef<ISMConcept>&)> Open;
  QString Caption;
  bool SearchBoxShown;
  bool ProcedureShown;
  QStringList Rows;  // what the tree shows once the form is up
};

TEST_F(TermSearchDialogsTest, SnomedEntryPointsSetUpTheForm) {
  const std::vector<TSnomedEntryCase> cases = {
      {"procedure hierarchy with a default text",
       [](TRef<ISMConcept>& c) {
         return TfrmSnomedSearch::SearchForSnomedConcept(TsmTopLevelConcept::tlProcedure, c,
                                                         "heart");
       },
       QString::fromStdString("Search for: " + TopLevelConceptName(TsmTopLevelConcept::tlProcedure)),
       true, false, QStringList{"Test heart procedure", "Test heart ultrasound"}},
      {"unspecified with no text searches nothing",
       [](TRef<ISMConcept>& c) {
         // With no search type given, the caption still names clinical finding and the Procedure
         // box stays available to the user.
         return TfrmSnomedSearch::SearchForSnomedConcept(TTermSearchType::icdUnspecified, c, "");
       },
       QString::fromStdString("Search for: " +
                              TopLevelConceptName(TsmTopLevelConcept::tlClinicalFinding)),
       true, true, QStringList{}},
      {"a query text browsed without the search box",
       [](TRef<ISMConcept>& c) {
         // The first argument is a query, not words to look for: it runs when the form opens, and
         // the descendants at every depth come back as one flat list of top-level rows.
         return TfrmSnomedSearch::SearchForSnomedCodes("child of [404684003]", c, false, true);
       },
       kSnomedSearchCaption, false, false,
       // Current descendants of clinical finding.
       QStringList{"Test cardiac finding", "Test heart muscle infarction", "Test acute heart attack",
                   "Test lung finding", "Test asthma", "Test severe asthma", "Test bone finding",
                   "Test fracture", "Test fracture of femur"}},
      {"the plain search keeps its caption",
       [](TRef<ISMConcept>& c) { return TfrmSnomedSearch::SearchForSnomed(c, false); },
       kSnomedSearchCaption, true, true, QStringList{}},
  };
  for (const TSnomedEntryCase& entry : cases) {
    SCOPED_TRACE(entry.Name);
    // The step may hold the loop's entry by reference because entry.Open, called in the same pass,
    // does not return before the step has closed the dialog.
    WhenModal([&entry](QWidget& modal) {
      auto& form = static_cast<TfrmSnomedSearch&>(modal);
      // The search the form runs once it is up: on a loaded machine it may take longer than a
      // moment, so wait for its rows (at most five seconds).
      QTest::qWait(20);
      // For a case that expects no rows this is true at once, so the short wait before it is what
      // gives an unwanted search time to show itself.
      EXPECT_TRUE(QTest::qWaitFor([&] { return TopRows(*form.VST) == entry.Rows; }, 5000));
      EXPECT_EQ(form.windowTitle(), entry.Caption);
      // isHidden asks about the widget's own state, so the answer does not depend on whether its
      // parents are on screen.
      EXPECT_EQ(!form.edSearch->isHidden(), entry.SearchBoxShown);
      EXPECT_EQ(!form.SpeedButton1->isHidden(), entry.SearchBoxShown);
      EXPECT_EQ(!form.SpeedButton5->isHidden(), entry.SearchBoxShown);
      EXPECT_EQ(!form.cbProcedure->isHidden(), entry.ProcedureShown);
      // Repeats the comparison so that a failure prints both lists; the wait above reports only
      // that it was false.
      EXPECT_EQ(TopRows(*form.VST), entry.Rows);
      form.actCancel->trigger();
    });
    TRef<ISMConcept> chosen;
    EXPECT_FALSE(entry.Open(chosen));
    EXPECT_FALSE(chosen);
  }
  TRef<ISMConcept> none;
  // The exception comes before any dialog opens, so no step is queued for it.
  EXPECT_THROW(TfrmSnomedSearch::SearchForSnomedConcept(static_cast<TTermSearchType>(9), none, ""),
               Exception);
}

TEST_F(TermSearchDialogsTest, SnomedSearchByIdRestrictionAndZoomOut) {
  TfrmSnomedSearch form;
  // Nothing selected: zooming out asks nothing.
  const int before = Server->TotalCalls();
  form.ZoomOut();
  // The count of calls shows that no request was sent, which an unchanged tree alone would not
  // prove.
  EXPECT_EQ(Server->TotalCalls(), before);
  // A text that is a concept number is looked up as that concept, giving a single row, which is
  // selected; the zoom out below starts from it.
  Type(*form.edSearch, "22298006");
  EXPECT_EQ(TopRows(*form.VST), QStringList{"Test heart muscle infarction"});
  EXPECT_EQ(form.SelectedConceptID(), "22298006");
  form.actZoomout->trigger();
  // Zooming out replaces the row by the concept's parent.
  EXPECT_EQ(TopRows(*form.VST), QStringList{"Test cardiac finding"});
  // The Procedure box decides the hierarchy of a text search.
  form.cbProcedure->setChecked(true);
  Type(*form.edSearch, "heart");
  // 71388002 is the procedure hierarchy and 404684003 clinical finding, which a text search uses
  // when the box is not ticked.
  EXPECT_NE(Server->LastQuery("CONCEPT_SEARCH").find("71388002"), std::string::npos);
  form.cbProcedure->setChecked(false);
  Type(*form.edSearch, "asthma");
  EXPECT_NE(Server->LastQuery("CONCEPT_SEARCH").find("404684003"), std::string::npos);
  // The top-level list with nothing chosen and no search type: the whole hierarchy.
  form.SetTopLevelConceptsVisible(true);
  // The combo box exists only while the top-level list is shown, and cbStructured is hidden for
  // that time; callers must expect a null TopLevelComboBox otherwise.
  ASSERT_TRUE(form.TopLevelComboBox());
  EXPECT_TRUE(form.cbStructured->isHidden());
  Type(*form.edSearch, "fracture");
  EXPECT_EQ(Server->LastQuery("CONCEPT_SEARCH").find("404684003"), std::string::npos);
  form.SetTopLevelConceptsVisible(false);
  EXPECT_FALSE(form.TopLevelComboBox());
  EXPECT_FALSE(form.cbStructured->isHidden());
  // A number the server does not know: the message, and the tree as it was.
  const QStringList shown = TopRows(*form.VST);
  Type(*form.edSearch, "999999999");
  ASSERT_EQ(Messages.size(), 1u);
  // The message names the number that was not found, so the user can see which entry failed.
  EXPECT_NE(Messages[0].find("999999999"), std::string::npos);
  EXPECT_EQ(TopRows(*form.VST), shown);
}

TEST_F(TermSearchDialogsTest, SnomedPlaceholderCannotBeChosen) {
  WhenModal([](QWidget& modal) {
    auto& form = static_cast<TfrmSnomedSearch&>(modal);
    Type(*form.edSearch, "zzzz");
    EXPECT_EQ(TopRows(*form.VST), QStringList{kNoMatchingItems});
    EXPECT_EQ(form.BrowseHistory().Count(), 0);
    EXPECT_FALSE(form.actOK->isEnabled());
    QTest::keyClick(form.VST, Qt::Key_Return);
    // Cancels only if Enter left the dialog open, as it should with the placeholder current.
    // Without this the entry point would not return; had Enter been accepted instead, the check of
    // its result below would fail.
    if (form.isVisible()) form.actCancel->trigger();
  });
  std::string code = "old", description = "old";
  EXPECT_FALSE(TfrmSnomedSearch::SearchForSnomed(code, description, false));
  EXPECT_EQ(code, "");
  WhenModal([](QWidget& modal) {
    auto& form = static_cast<TfrmSnomedSearch&>(modal);
    Type(*form.edSearch, "asthma");
    QTest::keyClick(form.VST, Qt::Key_Return);
  });
  EXPECT_TRUE(TfrmSnomedSearch::SearchForSnomed(code, description, false));
  EXPECT_EQ(code, "90009001");
  // The full name is handed out, with "(disorder)" at its end, although the tree shows the shorter
  // "Test asthma".
  EXPECT_EQ(description, "Test asthma (disorder)");
}

}  // namespace
}  // namespace halyard
