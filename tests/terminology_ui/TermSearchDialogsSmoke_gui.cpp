// Smoke tests in real windows (Xvfb, CTest label gui): the ICD-10-AM, SNOMED CT and LOINC search
// dialogs, the value-set picker, the code comparison and the SNOMED CT
// explorer opened through their entry points over the fake terminology server, a search run in
// each, the result chosen, and a screenshot of each saved in the build folder.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <cstdlib>

#include "TerminologyUiTestSupport.h"
#include "ui/ScreenGrab.h"
#include "terminology/ebICDObjects.h"
#include "terminology/ebSMObjects.h"
#include "terminology/ebCETreeStore.h"
#include "terminology_ui/FCETreeFragment.h"
#include "terminology_ui/FCompareCodes.h"
#include "terminology_ui/FICD10Search.h"
#include "terminology_ui/FLOINCSearch.h"
#include "terminology_ui/FSnomedBrowser.h"
#include "terminology_ui/FSnomedSearch.h"
#include "support/ScopedEnv.h"

namespace halyard {
namespace {

// Each test queues its steps with WhenModal and then calls the dialog's entry point, which does
// not return until the dialog closes. The steps run from a timer inside that modal loop, find the
// open dialog, drive it with key presses or actions and must end by closing it, since the call
// would otherwise never come back. The checks after the call then read what the entry point handed
// out.
class TermSearchDialogsSmokeTest : public TTerminologyUiTest {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    // The skip leaves SetUp here, so the base class is not set up and the test body does not run.
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
    TTerminologyUiTest::SetUp();
  }
  void TearDown() override {
    // GoogleTest calls TearDown for a skipped test too, and the base class then has no set-up to
    // take down.
    if (IsSkipped()) return;
    ReleaseICDCache();
    ReleaseSMCache();
    TTerminologyUiTest::TearDown();
  }
  // Types and searches, waits for the found rows (the first one current), saves the window's
  // picture, then presses Enter in `list`.
  static void SearchShootAndChoose(QWidget& modal, QLineEdit& edit, QAbstractItemView& list,
                                   const char* text, const QString& file) {
    // Waits until the window is really on screen, as the focus and the key presses below need a
    // shown window.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&modal));
    edit.setFocus();
    QTest::keyClicks(&edit, text);
    QTest::keyClick(&edit, Qt::Key_Return);
    // Enter in the list acts on the current row, so rows alone are not enough: one must be current
    // as well. qWaitFor keeps the event loop running for up to ten seconds, so the reply can still
    // be handled.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return list.model()->rowCount() > 0 && list.currentIndex().isValid(); }, 10000));
    // HALYARD_SCREENSHOT_DIR must be a string literal, as it is joined to "/" at compile time. The
    // picture is taken before Enter, which closes the dialog, and save() gives false when the
    // folder cannot be written.
    EXPECT_TRUE(modal.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/") + file));
    QTest::keyClick(&list, Qt::Key_Return);
  }
};

TEST_F(TermSearchDialogsSmokeTest, ICDSearchFindsAndChoosesACode) {
  // The reply carries three rows whatever the text; the first becomes current, so Enter chooses
  // A00.
  Server->SetReplyFor(
      "ICD10_SEARCH",
      "MSH|^~\\&|TERMINOLOGY|FAKE||CLIENT|20240601||MFR^M03|R1|P|2.3.1\rMSA|AA\r"
      "RDT|A00|Test cholera||20000701|1|3||0|0||||1||0||||N|2|DISEASE\r"
      "RDT|A01|Test typhoid||20000701|1|3||0|0||||0||0||||N|2|DISEASE\r"
      "RDT|A02|Test rare fever||20000701|1|3||0|0||||1||1||||N|2|DISEASE\r");
  WhenModal([](QWidget& modal) {
    // The cast is unchecked: it relies on the entry point called below being the one that opens
    // this form.
    auto& form = static_cast<TfrmICD10Search&>(modal);
    SearchShootAndChoose(form, *form.edSearch, *form.VST, "test", "icd10_search.png");
  });
  std::string code, description;
  EXPECT_TRUE(TfrmICD10Search::SearchForICD10(code, description));
  EXPECT_EQ(code, "A00");
}

TEST_F(TermSearchDialogsSmokeTest, SnomedSearchFindsAndChoosesAConcept) {
  WhenModal([](QWidget& modal) {
    auto& form = static_cast<TfrmSnomedSearch&>(modal);
    SearchShootAndChoose(form, *form.edSearch, *form.VST, "heart", "snomed_search.png");
  });
  std::string code, description;
  EXPECT_TRUE(TfrmSnomedSearch::SearchForSnomed(code, description, false));
  EXPECT_EQ(code, "22298006");
}

TEST_F(TermSearchDialogsSmokeTest, SnomedExplorerRunsAQueryAndPicksAConcept) {
  // Moves the user data folder into the test's own folder, so nothing the explorer keeps there
  // mixes with the files of the account running the tests.
  ScopedEnv data("XDG_DATA_HOME", Folder.Path() + "/userdata");
  WhenModal([](QWidget& modal) {
    auto& form = static_cast<TfrmSnomed&>(modal);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.edQuery->setFocus();
    QTest::keyClicks(form.edQuery, "child of [404684003]");
    QTest::keyClick(form.edQuery, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.VST->model()->rowCount() > 0; }, 10000));
    const QModelIndex top = form.VST->model()->index(0, 0);
    form.VST->expand(top);
    // The children of an expanded row may arrive later, so the test waits for them before it takes
    // the first child's index, which would be invalid until then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.VST->model()->rowCount(top) > 0; }, 10000));
    // The narrower concept, whose attribute row shows below.
    form.VST->setCurrentIndex(form.VST->model()->index(0, 0, top));
    form.ShortCanonicalForm();
    EXPECT_TRUE(form.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/snomed_explorer.png")));
    // The query history dropped down over the query box; the screen shows its list too.
    form.cbHistory->showPopup();
    // The dropped-down list is a top-level window of its own, so it is waited for separately, and
    // grab() on the form would not contain it.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.cbHistory->view()->window()));
    EXPECT_TRUE(GrabScreenOf({&form, form.cbHistory->view()})
                    .save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/snomed_explorer_history.png")));
    form.cbHistory->hidePopup();
    // Closing the explorer hands back the concept that is current, here the first child of the
    // first row, so the lookup below gives 22298006.
    form.actClose->trigger();
  });
  std::string id;
  EXPECT_TRUE(TfrmSnomed::LookupSnomedCode(id));
  EXPECT_EQ(id, "22298006");
}

TEST_F(TermSearchDialogsSmokeTest, LOINCSearchFindsAndChoosesACode) {
  WhenModal([](QWidget& modal) {
    auto& form = static_cast<TfrmLOINCSearch&>(modal);
    SearchShootAndChoose(form, *form.edSearch, *form.lvLOINC, "test", "loinc_search.png");
  });
  std::string code, description, scale;
  EXPECT_TRUE(TfrmLOINCSearch::SearchForLOINC(code, description, scale, "DEFAULT"));
  EXPECT_EQ(code, "11488-4");
  EXPECT_EQ(scale, "Doc");
}

TEST_F(TermSearchDialogsSmokeTest, ValueSetPickerChoosesARow) {
  WhenModal([](QWidget& modal) {
    auto& form = static_cast<TfrmCEFragment&>(modal);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.VST->setFocus();
    form.VST->expandAll();
    // Items count from zero, so this is the third top-level row; the value set must have at least
    // three.
    form.VST->setCurrentItem(form.VST->topLevelItem(2));
    EXPECT_TRUE(form.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/value_set_picker.png")));
    QTest::keyClick(form.VST, Qt::Key_Return);
  });
  TRef<IHL7CE> ce;
  EXPECT_TRUE(TfrmCEFragment::SelectCode(ReadSnomedBinaryResource("Courses"), "",
                                         kSelectValueCaption, ce));
  // Stops the test here when nothing was handed out, as the next line dereferences the reference.
  ASSERT_TRUE(ce);
  EXPECT_EQ(ce->GetNameOfCodingSystem(), "SCT");
}

TEST_F(TermSearchDialogsSmokeTest, CodeComparisonWritesItsReport) {
  // Gives the comparison a canonical form to work on: two attribute rows, each a name, a value and
  // a group of 0.
  Server->SetReplyFor(
      "SNOMED_CANONICAL_FORM",
      std::string(TFakeTerminologyServer::kReplyHeader) + "MSA|AA|Q1\r" +
          TFakeTerminologyServer::Row({"Is a(116680003)", "Test cardiac finding(90005007)", "0"}) +
          TFakeTerminologyServer::Row(
              {"Finding site(363698007)", "Test heart structure(90001003)", "0"}));
  WhenModal([](QWidget& modal) {
    auto& form = static_cast<TfrmCompareCodes&>(modal);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.SetConcept1(SMCache()->RetrieveConcept("22298006"));
    form.SetConcept2(SMCache()->RetrieveConcept("90006008"));
    form.actExecute->trigger();
    // The report's first heading tells that it has been written; the picture would otherwise show
    // an empty result box.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return form.edResults->toPlainText().startsWith("----Equality test----"); }, 10000));
    EXPECT_TRUE(form.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/compare_codes.png")));
    form.actOK->trigger();
  });
  // Execute hands nothing back, so the checks of this test all sit in the step above.
  TfrmCompareCodes::Execute();
}

}  // namespace
}  // namespace halyard
