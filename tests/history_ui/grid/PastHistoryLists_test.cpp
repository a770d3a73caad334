// The past-procedure and past-illness lists offscreen: a new entry, validity as tables, the row
// identifiers, the move and delete enabling, expanding from the top, the temporal context the
// illness dates give through all four states, active problems, what Members hands out, loading
// an entry, the OBX a row completes and the status events of the rows.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

#include "XML/RegisterXML.h"
#include "config/ConfigObjects.h"
#include "controls_ui/HL7CodedComboBoxes.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "controls_ui/ebControlGrid.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/ebFrame.h"
#include "core/ebStatusIntf.h"
#include "history/model/ebPastHistory.h"
#include "history_ui/RegisterHistoryUI.h"
#include "history_ui/grid/fraPastHistory.h"
#include "history_ui/grid/fraPastHistoryList.h"
#include "history_ui/grid/fraPastIllness.h"
#include "history_ui/grid/fraPastIllnessList.h"
#include "hl7/IOBXGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "logging/ebStatusManager.h"
#include "parsers/RegisterParsers.h"
#include "terminology/RegisterTerminology.h"
#include "terminology_ui/SnomedControl.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// The status events raised while it is registered, as "type,text,value".
class TPastListStatusRecorder : public TebInterfacedObject, public virtual IStatusClient {
 public:
  // The glyph and text calls are part of the interface but are ignored, so a list may raise them
  // freely without disturbing the events a test compares.
  void SetStatusGlyph(const std::string&, int, int) override {}
  void SetStatusText(const std::string&, int) override {}
  // An event without text leaves two commas side by side: type 33 with value 2 is recorded as
  // "33,,2".
  void SetStatusEvent(int eventType, const std::string& stringParam, int newValue,
                      TObject*) override {
    Events.push_back(std::to_string(eventType) + "," + stringParam + "," +
                     std::to_string(newValue));
  }
  // Events raised through the overload with TArgs are not recorded, so an expected list covers the
  // plain overload alone.
  void SetStatusEvent(int, const std::string&, const TArgs&, int, TObject*) override {}
  void SetStatusGlyph(const std::string&, const TArgs&, int, int) override {}
  void SetStatusText(const std::string&, const TArgs&, int) override {}
  std::vector<std::string> Events;
};

// Gives each test its own framework with a recorder already registered as a status client. The
// lists are built in the test bodies, so they are gone before TearDown takes the framework away.
class PastHistoryLists : public ::testing::Test {
 protected:
  PastHistoryLists() { EnsureApplication(); }
  void SetUp() override {
    // The status manager classes are registered in the callback handed to the framework, because
    // StatusManager() is asked for a few lines below.
    FFramework = std::make_unique<TUiFramework>([] {
      RegisterXML();
      RegisterTerminology();
      RegisterStatusManagerClasses();
    });
    RegisterHL7();
    RegisterParsers();
    RegisterHistoryUI();
    // The fixture keeps its own reference, so the tests can read Events and TearDown can
    // unregister the very same object.
    FStatus = MakeRef<TPastListStatusRecorder>();
    Framework()->StatusManager()->RegisterStatusClient(FStatus);
  }
  // The order matters: the client is unregistered while the status manager still exists, and the
  // framework goes last because the steps before it may still use it.
  void TearDown() override {
    Framework()->StatusManager()->UnregisterStatusClient(FStatus);
    FStatus = nullptr;
    // Widgets released with deleteLater wait for the event loop. With no receiver named, this call
    // destroys all that are pending now, while the framework is still there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ReleaseFrameworkConfig();
    FFramework.reset();
  }

  // Builds a concept coded in "SCT" with the remaining three parts empty, so in a segment it reads
  // as in 80146002^Appendicectomy^SCT.
  static TRef<IHL7CE> Concept(const char* id, const char* text) {
    return MakeRef<TDefaultCE>(id, text, "SCT", "", "", "");
  }
  // Sends real key presses instead of setting the text, so the edit goes through the same handling
  // as for a user. An empty text sends no keys and just clears the edit, which is how the steps
  // that remove a date work.
  static void Type(QLineEdit* edit, const char* text) {
    edit->clear();
    QTest::keyClicks(edit, QString::fromUtf8(text));
  }
  // A year from now, as typed.
  static std::string YearsFromNow(int years) {
    // Counted from today's year, so a case that needs a future date does not expire as time
    // passes.
    return std::to_string(std::stoi(FormatDateTime("yyyy", Now())) + years);
  }
  // Qt reports a focus widget only while the application has an active window, so this must run
  // before any focus check. The assertion needs a void function, and its failure leaves this
  // helper, not the calling test.
  static void Activate(QWidget& window) {
    window.resize(640, 400);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  std::vector<std::string>& Events() { return FStatus->Events; }
  // Used in failure messages, where a missing focus widget must not crash the test.
  static std::string ClassOfFocus() {
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->metaObject()->className() : "(none)";
  }

  std::unique_ptr<TUiFramework> FFramework;
  TRef<TPastListStatusRecorder> FStatus;
};

// ---- Both lists ------------------------------------------------------------------------------

TEST_F(PastHistoryLists, AnEntryAddedWithAddIsCollapsedFocusedAndInvalid) {
  TfrPastHistoryList procedures;
  TfrPastIllnessList illnesses;
  const struct {
    const char* Name;
    TfrHistoryEntryList* List;
    int Collapsed;
    int Tag;
  } cases[] = {
      {"procedures", &procedures, TfrPastHistory::kCollapsedHeight, 2},
      {"illnesses", &illnesses, TfrPastIllness::kCollapsedHeight, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TfrHistoryEntryList& list = *c.List;
    // The tag comes back as the value of the focus event, so it is set before the row is added.
    // The two lists use different tags to show that it is the list's own.
    list.SetTag(c.Tag);
    Activate(list);
    // Showing and activating the window may raise events too; from here on the record holds what
    // adding the row causes.
    Events().clear();
    list.actADD->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(list.Count(), 1);
    TebHistoryEntryPanel* row = list.Row(0);
    EXPECT_FALSE(row->Expanded());
    EXPECT_EQ(row->EntryFrame()->height(), c.Collapsed);
    EXPECT_EQ(row->height(), c.Collapsed);
    // isHidden tells whether the control itself was hidden, whatever the state of its parents, so
    // the check does not depend on the window being on screen.
    EXPECT_TRUE(row->EntryFrame()->lbNotes->isHidden());
    EXPECT_TRUE(row->EntryFrame()->edNotes->isHidden());
    // The concept control is made of several widgets and the focus lands on one inside it, hence
    // the ancestor check and not a comparison with the control.
    EXPECT_TRUE(row->EntryFrame()->edSMCode->isAncestorOf(QApplication::focusWidget()));
    EXPECT_TRUE(row->EntryFrame()->EntryLabelsShown()) << "while the focus is inside";
    // Entering the frame, then the row's own focus report under the past-history class name.
    const std::vector<std::string> expected = {"33,," + std::to_string(c.Tag),
                                               "34,TebPastHistoryPanel,0"};
    EXPECT_EQ(Events(), expected);
    EXPECT_TRUE(list.actDelete->isEnabled());
    // The focus gone elsewhere, the date captions stay.
    QLineEdit elsewhere(list.window());
    // A child added to a window that is already visible stays hidden until it is shown, and a
    // hidden widget cannot take the focus.
    elsewhere.show();
    elsewhere.setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(row->EntryFrame()->isAncestorOf(QApplication::focusWidget()));
    EXPECT_TRUE(row->EntryFrame()->EntryLabelsShown()) << "after the focus left";
    // No concept was chosen, so the row is there for the user (Count is 1) but Members leaves it
    // out.
    EXPECT_FALSE(row->isValid());
    EXPECT_EQ(list.Members()->GetCount(), 0);
    // Removes the rows that fail isValid. The delete action follows without the test calling
    // UpdateActions.
    list.CleanupInvalidEntries();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.actDelete->isEnabled());
    // Put away so that the next case's window can become the active one.
    list.hide();
  }
}

// A long history: the rows are made whole as they come into view (a screen beyond either edge
// too), none moves when it is made, and every entry comes back as it went in, whether its row was
// made at the first paint, by scrolling, or only when the entries were asked for. A row made late
// stands in the tab order where it is shown.
TEST_F(PastHistoryLists, ALongHistoryMakesRowsAsTheyComeIntoViewAndKeepsEveryEntry) {
  constexpr int kEntries = 150;
  TfrPastHistoryList procedures;
  TfrPastIllnessList illnesses;
  const struct {
    const char* Name;
    TfrHistoryEntryList* List;
    int Collapsed;
  } cases[] = {
      {"procedures", &procedures, TfrPastHistory::kCollapsedHeight},
      {"illnesses", &illnesses, TfrPastIllness::kCollapsedHeight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TfrHistoryEntryList& list = *c.List;
    // All entries go in before the window is shown, so it is the first paint that decides which
    // rows are made.
    list.BeginUpdate();
    for (int i = 0; i < kEntries; ++i) {
      const std::string text = "Condition " + std::to_string(i);
      TRef<ISnomedContextObject> entry = MakeRef<TCENSnomedContextObject>();
      // Every part carries the index, so a row filled from the wrong entry shows up. The years
      // repeat after thirty entries: entry 31 has 1991, as entry 1 does.
      entry->ReadFromValues(Concept(std::to_string(100000 + i).c_str(), text.c_str()),
                            std::to_string(1990 + i % 30), false, nullptr, nullptr, nullptr,
                            "Note " + std::to_string(i));
      list.AddItem(entry);
    }
    list.EndUpdate();
    Activate(list);
    QCoreApplication::processEvents();
    TebControlGrid* grid = list.ebControlGrid1;
    // The height the rows are really shown in, which can be less than that of the window.
    const int shown = grid->viewport()->height();
    ASSERT_GT(shown, c.Collapsed);
    for (int i = 0; i < kEntries; ++i) {
      SCOPED_TRACE(i);
      TebHistoryEntryPanel* row = list.Row(i);
      // Holds for rows not yet made as well: row 100 already stands at 100 times the collapsed
      // height, so the scroll range is right from the start.
      EXPECT_EQ(row->y(), i * c.Collapsed);
      // Rows below the view are not checked here, since those within a screen of the edge may or
      // may not be made by now.
      if (row->y() < shown) {
        ASSERT_TRUE(row->HasEntryFrame()) << "in view at the first paint";
        EXPECT_TRUE(row->EntryFrame()->isVisible());
        EXPECT_EQ(row->EntryFrame()->edSMCode->SelectedConcept()->GetText(),
                  "Condition " + std::to_string(i));
      }
    }
    TebHistoryEntryPanel* last = list.Row(kEntries - 1);
    EXPECT_FALSE(last->HasEntryFrame()) << "far out of view";

    // No events are processed after this, so the rows must be made during the scrolling itself,
    // not at a later paint.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    ASSERT_TRUE(last->HasEntryFrame()) << "scrolled into view";
    EXPECT_EQ(last->height(), c.Collapsed);
    EXPECT_EQ(last->y(), (kEntries - 1) * c.Collapsed);
    // The keyboard: a row, then its own controls, then the next row.
    TebHistoryEntryPanel* before = list.Row(kEntries - 2);
    ASSERT_TRUE(before->HasEntryFrame());
    before->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(before->hasFocus());
    // Each key press moves the focus, so the receiver is asked for again every time.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(before->EntryFrame()->isAncestorOf(QApplication::focusWidget()))
        << ClassOfFocus();
    // Walks through the row's controls without fixing their number. The limit of 20 ends the loop
    // should Tab never leave the row.
    for (int key = 0; key < 20 && before->EntryFrame()->isAncestorOf(QApplication::focusWidget());
         ++key)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The focus must arrive on the next row itself, before any of its controls. A frame made late
    // and left at the end of the tab order would fail here.
    EXPECT_EQ(QApplication::focusWidget(), last) << ClassOfFocus();

    // This includes the rows in the middle, which the jump from top to bottom never brought into
    // view.
    const TRef<ICENSnomedContextList> members = list.Members();
    ASSERT_EQ(members->GetCount(), kEntries);
    for (int i = 0; i < kEntries; ++i) {
      SCOPED_TRACE(i);
      const TRef<ISnomedContextObject> member = members->GetItem(i);
      EXPECT_EQ(member->GetFocusConcept()->GetIdentifier(), std::to_string(100000 + i));
      EXPECT_EQ(member->GetFocusConcept()->GetText(), "Condition " + std::to_string(i));
      EXPECT_EQ(member->GetFocusConceptTS(), std::to_string(1990 + i % 30));
      // Looks for the note inside the text, so whatever the notes control puts around it does not
      // matter.
      EXPECT_NE(member->GetNotes().find("Note " + std::to_string(i)), std::string::npos);
    }
    list.hide();
  }
}

// An identifier is the base path, a dot and the number of rows present when the row was added.
// With an empty base path the dot remains, giving ".0".
TEST_F(PastHistoryLists, RowsAreIdentifiedByTheCountBeforeThem) {
  const struct {
    const char* BasePath;
    std::vector<std::string> Ids;
  } cases[] = {
      {"", {".0", ".1", ".2"}},
      {"1.3", {"1.3.0", "1.3.1", "1.3.2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.BasePath);
    TfrPastIllnessList list;
    list.SetBasePath(c.BasePath);
    list.AddItem(nullptr);
    // The action and AddItem are mixed to show that both number the rows in the same way.
    list.actADD->trigger();
    list.AddItem(nullptr);
    EXPECT_EQ(list.ebControlGrid1->Panels(), c.Ids);
    // Not renumbered: a row added after a deletion counts the rows left.
    list.ebControlGrid1->SetItemIndex(0);
    list.actDelete->trigger();
    list.AddItem(nullptr);
    EXPECT_EQ(list.ebControlGrid1->Panels().back(), c.Ids[2]);
    EXPECT_EQ(list.ebControlGrid1->Panels().front(), c.Ids[1]);
  }
}

TEST_F(PastHistoryLists, MovesAreEnabledByTheSelectedRowAndKeepTheRows) {
  TfrPastHistoryList list;
  // Set before any row exists; each row added afterwards must pass it on to its concept control.
  list.SetTopLevelConcept(TsmTopLevelConcept::tlProcedure);
  const char* names[] = {"Appendicectomy", "Tonsillectomy", "Cholecystectomy"};
  for (const char* name : names) {
    TebHistoryEntryPanel* row = list.AddItem(nullptr);
    // All three share one identifier, so the order can be told from the text alone.
    row->EntryFrame()->edSMCode->SetSelectedConcept(Concept("80146002", name));
    EXPECT_EQ(row->EntryFrame()->edSMCode->TopLevelConcept(), TsmTopLevelConcept::tlProcedure);
  }
  const struct {
    int Selected;
    bool Delete, Up, Down;
  } cases[] = {
      {-1, false, false, false},
      {0, true, false, true},
      {1, true, true, true},
      {2, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Selected);
    list.ebControlGrid1->SetItemIndex(c.Selected);
    // Works out the enabling from the selection: nothing selected disables all three, the first
    // row cannot go up and the last cannot go down.
    list.UpdateActions();
    EXPECT_EQ(list.actDelete->isEnabled(), c.Delete);
    EXPECT_EQ(list.actMoveUp->isEnabled(), c.Up);
    EXPECT_EQ(list.actMoveDown->isEnabled(), c.Down);
  }

  // Joins each row's text with its identifier, which shows that the two travel together when a row
  // moves.
  const auto order = [&list] {
    std::string text;
    for (int i = 0; i < list.Count(); ++i) {
      TRef<IHL7CE> diagnosis;
      list.DiagnosisCode(i, diagnosis);
      text += diagnosis->GetText() + " " + list.ebControlGrid1->Panels()[i] + ";";
    }
    return text;
  };
  list.ebControlGrid1->SetItemIndex(0);
  list.UpdateActions();
  list.actMoveDown->trigger();
  EXPECT_EQ(order(), "Tonsillectomy .1;Appendicectomy .0;Cholecystectomy .2;");
  EXPECT_EQ(list.ebControlGrid1->ItemIndex(), 1) << "the moved row stays selected";
  // The rows are laid out again after the swap: the second starts where the first ends.
  EXPECT_EQ(list.Row(1)->y(), list.Row(0)->height());
  list.actMoveDown->trigger();
  EXPECT_EQ(order(), "Tonsillectomy .1;Cholecystectomy .2;Appendicectomy .0;");
  // The row has reached the bottom. The trigger itself refreshes the enabling, as UpdateActions is
  // not called again.
  EXPECT_FALSE(list.actMoveDown->isEnabled());
  list.actMoveUp->trigger();
  list.actMoveUp->trigger();
  EXPECT_EQ(order(), "Appendicectomy .0;Tonsillectomy .1;Cholecystectomy .2;");
  EXPECT_FALSE(list.actMoveUp->isEnabled());
  // Members follows the order on screen, so moving a row changes the order in which entries are
  // handed out.
  EXPECT_EQ(list.Members()->GetItem(2)->GetFocusConcept()->GetText(), "Cholecystectomy");
}

TEST_F(PastHistoryLists, ExpandShowsEveryEntrysNotesFromTheTop) {
  TfrPastIllnessList list;
  Activate(list);
  for (int i = 0; i < 8; ++i) list.AddItem(nullptr);
  QCoreApplication::processEvents();
  QScrollBar* bar = list.ebControlGrid1->verticalScrollBar();
  // Scrolled down first, so that a value of 0 afterwards comes from the action returning to the
  // top.
  bar->setValue(bar->maximum());
  list.actExpandAll->trigger();
  EXPECT_EQ(bar->value(), 0);
  for (int i = 0; i < list.Count(); ++i) {
    SCOPED_TRACE(i);
    TfrHistoryEntry* frame = list.Row(i)->EntryFrame();
    EXPECT_TRUE(frame->Expanded());
    EXPECT_FALSE(frame->edNotes->isHidden());
    EXPECT_FALSE(frame->lbNotes->isHidden());
    EXPECT_FALSE(frame->imgExpanded->isHidden());
    EXPECT_TRUE(frame->imgCollapsed->isHidden());
    EXPECT_EQ(list.Row(i)->height(), TfrPastIllness::kExpandedHeight);
    if (i > 0) {
      // The rows below must make room: with all expanded, row 3 starts at three times the expanded
      // height.
      EXPECT_EQ(list.Row(i)->y(), list.Row(i - 1)->y() + TfrPastIllness::kExpandedHeight);
    }
  }
  bar->setValue(bar->maximum());
  list.actCollapseAll->trigger();
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(list.Row(7)->height(), TfrPastIllness::kCollapsedHeight);
  EXPECT_TRUE(list.Row(7)->EntryFrame()->edNotes->isHidden());

  // The buttons show and hide the notes but leave Expanded as written.
  TfrHistoryEntry* frame = list.Row(0)->EntryFrame();
  // This button shows while the notes are closed, and clicking it opens them. Expanded still holds
  // the false written by the collapse action, so it does not tell whether the notes are visible.
  frame->imgCollapsed->click();
  EXPECT_FALSE(frame->edNotes->isHidden());
  EXPECT_EQ(frame->height(), TfrPastIllness::kExpandedHeight);
  EXPECT_FALSE(frame->Expanded());
  EXPECT_EQ(QApplication::focusWidget(), frame->edNotes);
  frame->imgExpanded->click();
  EXPECT_TRUE(frame->edNotes->isHidden());
  // Closing hides the control that had the focus, so the focus goes back to the concept.
  EXPECT_TRUE(frame->edSMCode->isAncestorOf(QApplication::focusWidget()));
}

// ---- Past procedures -------------------------------------------------------------------------

TEST_F(PastHistoryLists, AProcedureIsValidWithAConceptAndNoOrAReadableDate) {
  const struct {
    const char* Name;
    TRef<IHL7CE> SelectedConcept;
    const char* Typed;
    bool Valid;
    const char* Date;
  } cases[] = {
      {"no concept", nullptr, "", false, ""},
      {"identifier only", Concept("80146002", ""), "", false, ""},
      {"text only", Concept("", "Appendicectomy"), "", false, ""},
      {"no date", Concept("80146002", "Appendicectomy"), "", true, ""},
      {"a year", Concept("80146002", "Appendicectomy"), "2015", true, "2015"},
      {"a day", Concept("80146002", "Appendicectomy"), "13/6/2021", true, "20210613"},
      // What the edit cannot read stands in the way: it is not sent as no date.
      {"unreadable date", Concept("80146002", "Appendicectomy"), "31/2/2021", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TfrPastHistoryList list;
    // AddItem returns the common row type; the date edit is reached through the procedure's own
    // panel.
    auto* row = dynamic_cast<TebPastHistoryPanel*>(list.AddItem(nullptr));
    ASSERT_NE(row, nullptr);
    row->Frame()->edSMCode->SetSelectedConcept(c.SelectedConcept);
    Type(row->Frame()->edDate, c.Typed);
    EXPECT_EQ(row->isValid(), c.Valid);
    const TRef<ICENSnomedContextList> members = list.Members();
    ASSERT_EQ(members->GetCount(), c.Valid ? 1 : 0);
    if (!c.Valid) continue;
    const TRef<ISnomedContextObject> entry = members->GetItem(0);
    // The date keeps the precision typed: "2015" stays a year, while "13/6/2021" is read day first
    // and becomes "20210613".
    EXPECT_EQ(entry->GetFocusConceptTS(), c.Date);
    // A procedure has a single date, so the end, the active flag and the context stay empty,
    // though the context object itself is still there to be read.
    EXPECT_EQ(entry->GetFocusConceptEndTS(), "");
    EXPECT_FALSE(entry->GetisActiveProblem());
    EXPECT_EQ(entry->GetTemporalContext()->GetIdentifier(), "");
    EXPECT_EQ(entry->GetFocusConcept()->GetText(), "Appendicectomy");
  }
}

TEST_F(PastHistoryLists, AProcedureLoadsAnEntryAndCompletesItsOBX) {
  TfrPastHistoryList list;
  TRef<ISnomedContextObject> entry = MakeRef<TCENSnomedContextObject>();
  entry->ReadFromValues(Concept("80146002", "Appendicectomy"), "20150301", false, nullptr, nullptr,
                        nullptr, "Laparoscopic");
  list.AddItem(entry);
  list.AddItem(nullptr);
  auto* row = dynamic_cast<TebPastHistoryPanel*>(list.Row(0));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Frame()->edDate->HL7DateTime(), "20150301");
  std::string notes;
  EXPECT_TRUE(list.HaveNotes(0, notes));
  EXPECT_NE(notes.find("Laparoscopic"), std::string::npos) << notes;
  // The text still holds the first row's notes from the call above, so an empty result shows that
  // it is reset even when the answer is false.
  EXPECT_FALSE(list.HaveNotes(1, notes));
  EXPECT_EQ(notes, "");

  TRef<IOBX> obx = Supports<IOBX>(THL7ComboBase::SegmentFromString("OBX", "OBX|1|ST|x^y^L||text"));
  // Replaces the value type and the value and puts the procedure's date in OBX-14; the observation
  // identifier x^y^L is kept.
  list.CompleteValueOBX(0, obx);
  EXPECT_EQ(Supports<IHL7Segment>(obx)->GetSegmentString(),
            "OBX|1|CE|x^y^L||80146002^Appendicectomy^SCT|||||||||20150301");
  EXPECT_EQ(list.Members()->GetCount(), 1) << "the empty second row is left out";
  const TRef<ISnomedContextObject> item = list.RetrieveItem(0);
  EXPECT_NE(item, entry) << "a new entry on every call";
  EXPECT_EQ(item->GetFocusConceptTS(), "20150301");
  // Two rows exist, so 2 is the first index out of range. The empty row at index 1 still counts.
  EXPECT_THROW(list.RetrieveItem(2), Exception);
}

// ---- Past illnesses --------------------------------------------------------------------------

TEST_F(PastHistoryLists, TheDatesGiveTheTemporalContext) {
  TfrPastIllnessList list;
  auto* row = dynamic_cast<TebPastIllnessPanel*>(list.AddItem(nullptr));
  ASSERT_NE(row, nullptr);
  TfrPastIllness* frame = row->Frame();
  // The context follows from the dates and its controls are hidden, yet they hold the value that
  // TemporalContext returns.
  EXPECT_TRUE(frame->cbxTemporalContext->isHidden());
  EXPECT_TRUE(frame->lblTemporalContext->isHidden());
  // The steps share one row and build on each other, so their order matters: the third has a past
  // context because the start typed in the second is still there, and clearing that start leaves
  // the end alone.
  const struct {
    const char* Step;
    THL7DateEdit* Edit;
    const char* Typed;
    const char* Code;
    const char* Text;
  } steps[] = {
      {"new", nullptr, "", kAllTimesPastCode, "All times past"},
      {"start typed", frame->edStartDate, "2015", kCurrentSpecifiedCode, "Current - specified"},
      {"end typed", frame->edEndDate, "3/2016", kPastSpecifiedCode, "Past - specified"},
      {"start cleared", frame->edStartDate, "", kPastUnspecifiedCode, "Past - unspecified"},
      {"end cleared", frame->edEndDate, "", kAllTimesPastCode, "All times past"},
      {"unreadable start", frame->edStartDate, "2/30/2015", kAllTimesPastCode, "All times past"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Step);
    // The first step has no edit and looks at the row as it was added. A date that cannot be read
    // counts as none for the context, though it stays in the edit.
    if (s.Edit) Type(s.Edit, s.Typed);
    const TRef<IHL7CE> context = list.TemporalContext(0);
    EXPECT_EQ(context->GetIdentifier(), s.Code);
    EXPECT_EQ(context->GetText(), s.Text);
    EXPECT_EQ(context->GetNameOfCodingSystem(), "SCT");
  }
}

TEST_F(PastHistoryLists, AnIllnessIsValidWithDatesInOrderAndNoStartInTheFuture) {
  // Two years ahead, so the date is still in the future if the year turns while the test runs.
  const std::string future = YearsFromNow(2);
  const struct {
    const char* Name;
    TRef<IHL7CE> SelectedConcept;
    std::string Start;
    std::string End;
    bool Valid;
    std::string StartLeft;  // the start edit's text after the check: always as typed
    std::string Problem;    // what the row says is wrong
  } cases[] = {
      {"no dates", Concept("195967001", "Asthma"), "", "", true, "", ""},
      {"end before start", Concept("195967001", "Asthma"), "2015", "2010", false, "2015",
       "the end date is before the start date"},
      {"same year", Concept("195967001", "Asthma"), "2015", "2015", true, "2015", ""},
      {"in order", Concept("195967001", "Asthma"), "1/2/2010", "3/4/2015", true, "1/2/2010", ""},
      {"start only, past", Concept("195967001", "Asthma"), "2010", "", true, "2010", ""},
      {"start only, future", Concept("195967001", "Asthma"), future, "", false, future,
       "the start date is in the future"},
      {"end only, future", Concept("195967001", "Asthma"), "", future, true, "", ""},
      {"start not a date", Concept("195967001", "Asthma"), "31/2/2015", "", false, "31/2/2015",
       "the start date \"31/2/2015\" is not a date"},
      {"end not a date", Concept("195967001", "Asthma"), "2015", "31/2/2016", false, "2015",
       "the end date \"31/2/2016\" is not a date"},
      {"identifier only", Concept("195967001", ""), "2015", "2016", false, "2015",
       "no term was chosen"},
      {"no concept", nullptr, "", "", false, "", "no term was chosen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TfrPastIllnessList list;
    auto* row = dynamic_cast<TebPastIllnessPanel*>(list.AddItem(nullptr));
    ASSERT_NE(row, nullptr);
    TfrPastIllness* frame = row->Frame();
    frame->edSMCode->SetSelectedConcept(c.SelectedConcept);
    Type(frame->edStartDate, c.Start.c_str());
    Type(frame->edEndDate, c.End.c_str());
    // Equal dates are in order, since the end must not be before the start. The future rule is
    // about the start: an end two years ahead with no start is accepted.
    EXPECT_EQ(row->isValid(), c.Valid);
    // In these cases the text is empty exactly when the row is valid.
    EXPECT_EQ(row->Problem(), c.Problem);
    EXPECT_EQ(frame->edStartDate->text().toStdString(), c.StartLeft);
    EXPECT_EQ(frame->edEndDate->text().toStdString(), c.End) << "nothing typed is dropped";
    EXPECT_EQ(list.Members()->GetCount(), c.Valid ? 1 : 0);
  }
}

TEST_F(PastHistoryLists, OnlyTheCurrentContextsAreActiveProblems) {
  const struct {
    const char* Code;
    bool Active;
  } cases[] = {
      {kPastUnspecifiedCode, false}, {kPastSpecifiedCode, false},
      {kCurrentSpecifiedCode, true}, {kCurrentUnspecifiedCode, true},
      {kAllTimesPastCode, false},    {kRecentCode, false},
  };
  TfrPastIllnessList list;
  auto* row = dynamic_cast<TebPastIllnessPanel*>(list.AddItem(nullptr));
  ASSERT_NE(row, nullptr);
  // With a concept chosen the row is valid, so Members has an entry to look at below. No date is
  // typed, so none replaces the context set by hand.
  row->Frame()->edSMCode->SetSelectedConcept(Concept("195967001", "Asthma"));
  const TRef<IHL7CEList> choices = row->Frame()->cbxTemporalContext->CEItems();
  ASSERT_EQ(choices->GetCount(), 6);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Code);
    // Matched by code among the six.
    row->Frame()->cbxTemporalContext->SetCE(Concept(c.Code, ""));
    EXPECT_EQ(list.IsActiveProblem(0), c.Active);
    TRef<IHL7CE> diagnosis;
    // Starts as the opposite of what is expected, so the check fails if the call leaves it
    // unwritten.
    bool active = !c.Active;
    list.DiagnosisCode(0, diagnosis, active);
    EXPECT_EQ(active, c.Active);
    EXPECT_EQ(diagnosis->GetText(), "Asthma");
    // Handed out, an entry is never an active problem; its context goes with it.
    const TRef<ISnomedContextObject> entry = list.Members()->GetItem(0);
    EXPECT_FALSE(entry->GetisActiveProblem());
    EXPECT_EQ(entry->GetTemporalContext()->GetIdentifier(), c.Code);
  }
}

TEST_F(PastHistoryLists, AnIllnessLoadsItsDatesThenItsOwnContext) {
  TfrPastIllnessList list;
  TRef<ISnomedContextObject> entry = MakeRef<TCENSnomedContextObject>();
  // The two dates alone would give "Past - specified". The entry's own context must be applied
  // after them, or filling in the dates would overwrite it.
  entry->ReadFromValues(Concept("195967001", "Asthma"), "2010", "20150301", true, nullptr, nullptr,
                        Concept(kRecentCode, "Recent"), "Childhood asthma");
  list.AddItem(entry);
  TRef<ISnomedContextObject> other = MakeRef<TCENSnomedContextObject>();
  other->ReadFromValues(Concept("38341003", "Hypertension"), "2012", "", false, nullptr, nullptr,
                        Concept("L1", "Local context"), "");
  list.AddItem(other);

  std::string start, end;
  EXPECT_TRUE(list.HasDates(0, start, end));
  EXPECT_EQ(start, "2010");
  EXPECT_EQ(end, "20150301");
  EXPECT_EQ(list.StartDateTS(1), "2012");
  EXPECT_EQ(list.EndDateTS(1), "");
  EXPECT_EQ(list.TemporalContext(0)->GetText(), "Recent") << "not the dates' Past - specified";
  EXPECT_EQ(list.TemporalContext(1)->GetText(), "Local context") << "added, not in the six";
  std::string notes;
  EXPECT_TRUE(list.HaveNotes(0, notes));
  EXPECT_NE(notes.find("Childhood asthma"), std::string::npos) << notes;

  // The segment already has a date in OBX-14. Unlike a procedure, an illness fills in just the
  // value type and the value.
  TRef<IOBX> obx = Supports<IOBX>(
      THL7ComboBase::SegmentFromString("OBX", "OBX|1|ST|x^y^L||text|||||||||20200101"));
  list.CompleteValueOBX(0, obx);
  EXPECT_EQ(Supports<IHL7Segment>(obx)->GetSegmentString(),
            "OBX|1|CE|x^y^L||195967001^Asthma^SCT|||||||||20200101")
      << "OBX-14 untouched";

  const TRef<ICENSnomedContextList> members = list.Members();
  ASSERT_EQ(members->GetCount(), 2);
  const TRef<ISnomedContextObject> first = members->GetItem(0);
  EXPECT_EQ(first->GetFocusConceptTS(), "2010");
  EXPECT_EQ(first->GetFocusConceptEndTS(), "20150301");
  EXPECT_FALSE(first->GetisActiveProblem()) << "read as active, handed out as not";
  EXPECT_EQ(first->GetTemporalContext()->GetIdentifier(), kRecentCode);

  TfrPastIllnessList empty;
  empty.AddItem(nullptr);
  // Both strings still hold the first list's dates, so the empty result shows that the call clears
  // them when there are none.
  EXPECT_FALSE(empty.HasDates(0, start, end));
  EXPECT_EQ(start + end, "");
}

}  // namespace
}  // namespace halyard
