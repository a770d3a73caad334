/*
 * Drives a concept look-up combo against a fake terminology server and checks what it searches,
 * shows and keeps. Text gets in as key clicks, which start the look-up timer, or through setText;
 * the tests then call the timer's tick, the count handler or DisplayLookup directly, so no test
 * waits out the two-second pause. The results are read back from the tree model, the popup window
 * and the server's call counters. A second fixture binds the same combo to a field of an HL7
 * message and runs its load, save and validation.
 */
#include "terminology_ui/SnomedLookupCombo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QThread>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TerminologyUiTestSupport.h"
#include "editing/HL7EditingModel.h"
#include "hl7/types/HL7Contrns.h"
#include "terminology/ebSMObjects.h"
#include "ui/ClientErrHnd.h"

namespace halyard {
namespace {

// Polls for up to about five seconds (500 passes of 10 ms), running the Qt event loop on each pass
// so that queued work can finish. The last call to done() catches a condition met during the final
// sleep.
bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 500; ++i) {
    QApplication::processEvents();
    if (done()) return true;
    QThread::msleep(10);
  }
  return done();
}

class TSnomedLookupComboTest : public TTerminologyUiTest {
 protected:
  // The combo is a Qt child of Form, yet both are held by a unique_ptr. The combo must go first:
  // deleting Form would delete its child too, and Combo would then free it a second time.
  void TearDown() override {
    Combo.reset();
    Form.reset();
    ReleaseSMCache();
    TTerminologyUiTest::TearDown();
  }
  std::vector<std::string> TopRows() {
    std::vector<std::string> rows;
    TSnomedTreeModel& model = Combo->Tree().Model();
    for (int i = 0; i < model.rowCount(); ++i)
      rows.push_back(model.data(model.index(i, 0), Qt::DisplayRole).toString().toStdString());
    return rows;
  }
  // Gives an empty string when no row is current, so a comparison with an identifier fails instead
  // of dereferencing null.
  std::string Current() {
    TRef<ISMConcept> current = Combo->Tree().Model().ConceptAt(Combo->Tree().currentIndex());
    return current ? current->ConceptID() : std::string();
  }
  void Key(QWidget& target, int key) {
    // sendEvent delivers the key at once to the given widget, whichever has the focus; the
    // processEvents afterwards runs whatever the key handler queued.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&target, &press);
    QApplication::processEvents();
  }
  std::unique_ptr<QWidget> Form = std::make_unique<QWidget>();
  std::unique_ptr<TSnomedLookupCombo> Combo = std::make_unique<TSnomedLookupCombo>(Form.get());
};

TEST_F(TSnomedLookupComboTest, FourCharactersAfterThePauseAreCountedAndDropTheTreeDown) {
  EXPECT_EQ(Combo->AutoLookupTimer().interval(), 2000);
  QTest::keyClicks(Combo.get(), "tes");
  ASSERT_TRUE(Combo->AutoLookupTimer().isActive());
  Combo->AutoLookupTick();
  EXPECT_EQ(Server->Calls("CONCEPT_SEARCH"), 0) << "three letters are not counted";
  EXPECT_TRUE(Combo->AutoLookupTimer().isActive()) << "it looks again later";
  // keyClicks adds to the text already there, so the three letters are removed before the longer
  // term is typed.
  Combo->setText("");
  QTest::keyClicks(Combo.get(), "test asthma");
  Combo->AutoLookupTick();
  ASSERT_TRUE(WaitUntil([&] { return Combo->IsOpen(); }));
  EXPECT_EQ(TopRows(), (std::vector<std::string>{"Test asthma", "Test severe asthma"}));
  EXPECT_EQ(Current(), "90009001") << "the first row is focused";
  EXPECT_EQ(Combo->PopupWindow()->width(), 400);
  // The count is taken once the tree is open, so the comparison below covers just the extra tick.
  const int counted = Server->Calls("CONCEPT_SEARCH");
  Combo->AutoLookupTick();
  EXPECT_EQ(Server->Calls("CONCEPT_SEARCH"), counted) << "not while the tree is down";
}

TEST_F(TSnomedLookupComboTest, CountsDecideWhatHappens) {
  QTest::keyClicks(Combo.get(), "test asthma");
  // The handler is fed counts directly to pin the limit: 101 results leave the tree closed and go
  // to the status panel, 100 open it, and 0 starts the timer again.
  Combo->SearchCounted(101);
  EXPECT_FALSE(Combo->IsOpen());
  const std::vector<std::string> texts = dynamic_cast<TStatusTexts&>(*Status).Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "0: Search returned 101 results") << "panel 0";
  // Typing has already started the timer. It is stopped here so that finding it active again
  // proves that the zero count restarted it.
  Combo->AutoLookupTimer().stop();
  Combo->SearchCounted(0);
  EXPECT_TRUE(Combo->AutoLookupTimer().isActive());
  Combo->SearchCounted(100);
  EXPECT_TRUE(Combo->IsOpen());
}

TEST_F(TSnomedLookupComboTest, EscapeClearsTypedTextButKeepsAChosenConcept) {
  QTest::keyClicks(Combo.get(), "test asthma");
  Combo->DisplayLookup();
  ASSERT_TRUE(Combo->IsOpen());
  // The key goes to the popup window and not to the combo, since it is the popup that handles
  // Escape while the tree is down.
  Key(*Combo->PopupWindow(), Qt::Key_Escape);
  EXPECT_FALSE(Combo->IsOpen());
  EXPECT_EQ(Combo->text().toStdString(), "");
  EXPECT_TRUE(Combo->AutoLookupTimer().isActive());

  Combo->SetNewCE(MakeRef<TDefaultCE>("90009001", "Test asthma", "SCT", "", "", ""));
  Combo->DisplayLookup();
  Key(*Combo->PopupWindow(), Qt::Key_Escape);
  EXPECT_EQ(Combo->text().toStdString(), "Test asthma");
  EXPECT_EQ(Combo->SelectedConcept()->GetIdentifier(), "90009001");
}

TEST_F(TSnomedLookupComboTest, ChoosingARowAndReopeningFocusesIt) {
  int chosen = 0;
  Combo->OnNewConcept = [&](QObject*) { ++chosen; };
  QTest::keyClicks(Combo.get(), "test asthma");
  Combo->DisplayLookup();
  TSnomedTreeModel& model = Combo->Tree().Model();
  // Row 1 is "Test severe asthma"; choosing a row other than the first shows that the current row
  // is taken and not a default.
  Combo->Tree().setCurrentIndex(model.index(1, 0));
  Key(*Combo->PopupWindow(), Qt::Key_Return);
  ASSERT_TRUE(WaitUntil([&] { return !Combo->IsOpen(); }));
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(Combo->SelectedConcept()->GetIdentifier(), "90010006");
  EXPECT_EQ(Combo->SelectedConcept()->GetNameOfCodingSystem(), "SCT");
  EXPECT_EQ(Combo->text().toStdString(), "Test severe asthma");

  Combo->setText("test asthma");  // by code: the concept stays
  Combo->DisplayLookup();
  EXPECT_EQ(Current(), "90010006");

  // A concept that is only below an unopened row: nothing is fetched to find it.
  Combo->SetNewCE(MakeRef<TDefaultCE>("90007004", "test heart", "SCT", "", "", ""));
  // The tree is still down from the step before; it is closed so that DisplayLookup opens it
  // afresh for the new concept.
  Combo->CloseLookup();
  ASSERT_TRUE(WaitUntil([&] { return !Combo->IsOpen(); }));
  const int children = Server->Calls("CHILDREN");
  Combo->DisplayLookup();
  // When the chosen concept is not among the loaded rows, the focus falls back to the first row,
  // or to none if there are no rows.
  EXPECT_EQ(Current(), TopRows().empty() ? "" : model.ConceptAt(model.index(0, 0))->ConceptID());
  EXPECT_EQ(Server->Calls("CHILDREN"), children);
  Combo->CloseLookup();
  ASSERT_TRUE(WaitUntil([&] { return !Combo->IsOpen(); }));

  Combo->SetNewCE(MakeRef<TDefaultCE>("90009001", "Test asthma", "SCT", "", "", ""));
  // A real key press, unlike setText above, counts as the user's edit: the "s" is appended to
  // "Test asthma" and the identifier is emptied.
  QTest::keyClick(Combo.get(), Qt::Key_S);
  EXPECT_EQ(Combo->SelectedConcept()->GetIdentifier(), "") << "typing drops the concept";
  EXPECT_EQ(Combo->text().toStdString(), "Test asthmas");
}

TEST_F(TSnomedLookupComboTest, ThePopupKeepsItsWidthAndFlipsAboveNearTheBottom) {
  const QRect work = Form->screen()->availableGeometry();
  Form->setGeometry(work.left() + 10, work.top() + 10, 300, 40);
  Combo->setGeometry(0, 0, 200, 24);
  Form->show();
  Combo->setText("test asthma");
  Combo->DisplayLookup();
  TSnomedTreePopup* popup = Combo->PopupWindow();
  EXPECT_GT(popup->y(), Combo->mapToGlobal(QPoint(0, 0)).y()) << "below the combo";
  // Stands for the user dragging the popup wider; the width is expected in DropDownWidth after
  // closing and again at the next opening.
  popup->resize(520, popup->height());
  Combo->CloseLookup();
  ASSERT_TRUE(WaitUntil([&] { return !Combo->IsOpen(); }));
  EXPECT_EQ(Combo->DropDownWidth(), 520);

  // With the form's top 60 pixels above the bottom of the work area and a combo 24 high, too
  // little room is left below for the tree.
  Form->move(work.left() + 10, work.bottom() - 60);
  QApplication::processEvents();
  Combo->setText("test asthma");
  Combo->DisplayLookup();
  EXPECT_EQ(popup->width(), 520);
  // QRect::bottom() is the last row inside the rectangle, so a popup ending right above a combo at
  // y = 700 has bottom 699; the + 1 also admits 700.
  EXPECT_LT(popup->geometry().bottom(), Combo->mapToGlobal(QPoint(0, 0)).y() + 1)
      << "above the combo";
  EXPECT_GE(popup->x(), work.left());
}

TEST_F(TSnomedLookupComboTest, RowsExpandIntoTheirChildren) {
  Combo->setText("test asthma");
  Combo->DisplayLookup();
  TSnomedTreeModel& model = Combo->Tree().Model();
  const QModelIndex asthma = model.index(0, 0);
  ASSERT_TRUE(model.hasChildren(asthma));
  Combo->Tree().expand(asthma);
  // Expanding may already have loaded the children, so they are fetched by hand only if the model
  // still offers to.
  if (model.canFetchMore(asthma)) model.fetchMore(asthma);
  ASSERT_EQ(model.rowCount(asthma), 1);
  EXPECT_EQ(model.data(model.index(0, 0, asthma), Qt::DisplayRole).toString().toStdString(),
            "Test severe asthma");
  EXPECT_FALSE(model.canFetchMore(asthma));
}

TEST_F(TSnomedLookupComboTest, AnIdentifierFindsThatConceptAlone) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"90009001", {"Test asthma"}},
      {"99999999", {}},
  };
  for (const auto& [id, rows] : cases) {
    SCOPED_TRACE(id);
    Combo->setText(id);
    Combo->DisplayLookup();
    EXPECT_EQ(TopRows(), rows);
    Combo->CloseLookup();
    WaitUntil([&] { return !Combo->IsOpen(); });
  }
}

class TSnomedLookupBindingTest : public TSnomedLookupComboTest {
 protected:
  void SetUp() override {
    TSnomedLookupComboTest::SetUp();
    Model = std::make_unique<THL7EditingModel>();
    Model->SetErrorHandler(&Errors);
    Combo->SetHL7Model(Model.get());
    Combo->SetHL7Segment(THL7SegmentType::sOBR);
    Combo->SetHL7Fieldname("Universal_Service_ID");
  }
  // The model was handed to the combo as a raw pointer, so the combo goes first. The base class
  // resets Combo again, which does nothing on an empty unique_ptr.
  void TearDown() override {
    Combo.reset();
    Model.reset();
    TSnomedLookupComboTest::TearDown();
  }
  std::vector<std::string> ErrorTexts() {
    std::vector<std::string> texts;
    for (int i = 0; i < Errors.ErrorCount(); ++i) {
      EXPECT_EQ(Errors.GetError(i).ErrorType(), etValidation);
      texts.push_back(Errors.GetError(i).ErrorText());
    }
    return texts;
  }
  std::unique_ptr<THL7EditingModel> Model;
  TRzErrorHandler Errors;
};

TEST_F(TSnomedLookupBindingTest, LoadSaveAndValidate) {
  struct TLoad {
    const char* OBR;
    const char* Shown;
    const char* Concept;
  };
  // The order matters, as the combo is shared by the rows. The third has a coding system other
  // than SCT: the prompt is shown, while the selected concept remains 90009001 from the second
  // row.
  const TLoad loads[] = {
      {"OBR|1||F0^FAC", "HL7 field unassigned", ""},
      {"OBR|1||F0^FAC|90009001^Test asthma^SCT", "Test asthma", "90009001"},
      {"OBR|1||F0^FAC|90010006^Test severe asthma^SNOMED-CT", "Type to search snomed",
       "90009001"},
  };
  for (const TLoad& c : loads) {
    SCOPED_TRACE(c.OBR);
    Model->SetOBR_Text(c.OBR);
    Combo->DoHL7Load();
    EXPECT_EQ(Combo->text().toStdString(), c.Shown);
    EXPECT_EQ(Combo->SelectedConcept()->GetIdentifier(), c.Concept);
  }

  Combo->SetNewCE(MakeRef<TDefaultCE>("90010006", "Test severe asthma", "SCT", "", "", ""));
  Combo->DoHL7Save();
  EXPECT_NE(Model->OBR_Text().find("90010006^Test severe asthma^SCT"), std::string::npos)
      << Model->OBR_Text();
  // An empty identifier and "-1" both mean no concept. Saving them leaves the field alone, so the
  // 90010006 written above must still be there.
  for (const char* skipped : {"", "-1"}) {
    Combo->SetNewCE(MakeRef<TDefaultCE>(skipped, "", "SCT", "", "", ""));
    Combo->DoHL7Save();
    EXPECT_NE(Model->OBR_Text().find("90010006"), std::string::npos) << "nothing written";
  }

  struct TValidate {
    const char* Id;
    bool NullAllowed;
    std::vector<std::string> Errors;
  };
  // A letter inside the identifier is an error of its own; an empty one or "-1" is an error unless
  // null is allowed.
  const TValidate validations[] = {
      {"90009001", false, {}},
      {"9000A001", false, {"SNOMED ident error 9000A001"}},
      {"", false, {"SNOMED field requires value"}},
      {"-1", false, {"SNOMED field requires value"}},
      {"", true, {}},
  };
  for (const TValidate& c : validations) {
    SCOPED_TRACE(c.Id);
    // The handler collects errors across the cases, so it is emptied before each validation.
    Errors.Clear();
    Combo->SetNullAllowed(c.NullAllowed);
    Combo->SetNewCE(MakeRef<TDefaultCE>(c.Id, "x", "SCT", "", "", ""));
    Combo->DoHL7Validation();
    EXPECT_EQ(ErrorTexts(), c.Errors);
  }
}

}  // namespace
}  // namespace halyard
