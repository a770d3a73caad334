// The compact patient frame over a caller's editing model: a chosen patient locks the fields,
// another surname unlocks and clears them and the caller's PID, "HOLD" and "NOTES" never open
// the patient editor, the contact checks on the home or business list, the mobile edit's keys,
// city completion and the surname checks.
#include "dialogs_ui/records/FraSmallPIDEditor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "controls_ui/HL7DTComboBox.h"
#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7EditControls.h"
#include "dialogs_ui/DataTypeEditorsTestSupport.h"
#include "dialogs_ui/DialogsLoopbackFixture.h"
#include "dialogs_ui/EditingModelDialogsUI.h"
#include "dialogs_ui/datatypes/FAddCXHealthFund.h"
#include "dialogs_ui/lookups/FPatLKU.h"
#include "dialogs_ui/records/PIDEditRules.h"
#include "ui/UiTestSupport.h"
#include "editing/HL7EditingModel.h"
#include "hl7/IPIDGen.h"
#include "hl7client/caches/DLookupTables.h"
#include "parsers/RegisterParsers.h"

namespace halyard {

namespace {

// Stands for a patient picked elsewhere, with a Medicare number in field 3, name in 5, birth date
// in 7, address in 11 and a private mobile in 13. The tests compare against its exact values, so a
// change here has to be followed there.
constexpr const char* kSmallPIDChosen =
    "PID|1||2123456701^^^AUSHIC^MC||SMITH^John^Q||19700102|M|||"
    "1 Main St^^SYDNEY^NSW^2000^AUS||0412345678^PRN^CP";

}  // namespace

// Binds a frame to the caller's own model and keeps two kinds of evidence: Events, the frame's
// callbacks in the order they fired, and EditorOpened, the number of times the patient editor was
// asked for.
class SmallPIDEditorTest : public TDataTypeEditorsTest {
 protected:
  void SetUp() override {
    TDataTypeEditorsTest::SetUp();
    SetHealthFundsSource([] { return std::string(); });
    SetEditingModelDialogs(CreateEditingModelDialogsUI());
    // The stub only counts and returns false, so no real editor stops a test. It captures the
    // fixture, which is why TearDown takes it out again.
    EditingModelDialogEntries().editPID = [this](THL7EditingModel&, bool, bool) {
      ++EditorOpened;
      return false;
    };
    Caller = std::make_unique<THL7EditingModel>();
    Frame = std::make_unique<TfraSmallPIDEditor>();
    // The callbacks are in place before the model is set, so anything raised while binding is
    // logged too. A test that compares Events clears it just before the step it looks at.
    Frame->OnPatientAssigned = [this](QObject*) { Events.push_back("assigned"); };
    Frame->OnFieldsCleared = [this](QObject*) { Events.push_back("cleared"); };
    Frame->OnFieldsEnabled = [this](QObject*) { Events.push_back("enabled"); };
    Frame->OnFieldsDisabled = [this](QObject*) { Events.push_back("disabled"); };
    Frame->SetHL7Model(Caller.get());
  }
  void TearDown() override {
    // The frame was given a bare pointer to the caller's model, so it goes before the model does.
    Frame.reset();
    Caller.reset();
    Holder.reset();
    EditingModelDialogEntries().editPID = nullptr;
    SetEditingModelDialogs(nullptr);
    SetHealthFundsSource(nullptr);
    TDataTypeEditorsTest::TearDown();
  }
  // Parses the text into a model of its own, so the chosen patient is not already the caller's PID
  // and the frame has to carry the values over. Holder is a member so that its model outlives the
  // call. A second call loads the same model again, so each result is used before the next is
  // asked for.
  TRef<IPID> Chosen(const char* text = kSmallPIDChosen) {
    if (!Holder) Holder = std::make_unique<THL7EditingModel>();
    Holder->SetPID_Text(text);
    return Holder->PID();
  }
  std::unique_ptr<THL7EditingModel> Caller;
  std::unique_ptr<TfraSmallPIDEditor> Frame;
  std::unique_ptr<THL7EditingModel> Holder;
  std::vector<std::string> Events;
  int EditorOpened = 0;
};

TEST_F(SmallPIDEditorTest, AChosenPatientFillsAndLocksTheFields) {
  Events.clear();
  Frame->AssignPatient(Chosen());
  EXPECT_EQ(Frame->edSurname->text().toStdString(), "SMITH");
  EXPECT_EQ(Frame->edFirstname->text().toStdString(), "John");
  EXPECT_EQ(Frame->edStreet->text().toStdString(), "1 Main St");
  EXPECT_EQ(Caller->PID()->GetPatient_Name(0)->GetFamilyName(), "SMITH");
  EXPECT_FALSE(Frame->FieldsEnabled());
  for (QLineEdit* edit :
       {static_cast<QLineEdit*>(Frame->edFirstname), static_cast<QLineEdit*>(Frame->edMedicare),
        static_cast<QLineEdit*>(Frame->edDOB)})
    EXPECT_TRUE(edit->isReadOnly());
  // Without alert checking the surname stays open for the next patient.
  EXPECT_FALSE(Frame->edSurname->isReadOnly());
  // While a patient is chosen the search button is withdrawn from the surname, and the alternative
  // action stays on offer.
  EXPECT_FALSE(Frame->edSurname->Button()->isVisible());
  EXPECT_TRUE(Frame->actSurnameAlternative->isVisible());
  // Only the end of the log is fixed here: "disabled" may come anywhere, but "assigned" has to be
  // last, when the fields are already filled and locked.
  EXPECT_NE(std::find(Events.begin(), Events.end(), "disabled"), Events.end());
  EXPECT_EQ(Events.back(), "assigned");
  // The frame is never shown in this test, so isVisible would be false whatever the label's state.
  // isHidden tells whether the label itself is hidden.
  EXPECT_TRUE(Frame->lblAlert->isHidden());

  Frame->SetCheckPatientAlerts(true);
  // The patient is assigned again because the surname's lock is checked for an assignment made
  // with alert checking already on.
  Frame->AssignPatient(Chosen());
  EXPECT_TRUE(Frame->edSurname->isReadOnly());
}

TEST_F(SmallPIDEditorTest, AnotherSurnameClearsEveryFieldAndTheCallersPatient) {
  Frame->AssignPatient(Chosen());
  Events.clear();
  Frame->edSurname->setText(QStringLiteral("BROWN"));
  EXPECT_TRUE(Frame->FieldsEnabled());
  for (QLineEdit* edit :
       {static_cast<QLineEdit*>(Frame->edFirstname), static_cast<QLineEdit*>(Frame->edMiddlename),
        static_cast<QLineEdit*>(Frame->edStreet), static_cast<QLineEdit*>(Frame->edMedicare),
        static_cast<QLineEdit*>(Frame->edMobilePhone), static_cast<QLineEdit*>(Frame->edDOB),
        static_cast<QLineEdit*>(Frame->edCity)}) {
    EXPECT_TRUE(edit->text().isEmpty()) << edit->text().toStdString();
    EXPECT_FALSE(edit->isReadOnly());
  }
  // The model is read as well as the fields: clearing only the fields would leave SMITH's Medicare
  // number, birth date and address in the caller's PID under the surname BROWN.
  const TRef<IPID> pid = Caller->PID();
  EXPECT_EQ(pid->GetPatient_Name(0)->GetGivenName(), "");
  EXPECT_EQ(pid->GetDate_Of_Birth(), "");
  EXPECT_EQ(pid->GetInternal_ID_Count(), 0);
  EXPECT_EQ(pid->GetPatient_Address_Count(), 0);
  // The order is part of the contract: the fields unlock, then clear, and "assigned" comes last
  // even though the patient is now an empty one.
  EXPECT_EQ(Events, (std::vector<std::string>{"enabled", "cleared", "assigned"}));
  // The same surname in other letters is no change; an empty one says cleared.
  Events.clear();
  // The trailing space is ignored as well as the case, so "brown " still equals BROWN and nothing
  // is raised.
  Frame->edSurname->setText(QStringLiteral("brown "));
  EXPECT_TRUE(Events.empty());
  // The fields are already open, so there is no second "enabled", and an empty surname brings no
  // "assigned".
  Frame->edSurname->setText(QString());
  EXPECT_EQ(Events, (std::vector<std::string>{"cleared"}));
}

TEST_F(SmallPIDEditorTest, HoldAndNotesNeverOpenThePatientEditor) {
  struct Case {
    const char* Surname;
    int Opened;
  };
  // The whole surname is compared, in any case: HOLDEN begins with HOLD and still opens the
  // editor.
  const Case cases[] = {{"HOLD", 0}, {"hold", 0}, {"Notes", 0}, {"SMITH", 1}, {"HOLDEN", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Surname);
    EditorOpened = 0;
    Frame->edSurname->setText(QString::fromUtf8(c.Surname));
    Frame->actSurnameAlternative->trigger();
    EXPECT_EQ(EditorOpened, c.Opened);
  }
}

TEST_F(SmallPIDEditorTest, ContactChecksNameTheRepeatedKindAndOpenTheEditor) {
  struct Case {
    const char* PID;
    std::vector<std::string> Boxes;
  };
  // A number's kind is the pair of its second and third components. In the last case NET^internet
  // and BPN^XX each occur twice and give one message apiece, while BPN^BP occurs once and gives
  // none. In the case with two addresses, the address message is the only one, although two PRN^CP
  // numbers are there too.
  const Case cases[] = {
      {"PID|1||||SMITH^John||19700102|M|||||0412345678^PRN^CP~0412000000^PRN^CP~"
       "0298765432^PRN^PH",
       {"This patient has more than one Private mobile number - please check this"}},
      // No home number: the business list is checked.
      {"PID|1||||SMITH^John||19700102|M||||||0298765432^WPN^PH~0298765433^WPN^PH",
       {"This patient has more than one Work phone number - please check this"}},
      // One home number: the business list is not looked at.
      {"PID|1||||SMITH^John||19700102|M|||||0298765432^PRN^PH|0298765432^WPN^PH~"
       "0298765433^WPN^PH",
       {}},
      {"PID|1||||SMITH^John||19700102|M|||1 Main St^^SYDNEY~2 High St^^PERTH||"
       "0412345678^PRN^CP~0412000000^PRN^CP",
       {kMoreThanOneAddress}},
      // Pairs count as written; the e-mail kind's equipment is named in any case.
      {"PID|1||||SMITH^John||19700102|M|||||x@y.au^NET^internet~z@y.au^NET^internet~"
       "0412^BPN^XX~0413^BPN^XX~0414^BPN^BP~w@y.au^NET^Internet",
       {"This patient has more than one Email address - please check this",
        "This patient has more than one Beeper number - please check this"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.PID);
    Boxes.clear();
    EditorOpened = 0;
    // CheckContactValidity gets the patient directly, without AssignPatient, so the surname is
    // typed in here. It must not be HOLD or NOTES, or the editor would stay shut and the count
    // below would be 0.
    Frame->edSurname->setText(QStringLiteral("SMITH"));
    Frame->CheckContactValidity(Chosen(c.PID));
    std::vector<std::string> shown;
    for (const auto& box : Boxes) shown.push_back(box.second);
    EXPECT_EQ(shown, c.Boxes);
    // The editor is asked for once per message, so the last case, with two messages, counts 2.
    EXPECT_EQ(EditorOpened, static_cast<int>(c.Boxes.size()));
  }
}

TEST_F(SmallPIDEditorTest, TheMobileEditTakesDigitsAndNormalisesOnReleasingCtrl) {
  struct Case {
    Qt::Key Key;
    const char* Text;
    bool Refused;
  };
  // Every printable character but a digit is refused; the control keys keep their meaning, so
  // Tab leaves the field for the next and Return and Escape reach the dialog.
  const Case cases[] = {{Qt::Key_5, "5", false},      {Qt::Key_0, "0", false},
                        {Qt::Key_9, "9", false},      {Qt::Key_A, "a", true},
                        {Qt::Key_Space, " ", true},   {Qt::Key_Plus, "+", true},
                        {Qt::Key_ParenLeft, "(", true}, {Qt::Key_Minus, "-", true},
                        {Qt::Key_unknown, "\xb2", true}, {Qt::Key_Backspace, "\b", false},
                        {Qt::Key_V, "\x16", false},   {Qt::Key_Left, "", false},
                        {Qt::Key_Tab, "\t", false},   {Qt::Key_Backtab, "\t", false},
                        {Qt::Key_Return, "\r", false}, {Qt::Key_Enter, "\r", false},
                        {Qt::Key_Escape, "\x1b", false}, {Qt::Key_Delete, "\x7f", false},
                        {Qt::Key_A, "\x01", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // The modifiers are left empty, so the text has to decide: Key_A with "a" is refused, while
    // Key_A with "\x01", the character Ctrl+A produces, passes. fromLatin1 keeps "\xb2" as one
    // character, a superscript two, which is not a decimal digit.
    QKeyEvent press(QEvent::KeyPress, c.Key, Qt::NoModifier, QString::fromLatin1(c.Text));
    EXPECT_EQ(Frame->MobileKey(press), c.Refused);
  }
  // Tab from the field reaches the next one.
  Frame->window()->show();
  Frame->window()->activateWindow();
  // Keyboard focus needs an active window, so the Tab check cannot start before this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(Frame->window()));
  Frame->edMobilePhone->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(Frame->edMobilePhone));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), static_cast<QWidget*>(Frame->edMobilePhone));
  // setText goes round the key filter, which is how brackets and spaces can be in the field at
  // all.
  Frame->edMobilePhone->setText(QStringLiteral("(04) 1234 5678"));
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
  // Letting go of Ctrl, as after a paste, strips the text to its digits and drops the leading
  // zero: "(04) 1234 5678" becomes 0412345678 and then 412345678.
  Frame->MobileKey(release);
  EXPECT_EQ(Frame->edMobilePhone->text().toStdString(), "412345678");
}

// With no patient chosen, Tab goes through every field once, in the order the rows read: top to
// bottom, and left to right within a row, as the fields lie on the screen.
TEST_F(SmallPIDEditorTest, TabReachesEveryFieldInReadingOrder) {
  QWidget* window = Frame->window();
  // The expected order is worked out from positions on the screen, so the size is fixed to keep
  // the rows where they are.
  window->resize(700, 260);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  // The reference: the fields the keyboard can reach, sorted by where they are.
  struct TPlace {
    QWidget* Field;
    QRect Where;
  };
  std::vector<TPlace> places;
  // An editable combo box holds a line edit of its own, which would count the same field twice,
  // and a widget with a focus proxy passes the focus on, so both are left out. Positions are
  // mapped to the window because fields in different containers have no common origin otherwise.
  for (QWidget* field : Frame->findChildren<QWidget*>())
    if ((field->focusPolicy() & Qt::TabFocus) && field->isVisibleTo(window) && field->isEnabled() &&
        !field->focusProxy() &&
        !qobject_cast<QComboBox*>(field->parentWidget()))
      places.push_back({field, QRect(field->mapTo(window, QPoint(0, 0)), field->size())});
  std::sort(places.begin(), places.end(),
            [](const TPlace& a, const TPlace& b) { return a.Where.center().y() < b.Where.center().y(); });
  // A row: the fields whose middles lie within the first one's height.
  std::vector<QWidget*> expected;
  // Each pass takes one row, starting from the highest field left. If that field spans y 10 to 33,
  // a field with its middle at 25 joins the row and one with its middle at 50 starts the next. The
  // first field always belongs to its own row, so end moves on and the loop finishes.
  for (std::size_t start = 0; start < places.size();) {
    std::size_t end = start;
    while (end < places.size() && places[end].Where.center().y() <= places[start].Where.bottom()) ++end;
    std::sort(places.begin() + static_cast<std::ptrdiff_t>(start),
              places.begin() + static_cast<std::ptrdiff_t>(end),
              [](const TPlace& a, const TPlace& b) { return a.Where.left() < b.Where.left(); });
    for (std::size_t at = start; at < end; ++at) expected.push_back(places[at].Field);
    start = end;
  }
  // This stops the test before the backward loop, where size() - 1 would wrap round on an empty
  // list.
  ASSERT_GE(expected.size(), 14u) << "surname to DVA";
  // The order written out by hand guards the computed one: a mistake in the sorting or the filter
  // would otherwise move the reference. edHealthFund is not in the list, so the test also fails if
  // Tab can reach it in this state.
  const std::vector<QWidget*> named = {Frame->edSurname, Frame->edFirstname, Frame->edMiddlename,
                                       Frame->edSex,     Frame->edStreet,    Frame->edDOB,
                                       Frame->edCity,    Frame->edState,     Frame->edPostcode,
                                       Frame->edCountry, Frame->edEmail,     Frame->edMobilePhone,
                                       Frame->edMedicare, Frame->edDVA};
  EXPECT_EQ(expected, named) << "the reference itself reads the rows";
  Frame->edSurname->setFocus();
  std::vector<QWidget*> reached = {QApplication::focusWidget()};
  for (std::size_t step = 1; step < expected.size(); ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    reached.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(reached, expected);
  // Shift+Tab goes back the same way.
  for (std::size_t step = expected.size() - 1; step > 0; --step) {
    // With 14 fields, step runs from 13 to 1, so the focus is expected on index 12 first and on
    // the surname, index 0, last.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), expected[step - 1]) << step;
  }
}

// F2 in the DVA number and the health fund opens their dialogs, as the button in the field does:
// the DVA number takes no typing, so the keyboard fills it only so.
TEST_F(SmallPIDEditorTest, F2OpensTheDialogOfTheDVANumberAndTheHealthFund) {
  for (QLineEdit* field : std::initializer_list<QLineEdit*>{Frame->edDVA, Frame->edHealthFund}) {
    SCOPED_TRACE(field == Frame->edDVA ? "DVA" : "health fund");
    std::string opened;
    // The answer is arranged before the key is sent, because a modal dialog holds up sendEvent
    // until it is closed.
    AnswerNextModal([&](QWidget& dialog) {
      opened = dialog.metaObject()->className();
      static_cast<QDialog&>(dialog).reject();
    });
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(field, &f2);
    EXPECT_EQ(opened, field == Frame->edDVA ? "halyard::TfrmAddCXDVACard"
                                            : "halyard::TfrmAddCXHealthFund");
    // An ignored key event would travel on to the parent widget; an accepted one ends at the
    // field.
    EXPECT_TRUE(f2.isAccepted());
  }
}

TEST_F(SmallPIDEditorTest, ACityFillsItsOnlyStateAndPostcode) {
  auto postcodes = MakeRef<TDataTypeFakePostCode>();
  // The first list holds the postcodes and the second the states.
  postcodes->Cities["SYDNEY"] = {{"2000"}, {"NSW"}};
  postcodes->Cities["RICHMOND"] = {{"3121", "2753", "7025"}, {"VIC", "NSW", "TAS"}};
  Frame->SetPostCodeService(postcodes);
  Frame->edCity->setText(QStringLiteral("SYDNEY"));
  // setText does not emit textEdited, so the signal is sent by hand to make the city count as
  // typed. CityExit then stands in for leaving the field.
  emit Frame->edCity->textEdited(Frame->edCity->text());
  Frame->CityExit();
  EXPECT_EQ(Frame->edState->currentText().toStdString(), "NSW");
  EXPECT_EQ(Frame->edPostcode->currentText().toStdString(), "2000");
  EXPECT_EQ(Caller->PID()->GetPatient_Address(0)->GetPostCode(), "2000");

  Frame->edCity->setText(QStringLiteral("RICHMOND"));
  emit Frame->edCity->textEdited(Frame->edCity->text());
  Frame->CityExit();
  EXPECT_EQ(Frame->edState->count(), 3);
  // The service gave VIC, NSW, TAS, but NSW comes first in the box, so the choices are sorted.
  // With several matches nothing is selected, neither state nor postcode.
  EXPECT_EQ(Frame->edState->itemText(0).toStdString(), "NSW");
  EXPECT_TRUE(Frame->edState->currentText().isEmpty());
  EXPECT_TRUE(Frame->edPostcode->currentText().isEmpty());

  // A city the service does not know leaves the state's choices and the typed postcode.
  Frame->edState->hidePopup();
  // The popup is closed and the selection dropped first, so the checks below see only what NOWHERE
  // causes and not what RICHMOND left behind.
  Frame->edState->setCurrentIndex(-1);
  Frame->edPostcode->setEditText(QStringLiteral("2753"));
  Frame->edCity->setText(QStringLiteral("NOWHERE"));
  emit Frame->edCity->textEdited(Frame->edCity->text());
  Frame->CityExit();
  EXPECT_EQ(Frame->edState->count(), 3);
  EXPECT_EQ(Frame->edPostcode->currentText().toStdString(), "2753");
  EXPECT_FALSE(Frame->edState->view()->isVisible()) << "no empty list dropped down";

  // A city that was not typed since entering the field asks nothing.
  const int calls = postcodes->Calls;
  // Entering the field forgets that the city was typed, so leaving it again must not raise the
  // service's call count.
  QFocusEvent focusIn(QEvent::FocusIn);
  QApplication::sendEvent(Frame->edCity, &focusIn);
  Frame->CityExit();
  EXPECT_EQ(postcodes->Calls, calls);
}

TEST_F(SmallPIDEditorTest, TheSurnameAndMedicareChecksGoToTheCallersHandler) {
  struct Case {
    const char* Surname;
    const char* Medicare;
    std::vector<std::string> Errors;
  };
  // By the Medicare check digit rule, the first eight digits 21234567 weighted 1, 3, 7, 9, 1, 3,
  // 7, 9 sum to 170, so the ninth digit must be 0. 2123456701 has it and 2123456791 does not. A
  // surname of one space counts as missing, and an empty Medicare number adds no error.
  const Case cases[] = {
      {"SMITH", "2123456701", {}},
      {" ", "", {kMustSupplySurname}},
      {"O'", "", {kSurnameBadEnd}},
      {"SMITH", "2123456791", {kMedicareNumberIsInvalid}},
  };
  TRzErrorHandler handler;
  Caller->SetErrorHandler(&handler);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Surname);
    // The surname goes in first, because changing it can clear the other fields.
    Frame->edSurname->setText(QString::fromUtf8(c.Surname));
    Frame->edMedicare->setText(QString::fromUtf8(c.Medicare));
    Frame->edDOB->setText(QStringLiteral("2/1/1970"));
    Caller->Validate(false);
    std::vector<std::string> errors;
    for (int index = 0; index < handler.ErrorCount(); ++index)
      errors.push_back(handler.GetError(index).ErrorText());
    // One handler serves all the cases and is not reset here, so the exact comparison also shows
    // that the errors of the case before are gone.
    EXPECT_EQ(errors, c.Errors);
  }
  // The handler is local and the caller's model lives until TearDown, so the model has to let go
  // of it first.
  Caller->SetErrorHandler(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The look-up against the loopback messaging server

class SmallPIDEditorLoopbackTest : public TDialogsLoopbackTest {
 protected:
  void SetUp() override {
    // Registered before the framework starts, so that its shut-down drops the service.
    RegisterLookupTables();
    TDialogsLoopbackTest::SetUp();
    RegisterParsers();
    SetHealthFundsSource([] { return std::string(); });
  }
  void TearDown() override {
    SetHealthFundsSource(nullptr);
    TDialogsLoopbackTest::TearDown();
  }
};

TEST_F(SmallPIDEditorLoopbackTest, TheSearchButtonLooksUpTheSurnameAndACancelLeavesTheFieldsOpen) {
  // The scripted answer to the query holds a single patient, so row 0 of the list below is John
  // Smith.
  Script("QRY",
         "MSH|^~\\&|SRV|FAC||C|20240601||ADR^A19|R1|P|2.3.1\rMSA|AA|1\r"
         "PID|1||2123456701^^^AUSHIC^MC||SMITH^John||19700102|M|||1 Main St^^SYDNEY^NSW^2000\r");
  // The model is declared before the frame, so the frame, which points to it, is destroyed first.
  THL7EditingModel caller;
  TfraSmallPIDEditor frame;
  frame.SetHL7Model(&caller);
  frame.edSurname->setText(QStringLiteral("SMI"));
  AnswerNextModal([](QWidget& shown) {
    // A cast to a reference throws if some other dialog appears, so the wrong dialog cannot pass
    // unnoticed.
    auto& dialog = dynamic_cast<TfrmPatLKU&>(shown);
    EXPECT_EQ(dialog.edSearch->text().toStdString(), "SMI");
    dialog.reject();
  });
  frame.edSurname->Button()->trigger();
  EXPECT_TRUE(frame.FieldsEnabled());
  EXPECT_EQ(caller.PID()->GetPatient_Name(0)->GetGivenName(), "");

  AnswerNextModal([](QWidget& shown) {
    auto& dialog = dynamic_cast<TfrmPatLKU&>(shown);
    bool done = false;
    // The signal is connected before the search starts, so its end cannot be missed. DialogsPump
    // keeps events running until the flag is set.
    QObject::connect(&dialog, &TfrmPatLKU::SearchDone, [&done] { done = true; });
    dialog.Search();
    ASSERT_TRUE(DialogsPump([&done] { return done; }));
    dialog.lvPatients->setCurrentItem(dialog.lvPatients->topLevelItem(0));
    dialog.Acceptform();
  });
  frame.edSurname->Button()->trigger();
  EXPECT_FALSE(frame.FieldsEnabled());
  EXPECT_EQ(frame.edFirstname->text().toStdString(), "John");
  EXPECT_EQ(caller.PID()->GetPatient_Name(0)->GetFamilyName(), "SMITH");
  EXPECT_EQ(caller.PID()->GetDate_Of_Birth(), "19700102");
  // The typed text goes out as the family name, the second component of QRD-8, with the identifier
  // before it left empty.
  EXPECT_EQ(DialogsField(Bodies().back(), "QRD", 8), "^SMI");
}

}  // namespace halyard
