// The bound controls over an editing model: loads, write-backs on every change, reloads of the
// other controls of a field, saves and checks on the model's broadcasts, and the failures of one
// control that must not cost the others their values.
#include "controls_ui/HL7EditControls.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QEnterEvent>
#include <QImage>
#include <QSet>
#include <QTest>
#include <QTextCursor>

#include "collections/HDValue.h"
#include "editing/EditingTestSupport.h"
#include "editing/HL7FieldLink.h"
#include "hl7/types/HL7DateTime.h"
#include "support/TestHelpers.h"
#include "ui/ClientErrHnd.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// The checks below compare prefixes of this segment: the text up to and including the caret after
// SMITH is 18 characters, so a prefix of 22 ends just behind a four-letter given name.
constexpr const char* kBoundPID = "PID|1||123||SMITH^John||19700102|M|||||||||||||||||N";
constexpr const char* kBoundGiven = "Patients_Legal_Name.GivenName";

// Gives a test a fresh model filled with kBoundPID and an error list for that model to report
// into. The members from Bound on are public because the case table holds plain lambdas, which are
// not members of the fixture and reach it through their parameter.
class BoundControlsTest : public TEditingTest {
 protected:
  void SetUp() override {
    // Qt needs the application object before the first widget is constructed.
    EnsureApplication();
    TEditingTest::SetUp();
    Model = std::make_unique<THL7EditingModel>();
    Model->SetPID_Text(kBoundPID);
    // The model is handed the address of a member, so it must not outlive the fixture.
    Model->SetErrorHandler(&Errors);
  }
  void TearDown() override {
    // Destroyed here, while Errors still exists. Left to the destructor, the model would go after
    // Errors, because members are destroyed in the reverse of their declared order.
    Model.reset();
    TEditingTest::TearDown();
  }

 public:
  // Makes a control and ties it to a segment and field of the model. The value is brought in
  // afterwards by Model->Load() or the control's own DoHL7Load(). The caller owns the control and
  // should let it go before TearDown destroys the model; the tests do so by holding it in a local
  // variable.
  template <class C>
  std::unique_ptr<C> Bound(THL7SegmentType segment, const std::string& field) {
    auto control = std::make_unique<C>();
    control->SetHL7Model(Model.get());
    control->SetHL7Segment(segment);
    control->SetHL7Fieldname(field);
    return control;
  }
  std::unique_ptr<THL7EditingModel> Model;
  TRzErrorHandler Errors;
};

}  // namespace

// Runs the named cases one after another on a single fixture. A case keeps its controls in locals,
// so they are gone before the next case loads the model.
TEST_F(BoundControlsTest, EveryEdgeOfTheBindingHoldsItsValue) {
  const struct {
    const char* name;
    std::function<void(BoundControlsTest& t)> run;
  } cases[] = {
      {"two edits on one field: typing writes, the other reloads, the typist is not reloaded",
       [](BoundControlsTest& t) {
         auto first = t.Bound<THL7Edit>(THL7SegmentType::sPID, kBoundGiven);
         auto second = t.Bound<THL7Edit>(THL7SegmentType::sPID, kBoundGiven);
         t.Model->Load();
         EXPECT_EQ(first->text(), QStringLiteral("John"));
         first->setCursorPosition(4);
         QTest::keyClicks(first.get(), QStringLiteral("ny"));
         // Twenty-six characters cover the 18 before the given name, the six of Johnny and the two
         // bars behind it, so the new name is shown to end where the field does.
         EXPECT_EQ(t.Model->PID_Text().substr(0, 26), "PID|1||123||SMITH^Johnny||");
         EXPECT_EQ(second->text(), QStringLiteral("Johnny"));
         EXPECT_EQ(first->cursorPosition(), 6);  // a reload would have moved the caret
         // The reload also moves the text that ValueAltered compares with, so a control that
         // merely follows another one does not count as altered.
         EXPECT_FALSE(second->ValueAltered());
       }},
      {"sNone with handlers: the load handler's text, the save handler on every keystroke",
       [](BoundControlsTest& t) {
         // With sNone and no field name there is no place in the message to read or write, so the
         // two handlers are the control's whole source and target.
         auto edit = t.Bound<THL7Edit>(THL7SegmentType::sNone, "");
         std::vector<std::string> saved;
         edit->SetHL7Load([](QObject*, THL7EditingModel*, std::string& text) { text = "form"; });
         edit->SetHL7Save(
             [&](QObject*, THL7EditingModel*, std::string& text) { saved.push_back(text); });
         t.Model->Load();
         EXPECT_EQ(edit->text(), QStringLiteral("form"));
         // Drops anything the load itself may have passed to the save handler, so that the list
         // holds the keystrokes alone.
         saved.clear();
         // Moves the caret behind the text without selecting it, so the keys append to "form"
         // instead of replacing it.
         edit->end(false);
         QTest::keyClicks(edit.get(), QStringLiteral("s!"));
         EXPECT_EQ(saved, (std::vector<std::string>{"forms", "forms!"}));
       }},
      {"ValueAltered follows the text against the last load",
       [](BoundControlsTest& t) {
         auto edit = t.Bound<THL7Edit>(THL7SegmentType::sPID, kBoundGiven);
         t.Model->Load();
         EXPECT_FALSE(edit->ValueAltered());
         edit->end(false);
         QTest::keyClick(edit.get(), Qt::Key_X);
         EXPECT_TRUE(edit->ValueAltered());
         // Takes the text back to John. The flag clears because the texts are compared; a flag
         // that remembered the keystroke would stay set.
         QTest::keyClick(edit.get(), Qt::Key_Backspace);
         EXPECT_FALSE(edit->ValueAltered());
       }},
      {"loading a field another control changed writes it back once; the others stay",
       [](BoundControlsTest& t) {
         auto second = t.Bound<THL7Edit>(THL7SegmentType::sPID, kBoundGiven);
         auto third = t.Bound<THL7Edit>(THL7SegmentType::sPID, kBoundGiven);
         t.Model->Load();
         // A change made by code is written and passed on just as typing is.
         second->setText(QStringLiteral("Mary"));
         EXPECT_EQ(third->text(), QStringLiteral("Mary"));
         // Read after the write of Mary, so the one further edit counted below belongs to the load
         // of the first control, although the value it writes is the one already stored.
         const int edits = t.Model->EditCounter();
         auto first = t.Bound<THL7Edit>(THL7SegmentType::sPID, kBoundGiven);
         first->DoHL7Load();
         EXPECT_EQ(first->text(), QStringLiteral("Mary"));
         EXPECT_EQ(t.Model->EditCounter(), edits + 1);
         EXPECT_EQ(t.Model->PID_Text().substr(0, 22), "PID|1||123||SMITH^Mary");
       }},
      {"spin edit: -1 without a value, 0 for an empty or non-numeric field",
       [](BoundControlsTest& t) {
         // Bound to a segment but to no field, which is what -1 reports; a field that exists and
         // is empty reads as 0.
         auto unbound = t.Bound<THL7SpinEdit>(THL7SegmentType::sPID, "");
         auto order = t.Bound<THL7SpinEdit>(THL7SegmentType::sPID, "Birth_Order");
         t.Model->Load();
         EXPECT_EQ(unbound->Value(), -1);
         EXPECT_EQ(order->Value(), 0);
         // The x reaches Birth_Order as text that is no number, and the control reads it as 0
         // instead of raising.
         t.Model->SetPID_Text("PID|1||123||SMITH^John||||||||||||||||||||x");
         t.Model->Load();
         EXPECT_EQ(order->Value(), 0);
         order->SetValue(3);
         // The segment set above has no field beginning with 3, so finding one proves that the new
         // value was written.
         EXPECT_NE(t.Model->PID_Text().find("|3"), std::string::npos) << t.Model->PID_Text();
       }},
      {"date edit: 30 February is no date, a year alone is 1 January, a change is yyyymmdd",
       [](BoundControlsTest& t) {
         auto dob = t.Bound<THL7RzDateEdit>(THL7SegmentType::sPID, "Date_Of_Birth");
         t.Model->SetPID_Text("PID|1||123||SMITH^John||20230230");
         t.Model->Load();
         // The day is not rolled over into March: the control holds the null date, and its HL7
         // text is empty.
         EXPECT_EQ(dob->Date(), kHL7NullDate);
         EXPECT_EQ(dob->HL7Text(), "");
         t.Model->SetPID_Text("PID|1||123||SMITH^John||1984");
         t.Model->Load();
         EXPECT_EQ(dob->date(), QDate(1984, 1, 1));
         // The write replaces the field's year-only value with a full date, so 1984 becomes
         // 19840309 and the earlier precision is not kept.
         dob->setDate(QDate(1984, 3, 9));
         EXPECT_EQ(t.Model->PID_Text(), "PID|1||123||SMITH^John||19840309");
       }},
      {"check box V1 with an empty unchecked value; the checked value in other case unchecks",
       [](BoundControlsTest& t) {
         t.Model->SetPV1_Text("PV1|1|O");
         auto vip = t.Bound<THL7CheckBox>(THL7SegmentType::sPV1, "VIP_Indicator");
         vip->SetHL7CheckedValue("V1");
         vip->SetHL7UncheckedValueCanBeEmpty(true);
         // Read after the segment is set and before the load, so the difference counts just what
         // the load causes.
         const int edits = t.Model->EditCounter();
         t.Model->Load();
         EXPECT_FALSE(vip->isChecked());
         EXPECT_EQ(t.Model->EditCounter(), edits + 1);  // the empty unchecked value written
         vip->setChecked(true);
         EXPECT_NE(t.Model->PV1_Text().find("|V1"), std::string::npos);
         // The same letters in lower case: the comparison with the checked value is exact, so v1
         // does not tick the box.
         t.Model->SetPV1_Text("PV1|1|O||||||||||||||v1");
         t.Model->Load();
         EXPECT_FALSE(vip->isChecked());
         // Unchecked by the load, the box writes its (empty) unchecked value back.
         EXPECT_EQ(t.Model->PV1_Text().find("|v1"), std::string::npos) << t.Model->PV1_Text();
       }},
      {"check box without a field name raises when clicked",
       [](BoundControlsTest& t) {
         auto box = t.Bound<THL7CheckBox>(THL7SegmentType::sPID, "");
         // The failure reaches the caller of click(), and the tick is not rolled back. The box
         // stays checked and marked as changed, so what the user chose is still known.
         ExpectRaises<EHL7FailedMethod>([&] { box->click(); }, "Failed to Save Checkbox value");
         EXPECT_TRUE(box->isChecked());
         EXPECT_TRUE(box->Changed());
       }},
      {"HD edit: typed text is emptied on leaving and writes an empty HD; HD shows its namespace",
       [](BoundControlsTest& t) {
         t.Model->SetMSH_Text("MSH|^~\\&|APP^1.2.3^ISO");
         auto app = t.Bound<THL7HDButtonEdit>(THL7SegmentType::sMSH, "Sending_Application");
         t.Model->Load();
         EXPECT_EQ(app->text(), QStringLiteral("APP"));
         EXPECT_EQ(app->HD()->GetUniversalID(), "1.2.3");
         app->setText(QStringLiteral("typed"));
         // Sending the event directly leaves the edit as the Tab key would, without a shown window
         // or real keyboard focus.
         QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
         QCoreApplication::sendEvent(app.get(), &leave);
         // Free text carries no universal ID, so the control does not turn it into a namespace. It
         // clears both its text and its HD, and the model loses the old application with them.
         EXPECT_EQ(app->text(), QString());
         EXPECT_EQ(app->HD()->GetUniversalID(), "");
         EXPECT_EQ(t.Model->MSH_Text().find("APP"), std::string::npos) << t.Model->MSH_Text();
         EXPECT_EQ(t.Model->MSH_Text().find("1.2.3"), std::string::npos);
         TRef<IHL7HD> hd = MakeRef<TDefaultHD>();
         hd->SetNameSpaceID("LAB");
         hd->SetUniversalID("9.9");
         hd->SetUniversalIDType("ISO");
         app->SetHD(hd);
         EXPECT_EQ(app->text(), QStringLiteral("LAB"));
         // The expected text is 20 characters long and 21 are taken, so the comparison also shows
         // that nothing follows ISO.
         EXPECT_EQ(t.Model->MSH_Text().substr(0, 21), "MSH|^~\\&|LAB^9.9^ISO");
         // The same namespace under another universal ID is written too.
         hd->SetUniversalID("7.7");
         // The shown text is LAB both before and after, so a write that depended on the text
         // changing would miss this one.
         app->SetHD(hd);
         EXPECT_EQ(t.Model->MSH_Text().substr(0, 21), "MSH|^~\\&|LAB^7.7^ISO");
       }},
      {"HD edit button: the installed editor edits a copy, OK writes it, Cancel changes nothing",
       [](BoundControlsTest& t) {
         t.Model->SetMSH_Text("MSH|^~\\&|APP^1.2.3^ISO");
         auto app = t.Bound<THL7HDButtonEdit>(THL7SegmentType::sMSH, "Sending_Application");
         t.Model->Load();
         // Without an editor there is nothing to open, and the call reports false as a cancelled
         // edit does.
         EXPECT_FALSE(app->EditHD());  // no editor installed
         bool accept = false;
         std::string seen;
         // The lambda refers to locals of this case, so it has to be taken out again before they
         // go out of scope.
         SetHDEditor([&](const TRef<IHL7HD>& hd, bool facility, bool authority) {
           seen = hd->GetNameSpaceID() + "^" + hd->GetUniversalID() + (facility ? "|F" : "") +
                  (authority ? "|A" : "");
           // The editor gets an object of its own. That is why the NEW it sets is lost when it
           // returns false: the control's HD still says APP.
           EXPECT_NE(hd.get(), app->HD().get());
           hd->SetNameSpaceID("NEW");
           return accept;
         });
         app->Button()->trigger();
         EXPECT_EQ(seen, "APP^1.2.3|F|A");
         EXPECT_EQ(app->text(), QStringLiteral("APP"));
         EXPECT_EQ(app->HD()->GetNameSpaceID(), "APP");
         accept = true;
         EXPECT_TRUE(app->EditHD());
         EXPECT_EQ(app->text(), QStringLiteral("NEW"));
         EXPECT_EQ(t.Model->MSH_Text().substr(0, 22), "MSH|^~\\&|NEW^1.2.3^ISO");
         SetHDEditor(nullptr);
       }},
      {"rich text carrying the report: an empty RTF loads empty, every SAVE rebuilds",
       [](BoundControlsTest& t) {
         auto report = t.Bound<THL7RichText>(THL7SegmentType::sNone, "");
         report->SetMasterRTF(true);
         t.Model->SetRTF("");
         t.Model->Load();
         EXPECT_TRUE(report->toPlainText().isEmpty());
         report->setPlainText(QStringLiteral("Dear colleague"));
         // With the stored RTF emptied and an old letter in the report, the text found after
         // Save() can come from the editor alone.
         t.Model->SetRTF("");
         t.Model->SetSimpleOBXString("old letter");
         t.Model->Save();
         EXPECT_NE(t.Model->RTF().find("Dear colleague"), std::string::npos);
         // The report is rebuilt from it: the letter's text is the editor's.
         EXPECT_EQ(t.Model->SimpleOBXString().rfind("Dear colleague", 0), 0u)
             << t.Model->SimpleOBXString();
         // Emptied a second time with no typing in between, which shows that Save() rebuilds the
         // RTF even for an unchanged editor.
         t.Model->SetRTF("");
         t.Model->Save();  // nothing typed since
         EXPECT_NE(t.Model->RTF().find("Dear colleague"), std::string::npos);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts back the patient a former case may have replaced. The MSH and PV1 segments are not
    // reset, so a case that needs one sets its own.
    Model->SetPID_Text(kBoundPID);
    c.run(*this);
  }
}

TEST_F(BoundControlsTest, ARichEditSavesItsWholeTextAndKeepsTheSelection) {
  Model->SetOBXSimple_Text("OBX|1|FT|||old");
  auto edit = Bound<THL7RichEdit>(THL7SegmentType::sOBX, "Freetext_value");
  Model->Load();
  edit->clear();
  QTest::keyClicks(edit.get(), QStringLiteral("first second"));
  QTextCursor cursor = edit->textCursor();
  // "first " takes positions 0 to 5, so 6 to 12 selects "second".
  cursor.setPosition(6);
  cursor.setPosition(12, QTextCursor::KeepAnchor);
  edit->setTextCursor(cursor);
  // Puts the old value back after the typing, so the text read below must have been written by the
  // change of weight.
  Model->SetOBXSimple_Text("OBX|1|FT|||old");
  edit->setFontWeight(QFont::Bold);  // a change while text is selected saves at once
  const std::string stored = Model->SimpleOBXString();
  // The unselected "first " is stored too, with the bold word between the highlight marks: a save
  // that read the selection would store "second" alone.
  EXPECT_NE(stored.find("first \x02"
                        "second\x03"),
            std::string::npos)
      << stored;
  EXPECT_EQ(edit->textCursor().selectionStart(), 6);
  EXPECT_EQ(edit->textCursor().selectionEnd(), 12);
}

TEST_F(BoundControlsTest, AControlThatFailsDuringABroadcastCostsTheOthersNothing) {
  auto first = Bound<THL7Edit>(THL7SegmentType::sPID, "Patients_Legal_Name.FamilyName");
  auto failing = Bound<THL7Edit>(THL7SegmentType::sNone, "");
  auto last = Bound<THL7Edit>(THL7SegmentType::sPID, kBoundGiven);
  Model->Load();
  // Installed after the load, so that the failure belongs to saving.
  failing->SetHL7Save([](QObject*, THL7EditingModel*, std::string&) {
    throw EQDException("the form's store is read-only");
  });
  // Values typed while the controls were not listening, written by the broadcast.
  first->FieldLink().SetModel(nullptr);
  // With its link cut off a control keeps what is typed without writing it, which leaves both
  // values for the broadcast to store.
  last->FieldLink().SetModel(nullptr);
  first->setText(QStringLiteral("JONES"));
  last->setText(QStringLiteral("Mary"));
  EXPECT_THROW(failing->setText(QStringLiteral("x")), EQDException);  // the user's change
  first->SetHL7Model(Model.get());
  last->SetHL7Model(Model.get());
  // The same failure does not come out of Save(), and the controls bound before and after the
  // failing one are both written.
  Model->Save();
  EXPECT_EQ(Model->PID_Text().substr(0, 22), "PID|1||123||JONES^Mary");
  // The value was not stored, so the control must go on counting as changed.
  EXPECT_TRUE(failing->Changed());
  // The model's check clears the handler, asks every control and, being critical, refuses.
  Errors.Add("stale", etWarning);
  EXPECT_FALSE(Model->ValidateNonVisual(true, false));
  ASSERT_EQ(Errors.ErrorCount(), 1);
  // Nothing stands between "of" and the colon because this control has no field name to report.
  EXPECT_EQ(Errors.GetError(0).ErrorText(),
            "Could not store the value of : the form's store is read-only");
  EXPECT_EQ(Errors.GetError(0).ErrorType(), etCritical);
}

namespace {

// Renders the widget into an image, without a window on the screen, and collects the colours found
// in it. The top byte is set to full opacity so that the values compare equal to those qRgb()
// makes.
QSet<QRgb> PaintedColours(QWidget& widget) {
  const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y) | 0xFF000000u);
  return colours;
}

}  // namespace

// The box is painted in its own frame, check-mark and hot-track colours, read back from the
// grabbed pixels: red 28 green 81 blue 128, red 33 green 161 blue 33, red 255 green 199 blue 60.
TEST(BoundCheckBoxLook, TheBoxIsPaintedInItsFrameHighlightAndHotTrackColours) {
  EnsureApplication();
  const QRgb frame = qRgb(28, 81, 128);
  const QRgb mark = qRgb(33, 161, 33);
  const QRgb hot = qRgb(255, 199, 60);
  const QRgb custom = qRgb(0x12, 0x34, 0x56);
  struct Case {
    const char* name;
    bool checked, mouseOver, hotTrack, enabled, customFrame;
    std::vector<QRgb> shown, notShown;
  };
  // Hot tracking replaces the frame colour but leaves the check mark. A disabled box shows none of
  // the three colours, even when checked and under the mouse.
  const std::vector<Case> cases = {
      {"unchecked", false, false, true, true, false, {frame}, {mark, hot}},
      {"checked", true, false, true, true, false, {frame, mark}, {hot}},
      {"unchecked under the mouse", false, true, true, true, false, {hot}, {frame, mark}},
      {"checked under the mouse", true, true, true, true, false, {hot, mark}, {frame}},
      {"hot tracking off", true, true, false, true, false, {frame, mark}, {hot}},
      {"disabled", true, true, true, false, false, {}, {frame, mark, hot}},
      {"frame colour set by the form", false, false, true, true, true, {custom}, {frame}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    THL7CheckBox box;
    box.setText(QStringLiteral("Confidential"));
    box.resize(box.sizeHint());
    box.setChecked(c.checked);
    box.SetHotTrack(c.hotTrack);
    box.setEnabled(c.enabled);
    // The number holds red in its lowest byte: 0x563412 is red 0x12, green 0x34 and blue 0x56, the
    // custom colour above.
    if (c.customFrame) box.SetFrameColor(0x563412);
    if (c.mouseOver) {
      // The widget is not shown, so no real pointer can enter it; the event is made by hand.
      QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
      QApplication::sendEvent(&box, &enter);
    }
    EXPECT_EQ(box.HotTracking(), c.mouseOver && c.hotTrack && c.enabled);
    const QSet<QRgb> colours = PaintedColours(box);
    for (QRgb colour : c.shown) EXPECT_TRUE(colours.contains(colour)) << std::hex << colour;
    for (QRgb colour : c.notShown) EXPECT_FALSE(colours.contains(colour)) << std::hex << colour;
  }
  // Leaving must undo entering: the hot state ends and the ordinary frame colour is painted again.
  THL7CheckBox box;
  box.resize(box.sizeHint());
  QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
  QApplication::sendEvent(&box, &enter);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&box, &leave);
  EXPECT_FALSE(box.HotTracking());
  EXPECT_TRUE(PaintedColours(box).contains(frame));
}

}  // namespace halyard
