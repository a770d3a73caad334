// The free-form date edit over an editing model: typed text cut to the precision the field
// allows and checked against it, the keys that step and fill the date, the characters it lets
// through, and loaded values shown without their zone.
#include "controls_ui/HL7DateEdit.h"

#include <gtest/gtest.h>

#include <QTest>

#include "core/DateUtils.h"
#include "core/ScreenDates.h"
#include "ebobj/ebFrameUtil.h"
#include "editing/EditingTestSupport.h"
#include "core/SysUtils.h"
#include "hl7/types/HL7DateTime.h"
#include "parsers/DateEditParser.h"
#include "parsers/RegisterParsers.h"
#include "ui/ClientErrHnd.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

constexpr const char* kDateEditPID = "PID|1||123||SMITH^John||19700102+1000|F";

class DateEditTest : public TEditingTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    RegisterParsers();
    TEditingTest::SetUp();
    Model = std::make_unique<THL7EditingModel>();
    Model->SetPID_Text(kDateEditPID);
    Model->SetErrorHandler(&Errors);
  }
  void TearDown() override {
    Model.reset();
    TEditingTest::TearDown();
  }
  std::unique_ptr<THL7DateEdit> Bound() {
    auto edit = std::make_unique<THL7DateEdit>();
    edit->SetHL7Model(Model.get());
    edit->SetHL7Segment(THL7SegmentType::sPID);
    edit->SetHL7Fieldname("Date_Of_Birth");
    return edit;
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> texts;
    for (int i = 0; i < Errors.ErrorCount(); ++i) texts.push_back(Errors.GetError(i).ErrorText());
    return texts;
  }
  std::unique_ptr<THL7EditingModel> Model;
  TRzErrorHandler Errors;
};

}  // namespace

TEST_F(DateEditTest, TypedTextIsCutToThePrecisionAndChecked) {
  const struct {
    const char* maximum;
    const char* minimum;
    const char* typed;
    const char* value;
    std::vector<std::string> entries;
  } cases[] = {
      {"YYYYMMDD", "YYYYMMDD", "13/6/2021", "20210613", {}},
      {"YYYYMMDD", "YYYYMMDD", "13/6/2021 9:05", "20210613", {kDateTooPrecise}},
      {"YYYYMMDD", "YYYYMMDD", "6-2021", "202106", {kDateNotPrecise}},
      {"YYYYMMDDHHMM", "YYYYMMDD", "13/6/2021 9:05", "202106130905", {}},
      {"YYYYMMDD", "", "6-2021", "202106", {}},
      {"YYYYMMDD", "YYYYMMDD", "", "", {}},
      {"YYYYMMDD", "YYYYMMDD", "31/2/2021", "", {kInvalidDate, kDateNotPrecise}},
      {"YYYYMMDD", "YYYYMMDD", "Jan 15 2021", "20210115", {}},
  };
  for (const auto& c : cases) {
    auto edit = Bound();
    edit->SetHL7MaximumMask(c.maximum);
    edit->SetHL7MinimumMask(c.minimum);
    edit->setText(QStringLiteral("1"));  // so that an empty text is a change too
    edit->setText(QString::fromUtf8(c.typed));
    EXPECT_EQ(edit->HL7DateTime(), c.value) << c.typed;
    Errors.Clear();
    edit->DoHL7Validation();
    EXPECT_EQ(Entries(), c.entries) << c.typed << " " << c.maximum;
    // What is saved is the cut value.
    edit->DoHL7Save();
    EXPECT_EQ(Model->PID()->GetDate_Of_Birth(), c.value) << c.typed;
  }
}

TEST_F(DateEditTest, ALoadedValueIsShownWithoutItsZone) {
  auto edit = Bound();
  Model->Load();
  // The screen's one form: day and month with two digits, "/" between, 24-hour time.
  EXPECT_EQ(edit->text(), QStringLiteral("02/01/1970"));
  EXPECT_EQ(edit->HL7DateTime(), "19700102");
  EXPECT_FALSE(edit->ValueAltered());
  // The writer drops a trailing zone too, and a value it cannot show says so.
  edit->SetHL7DateTime("202106130905+1000");
  EXPECT_EQ(edit->text(), QStringLiteral("13/06/2021 09:05"));
  EXPECT_EQ(edit->HL7DateTime().substr(0, 8), "20210613") << "what is shown reads back";
  edit->SetHL7DateTime("20261231223815");
  EXPECT_EQ(edit->text(), QStringLiteral("31/12/2026 22:38"));
  edit->SetHL7DateTime("2021133");
  EXPECT_EQ(edit->text(), QString::fromUtf8(kInvalidDate));
}

TEST_F(DateEditTest, KeysStepAndFillTheDate) {
  auto edit = Bound();
  const std::string today = DateTimeToHL7Date(Date());
  edit->setText(QStringLiteral("13/6/2021"));
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* value;
  } steps[] = {
      {Qt::Key_Down, Qt::NoModifier, "20210614"},
      {Qt::Key_Up, Qt::ControlModifier, "20210607"},
      {Qt::Key_PageDown, Qt::NoModifier, "20210707"},
      {Qt::Key_PageDown, Qt::ControlModifier, "20220707"},
      {Qt::Key_PageUp, Qt::ControlModifier, "20210707"},
      {Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier, "20210707"},  // not a listed key
  };
  for (const auto& s : steps) {
    QTest::keyClick(edit.get(), s.key, s.modifiers);
    EXPECT_EQ(edit->HL7DateTime(), s.value) << s.key;
  }
  // Ctrl+Page Down keeps a month-and-year value at its precision.
  edit->setText(QStringLiteral("6-2021"));
  QTest::keyClick(edit.get(), Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(edit->HL7DateTime(), "202206");
  // Ctrl+Blank is today in the display format.
  QTest::keyClick(edit.get(), Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(edit->HL7DateTime(), today);
  EXPECT_EQ(edit->text().toStdString(), FormatHL7Date(today, ScreenDateFormat()));
  // Letters never reach the text; digits and separators do.
  edit->clear();
  QTest::keyClicks(edit.get(), QStringLiteral("1x3.0a6.2021"));
  EXPECT_EQ(edit->text(), QStringLiteral("13.06.2021"));
  // Pasted text is not filtered: month names are read by the grammar.
  edit->clear();
  edit->insert(QStringLiteral("March 3rd 2021"));
  EXPECT_EQ(edit->HL7DateTime(), "20210303");
}

TEST_F(DateEditTest, AChangeIsWrittenWhenTheEditIsLeft) {
  auto edit = Bound();
  Model->Load();
  edit->setText(QStringLiteral("5.6.2021"));
  EXPECT_EQ(Model->PID()->GetDate_Of_Birth(), "19700102+1000");
  QFocusEvent leave(QEvent::FocusOut);
  QCoreApplication::sendEvent(edit.get(), &leave);
  EXPECT_EQ(Model->PID()->GetDate_Of_Birth(), "20210605");
}

TEST_F(DateEditTest, ADateThatDoesNotExistIsRefusedWhenLeftAndKeptAsTyped) {
  const struct {
    const char* Typed;
    std::string Problem;
  } cases[] = {
      {"31/02/1980", "'31/02/1980' is not a valid date"},
      {"29/02/2023", "'29/02/2023' is not a valid date"},
      {"29/02/2024", ""},
      {"12/03/1980", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    THL7DateEdit edit;
    std::vector<QString> refused;
    QObject::connect(&edit, &THL7DateEdit::EntryRefused,
                     [&](const QString& problem) { refused.push_back(problem); });
    edit.setText(QString::fromUtf8(c.Typed));
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&edit, &leave);
    EXPECT_EQ(edit.EntryProblem(), c.Problem);
    EXPECT_EQ(edit.toolTip().toStdString(), c.Problem);
    EXPECT_EQ(edit.text(), QString::fromUtf8(c.Typed)) << "the text stays as typed";
    EXPECT_EQ(refused.size(), c.Problem.empty() ? 0u : 1u);
    // Correcting the text takes the mark away at once.
    edit.setText(QStringLiteral("12/03/1980"));
    EXPECT_EQ(edit.EntryProblem(), "");
  }
}

}  // namespace halyard

namespace halyard {
namespace {

// A text the grammar refuses is told in words which form to type, never the parser's own
// failure; where the date it meant is plain (the year first, the day before a month's name), the
// form shown is that date, and typed as shown it is taken as that date.
TEST_F(DateEditTest, ARefusedFormIsToldWhichFormToType) {
  const auto shortYear = [](const char* typed) { return Format(kDateEntryShortYear, {typed}); };
  const auto yearFirst = [](const char* typed, const char* form) {
    return Format(kDateEntryYearFirst, {typed, form});
  };
  const auto dayFirst = [](const char* typed, const char* form) {
    return Format(kDateEntryDayBeforeName, {typed, form});
  };
  const auto noForm = [](const char* typed) { return Format(kDateEntryNoForm, {typed}); };
  const struct {
    const char* Typed;
    std::string Problem;
    const char* Shown;   // the form the words show, "" when they show none
    const char* Meant;   // what that form is taken as
  } cases[] = {
      // Two-digit years, in every numeric form and beside a month's name.
      {"05/03/80", shortYear("05/03/80"), "", ""},
      {"5/3/80", shortYear("5/3/80"), "", ""},
      {"05.03.80", shortYear("05.03.80"), "", ""},
      {"05-03-80", shortYear("05-03-80"), "", ""},
      {"05/03/80 10:30", shortYear("05/03/80 10:30"), "", ""},
      {"3/80", shortYear("3/80"), "", ""},
      {"Mar 5 80", shortYear("Mar 5 80"), "", ""},
      {"5 Mar 80", shortYear("5 Mar 80"), "", ""},
      // The year first: the day-first form of the same date.
      {"1980-03-05", yearFirst("1980-03-05", "05/03/1980"), "05/03/1980", "19800305"},
      {"1980/3/5", yearFirst("1980/3/5", "5/3/1980"), "5/3/1980", "19800305"},
      {"1980.12.31", yearFirst("1980.12.31", "31/12/1980"), "31/12/1980", "19801231"},
      {"1980-03-05 14:30", yearFirst("1980-03-05 14:30", "05/03/1980 14:30"),
       "05/03/1980 14:30", "198003051430"},
      {"19800305", yearFirst("19800305", "05/03/1980"), "05/03/1980", "19800305"},
      {"2021-06", yearFirst("2021-06", "06/2021"), "06/2021", "202106"},
      // The day before a month's name: the month's name first.
      {"5 Mar 1980", dayFirst("5 Mar 1980", "Mar 5 1980"), "Mar 5 1980", "19800305"},
      {"5 March 1980", dayFirst("5 March 1980", "March 5 1980"), "March 5 1980", "19800305"},
      {"5th March 1980", dayFirst("5th March 1980", "March 5 1980"), "March 5 1980", "19800305"},
      {"05-Mar-1980", dayFirst("05-Mar-1980", "Mar 05 1980"), "Mar 05 1980", "19800305"},
      {"31 december 2020", dayFirst("31 december 2020", "december 31 2020"), "december 31 2020",
       "20201231"},
      // No form to show: the forms the grammar reads.
      {"hello", noForm("hello"), "", ""},
      {"5,3,1980", noForm("5,3,1980"), "", ""},
      {"Mar 5, 1980", noForm("Mar 5, 1980"), "", ""},
      {"32/13/1980", noForm("32/13/1980"), "", ""},
      {"1980-13-05", noForm("1980-13-05"), "", ""},
      {"6/13/2021", noForm("6/13/2021"), "", ""},
      // The calendar's and the clock's own refusals keep their words.
      {"31/02/1980", "'31/02/1980' is not a valid date", "", ""},
      {"05/03/1980 9:5", "'9:5' is not a valid time", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    THL7DateEdit edit;
    edit.SetHL7MaximumMask("YYYYMMDDHHMM");
    edit.setText(QString::fromUtf8(c.Typed));
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&edit, &leave);
    EXPECT_EQ(edit.EntryProblem(), c.Problem);
    const std::string tip = edit.toolTip().toStdString();
    EXPECT_EQ(tip, c.Problem);
    EXPECT_EQ(tip.find("SSYacc"), std::string::npos);
    EXPECT_EQ(tip.find("SyncErr"), std::string::npos);
    if (*c.Shown) {
      edit.setText(QString::fromUtf8(c.Shown));
      EXPECT_EQ(edit.HL7DateTime(), c.Meant);
      QCoreApplication::sendEvent(&edit, &leave);
      EXPECT_EQ(edit.EntryProblem(), "");
    }
  }
}

}  // namespace
}  // namespace halyard
