// The directory look-up dialog and its component, offscreen, over the in-memory directory:
// searches by name and PKI number, the "No matches" row, accepting, keys, failures, and a search
// still running when the dialog goes.
#include "Ldap_ui/LdapLookupfrm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTreeView>
#include <atomic>
#include <chrono>
#include <thread>

#include "../Ldap/FakeLdapApi.h"
#include "../ui/UiTestSupport.h"
#include "Ldap/hicLdapUtils.h"
#include "Ldap_ui/LdapLookup.h"
#include "logging/ebStatusManager.h"
#include "support/TestHelpers.h"
#include "ui/ebMainThreadDispatcher.h"

namespace halyard {
namespace {

// Drives the real dialog through its widgets and actions, with an in-memory directory behind it.
// SetUp loads these people and swaps in a connection factory, so each test can count connections
// or make them fail. A search runs on its own thread: Search starts it, Settle pumps Qt events
// until the dialog reports that it has ended, and only then do the tests read the rows, the flags
// and the recorded filters. The tests of a running search use TSlowDirectory instead, which holds
// the answer back until the test lets it go.
const std::vector<TFakeEntry> kPeople = {
    {"uid=p1,o=Test", {{"cn", {"Jane Q Smith : 4711"}}}},
    {"uid=p2,o=Test", {{"cn", {"Jane Smith : 47110"}}}},
    {"uid=p3,o=Test", {{"cn", {"Bob Jones : 123471199"}}}},
    {"uid=p4,o=Test", {{"cn", {"Al Ng : 994711"}}}},
};

// Answers only once Release is set (or after five seconds), so a test can look at the dialog
// while a search runs.
class TSlowDirectory : public TFakeLdapApi {
 public:
  // Atomic, like Waiting, because the test's thread and the search's thread both touch it.
  std::atomic<bool> Release{false};
  // Tells the test that the search has reached the directory. It stays set afterwards, so it must
  // be cleared before waiting for a further search.
  std::atomic<bool> Waiting{false};
  int ldap_search_ext_s(LDAP* ld, const char* base, int scope, const char* filter, char** attrs,
                        int attrsonly, struct timeval* timeout, int sizelimit,
                        LDAPMessage** res) override {
    Waiting = true;
    // The outcome of the wait is ignored, so a test that fails before setting Release still lets
    // the search thread finish.
    WaitUntil([this] { return Release.load(); }, std::chrono::seconds(5));
    return TFakeLdapApi::ldap_search_ext_s(ld, base, scope, filter, attrs, attrsonly, timeout,
                                           sizelimit, res);
  }
};

class LdapLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallQtMainThreadDispatcher();
    Api.Entries = kPeople;
    // The count goes up before the throw, so a refused connection counts too: one refusal followed
    // by one success makes 2. The lambda holds the fixture's address, which is why TearDown has to
    // take the factory out again.
    SetHicLdapFactory([this] {
      ++Connections;
      if (FailConnect) throw ELDAP(kLdapErrorOpening);
      return std::make_unique<THicLdap>("directory.test", "o=Test");
    });
  }
  void TearDown() override {
    SetHicLdapFactory(nullptr);
    SetMainThreadDispatcherFactory(nullptr);
  }

  // Runs the search of the dialog's current text and waits for its answer.
  static void Search(TFrmHicLdapLookup& form, const std::string& text, int searchType = 0) {
    // Type 0 searches by name and type 1 by PKI number.
    form.cbxIdentifier()->setCurrentIndex(searchType);
    form.Edit1()->setText(QString::fromStdString(text));
    form.LookupActionExecute();
    Settle(form);
  }
  static void Settle(TFrmHicLdapLookup& form) {
    // Events are pumped on every poll because the dialog learns of the answer through the main
    // thread's event loop; sleeping alone would never see the search end. A failed ASSERT leaves
    // only this helper, and the calling test goes on.
    ASSERT_TRUE(WaitUntil([&] {
      QApplication::processEvents();
      return !form.SearchRunning();
    }, TestTimeouts::Long()));
  }
  static std::vector<std::string> Rows(TFrmHicLdapLookup& form) {
    std::vector<std::string> rows;
    // The cast is unchecked, so the view's model must stay a QStandardItemModel.
    auto* model = static_cast<QStandardItemModel*>(form.PkiDirectoryView()->model());
    for (int r = 0; r < model->rowCount(); ++r) {
      std::string row = model->item(r, 0)->text().toStdString();
      for (int c = 1; c < model->columnCount(); ++c) {
        // The "No matches" row has no items in the later columns. Skipping null items keeps its
        // text bare, while a person reads as name, number and DN joined by " | ".
        if (model->item(r, c)) row += " | " + model->item(r, c)->text().toStdString();
      }
      rows.push_back(row);
    }
    return rows;
  }
  static void Key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Only the key code and the modifiers are given and the event's text stays empty, so a handler
    // has to work from the code. sendEvent returns after the event is handled, which allows an
    // event on the stack.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
  }

  // Declared first, so it is built before the other members and destroyed after them.
  TUiFramework Ui;
  TMessageBoxCapture Boxes;
  TFakeLdapApi Api;
  int Connections = 0;
  bool FailConnect = false;
};

TEST_F(LdapLookupTest, SearchesByNameAndByPkiNumber) {
  TFrmHicLdapLookup form;
  EXPECT_EQ(form.windowTitle().toStdString(), "HIC Directory Lookup");
  EXPECT_EQ(form.lbSearchType()->text().toStdString(), "Surname <space> Firstname <Return>");
  // Searching for 4711 shows that the dialog filters again after the directory: 47110 begins with
  // it and 994711 ends with it, and both are listed, but 123471199 has it in the middle and is
  // left out although *4711* covers it. A trailing blank in a number is kept in the filter and so
  // finds nobody.
  struct Case {
    const char* Text;
    int SearchType;
    std::string Filter;
    std::vector<std::string> Rows;
  } cases[] = {
      {"Smith Jane", 0, "(&(cn=*Smith*)(cn=*Jane*))",
       {"Smith, Jane Q | 4711 | uid=p1,o=Test", "Smith, Jane  | 47110 | uid=p2,o=Test"}},
      {"smith", 0, "(&(cn=*smith*))",
       {"Smith, Jane Q | 4711 | uid=p1,o=Test", "Smith, Jane  | 47110 | uid=p2,o=Test"}},
      // Text before the first blank is the surname: after a leading blank it is all first name.
      {"  smith  ", 0, "(&(cn=*smith*))", {"No matches"}},
      // Two first names: the client-side filter compares the first word only.
      {"Smith Jane Q", 0, "(&(cn=*Smith*)(cn=*Jane Q*))", {"No matches"}},
      {"4711", 1, "(&(cn=*4711*))",
       {"Smith, Jane Q | 4711 | uid=p1,o=Test", "Smith, Jane  | 47110 | uid=p2,o=Test",
        "Ng, Al  | 994711 | uid=p4,o=Test"}},
      {"4711 ", 1, "(&(cn=*4711 *))", {"No matches"}},
  };
  // All cases share one dialog, so the connection made by the first one serves the rest, and the
  // last one leaves the PKI number type selected for the label check below.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    Search(form, c.Text, c.SearchType);
    ASSERT_FALSE(Api.Searches.empty());
    EXPECT_EQ(Api.Searches.back().Filter, c.Filter);
    EXPECT_EQ(Api.Searches.back().Base, "o=Test");
    EXPECT_EQ(Rows(form), c.Rows);
    // The "No matches" line is a row of the model but not a result, so the row count alone cannot
    // tell whether something was found.
    const bool found = c.Rows.front() != "No matches";
    EXPECT_EQ(form.HaveResults(), found);
    EXPECT_EQ(form.AcceptFormActionEnabled(), found);
  }
  EXPECT_EQ(Connections, 1);  // the session is kept for later searches
  EXPECT_EQ(form.lbSearchType()->text().toStdString(), "PKI Number <Return>");
}

TEST_F(LdapLookupTest, EnterOnEmptyTextDoesNothingAndNoMatchesDoesNotClose) {
  TFrmHicLdapLookup form;
  form.show();
  Key(form.Edit1(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_FALSE(form.SearchRunning());
  EXPECT_TRUE(Api.Searches.empty());
  EXPECT_TRUE(form.isVisible());

  form.Edit1()->setText("Nobody");
  Key(form.Edit1(), Qt::Key_Return);
  Settle(form);
  ASSERT_EQ(Rows(form), std::vector<std::string>{"No matches"});
  const QModelIndex row = form.PkiDirectoryView()->model()->index(0, 0);
  // Selects the placeholder row and then tries a click, a double click and the accept action; none
  // of them may close the dialog.
  form.PkiDirectoryView()->setCurrentIndex(row);
  emit form.PkiDirectoryView()->clicked(row);
  emit form.PkiDirectoryView()->doubleClicked(row);
  form.AcceptFormActionExecute();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.result(), 0);
}

TEST_F(LdapLookupTest, TheComponentHandsBackACopyOfTheClickedEntryAndKeepsItAfterACancel) {
  TLdapLookup lookup;
  EXPECT_EQ(lookup.QueryResult(), nullptr);
  // Set up before Execute, which does not return until the dialog has closed.
  AnswerNextModal([](QWidget& dialog) {
    auto& form = dynamic_cast<TFrmHicLdapLookup&>(dialog);
    Search(form, "Ng");
    const QModelIndex row = form.PkiDirectoryView()->model()->index(0, 0);
    // One click is enough to accept; nothing else in this answer closes the dialog.
    emit form.PkiDirectoryView()->clicked(row);
  });
  ASSERT_TRUE(lookup.Execute());
  ldapEntry* chosen = lookup.QueryResult();
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->DN(), "uid=p4,o=Test");
  EXPECT_EQ(chosen->GetAttributeValue("cn", 0), "Al Ng : 994711");

  AnswerNextModal([](QWidget& dialog) {
    auto& form = dynamic_cast<TFrmHicLdapLookup&>(dialog);
    // Finds other people before cancelling, so a result taken over too early would show up as a
    // changed entry.
    Search(form, "Smith");
    Key(form.Edit1(), Qt::Key_Escape);
  });
  EXPECT_FALSE(lookup.Execute());
  EXPECT_EQ(lookup.QueryResult(), chosen);
  EXPECT_EQ(chosen->DN(), "uid=p4,o=Test");  // the dialog and its entries are gone; the copy stays
}

TEST_F(LdapLookupTest, KeysOnTheListContinueTheSearchText) {
  TFrmHicLdapLookup form;
  form.show();
  Search(form, "smi");
  ASSERT_TRUE(form.HaveResults());
  QTreeView* list = form.PkiDirectoryView();
  // Shift+T adds a small t, turning "smi" into "smit", and the old results go because they no
  // longer fit the text.
  Key(list, Qt::Key_T, Qt::ShiftModifier);
  EXPECT_EQ(form.Edit1()->text().toStdString(), "smit");
  EXPECT_FALSE(form.HaveResults());
  EXPECT_EQ(list->model()->rowCount(), 0);
  Key(form.Edit1(), Qt::Key_H);  // typed into the box itself: its own handling
  Key(list, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(form.Edit1()->text().toStdString(), "smith");
  // Backspace on the list empties the whole text, not just its last letter.
  Key(list, Qt::Key_Backspace);
  EXPECT_EQ(form.Edit1()->text().toStdString(), "");
  Key(form.cbxIdentifier(), Qt::Key_J);
  EXPECT_EQ(form.Edit1()->text().toStdString(), "j");

  Search(form, "Ng");
  // No row is selected by the test, so the search itself must leave one selected for Enter to
  // choose.
  ASSERT_TRUE(form.HaveResults());
  Key(list, Qt::Key_Return);  // Enter on the list chooses the selected row
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.SelectedEntry()->DN(), "uid=p4,o=Test");
}

TEST_F(LdapLookupTest, AFailedSearchIsReportedAndTheNextOneConnectsAgain) {
  TFrmHicLdapLookup form;
  FailConnect = true;
  Search(form, "Smith");
  ASSERT_EQ(Boxes.Shown().size(), 1u);
  EXPECT_EQ(Boxes.Shown()[0].second, "Error Opening Connection to Server");
  EXPECT_FALSE(form.SearchRunning());
  EXPECT_TRUE(form.LookupActionEnabled());
  EXPECT_EQ(form.PkiDirectoryView()->model()->rowCount(), 0);
  FailConnect = false;
  Search(form, "Smith");
  EXPECT_EQ(Connections, 2);
  EXPECT_TRUE(form.HaveResults());
  // The code stays set for later searches. The rows of the earlier successful search must
  // disappear as well.
  Api.SearchCode = 4;
  Search(form, "Smith");
  ASSERT_EQ(Boxes.Shown().size(), 2u);
  EXPECT_EQ(Boxes.Shown()[1].second, "ErrorCode #4\rSize limit exceeded");
  EXPECT_EQ(form.PkiDirectoryView()->model()->rowCount(), 0);
  EXPECT_EQ(Connections, 2);  // the session survives a failed search
  ExpectRaisesPrefix<EAssertionFailed>([&] { form.SelectedEntry(); }, "No entry selected");
  // Index -1 means no search type: the change itself shows a message box, while starting a search
  // in that state raises.
  form.cbxIdentifier()->setCurrentIndex(-1);
  EXPECT_EQ(Boxes.Shown().back().second, "Not Implemented");
  ExpectRaisesClass([&] { form.LookupActionExecute(); }, "EHL7UnknownMethod",
                    "Code missing Error!");
}

TEST_F(LdapLookupTest, TheDialogAnswersWhileASearchRunsAndMayCloseBeforeItEnds) {
  // Constructing it is enough to make it the directory in use. It is declared outside the inner
  // block so that it outlives the dialog and the search still running.
  TSlowDirectory slow;
  slow.Entries = kPeople;
  {
    TFrmHicLdapLookup form;
    form.Edit1()->setText("Smith");
    form.LookupActionExecute();
    // No events are pumped here, so the search must reach the directory without help from the main
    // thread.
    ASSERT_TRUE(WaitUntil([&] { return slow.Waiting.load(); }));
    QApplication::processEvents();
    EXPECT_TRUE(form.SearchRunning());
    EXPECT_FALSE(form.LookupActionEnabled());
    EXPECT_FALSE(form.AcceptFormActionEnabled());
    form.LookupActionExecute();  // ignored while one runs
    slow.Release = true;
    Settle(form);
    EXPECT_EQ(slow.Searches.size(), 1u);
    EXPECT_TRUE(form.HaveResults());
    // Both flags are cleared between searches; otherwise the second search would answer at once
    // and the wait below would end on the old value.
    slow.Release = false;
    slow.Waiting = false;
    form.Edit1()->setText("Ng");
    form.LookupActionExecute();
    ASSERT_TRUE(WaitUntil([&] { return slow.Waiting.load(); }));
  }
  slow.Release = true;  // the search ends after the dialog: it reports to nobody
  // Waiting for the unbind also keeps the directory alive until the search thread has finished
  // with it.
  ASSERT_TRUE(WaitUntil([&] { return slow.Unbinds.load() == 1; }));  // the session closed
  EXPECT_EQ(slow.Searches.size(), 2u);
  EXPECT_EQ(slow.Live(), 0);
  // Runs whatever the finished search queued for the main thread, now that the dialog is gone.
  QApplication::processEvents();
}

TEST_F(LdapLookupTest, ThePlacementIsKeptBetweenDialogs) {
  {
    TFrmHicLdapLookup form;
    form.show();
    form.setGeometry(40, 50, 700, 320);
    QApplication::processEvents();
    form.reject();
  }
  TFrmHicLdapLookup again;
  // The second dialog is never shown, so the size must be restored on construction. Only the size
  // is compared, not the position.
  EXPECT_EQ(again.width(), 700);
  EXPECT_EQ(again.height(), 320);
}

}  // namespace
}  // namespace halyard
