// The edit controls bound to one field of an editing model: each owns a field link, loads the
// field on "LOAD", writes its value back as soon as it changes (and on "SAVE"), and hands its
// text to a validation handler on "VALIDATE".
#pragma once

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTextEdit>
#include <functional>
#include <memory>
#include <string>

#include "collections/HDValue.h"
#include "controls_ui/HL7FTtoUIParser.h"
#include "controls_ui/WPHL7RichEdit.h"
#include "core/DateUtils.h"
#include "core/Graphics.h"
#include "core/ebInterface.h"
#include "hl7/HL7EnumsGen.h"

namespace halyard {

class ISignalServer;
class THL7EditingModel;
class THL7FieldLink;
class TRzErrorHandler;

// The texts bound controls show and report.
inline constexpr const char* kHL7FieldUnassigned = "HL7 Field Unassigned";
inline constexpr const char* kFailedToSaveCheckbox = "Failed to Save Checkbox value";
inline constexpr const char* kCouldNotStoreValue = "Could not store the value of %s: %s";
inline constexpr const char* kBoundControlsFont = "Lucinda Console";
inline constexpr int kBoundControlsFontSize = 13;

// Load and save handlers (the text is in and out) and the validation handler.
using THL7DataEvent =
    std::function<void(QObject* sender, THL7EditingModel* model, std::string& text)>;
using THL7ValidationEvent =
    std::function<void(QObject* sender, TRzErrorHandler* errorHandler, const std::string& text)>;

// What a form's code asks of any bound control.
class IHL7DataModelControl {
 public:
  static constexpr const char* kGuid = "{E9164D24-F859-45AD-974D-4C3352D6DF20}";
  virtual ~IHL7DataModelControl() = default;
  virtual THL7DataTypes GetDataTypes() const = 0;
  virtual THL7EditingModel* GetHL7Model() const = 0;
  virtual std::string GetHL7Fieldname() const = 0;
  virtual THL7SegmentType GetHL7Segment() const = 0;
  virtual void SetHL7Model(THL7EditingModel* model) = 0;
  virtual void SetHL7Fieldname(const std::string& value) = 0;
  virtual void SetHL7Segment(THL7SegmentType value) = 0;
};

// The binding every bound control carries: the link, the handlers, the changed flag, and the
// dispatch of the model's broadcasts. A control that fails while a broadcast is delivered logs
// the failure and keeps its value marked changed, so the other controls still get the broadcast,
// and the next "VALIDATE" adds a critical entry so that the message is not built without it.
class THL7ControlBinding : public IHL7DataModelControl {
 public:
  THL7DataTypes GetDataTypes() const override;
  THL7EditingModel* GetHL7Model() const override;
  std::string GetHL7Fieldname() const override;
  THL7SegmentType GetHL7Segment() const override;
  void SetHL7Model(THL7EditingModel* model) override;
  void SetHL7Fieldname(const std::string& value) override;
  void SetHL7Segment(THL7SegmentType value) override;

  THL7EditingModel* HL7Model() const { return GetHL7Model(); }
  void SetHL7Load(THL7DataEvent event) { FHL7Load = std::move(event); }
  void SetHL7Save(THL7DataEvent event) { FHL7Save = std::move(event); }
  void SetHL7Validate(THL7ValidationEvent event) { FHL7Validate = std::move(event); }
  THL7FieldLink& FieldLink() const { return *FHL7FieldLink; }
  bool Changed() const { return FChanged; }

  virtual void DoHL7Load() = 0;
  virtual void DoHL7Save() = 0;
  virtual void DoHL7Validation() = 0;

 protected:
  THL7ControlBinding(QObject& control, THL7DataTypes dataTypes);
  virtual ~THL7ControlBinding();

  // The field's text through the link, then the load handler; `fallback` when the link gives no
  // value.
  std::string LoadedText(const std::string& fallback, bool* hadValue = nullptr);
  // Writes the text through the link as a simple value, else hands it to the save handler;
  // clears FChanged. True when the link wrote it.
  bool StoreText(const std::string& text);
  // The link's write of `value`, else the save handler with `text`.
  bool StoreValue(const TRef<IInterface>& value, const std::string& text);
  // Runs the validation handler with the text.
  void Validate(const std::string& text);
  // A user change: set FChanged, save at once.
  void Changed(bool fromUser);

  QObject& FControl;
  std::unique_ptr<THL7FieldLink> FHL7FieldLink;
  THL7DataEvent FHL7Load;
  THL7DataEvent FHL7Save;
  THL7ValidationEvent FHL7Validate;
  bool FChanged = false;

 private:
  void Dispatch(const std::string& key);
  std::string FStoreFailure;  // the reason of the last failed store, until one succeeds
};

class THL7Edit : public QLineEdit, public THL7ControlBinding {
  Q_OBJECT
 public:
  explicit THL7Edit(QWidget* parent = nullptr);
  THL7DataTypes HL7Datatypes() const { return GetDataTypes(); }
  // True when the text differs from the text last loaded.
  bool ValueAltered() const { return text().toStdString() != FOriginalValue; }
  void DoHL7Load() override;
  void DoHL7Save() override;
  void DoHL7Validation() override;

 private:
  std::string FOriginalValue;
};

// A spin edit that allows a blank: its value is the text as an integer, 0 when it is not one.
class THL7SpinEdit : public QAbstractSpinBox, public THL7ControlBinding {
  Q_OBJECT
 public:
  explicit THL7SpinEdit(QWidget* parent = nullptr);
  THL7DataTypes Datatypes() const { return GetDataTypes(); }
  int Value() const;
  void SetValue(int value);
  void DoHL7Load() override;
  void DoHL7Save() override;
  void DoHL7Validation() override;

  void stepBy(int steps) override;

 signals:
  void valueChanged(int value);

 protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
  QValidator::State validate(QString& input, int& pos) const override;

 private:
  int FLastValue = 0;
};

// A date edit that can be empty: the date is the empty-date marker then.
class THL7RzDateEdit : public QDateEdit, public THL7ControlBinding {
  Q_OBJECT
 public:
  explicit THL7RzDateEdit(QWidget* parent = nullptr);
  THL7DataTypes Datatypes() const { return GetDataTypes(); }
  // kHL7NullDate when empty.
  TDateTime Date() const;
  void SetDate(TDateTime value);
  bool IsEmpty() const { return date() == minimumDate(); }
  // The date as "yyyymmdd"; empty when the control is.
  std::string getHL7Text() const;
  std::string HL7Text() const { return getHL7Text(); }
  void SetHL7Text(const std::string& value);
  void DoHL7Load() override;
  void DoHL7Save() override;
  void DoHL7Validation() override;
};

class THL7CheckBox : public QCheckBox, public THL7ControlBinding {
  Q_OBJECT
 public:
  explicit THL7CheckBox(QWidget* parent = nullptr);
  THL7DataTypes Datatypes() const { return GetDataTypes(); }
  const std::string& HL7CheckedValue() const { return FHL7CheckedValue; }
  void SetHL7CheckedValue(const std::string& value) { FHL7CheckedValue = value; }
  const std::string& HL7UncheckedValue() const { return FHL7UncheckedValue; }
  // An empty value becomes "N" unless it may be empty.
  void SetHL7UncheckedValue(const std::string& value);
  bool HL7UncheckedValueCanBeEmpty() const { return FHL7UncheckedValueCanBeEmpty; }
  // Set, the unchecked value is the empty text.
  void SetHL7UncheckedValueCanBeEmpty(bool value);
  void DoHL7Load() override;
  // Raises EHL7FailedMethod "Failed to Save Checkbox value" when the link does not write.
  void DoHL7Save() override;
  void DoHL7Validation() override;

  // The box's own colours ($00BBGGRR): its frame, its check mark, and the frame it shows while
  // the mouse is over it when hot tracking is on.
  static constexpr TColor kFrameColour = 8409372;
  static constexpr TColor kHighlightColour = 2203937;
  static constexpr TColor kHotTrackColour = 3983359;
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor value);
  TColor HighlightColor() const { return FHighlightColor; }
  void SetHighlightColor(TColor value);
  bool HotTrack() const { return FHotTrack; }
  void SetHotTrack(bool value);
  TColor HotTrackColor() const { return FHotTrackColor; }
  void SetHotTrackColor(TColor value);
  // True while the mouse is over the box and hot tracking is on: the box shows its hot frame.
  bool HotTracking() const { return FHotTrack && FMouseInControl && isEnabled(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  TColor FFrameColor = kFrameColour;
  TColor FHighlightColor = kHighlightColour;
  bool FHotTrack = true;
  TColor FHotTrackColor = kHotTrackColour;
  bool FMouseInControl = false;
  std::string FHL7CheckedValue = "Y";
  std::string FHL7UncheckedValue = "N";
  bool FHL7UncheckedValueCanBeEmpty = false;
};

class THL7ButtonEdit : public QLineEdit, public THL7ControlBinding {
  Q_OBJECT
 public:
  explicit THL7ButtonEdit(QWidget* parent = nullptr);
  THL7DataTypes Datatypes() const { return GetDataTypes(); }
  // The button at the right end; forms connect its triggered signal.
  QAction* Button() const { return FButton; }
  void DoHL7Load() override;
  void DoHL7Save() override;
  void DoHL7Validation() override;

 protected:
  THL7ButtonEdit(QWidget* parent, THL7DataTypes dataTypes);

 private:
  QAction* FButton = nullptr;
};

// The editor an HD button edit opens: edits `hd` in place and is true when the user accepted.
// The dialogs library installs it (empty until then, and empty again with an empty function).
using THDEditor = std::function<bool(const TRef<IHL7HD>& hd, bool showMyAssigningFacility,
                                     bool showMyAssigningAuthority)>;
void SetHDEditor(THDEditor editor);
THDEditor HDEditor();

// Shows an HD's namespace ID; typed text never becomes an HD: it is emptied on leaving. Its
// button opens the installed HD editor.
class THL7HDButtonEdit : public THL7ButtonEdit {
  Q_OBJECT
 public:
  explicit THL7HDButtonEdit(QWidget* parent = nullptr);
  const TRef<IHL7HD>& HD() const { return FHD; }
  // Copies all three components and shows the namespace ID (which writes the field).
  void SetHD(const TRef<IHL7HD>& value);
  // Runs the installed HD editor over a copy of the held HD and takes the copy on OK; false
  // (nothing changed) on Cancel or without an editor.
  bool EditHD();
  void DoHL7Load() override;
  void DoHL7Save() override;

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  TRef<IHL7HD> FHD;
};

class THL7RichEdit : public QTextEdit, public THL7ControlBinding {
  Q_OBJECT
 public:
  explicit THL7RichEdit(QWidget* parent = nullptr);
  THL7DataTypes Datatypes() const { return GetDataTypes(); }
  void DoHL7Load() override;
  // Stores the whole content, whatever is selected, and leaves the selection as it was.
  void DoHL7Save() override;
  void DoHL7Validation() override;

 private:
  THL7FTtoUIParser_ToRichEdit FConverter;
  bool FUpdating = false;
};

// The word-processor control bound to FT, or carrying the report's whole RTF (MasterRTF).
class THL7RichText : public TWPHL7RichEdit, public THL7ControlBinding {
  Q_OBJECT
 public:
  explicit THL7RichText(QWidget* parent = nullptr);
  THL7DataTypes Datatypes() const { return GetDataTypes(); }
  bool MasterRTF() const { return FMasterRTF; }
  void SetMasterRTF(bool value) { FMasterRTF = value; }
  // The editor's change notice: marks the value changed (outside loads and saves).
  void ChangeApplied();
  void Clear() override;
  void SaveIfChanged();
  void DoHL7Load() override;
  // Every call saves, changed or not.
  void DoHL7Save() override;
  void DoHL7Validation() override;

 private:
  bool FUpdating = false;
  bool FMasterRTF = false;
};

// "Lucinda Console" 13 under that name (stored texts may carry it), any fixed-pitch font in its
// place where it is missing.
QFont BoundControlsFont();

}  // namespace halyard
