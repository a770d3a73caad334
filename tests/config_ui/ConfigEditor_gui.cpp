// Under Xvfb (CTest label gui): the main configuration editor in a real window over the two test
// pages: a search typed, the match picked, a value changed, Apply, a short search showing the
// orange frame, then OK; the screenshot config-editor.png is saved in the build folder. The
// tabbed and one-page editors likewise (config-editor-tabbed.png, config-editor-single.png).
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "ConfigTestPages.h"
#include "config_ui/frmConfigEdit.h"
#include "config_ui/frmOskelConfigEdit.h"
#include "config_ui/frmSingleConfigEdit.h"
#include "ui/UiTestSupport.h"
#include "ui/WorkAreaPanel.h"
#include "ui/placement/ScreenRule.h"

namespace halyard {
namespace {

// Drives the three configuration editors with real mouse and key events, over the in-memory stores
// of the shared fixture. Each test builds an item list, gives it to an editor, waits until the
// window is exposed, and then acts on the controls. Edits go through EditProxyPage, and the result
// is read back from the global store, so a passing test covers the path from key press through the
// page's Save to storage. The list is declared before the form in each test, so it outlives the
// form that holds a bare pointer into it. Tests skip themselves when there is no display.
class ConfigEditorGui : public ::testing::Test, public TConfigEditorFixture {};

// Types a host name into the shown proxy page and ticks its check box.
void EditProxyPage(TTestProxyPage& page) {
  // Keys have to be typed here: the page marks itself edited on textEdited, which QLineEdit emits
  // for user input but not for setText, and its Save writes nothing while it is unedited.
  QTest::mouseClick(page.edtProxy, Qt::LeftButton);
  QTest::keyClicks(page.edtProxy, "relay.clinic.example");
  // The layout can stretch the check box far beyond its caption, and a click in the empty part
  // does not toggle it. Eight pixels from the left at half height lands on the indicator.
  QTest::mouseClick(page.cbxUseProxy, Qt::LeftButton, {},
                    QPoint(8, page.cbxUseProxy->height() / 2));
}

TEST_F(ConfigEditorGui, SearchPickChangeApplyAndOK) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
  TRef<TConfigItemList> list = MakeRef<TConfigItemList>();
  list->AddEditor("TTestProxyPage", "Proxy", nullptr);
  list->AddEditor("TTestLoggingPage", "Log & Trace (new)", nullptr);
  TOskelConfigEditForm form;
  form.Framework = Framework();
  form.ConfigItemList = list.get();
  form.SetCaptionDetails("Halyard", "Harbour Clinic", "Client");
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.activateWindow();
  form.edtSearch->setFocus();
  // Focus arrives asynchronously, once the window is active. Typing before the prompt has gone
  // would mix the prompt with the search text.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.edtSearch->text().isEmpty(); }, 10000))
      << "the prompt goes when the box has the focus";

  QTest::keyClicks(form.edtSearch, "server");
  // Only the proxy page has the word, in its label "Proxy server address:", so the logging page
  // drops out of the list.
  ASSERT_EQ(form.ListBox1->count(), 1);
  EXPECT_EQ(form.ListBox1->item(0)->text(), QStringLiteral("Proxy"));
  QListWidgetItem* match = form.ListBox1->item(0);
  QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {},
                    form.ListBox1->visualItemRect(match).center());
  auto* page = form.pnlFrame->findChild<TTestProxyPage*>();
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->isVisible());

  EditProxyPage(*page);
  EXPECT_TRUE(form.btnApply->isEnabled());
  QTest::mouseClick(form.btnApply, Qt::LeftButton);
  // Saving clears the page's edited mark, so there is nothing left to apply.
  EXPECT_FALSE(form.btnApply->isEnabled());
  EXPECT_EQ(Global->ReadString("PROXY", "HOST", ""), "relay.clinic.example");
  EXPECT_TRUE(Global->ReadBool("PROXY", "USE", false));

  // Back to two letters: every page listed again, the picked one still selected and shown.
  form.edtSearch->setFocus();
  // "server" has six letters, so four backspaces leave "se", too short to filter by.
  for (int erase = 0; erase < 4; ++erase) QTest::keyClick(form.edtSearch, Qt::Key_Backspace);
  EXPECT_EQ(form.edtSearch->text(), QStringLiteral("se"));
  EXPECT_EQ(form.ListBox1->count(), 2);
  EXPECT_EQ(form.SearchFrameColour(), kSearchShortColour);
  // The list was refilled by the shorter search, so this checks that the selection was restored
  // and not just that the page stayed visible.
  ASSERT_TRUE(form.ListBox1->currentItem());
  EXPECT_EQ(form.ListBox1->currentItem()->text(), QStringLiteral("Proxy"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(form.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/config-editor.png")));

  QTest::mouseClick(form.btnOK, Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(Global->UpdateCount, 2) << "written by Apply and by OK";
  // The proxy page never writes to the shared store, and at OK it is no longer edited. The count
  // still reaches two, so the editor updates the stores on both Apply and OK whether or not a page
  // wrote to them.
  EXPECT_EQ(Shared->UpdateCount, 2);
}

// On a 1024 by 768 screen whose panel leaves 736 pixels (the root window's work area), the
// editors open within the area left, their frames (the window and a window manager's frame
// around it) and their buttons inside it. Pictures config-editor-panel-*.png.
TEST_F(ConfigEditorGui, AboveASmallScreensPanelTheEditorsAndTheirButtonsFitInside) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
  const QRect area(0, 0, 1024, 736);
  // The panel must live until the end of the test, as the area it reserves is what both editors
  // are measured against.
  TWorkAreaPanel panel(area);
  ASSERT_TRUE(panel.Applied()) << "the work area reached the screen";
  TRef<TConfigItemList> list = MakeRef<TConfigItemList>();
  list->AddEditor("TTestProxyPage", "Proxy", nullptr);
  list->AddEditor("TTestLoggingPage", "Log & Trace (new)", nullptr);
  TOskelConfigEditForm main;
  main.Framework = Framework();
  main.ConfigItemList = list.get();
  TConfigEditForm tabbed;
  tabbed.Framework = Framework();
  tabbed.ConfigItemList = list.get();
  // The dialogs are held by reference because a QDialog cannot be copied.
  const struct {
    const char* Name;
    QDialog& Form;
  } editors[] = {{"main", main}, {"tabbed", tabbed}};
  for (const auto& editor : editors) {
    SCOPED_TRACE(editor.Name);
    editor.Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor.Form));
    const QRect window = editor.Form.geometry();
    // The room for the window manager's frame is added to the right and bottom only, so this
    // rectangle serves to compare sizes. The position is checked below with the plain window.
    const QRect frame = window.adjusted(0, 0, kWindowFrameRoom, kWindowFrameRoom);
    EXPECT_LE(frame.width(), area.width()) << window.width();
    EXPECT_LE(frame.height(), area.height()) << window.height();
    EXPECT_TRUE(area.contains(window)) << window.x() << "," << window.y() << " "
                                       << window.width() << "x" << window.height();
    EXPECT_EQ(ButtonOutsideScreen(editor.Form), "");
    // The picture takes in the full 768 rows, so the 32 rows below the work area show as well.
    EXPECT_TRUE(SaveScreenArea(QRect(0, 0, 1024, 768),
                               std::string(HALYARD_SCREENSHOT_DIR "/config-editor-panel-") +
                                   editor.Name + ".png"));
    // Closed before the next editor opens, so that each picture shows one editor.
    editor.Form.close();
  }
}

TEST_F(ConfigEditorGui, TabbedEditorSwitchesTabsAndSavesOnOK) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
  TRef<TConfigItemList> list = MakeRef<TConfigItemList>();
  list->AddEditor("TTestProxyPage", "Proxy", nullptr);
  list->AddEditor("TTestLoggingPage", "Log & Trace (new)", nullptr);
  TConfigEditForm form;
  form.Framework = Framework();
  form.ConfigItemList = list.get();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_EQ(form.TabControl->count(), 2);
  // Goes to the second tab and back, so the proxy page is edited after it has lost the focus and
  // regained it.
  form.TabControl->setCurrentIndex(1);
  form.TabControl->setCurrentIndex(0);
  auto* page = form.TabControl->widget(0)->findChild<TTestProxyPage*>();
  ASSERT_TRUE(page);
  EditProxyPage(*page);
  QCoreApplication::processEvents();
  EXPECT_TRUE(
      form.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/config-editor-tabbed.png")));
  QTest::mouseClick(form.btnOK, Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(Global->ReadString("PROXY", "HOST", ""), "relay.clinic.example");
}

TEST_F(ConfigEditorGui, OnePageEditorSavesOnOK) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
  TRef<TConfigItemList> list = MakeRef<TConfigItemList>();
  list->AddEditor("TTestProxyPage", "Proxy", nullptr);
  TSingleConfigEditForm form;
  // The editor gets a pointer to an entry inside the list, so the list must stay alive as long as
  // the form.
  form.SetConfigItem(&list->GetItems(0));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  auto* page = form.pnlFrame->findChild<TTestProxyPage*>();
  ASSERT_TRUE(page);
  EditProxyPage(*page);
  QCoreApplication::processEvents();
  EXPECT_TRUE(
      form.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/config-editor-single.png")));
  QTest::mouseClick(form.btnOK, Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_TRUE(Global->ReadBool("PROXY", "USE", false));
  // One update only, as this test has no Apply before OK.
  EXPECT_EQ(Global->UpdateCount, 1);
}

}  // namespace
}  // namespace halyard
