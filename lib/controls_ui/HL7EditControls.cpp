/*
 * Binds a set of input widgets to fields of an editing model. Dispatch receives the field link's
 * signals and calls the widget's DoHL7Load, DoHL7Save or DoHL7Validation, which exchange values
 * with the model mainly through LoadedText, StoreValue and Validate. In the other direction a
 * widget's change signal leads to Changed, which sets FChanged and saves at once; THL7RichText
 * only marks the change and waits for SaveIfChanged or the save signal. Widgets that alter their
 * own content while loading or saving rich text set FUpdating meanwhile, so that this does not
 * count as a user's change.
 */
#include "controls_ui/HL7EditControls.h"

#include <QAction>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "collections/HDValue.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "editing/EditingHook.h"
#include "editing/HL7EditingModel.h"
#include "editing/HL7FieldLink.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/metadata/HL7SegmentMetadata.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7TypesAssign.h"
#include "rtf_ui/RTFToTextDocument.h"
#include "rtf_ui/TextDocumentToRTF.h"
#include "ui/ClientErrHnd.h"
#include "ui/PlainText.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

constexpr const char* kDispatchLocation = "THL7ControlBinding.Dispatch";

// Null stands for "no log to be had", whether the framework has stopped or asking for the log
// raised an Exception. Callers can thus log from inside an exception handler without a second
// Exception replacing the first.
TRef<IebLog> BoundControlsLog() {
  if (IsFrameworkStopped()) return nullptr;
  try {
    return Framework()->Log();
  } catch (const Exception&) {
    return nullptr;
  }
}

// The day of a TDateTime as a QDate, and back.
const QDate kDateOrigin(1899, 12, 30);
// The whole part counts days from the origin and the fraction is the time of day, which floor
// drops: 45366.75 gives 15 March 2024.
QDate ToQDate(TDateTime value) {
  return kDateOrigin.addDays(static_cast<qint64>(std::floor(value)));
}
TDateTime FromQDate(const QDate& date) {
  return static_cast<TDateTime>(kDateOrigin.daysTo(date));
}

}  // namespace

// The typewriter hint steers Qt to another font of that kind when the named one is not installed.
QFont BoundControlsFont() {
  QFont font(QString::fromUtf8(kBoundControlsFont), kBoundControlsFontSize);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  return font;
}

// ----------------------------------------------------------------------------
// The binding

THL7ControlBinding::THL7ControlBinding(QObject& control, THL7DataTypes dataTypes)
    : FControl(control), FHL7FieldLink(std::make_unique<THL7FieldLink>()) {
  FHL7FieldLink->SetDataTypes(dataTypes);
  // The callback holds a bare `this`. It is kept by the link, which the binding owns, so the two
  // go together.
  FHL7FieldLink->SetOnSignalFired(
      [this](TObject*, const std::string& key, ISignalServer&) { Dispatch(key); });
}

// Defined here, where THL7FieldLink is a complete type, as std::unique_ptr needs in order to
// delete it.
THL7ControlBinding::~THL7ControlBinding() = default;

THL7DataTypes THL7ControlBinding::GetDataTypes() const {
  return FHL7FieldLink->DataTypes();
}
THL7EditingModel* THL7ControlBinding::GetHL7Model() const {
  return FHL7FieldLink->Model();
}
std::string THL7ControlBinding::GetHL7Fieldname() const {
  return FHL7FieldLink->FieldName();
}
THL7SegmentType THL7ControlBinding::GetHL7Segment() const {
  return FHL7FieldLink->Segment();
}
void THL7ControlBinding::SetHL7Model(THL7EditingModel* model) {
  FHL7FieldLink->SetModel(model);
}
void THL7ControlBinding::SetHL7Fieldname(const std::string& value) {
  FHL7FieldLink->SetFieldName(value);
}
void THL7ControlBinding::SetHL7Segment(THL7SegmentType value) {
  FHL7FieldLink->SetSegment(value);
}

// Keys other than these three are ignored. A save that fails is remembered in FStoreFailure and
// marks the control as changed again, so the next save signal can retry it. Until a StoreValue
// succeeds, each validate signal reports the failure as critical, ahead of the control's own
// validation.
void THL7ControlBinding::Dispatch(const std::string& key) {
  try {
    if (key == kLoadSignal) {
      DoHL7Load();
    } else if (key == kSaveSignal) {
      DoHL7Save();
    } else if (key == kValidateSignal) {
      THL7EditingModel* model = GetHL7Model();
      TRzErrorHandler* errors = model ? model->ErrorHandler() : nullptr;
      if (!FStoreFailure.empty() && errors)
        errors->Add(Format(kCouldNotStoreValue, {GetHL7Fieldname(), FStoreFailure}), etCritical);
      DoHL7Validation();
    }
  } catch (const Exception& e) {
    // Raising on would end the broadcast for every control after this one.
    if (TRef<IebLog> log = BoundControlsLog()) log->SendException(e, kDispatchLocation, false);
    if (key == kSaveSignal) {
      FChanged = true;
      FStoreFailure = e.Message();
    }
  }
}

// The text has three possible sources, each overriding the one before: the fallback, the field's
// simple value, and the load handler, which gets the text last and may replace it. A value that is
// not of a simple type leaves the fallback in place, although `hadValue` is still true.
std::string THL7ControlBinding::LoadedText(const std::string& fallback, bool* hadValue) {
  std::string text = fallback;
  TRef<IInterface> value = FHL7FieldLink->GetModelValue();
  if (hadValue) *hadValue = static_cast<bool>(value);
  if (value) {
    if (TRef<IHL7SimpleTypes> simple = Supports<IHL7SimpleTypes>(value))
      text = simple->GetSimpleTypeValue(false);
  }
  if (THL7EditingModel* model = GetHL7Model())
    if (FHL7Load) FHL7Load(&FControl, model, text);
  return text;
}

// The save handler is asked only when the link could not write the value. FChanged and the
// remembered failure are cleared in both cases, so only the result tells whether the field itself
// took the value. If something raises, neither is touched.
bool THL7ControlBinding::StoreValue(const TRef<IInterface>& value, const std::string& text) {
  const bool written = FHL7FieldLink->SetModelValue(value);
  if (!written && FHL7Save) {
    std::string handed = text;
    FHL7Save(&FControl, GetHL7Model(), handed);
  }
  FChanged = false;
  FStoreFailure.clear();
  return written;
}

// Wraps the text as a simple HL7 value, the kind that LoadedText can read back.
bool THL7ControlBinding::StoreText(const std::string& text) {
  return StoreValue(TSimpleHL7DataType::CreateValued(text, ""), text);
}

void THL7ControlBinding::Validate(const std::string& text) {
  THL7EditingModel* model = GetHL7Model();
  if (model && FHL7Validate) FHL7Validate(&FControl, model->ErrorHandler(), text);
}

void THL7ControlBinding::Changed(bool) {
  // Has to come first: the DoHL7Save overrides that test FChanged would otherwise return without
  // writing.
  FChanged = true;
  DoHL7Save();
}

// ----------------------------------------------------------------------------
// THL7Edit

THL7Edit::THL7Edit(QWidget* parent)
    : QLineEdit(parent), THL7ControlBinding(*this, {THL7DataType::dtHL7ST, THL7DataType::dtHL7NM}) {
  setFrame(true);
  // Saves at each change of the text, so typing "abc" into an edit with a model stores three
  // times.
  connect(this, &QLineEdit::textChanged, this, [this] { Changed(true); });
}

void THL7Edit::DoHL7Load() {
  bool hadValue = false;
  const std::string text = LoadedText(kHL7FieldUnassigned, &hadValue);
  if (hadValue)
    if (TRef<IebLog> log = BoundControlsLog()) log->SendString(3, GetHL7Fieldname(), text);
  FOriginalValue = text;
  setText(QString::fromStdString(text));
  FChanged = false;
}

void THL7Edit::DoHL7Save() {
  if (!FChanged || !GetHL7Model()) return;
  StoreText(text().toStdString());
}

void THL7Edit::DoHL7Validation() {
  Validate(text().toStdString());
}

// ----------------------------------------------------------------------------
// THL7SpinEdit

THL7SpinEdit::THL7SpinEdit(QWidget* parent)
    : QAbstractSpinBox(parent),
      THL7ControlBinding(*this, {THL7DataType::dtHL7NM, THL7DataType::dtHL7SI}) {
  setFrame(true);
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
    // Changes that leave the number alone, such as "5" to "05", end here and are not stored.
    // Emptying the edit counts as a change to 0.
    const int value = Value();
    if (value == FLastValue) return;
    FLastValue = value;
    emit valueChanged(value);
  });
  connect(this, &THL7SpinEdit::valueChanged, this, [this] { Changed(true); });
}

// Text that is not a whole number, such as a lone "-" at the start of typing, reads as 0.
int THL7SpinEdit::Value() const {
  return StrToIntDef(lineEdit()->text().trimmed().toStdString(), 0);
}

void THL7SpinEdit::SetValue(int value) {
  lineEdit()->setText(QString::number(value));
}

// Steps by setting the text, so an arrow click takes the same path as typing: textChanged, then
// valueChanged, then the save.
void THL7SpinEdit::stepBy(int steps) {
  SetValue(Value() + steps);
}

// Half-typed input has to be Intermediate, or the "-" that begins "-5" could not be typed. A
// number too large for an int fails toInt and is refused.
QValidator::State THL7SpinEdit::validate(QString& input, int&) const {
  const QString text = input.trimmed();
  if (text.isEmpty() || text == QStringLiteral("-") || text == QStringLiteral("+"))
    return QValidator::Intermediate;
  bool number = false;
  text.toInt(&number);
  return number ? QValidator::Acceptable : QValidator::Invalid;
}

void THL7SpinEdit::DoHL7Load() {
  if (!GetHL7Model()) return;
  // A field without a value shows -1 unless a load handler supplies other text; text that is not a
  // whole number shows 0.
  SetValue(StrToIntDef(LoadedText("-1"), 0));
  FChanged = false;
}

void THL7SpinEdit::DoHL7Save() {
  if (!FChanged || !GetHL7Model()) return;
  StoreText(std::to_string(Value()));
}

void THL7SpinEdit::DoHL7Validation() {
  Validate(std::to_string(Value()));
}

// ----------------------------------------------------------------------------
// THL7RzDateEdit

THL7RzDateEdit::THL7RzDateEdit(QWidget* parent)
    : QDateEdit(parent),
      THL7ControlBinding(*this,
                         {THL7DataType::dtHL7DT, THL7DataType::dtHL7TS, THL7DataType::dtHL7DTM}) {
  setFrame(true);
  setCalendarPopup(true);
  setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  // The lowest date stands for "no date" and shows as a blank.
  setMinimumDate(QDate(100, 1, 1));
  // A space and not an empty string, because Qt switches the special text off when it is empty.
  setSpecialValueText(QStringLiteral(" "));
  // Done before the signal is connected, so blanking a new control does not count as a change.
  setDate(minimumDate());
  connect(this, &QDateEdit::dateChanged, this, [this] { Changed(true); });
}

TDateTime THL7RzDateEdit::Date() const {
  return IsEmpty() ? kHL7NullDate : FromQDate(date());
}

// The null date, an invalid date and all dates up to 1 January of the year 100 end up as the
// blank.
void THL7RzDateEdit::SetDate(TDateTime value) {
  const QDate shown = value == kHL7NullDate ? QDate() : ToQDate(value);
  setDate(shown.isValid() && shown > minimumDate() ? shown : minimumDate());
}

std::string THL7RzDateEdit::getHL7Text() const {
  return IsEmpty() ? std::string() : DateTimeToHL7Date(Date());
}

void THL7RzDateEdit::SetHL7Text(const std::string& value) {
  SetDate(value.empty() ? kHL7NullDate : HL7DTToDateTime(value));
}

void THL7RzDateEdit::DoHL7Load() {
  const std::string text = LoadedText("");
  // Blanked first, so that text on which HL7DTToDateTime raises does not leave the previous date
  // showing.
  setDate(minimumDate());
  if (!text.empty()) SetDate(HL7DTToDateTime(text));
  FChanged = false;
}

// A blank control is stored as an empty text, which is how a date is removed from the field.
void THL7RzDateEdit::DoHL7Save() {
  if (!FChanged || !GetHL7Model()) return;
  StoreText(getHL7Text());
}

void THL7RzDateEdit::DoHL7Validation() {
  Validate(getHL7Text());
}

// ----------------------------------------------------------------------------
// THL7CheckBox

THL7CheckBox::THL7CheckBox(QWidget* parent)
    : QCheckBox(parent),
      THL7ControlBinding(*this,
                         {THL7DataType::dtHL7ST, THL7DataType::dtHL7IS, THL7DataType::dtHL7ID}) {
  connect(this, &QCheckBox::toggled, this, [this] { Changed(true); });
}

// An empty value turns into "N" unless empty values are allowed, so SetHL7UncheckedValueCanBeEmpty
// has to be called before an empty value is set.
void THL7CheckBox::SetHL7UncheckedValue(const std::string& value) {
  FHL7UncheckedValue = value.empty() && !FHL7UncheckedValueCanBeEmpty ? "N" : value;
}

// Allowing empty values also discards the present one: after "X" and then true, the unchecked
// value is "". Going back to false replaces an empty value with "N" and keeps any other.
void THL7CheckBox::SetHL7UncheckedValueCanBeEmpty(bool value) {
  FHL7UncheckedValueCanBeEmpty = value;
  if (value)
    FHL7UncheckedValue.clear();
  else if (FHL7UncheckedValue.empty())
    FHL7UncheckedValue = "N";
}

// Without a field value the box stays as it is. Text equal to the checked value ticks it, and any
// other non-empty text unticks it. For a value whose text is empty the direction is reversed: the
// box's present state is written to the field.
void THL7CheckBox::DoHL7Load() {
  bool hadValue = false;
  const std::string text = LoadedText("", &hadValue);
  if (!hadValue) return;
  if (!text.empty()) {
    setChecked(text == FHL7CheckedValue);
    return;
  }
  const std::string state = isChecked() ? FHL7CheckedValue : FHL7UncheckedValue;
  FHL7FieldLink->SetModelValue(TSimpleHL7DataType::CreateValued(state, ""));
}

// Writes through the link and not through StoreValue, so the save handler is not called. If the
// field does not take the value, an exception is raised and FChanged stays set.
void THL7CheckBox::DoHL7Save() {
  if (!FChanged || !GetHL7Model()) return;
  const std::string value = isChecked() ? FHL7CheckedValue : FHL7UncheckedValue;
  if (!FHL7FieldLink->SetModelValue(TSimpleHL7DataType::CreateValued(value, ""))) {
    throw EHL7FailedMethod(kFailedToSaveCheckbox);
  }
  FChanged = false;
}

// The handler is given no text; it gets the control itself and can read the state from there.
void THL7CheckBox::DoHL7Validation() {
  Validate("");
}

namespace {

// TColor keeps red in the lowest byte, so 0xFF8000 comes out as red 0, green 128 and blue 255.
QColor CheckBoxQColour(TColor colour) {
  const TColor rgb = ColorToRGB(colour);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

}  // namespace

void THL7CheckBox::SetFrameColor(TColor value) {
  FFrameColor = value;
  update();
}

void THL7CheckBox::SetHighlightColor(TColor value) {
  FHighlightColor = value;
  update();
}

void THL7CheckBox::SetHotTrack(bool value) {
  FHotTrack = value;
  update();
}

void THL7CheckBox::SetHotTrackColor(TColor value) {
  FHotTrackColor = value;
  update();
}

// The repaint lets the frame follow the pointer; changing the flag alone would not redraw
// anything.
void THL7CheckBox::enterEvent(QEnterEvent* event) {
  FMouseInControl = true;
  update();
  QCheckBox::enterEvent(event);
}

void THL7CheckBox::leaveEvent(QEvent* event) {
  FMouseInControl = false;
  update();
  QCheckBox::leaveEvent(event);
}

// The caption and focus frame come from the style; the box is drawn in the control's colours.
void THL7CheckBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // The caption gets its rectangle in a copy, because the unchanged `option` is still needed to
  // work out the focus and box rectangles.
  QStyleOptionButton caption = option;
  caption.rect = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
  painter.drawControl(QStyle::CE_CheckBoxLabel, caption);
  if (option.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = style()->subElementRect(QStyle::SE_CheckBoxFocusRect, &option, this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }

  const QRect box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
  const bool enabled = isEnabled();
  const QColor disabled = palette().color(QPalette::Disabled, QPalette::WindowText);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(box, palette().color(enabled ? QPalette::Active : QPalette::Disabled,
                                        QPalette::Base));
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(enabled ? CheckBoxQColour(HotTracking() ? FHotTrackColor : FFrameColor)
                              : disabled,
                      1));
  // With a pen one pixel wide drawRect covers one pixel more than the rectangle's width and
  // height. Taking one off keeps the frame of a 13-pixel box within its 13 pixels.
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  // A second frame one pixel further in makes the outline two pixels thick.
  if (HotTracking()) painter.drawRect(box.adjusted(1, 1, -2, -2));

  const QColor mark = enabled ? CheckBoxQColour(FHighlightColor) : disabled;
  // Three pixels on each side keep the mark clear of both frames; a 13-pixel box leaves 7 for it.
  const QRect inside = box.adjusted(3, 3, -3, -3);
  if (checkState() == Qt::PartiallyChecked) {
    painter.fillRect(inside, mark);
  } else if (checkState() == Qt::Checked) {
    const int w = inside.width();
    const int h = inside.height();
    // The stroke grows with the box: an inside of 7 pixels takes the minimum of 2, one of 16 takes
    // 4.
    QPen pen(mark, std::max(2, w / 4), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(pen);
    // In a 7 by 7 inside the tick runs from (0, 3) down to (2, 5) and up to (6, 0), counted from
    // the top left corner.
    const QPoint points[] = {QPoint(inside.left(), inside.top() + h / 2),
                             QPoint(inside.left() + w / 3, inside.bottom() - 1),
                             QPoint(inside.right(), inside.top())};
    painter.drawPolyline(points, 3);
  }
}

// ----------------------------------------------------------------------------
// THL7ButtonEdit and THL7HDButtonEdit

THL7ButtonEdit::THL7ButtonEdit(QWidget* parent)
    : THL7ButtonEdit(parent, {THL7DataType::dtHL7ST, THL7DataType::dtHL7NM}) {}

THL7ButtonEdit::THL7ButtonEdit(QWidget* parent, THL7DataTypes dataTypes)
    : QLineEdit(parent), THL7ControlBinding(*this, dataTypes) {
  setFrame(true);
  FButton = addAction(QIcon::fromTheme(QStringLiteral("document-open")), TrailingPosition);
  FButton->setText(QStringLiteral("..."));
  // Changed calls the virtual DoHL7Save, so in THL7HDButtonEdit a text change stores the HD and
  // not the bare text.
  connect(this, &QLineEdit::textChanged, this, [this] { Changed(true); });
}

void THL7ButtonEdit::DoHL7Load() {
  setText(QString::fromStdString(LoadedText(kHL7FieldUnassigned)));
  FChanged = false;
}

void THL7ButtonEdit::DoHL7Save() {
  if (!FChanged || !GetHL7Model()) return;
  StoreText(text().toStdString());
}

void THL7ButtonEdit::DoHL7Validation() {
  Validate(text().toStdString());
}

namespace {

// A static inside a function is built at its first use, so the editor can be set while other
// static objects are still being initialised.
TEditingHook<THDEditor>& HDEditorSlot() {
  static TEditingHook<THDEditor> slot;
  return slot;
}

}  // namespace

void SetHDEditor(THDEditor editor) {
  HDEditorSlot().Set(std::move(editor));
}

THDEditor HDEditor() {
  return HDEditorSlot().Get();
}

THL7HDButtonEdit::THL7HDButtonEdit(QWidget* parent)
    : THL7ButtonEdit(parent, {THL7DataType::dtHL7HD}), FHD(MakeRef<TDefaultHD>()) {
  connect(Button(), &QAction::triggered, this, [this] { EditHD(); });
}

// The editor works on a copy, so FHD stays untouched when it returns false. With no editor set the
// result is false as well.
bool THL7HDButtonEdit::EditHD() {
  const THDEditor editor = HDEditor();
  if (!editor) return false;
  TRef<IHL7HD> edited =
      MakeRef<TDefaultHD>(FHD->GetNameSpaceID(), FHD->GetUniversalID(), FHD->GetUniversalIDType());
  if (!editor(edited, true, true)) return false;
  SetHD(edited);
  return true;
}

void THL7HDButtonEdit::SetHD(const TRef<IHL7HD>& value) {
  // FHD must be filled before the text is set, because setText triggers a save at once and that
  // save writes FHD.
  AssignHD(value, FHD, THL7Version::hl7v_unknown);
  const QString shown = QString::fromStdString(FHD->GetNameSpaceID());
  // The other components may differ under the same namespace ID: write them in any case.
  if (shown == text())
    Changed(true);
  else
    setText(shown);
}

// LoadedText reads simple types only, so the namespace ID is taken from the HD here. The load
// handler still has the last word on the text shown.
void THL7HDButtonEdit::DoHL7Load() {
  std::string text = kHL7FieldUnassigned;
  TRef<IInterface> value = FHL7FieldLink->GetModelValue();
  if (TRef<IHL7HD> hd = value ? Supports<IHL7HD>(value) : TRef<IHL7HD>()) {
    AssignHD(hd, FHD, THL7Version::hl7v_unknown);
    text = FHD->GetNameSpaceID();
  }
  if (THL7EditingModel* model = GetHL7Model())
    if (FHL7Load) FHL7Load(this, model, text);
  setText(QString::fromStdString(text));
  FChanged = false;
}

// The text decides only whether the HD is emptied; otherwise FHD is stored with all its
// components, whatever was typed.
void THL7HDButtonEdit::DoHL7Save() {
  if (!FChanged || !GetHL7Model()) return;
  if (text().isEmpty()) ClearHD(FHD);
  StoreValue(FHD, FHD->GetNameSpaceID());
}

// Typing cannot create an HD. Text that differs from the namespace ID is cleared on leaving, and
// clearing non-empty text runs through textChanged into DoHL7Save, which empties FHD and stores
// it.
void THL7HDButtonEdit::focusOutEvent(QFocusEvent* event) {
  if (text().toStdString() != FHD->GetNameSpaceID()) clear();
  THL7ButtonEdit::focusOutEvent(event);
}

// ----------------------------------------------------------------------------
// THL7RichEdit

THL7RichEdit::THL7RichEdit(QWidget* parent)
    : QTextEdit(parent),
      THL7ControlBinding(*this, {THL7DataType::dtHL7ST, THL7DataType::dtHL7FT}),
      FConverter(this) {
  // Pasted or loaded markup may name pictures in files or on the network: none is read.
  setDocument(new TEmbeddedOnlyTextDocument(this));
  setFrameShape(QFrame::StyledPanel);
  connect(this, &QTextEdit::textChanged, this, [this] {
    if (!FUpdating) Changed(true);
  });
}

void THL7RichEdit::DoHL7Load() {
  FUpdating = true;
  try {
    const std::string text = LoadedText(kHL7FieldUnassigned);
    // The text is fetched before clearing, so a read that raises leaves the old content in place.
    clear();
    FConverter.Convert(text);
  } catch (...) {
    FUpdating = false;
    throw;
  }
  FUpdating = false;
  FChanged = false;
}

void THL7RichEdit::DoHL7Save() {
  if (!FChanged || !GetHL7Model()) return;
  // Anchor and position are kept as numbers and put back whether or not the store raises. Setting
  // the anchor first and then moving with KeepAnchor preserves the direction: a selection dragged
  // from 8 back to 3 has its cursor at 3 again.
  const QTextCursor selection = textCursor();
  const int anchor = selection.anchor();
  const int position = selection.position();
  const auto restore = [&] {
    FUpdating = false;
    QTextCursor cursor(document());
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
  };
  FUpdating = true;
  try {
    // The whole text is the field's value: a selection must not cut it down.
    StoreText(RichEditContentToHL7FT(*this));
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void THL7RichEdit::DoHL7Validation() {
  // The handler sees the plain text, not the HL7 formatted text that is stored.
  Validate(toPlainText().toStdString());
}

// ----------------------------------------------------------------------------
// THL7RichText

THL7RichText::THL7RichText(QWidget* parent)
    : TWPHL7RichEdit(parent),
      THL7ControlBinding(*this, {THL7DataType::dtHL7ST, THL7DataType::dtHL7FT}) {
  SetWritingFont(BoundControlsFont());
  connect(this, &QTextEdit::textChanged, this, [this] { ChangeApplied(); });
}

// Marks the change without writing it, so typing does not rebuild the whole report at each key
// when FMasterRTF is set.
void THL7RichText::ChangeApplied() {
  if (!FUpdating) FChanged = true;
}

void THL7RichText::Clear() {
  TWPHL7RichEdit::Clear();
  // Set again after the base class has cleared, so that an emptied editor starts in the bound
  // controls' font.
  SetWritingFont(BoundControlsFont());
}

// The test belongs here because DoHL7Save does not look at FChanged and writes whenever there is a
// model.
void THL7RichText::SaveIfChanged() {
  if (FChanged) DoHL7Save();
}

void THL7RichText::DoHL7Load() {
  THL7EditingModel* model = GetHL7Model();
  if (!model) return;
  FUpdating = true;
  try {
    // With FMasterRTF the editor shows the model's whole RTF and the bound field is not read. In
    // both branches the source is read before Clear, so a read that raises leaves the old text.
    if (FMasterRTF) {
      const std::string rtf = model->RTF();
      Clear();
      if (!rtf.empty()) RTFToTextDocument(rtf, *document());
    } else {
      const std::string text = LoadedText(kHL7FieldUnassigned);
      Clear();
      SetHL7FreeText(text);
    }
    CheckFontTable();
  } catch (...) {
    FUpdating = false;
    throw;
  }
  FUpdating = false;
  FChanged = false;
}

void THL7RichText::DoHL7Save() {
  THL7EditingModel* model = GetHL7Model();
  if (!model) return;
  // Text changes during the conversion are not marked as the user's. If the write raises, FChanged
  // keeps its state here; when the save came from a signal, Dispatch then sets it.
  FUpdating = true;
  try {
    // The whole report is rebuilt from the editor's RTF: the letter's text, its display and
    // the providers it names.
    if (FMasterRTF)
      model->RTF2ORU(TextDocumentToRTF(*document()), false, false, true);
    else
      StoreText(HL7FreeText());
  } catch (...) {
    FUpdating = false;
    throw;
  }
  FUpdating = false;
  FChanged = false;
}

// As with the check box, the handler gets the control but an empty text.
void THL7RichText::DoHL7Validation() {
  Validate("");
}

}  // namespace halyard
