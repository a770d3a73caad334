/*
 * Turns freely typed dates into HL7 TS text and back, and moves them between the edit and a model
 * field. The text in the edit is the state: HL7DateTime parses it anew at each call through
 * Convert, and SetHL7DateTime writes it in the screen's form, so day and month steps and the
 * calendar go through these two. Leaving the edit or pressing Enter runs CheckEntry, which marks
 * text that cannot be read; leaving it also saves. Each text change sets FChanged, without which
 * DoHL7Save writes nothing, so a load has to clear it after setting the text.
 */
#include "controls_ui/HL7DateEdit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLocale>
#include <QStyle>
#include <QTimer>
#include <QToolTip>

#include "core/DateUtils.h"
#include "core/ScreenDates.h"
#include "core/SysUtils.h"
#include "core/Exception.h"
#include "ebobj/ebFrameUtil.h"
#include "editing/HL7EditingModel.h"
#include "editing/HL7FieldLink.h"
#include "hl7/types/HL7DateTime.h"
#include "parsers/DateEditParser.h"
#include "ui/ClientErrHnd.h"
#include "ui/PlainText.h"

namespace halyard {
namespace {


// The calendar button's picture, decoded once per style: forms with many date edits (history
// lists of hundreds of rows) would otherwise decode the style's PNG for every edit. The cache
// lives on the style, so it goes with it.
QIcon CalendarButtonIcon(QStyle* style) {
  static constexpr const char* kCalendarIconProperty = "halyardCalendarButtonIcon";
  const QVariant cached = style->property(kCalendarIconProperty);
  // A property that was never set comes back as an invalid QVariant, which does not convert to
  // QIcon, so the first call for a style goes on to fetch the icon.
  if (cached.canConvert<QIcon>()) return cached.value<QIcon>();
  const QIcon icon = style->standardIcon(QStyle::SP_FileDialogDetailedView);
  style->setProperty(kCalendarIconProperty, QVariant::fromValue(icon));
  return icon;
}

// Takes the first character of the short date pattern that is not a letter: '/' from "dd/MM/yyyy",
// '.' from "d.M.yy". A pattern of letters alone gives '/'.
QChar LocaleDateSeparator() {
  const QString format = QLocale().dateFormat(QLocale::ShortFormat);
  for (QChar c : format)
    if (!c.isLetter()) return c;
  return QLatin1Char('/');
}

}  // namespace

THL7DateEdit::THL7DateEdit(QWidget* parent)
    : QLineEdit(parent),
      THL7ControlBinding(*this, {THL7DataType::dtHL7DT, THL7DataType::dtHL7TS,
                                 THL7DataType::dtHL7DTM}) {
  // Aligned as the forms' other fields are.
  setAlignment(Qt::AlignLeft);
  setFrame(true);
  FButton = addAction(CalendarButtonIcon(style()), QLineEdit::TrailingPosition);
  connect(FButton, &QAction::triggered, this, [this] { DropDownCalendar(); });
  connect(this, &QLineEdit::textChanged, this, [this] {
    // textChanged also fires for setText, so values set by the arrow keys or the calendar count as
    // changes just as typing does.
    FChanged = true;
    // A refused text being corrected is no longer marked; it is read again when it is left.
    if (!FEntryProblem.empty()) ShowEntryProblem(std::string());
  });
  connect(this, &QLineEdit::returnPressed, this, [this] { CheckEntry(); });
}

THL7DateEdit* THL7DateEdit::CreateConfigured(QWidget* parent) {
  auto* edit = new THL7DateEdit(parent);
  // The constructor admits DTM as well; this narrows the field types afterwards.
  edit->FieldLink().SetDataTypes({THL7DataType::dtHL7DT, THL7DataType::dtHL7TS});
  return edit;
}

// Either returns true with `ts` filled, or false with `ts` empty, even if the parser had written
// part of it before failing. An Exception counts as text that cannot be read; anything else, such
// as std::bad_alloc, passes through to the caller.
bool THL7DateEdit::Convert(const std::string& text, std::string& ts, std::string* error) {
  std::string reason;
  ts.clear();
  try {
    if (CreateDateEditParser()->DateStringToHL7TS(text, ts, reason)) return true;
  } catch (const Exception& e) {
    reason = e.Message();
  }
  ts.clear();
  if (!error) return false;
  // The checks of the calendar and the clock speak for themselves; the grammar's own failure
  // ("SyncErr", an invalid token) says nothing a user can act on, so the entry is told which
  // form to type.
  const std::string timeEnd = Format(kInvalidTimeFormat, {std::string()}).substr(1);
  const bool own = reason == Format(kInvalidDateFormat, {text}) ||
                   (reason.size() > timeEnd.size() && reason.front() == '\'' &&
                    reason.compare(reason.size() - timeEnd.size(), timeEnd.size(), timeEnd) == 0);
  *error = own ? reason : DateEntryAdvice(text);
  return false;
}

// Blanks alone count as nothing typed. An empty entry is accepted and also removes the mark of an
// earlier refusal.
bool THL7DateEdit::CheckEntry() {
  const std::string typed = text().trimmed().toStdString();
  std::string ts;
  std::string problem;
  if (!typed.empty() && !Convert(typed, ts, &problem)) {
    ShowEntryProblem(problem);
    emit EntryRefused(QString::fromStdString(problem));
    return false;
  }
  ShowEntryProblem(std::string());
  return true;
}

void THL7DateEdit::ShowEntryProblem(const std::string& problem) {
  FEntryProblem = problem;
  setToolTip(AsPlainText(QString::fromStdString(problem)));
  // Marked in the style's own words: the text keeps its colours, the frame turns red.
  setStyleSheet(problem.empty() ? QString() : QStringLiteral("QLineEdit { border: 2px solid #c00000; }"));
  // Shown at once, once the focus has settled (a focus change hides tool tips).
  if (!problem.empty() && isVisible())
    QTimer::singleShot(0, this, [this] {
      // The text may have been corrected before the timer fires, so the current FEntryProblem is
      // read here instead of a captured copy. With `this` as the timer's context, the call is
      // dropped if the edit is destroyed first.
      if (!FEntryProblem.empty()) QToolTip::showText(mapToGlobal(QPoint(0, height())),
                                                     AsPlainText(QString::fromStdString(FEntryProblem)), this);
    });
}

std::string THL7DateEdit::HL7DateTime() const {
  const std::string typed = text().trimmed().toStdString();
  if (typed.empty()) return "";
  std::string ts;
  if (!Convert(typed, ts)) return "";
  // With the default mask of eight characters "202403151230" is cut to "20240315". An empty mask
  // sets no limit.
  if (!FHL7MaximumMask.empty() && ts.size() > FHL7MaximumMask.size())
    ts.resize(FHL7MaximumMask.size());
  return ts;
}

void THL7DateEdit::SetHL7DateTime(const std::string& value) {
  const std::string bare = RemoveTrailingHL7TimeZone(value);
  std::string shown;
  // Up to eight characters, as in "20240315", hold no time and take the date form; "202403151230"
  // takes the form with the time.
  if (bare.size() <= 8) {
    try {
      shown = FormatHL7Date(bare, ScreenDateFormat());
    } catch (const Exception&) {
      shown = kInvalidDate;
    }
  } else {
    shown = FormatHL7TSSafe(bare, ScreenDateTimeFormat());
  }
  setText(QString::fromStdString(shown));
}

// The step starts from the value cut to the maximum mask, so with the default mask the result is a
// date without a time.
void THL7DateEdit::IncrementDay(int increment) {
  SetHL7DateTime(IncHL7TSDays(HL7DateTime(), increment));
}

void THL7DateEdit::IncrementMonth(int increment) {
  SetHL7DateTime(IncHL7TSMonths(HL7DateTime(), increment));
}

// Returns whether the handler's error count stayed the same, so errors that other controls have
// already reported do not matter. Without a handler nothing is checked and the result is true.
bool THL7DateEdit::ValidateValue(TRzErrorHandler* errorHandler) {
  if (!errorHandler) return true;
  const int before = errorHandler->ErrorCount();
  try {
    const std::string typed = text().trimmed().toStdString();
    if (!typed.empty()) {
      std::string ts;
      if (!Convert(typed, ts)) errorHandler->Add(kInvalidDate, etValidation);
      // Measured on the converted text before any cutting; HL7DateTime would already have
      // shortened it to the mask and hidden the excess.
      if (!FHL7MaximumMask.empty() && ts.size() > FHL7MaximumMask.size())
        errorHandler->Add(kDateTooPrecise, etWarning);
      else if (!FHL7MinimumMask.empty() && ts.size() < FHL7MinimumMask.size())
        errorHandler->Add(kDateNotPrecise, etValidation);
    }
    if (GetHL7Model() && FHL7Validate) FHL7Validate(this, errorHandler, HL7DateTime());
  } catch (const Exception& e) {
    errorHandler->Add(e.Message(), etValidation);
  }
  return errorHandler->ErrorCount() == before;
}

void THL7DateEdit::DoHL7Load() {
  bool hadValue = false;
  std::string value = LoadedText(text().toStdString(), &hadValue);
  // Without a field value, and without a model and load handler to supply one, the text in the
  // edit stays as it is.
  if (hadValue || (GetHL7Model() && FHL7Load)) {
    value = RemoveHL7TimeZone(value);
    setText(QString::fromStdString(value.empty() ? "" : FormatHL7TSSafe(value, ScreenDateTimeFormat())));
  }
  FOriginalValue = text().toStdString();
  FChanged = false;
}

// Text that cannot be read reaches the model as an empty value, since HL7DateTime returns "" for
// it; ValidateValue is where it is reported.
void THL7DateEdit::DoHL7Save() {
  if (!FChanged || !GetHL7Model()) return;
  StoreText(HL7DateTime());
}

void THL7DateEdit::DoHL7Validation() {
  if (THL7EditingModel* model = GetHL7Model()) ValidateValue(model->ErrorHandler());
}

bool THL7DateEdit::AllowedCharacter(QChar c) {
  // This range holds backspace (8), tab (9) and carriage return (13), which keys deliver as text.
  if (c.unicode() >= 8 && c.unicode() <= 15) return true;
  // isDigit is also true of digits in other scripts; the limit of 128 leaves only 0 to 9.
  if (c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char(':') || c.isDigit())
    return c.unicode() < 128;
  if (c == LocaleDateSeparator()) return true;
  return c == QLatin1Char(HTMLDateSeparator());
}

void THL7DateEdit::keyPressEvent(QKeyEvent* event) {
  if (isReadOnly()) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  // Only these three modifiers are compared, so keys on the numeric keypad, which Qt reports with
  // KeypadModifier, act like the others.
  const Qt::KeyboardModifiers mods =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool plain = mods == Qt::NoModifier;
  const bool ctrl = mods == Qt::ControlModifier;
  const bool alt = mods == Qt::AltModifier;
  switch (event->key()) {
    // Up goes back and Down goes forward, by a day or with Ctrl by a week. Other combinations
    // break out of the switch and reach the line edit below.
    case Qt::Key_Up:
      if (plain || ctrl) {
        IncrementDay(ctrl ? -7 : -1);
        return;
      }
      break;
    case Qt::Key_Down:
      if (alt) {
        DropDownCalendar();
        return;
      }
      if (plain || ctrl) {
        IncrementDay(ctrl ? 7 : 1);
        return;
      }
      break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      if (plain || ctrl) {
        const int step = ctrl ? 12 : 1;
        IncrementMonth(event->key() == Qt::Key_PageUp ? -step : step);
        return;
      }
      break;
    case Qt::Key_F2:
      if (plain) {
        DropDownCalendar();
        return;
      }
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (ctrl) {
        DropDownCalendar();
        return;
      }
      break;
    case Qt::Key_Space:
      // Ctrl+Space enters today's date. Otherwise the text typed so far is completed, and the
      // second argument tells whether the maximum mask has room for more than a date.
      if (ctrl) {
        SetHL7DateTime(DateTimeToHL7Date(Date()));
      } else {
        setText(QString::fromStdString(
            CompleteDateEntry(text().toStdString(), FHL7MaximumMask.size() > 8)));
      }
      end(false);
      return;
    default:
      break;
  }
  const QString typed = event->text();
  // Keys held with Ctrl skip the filter, so shortcuts such as copy and paste still work. Pasted
  // text is therefore not filtered here and is judged when it is read by the grammar.
  if (!typed.isEmpty() && !(event->modifiers() & Qt::ControlModifier)) {
    for (QChar c : typed)
      if (!AllowedCharacter(c)) return;  // swallowed
  }
  QLineEdit::keyPressEvent(event);
}

void THL7DateEdit::focusOutEvent(QFocusEvent* event) {
  // The calendar or a menu taking the keyboard is not leaving the edit.
  if (event->reason() != Qt::PopupFocusReason) CheckEntry();
  // Saving is tried for a popup focus change too. If it raises, the edit takes the focus back and
  // QLineEdit is not told of the loss.
  try {
    DoHL7Save();
  } catch (...) {
    setFocus();
    throw;
  }
  QLineEdit::focusOutEvent(event);
}

void THL7DateEdit::DropDownCalendar() {
  if (!window() || window() == this) {
    SetHL7DateTime("");
    return;
  }
  auto* calendar = new QCalendarWidget(this);
  calendar->setWindowFlags(Qt::Popup);
  // The calendar deletes itself on closing, and as a child of the edit it also goes if the edit is
  // destroyed first.
  calendar->setAttribute(Qt::WA_DeleteOnClose);
  const std::string current = HL7DateTime();
  if (!current.empty()) {
    TDateTime start = HL7TSToDateTime(current);
    // Zero would open the calendar at 30 December 1899, the origin of TDateTime, so today is used
    // instead.
    if (start == 0) start = Date();
    int year = 0, month = 0, day = 0;
    DecodeDate(start, year, month, day);
    calendar->setSelectedDate(QDate(year, month, day));
  }
  connect(calendar, &QCalendarWidget::clicked, this, [this, calendar](const QDate& picked) {
    // The zero padding keeps year, month and day at fixed positions: 5 March 2024 becomes
    // "20240305", where unpadded numbers would give "202435".
    SetHL7DateTime(QStringLiteral("%1%2%3")
                       .arg(picked.year(), 4, 10, QLatin1Char('0'))
                       .arg(picked.month(), 2, 10, QLatin1Char('0'))
                       .arg(picked.day(), 2, 10, QLatin1Char('0'))
                       .toStdString());
    calendar->close();
  });
  calendar->move(mapToGlobal(QPoint(0, height())));
  calendar->show();
  emit CalendarShown();
}

}  // namespace halyard
