// The three editor windows offscreen: the main editor's sorted page list (one entry a caption),
// its search box (frame colours, prompt, hidden words), the page shown once per pick, OK and
// Apply with their store writes, Help; the tabbed editor's refused tab change; the one-page
// editor's error dialog.
#include "config_ui/frmOskelConfigEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "ConfigTestPages.h"
#include "config_ui/frmConfigEdit.h"
#include "config_ui/frmSingleConfigEdit.h"
#include "core/SysUtils.h"

namespace halyard {
namespace {

// Drives the forms mostly by calling their handlers directly and then reads the widgets, the
// recorded page calls and the stores' update counts. The form needs its framework and item list
// before FormShow, which fills the page list and shows no page unless one was asked for. Rows
// follow the captions sorted without regard to case, so row 0 is "logging" and row 1 is "Proxy",
// although the items were added the other way round. Pick then shows a page, and the checks on
// saving, help and refusals build on the page it left open. The tabbed and one-page editors have a
// fixture without this form, because each of their tests makes its own window.
class OskelConfigEditTest : public ::testing::Test, public TConfigEditorFixture {
 protected:
  OskelConfigEditTest() {
    FList->AddEditor("TTestProxyPage", "Proxy", nullptr);
    FList->AddEditor("TTestLoggingPage", "logging", nullptr);
    FForm.Framework = Framework();
    FForm.ConfigItemList = FList.get();
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int row = 0; row < FForm.ListBox1->count(); ++row)
      rows.push_back(FForm.ListBox1->item(row)->text().toStdString());
    return rows;
  }
  // Sets the row first, so that the handler finds the new page as the current one.
  void Pick(int row) {
    FForm.ListBox1->setCurrentRow(row);
    FForm.ListBox1Click();
  }
  // Counts whole entries such as "TTestProxyPage.Save"; part of a name does not match.
  int Count(const std::string& call) const {
    return static_cast<int>(std::count(PageCalls().begin(), PageCalls().end(), call));
  }

  TRef<TConfigItemList> FList = MakeRef<TConfigItemList>();
  // Declared after the list it points to, so the form is destroyed first.
  TOskelConfigEditForm FForm;
};

// The colour of the search box's frame as drawn.
QColor DrawnFrameColour(QWidget& box) {
  const QImage image = box.grab().toImage();
  // The leftmost pixel half-way down lies on the frame's left edge, clear of the corners and the
  // text.
  return image.pixelColor(0, image.height() / 2);
}

// Captions are compared without regard to case, so "PROXY" counts as a second "Proxy" and the one
// added first stays. "About" shows that the rows are sorted, not kept in the order of adding.
TEST_F(OskelConfigEditTest, ThePageListIsSortedWithOneEntryACaption) {
  FList->AddEditor("TTestSecondProxy", "PROXY", nullptr);
  FList->AddEditor("TTestAbout", "About", nullptr);
  FForm.FormShow();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"About", "logging", "Proxy"}));
  EXPECT_TRUE(FForm.ConfigurationListAddedAll());
  EXPECT_TRUE(FForm.btnHelp->isEnabled());
  EXPECT_EQ(FForm.LastConfigIndex(), -1);
  EXPECT_TRUE(PageCalls().empty()) << "no page is shown until one is picked";
  EXPECT_EQ(FForm.edtSearch->text().toStdString(), kSearchPrompt);
}

// Opened at a page (by its class, in any case): that page is chosen and shown at once; a class
// the editor does not list chooses none.
TEST_F(OskelConfigEditTest, OpenedAtAPageShowsThatPage) {
  for (const char* opened : {"ttestloggingpage", "TTestNoSuchPage"}) {
    SCOPED_TRACE(opened);
    // A form for each case, so that the page opened by the first cannot show up in the second.
    TOskelConfigEditForm form;
    form.Framework = Framework();
    form.ConfigItemList = FList.get();
    form.OpenAtClass = opened;
    // Emptied just before the form is shown, so the counts below cover this opening alone.
    PageCalls().clear();
    form.FormShow();
    if (std::string(opened) == "TTestNoSuchPage") {
      EXPECT_EQ(form.LastConfigIndex(), -1);
      EXPECT_TRUE(PageCalls().empty()) << ::testing::PrintToString(PageCalls());
      continue;
    }
    ASSERT_NE(form.ListBox1->currentItem(), nullptr);
    EXPECT_EQ(form.ListBox1->currentItem()->text().toStdString(), "logging");
    // The index counts the sorted entries, where "logging" is 0.
    EXPECT_EQ(form.LastConfigIndex(), 0);
    EXPECT_EQ(Count("TTestLoggingPage.BeforeSetFocus"), 1) << ::testing::PrintToString(PageCalls());
  }
}

// One or two characters are too short to search and list every page. From three on, a search
// without a match also lists every page but in the other colour, so the user is never left with an
// empty list. Outer spaces are ignored: "  tra " searches for "tra".
TEST_F(OskelConfigEditTest, TheSearchBoxFrameTellsShortAndFailedSearches) {
  FForm.FormShow();
  const QColor standard = FForm.StandardFrameColour();
  struct TCase {
    const char* Text;
    QColor Frame;
    std::vector<std::string> Rows;
  } cases[] = {
      {"pr", kSearchShortColour, {"logging", "Proxy"}},
      {"", standard, {"logging", "Proxy"}},
      {"zzzzz", kSearchNoMatchColour, {"logging", "Proxy"}},
      {"proxy", standard, {"Proxy"}},
      {"x", kSearchShortColour, {"logging", "Proxy"}},
      {"  tra ", standard, {"logging"}},
      {"qqq", kSearchNoMatchColour, {"logging", "Proxy"}},
      {"password hint", standard, {"logging"}},
      {"password+proxy", kSearchNoMatchColour, {"logging", "Proxy"}},
      {"12345", kSearchNoMatchColour, {"logging", "Proxy"}},
      {kSearchPrompt, standard, {"logging", "Proxy"}},
  };
  // The same form takes all the texts, so each case also checks that the list recovers from the
  // one before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    FForm.edtSearch->setText(c.Text);
    EXPECT_EQ(FForm.SearchFrameColour(), c.Frame);
    EXPECT_EQ(Rows(), c.Rows);
  }
}

// The first search makes the pages to index their words, so a page that raises while being made is
// met here, although nobody opened it. The error is shown once and all three rows stay, where
// "proxy" would otherwise have narrowed them.
TEST_F(OskelConfigEditTest, APageThatCannotBeMadeForTheIndexIsReported) {
  // The return type has to be spelled out, since a body that only throws would be taken as
  // returning nothing.
  RegisterConfigurationFrame("TTestBrokenPage", [](QWidget*) -> QWidget* {
    throw Exception("broken page");
  });
  FList->AddEditor("TTestBrokenPage", "Broken", nullptr);
  FForm.FormShow();
  TMessageBoxCapture boxes;
  FForm.edtSearch->setText("proxy");
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].second, "broken page");
  EXPECT_EQ(FForm.ListBox1->count(), 3) << "the list is left as it was";
}

TEST_F(OskelConfigEditTest, TheFrameColourIsWhatTheBoxDraws) {
  FForm.show();
  // Waits until the window is really on screen, as the colours are read from what is drawn.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&FForm));
  FForm.edtSearch->setText("pr");
  EXPECT_EQ(DrawnFrameColour(*FForm.edtSearch).rgb(), kSearchShortColour.rgb());
  FForm.edtSearch->setText("nothing like it");
  EXPECT_EQ(DrawnFrameColour(*FForm.edtSearch).rgb(), kSearchNoMatchColour.rgb());
  FForm.edtSearch->setText("proxy");
  EXPECT_EQ(DrawnFrameColour(*FForm.edtSearch).rgb(), FForm.StandardFrameColour().rgb());
  // The narrowed list draws its one caption; the emptied one draws nothing but its background.
  QTest::qWait(20);
  const QImage one = FForm.ListBox1->viewport()->grab().toImage();
  // Emptied directly in the widget, to get a picture of the bare background to compare with.
  FForm.ListBox1->clear();
  QTest::qWait(20);
  const QImage none = FForm.ListBox1->viewport()->grab().toImage();
  EXPECT_NE(one, none);
  // Two spots where a caption could have been drawn must have the same colour.
  EXPECT_EQ(none.pixelColor(4, 4), none.pixelColor(none.width() / 2, 8));
}

// Entering clears the prompt and leaving an empty box brings it back in its own colour. Text the
// user typed survives leaving, and so does the list it narrowed.
TEST_F(OskelConfigEditTest, ThePromptComesAndGoesWithTheFocus) {
  FForm.FormShow();
  FForm.edtSearchEnter();
  EXPECT_EQ(FForm.edtSearch->text().toStdString(), "");
  FForm.edtSearchExit();
  EXPECT_EQ(FForm.edtSearch->text().toStdString(), kSearchPrompt);
  EXPECT_EQ(FForm.edtSearch->palette().color(QPalette::Text), kSearchPromptColour);
  FForm.edtSearchEnter();
  FForm.edtSearch->setText("log");
  FForm.edtSearchExit();
  EXPECT_EQ(FForm.edtSearch->text().toStdString(), "log");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"logging"}));
}

// Only the exact word works: it shows a message and clears the box. "Quokka" with a capital does
// nothing and stays in the box, as ordinary text does.
TEST_F(OskelConfigEditTest, HiddenWordsOnDoubleClick) {
  FForm.FormShow();
  TMessageBoxCapture boxes;
  struct TCase {
    const char* Text;
    const char* Message;  // null: nothing happens
    const char* Left;
  } cases[] = {
      {"quokka", "quokka mode activated.", ""},
      {"Quokka", nullptr, "Quokka"},
      {"pivotlistwalkerhelm", "Configuration search index copied to clipboard.", ""},
      {"proxy", nullptr, "proxy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    // Messages pile up over the cases, so each one is judged by the growth of the count.
    const std::size_t shown = boxes.Shown().size();
    FForm.edtSearch->setText(c.Text);
    FForm.edtSearchDblClick();
    EXPECT_EQ(FForm.edtSearch->text().toStdString(), c.Left);
    if (c.Message) {
      ASSERT_EQ(boxes.Shown().size(), shown + 1);
      EXPECT_EQ(boxes.Shown().back().second, c.Message);
    } else {
      EXPECT_EQ(boxes.Shown().size(), shown);
    }
  }
  const std::string dump = QApplication::clipboard()->text().toStdString();
  EXPECT_EQ(dump, FList->ConfigurationSearch()->Output());
  // The dump starts with the page added first, not with the first row of the sorted list. Class
  // names are in small letters and lines end in CR LF.
  EXPECT_EQ(dump.rfind("[ttestproxypage]\r\nproxy=lblproxy\r\n", 0), 0u) << dump;
}

// A second pick of the shown page must not tell it again that it gets the focus. Moving to another
// page tells the old one once that it loses the focus, then hides it.
TEST_F(OskelConfigEditTest, PickingThePageShownAlreadyDoesNothing) {
  FForm.FormShow();
  Pick(1);
  Pick(1);
  EXPECT_EQ(Count("TTestProxyPage.BeforeSetFocus"), 1);
  EXPECT_EQ(FForm.LastConfigIndex(), 1);
  Pick(0);
  EXPECT_EQ(PageCalls().back(), "TTestLoggingPage.BeforeSetFocus");
  EXPECT_EQ(Count("TTestProxyPage.BeforeLoseFocus"), 1);
  // Item 0 is the proxy page, since items keep the order of adding, while row 0 is "logging".
  EXPECT_FALSE(FList->GetItems(0).Frame()->isVisibleTo(FForm.pnlFrame));
}

TEST_F(OskelConfigEditTest, TheArrowKeysShowTheNextPage) {
  FForm.FormShow();
  Pick(0);
  // Sent to the list as a real key press, so this covers the list's own signal and not just the
  // handler.
  QTest::keyClick(FForm.ListBox1, Qt::Key_Down);
  EXPECT_EQ(FForm.LastConfigIndex(), 1);
  EXPECT_EQ(PageCalls().back(), "TTestProxyPage.BeforeSetFocus");
}

// The page raises when told that it loses the focus. The editor shows the message, keeps the page
// and its index, and moves the row back from 0 to 1; the other page is never told that it gets the
// focus.
TEST_F(OskelConfigEditTest, APageThatRefusesToGoStaysWithAMessage) {
  FForm.FormShow();
  Pick(1);
  TRecordedPage::RefuseFocusLoss = true;
  TMessageBoxCapture boxes;
  Pick(0);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].second, "page is not finished");
  EXPECT_EQ(FForm.LastConfigIndex(), 1);
  EXPECT_EQ(FForm.ListBox1->currentRow(), 1) << "the list points at the page that stays";
  EXPECT_EQ(Count("TTestLoggingPage.BeforeSetFocus"), 0);
}

// Both stores are written out once even though no page was made, and no page is made just to be
// saved.
TEST_F(OskelConfigEditTest, OKWithNoPageOpenedStillWritesBothStores) {
  FForm.FormShow();
  FForm.btnOKClick();
  EXPECT_EQ(FForm.result(), QDialog::Accepted);
  EXPECT_EQ(Global->UpdateCount, 1);
  EXPECT_EQ(Shared->UpdateCount, 1);
  EXPECT_EQ(Count("TTestProxyPage.Save"), 0);
}

// Apply follows the edits: off after loading, on after a change and off again once saved. The page
// hears of it last, after the values are in the store, and unlike OK the window stays open.
TEST_F(OskelConfigEditTest, ApplySavesClearsTheEditsAndTellsThePages) {
  FForm.FormShow();
  Pick(1);
  auto* page = FForm.pnlFrame->findChild<TTestProxyPage*>();
  ASSERT_TRUE(page);
  EXPECT_FALSE(FForm.btnApply->isEnabled());
  page->edtProxy->setText("proxy.clinic.example");
  page->cbxUseProxy->setChecked(true);
  EXPECT_TRUE(FForm.btnApply->isEnabled());
  FForm.btnApplyClick();
  EXPECT_FALSE(FForm.btnApply->isEnabled());
  EXPECT_EQ(Global->ReadString("PROXY", "HOST", ""), "proxy.clinic.example");
  EXPECT_EQ(Global->UpdateCount, 1);
  EXPECT_EQ(Shared->UpdateCount, 1);
  EXPECT_EQ(PageCalls().back(), "TTestProxyPage.AfterApply");
  EXPECT_NE(FForm.result(), QDialog::Accepted) << "the window stays open";
}

TEST_F(OskelConfigEditTest, HelpOpensThePickedPagesWikiPage) {
  FForm.FormShow();
  FForm.btnHelpClick();
  EXPECT_TRUE(Opened.empty()) << "no page picked";
  Pick(0);
  // F1 in the search box opens the same help as the button, so the single address comes from this
  // key; the earlier click without a page added none.
  QTest::keyRelease(FForm.edtSearch, Qt::Key_F1);
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_TRUE(Opened[0].ends_with("/Configuration/logging")) << Opened[0];
}

TEST(OskelConfigEditCaption, NamesServerFrameworkAndApplication) {
  // This test has no fixture, and a widget cannot be made before the application object exists.
  EnsureApplication();
  TOskelConfigEditForm form;
  EXPECT_EQ(form.windowTitle().toStdString(), "Configuration Editor");
  // The spaces around " Client " are trimmed, and the framework's name comes last inside the
  // brackets.
  form.SetCaptionDetails("Halyard", "Harbour Clinic", " Client ");
  EXPECT_EQ(form.windowTitle().toStdString(),
            "Configuration Editor - Harbour Clinic (Client Halyard)");
}

// ---------------------------------------------------------------------------------------------

class OtherConfigEditTest : public ::testing::Test, public TConfigEditorFixture {
 protected:
  OtherConfigEditTest() {
    FList->AddEditor("TTestProxyPage", "Proxy", nullptr);
    FList->AddEditor("TTestLoggingPage", "Log & Trace", nullptr);
  }
  TRef<TConfigItemList> FList = MakeRef<TConfigItemList>();
};

// The tabs keep the order of adding, so the proxy page is first and is shown at once. When it
// refuses to go, the tab control has already changed and must be set back from 1 to 0, so that the
// tab and the page still agree.
TEST_F(OtherConfigEditTest, TheTabbedEditorKeepsATabThatRefusesToGo) {
  TConfigEditForm form;
  form.Framework = Framework();
  form.ConfigItemList = FList.get();
  form.FormShow();
  ASSERT_EQ(form.TabControl->count(), 2);
  // A single ampersand in a tab's text marks a shortcut key, so it is doubled to be shown as
  // itself.
  EXPECT_EQ(form.TabControl->tabText(1).toStdString(), "Log && Trace");
  EXPECT_EQ(PageCalls().back(), "TTestProxyPage.BeforeSetFocus") << "the first tab is shown";
  TRecordedPage::RefuseFocusLoss = true;
  TMessageBoxCapture boxes;
  form.TabControl->setCurrentIndex(1);
  EXPECT_EQ(form.TabControl->currentIndex(), 0);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  // With the refusal lifted, the same change goes through, which shows that the failed attempt
  // left the editor usable.
  TRecordedPage::RefuseFocusLoss = false;
  form.TabControl->setCurrentIndex(1);
  EXPECT_EQ(PageCalls().back(), "TTestLoggingPage.BeforeSetFocus");
  form.btnHelpClick();
  EXPECT_EQ(PageCalls().back(), "TTestLoggingPage.Help") << "the page's own help";
  form.btnOKClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // Unlike the main editor, the tabbed one does not write out the store when OK is pressed.
  EXPECT_EQ(Global->UpdateCount, 0);
}

TEST_F(OtherConfigEditTest, TheOnePageEditorShowsARefusalAndStaysOpen) {
  TSingleConfigEditForm form;
  // The item has to be set before the form is shown; it also gives the window its title.
  form.SetConfigItem(&FList->GetItems(0));
  EXPECT_EQ(form.windowTitle().toStdString(), "Proxy");
  form.FormShow();
  TRecordedPage::RefuseFocusLoss = true;
  TMessageBoxCapture boxes;
  form.btnOKClick();
  // Apply is refused just as OK was, so two messages are expected, and neither attempt closes the
  // window.
  form.btnApplyClick();
  EXPECT_NE(form.result(), QDialog::Accepted);
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_EQ(boxes.Shown()[0],
            std::make_pair(TMsgDlgType::mtError, std::string("page is not finished")));
  TRecordedPage::RefuseFocusLoss = false;
  // The refused attempts wrote nothing out, so the single update counted below belongs to this OK.
  form.btnOKClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(Global->UpdateCount, 1);
  EXPECT_EQ(Shared->UpdateCount, 0) << "the one-page editor writes the global store only";
}

}  // namespace
}  // namespace halyard
