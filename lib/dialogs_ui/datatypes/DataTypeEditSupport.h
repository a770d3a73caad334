// Pieces the data-type editors share: background look-ups whose answers come back to the window
// that asked, the Yes/No/Cancel question and the pick list (both replaceable by tests), and the
// list frame under the address, name, identifier and telecom lists.
#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "controls_ui/HL7LookupComboBox.h"
#include "core/ebInterface.h"
#include "editing/HL7FieldLink.h"
#include "hl7/HL7DataTypesGen.h"

class QAction;
class QIcon;
class QLineEdit;
class QDialog;
class QHBoxLayout;
class QListView;
class QPlainTextEdit;
class QMenu;
class QPushButton;

namespace halyard {

class TRzErrorHandler;
class THL7EditingModel;
class THL7MenuButton;
class THL7SpeedButton;

// ---------------------------------------------------------------------------------------------
// Background look-ups

// Runs `work` on the global thread pool and then `done` on the user-interface thread, but only
// while `context` still exists. Without a pool both run at once.
using TBackgroundRunner =
    std::function<void(QObject* context, std::function<void()> work, std::function<void()> done)>;
void RunDataTypeLookup(QObject* context, std::function<void()> work, std::function<void()> done);
// Tests replace the runner (an empty function restores the pool).
void SetDataTypeLookupRunner(TBackgroundRunner runner);

// ---------------------------------------------------------------------------------------------
// Questions and picks

enum class TYesNoCancel { Yes, No, Cancel };
using TYesNoCancelHook = std::function<TYesNoCancel(const std::string& text)>;
// A warning box with Yes, No and Cancel.
TYesNoCancel AskYesNoCancel(const std::string& text);
void SetYesNoCancelHook(TYesNoCancelHook hook);

// The pick list: the chosen line's index, or -1 when the user chose none.
using TPickListHook =
    std::function<int(const std::string& caption, const std::vector<std::string>& items)>;
int PickFromList(const std::string& caption, const std::vector<std::string>& items);
void SetPickListHook(TPickListHook hook);

// The patient look-up the name editors run ("Partial" search, no search text): the chosen
// patient's first name, or null when the user chose none. The patient look-up installs itself
// here; without it the name editors' look-ups find nothing.
using TPatientNameLookup = std::function<TRef<IHL7XPN>(QWidget* parent)>;
TRef<IHL7XPN> LookupPatientName(QWidget* parent);
void SetPatientNameLookup(TPatientNameLookup lookup);

// A person name copied into `dest` with a family name of its own: a free-standing name adopts
// the family name object it is given, so an edited copy would otherwise change its source.
void AssignXPNDetached(const TRef<IHL7XPN>& source, const TRef<IHL7XPN>& dest);
// A free-standing copy of `source` (made empty for null).
TRef<IHL7XPN> DetachedXPNCopy(const TRef<IHL7XPN>& source);

// A bound control (or list frame) joined to a field of the model's segment.
template <class C>
C* BoundToField(C* control, THL7EditingModel* model, THL7SegmentType segment, const char* field) {
  control->SetHL7Model(model);
  control->SetHL7Segment(segment);
  control->SetHL7Fieldname(field);
  return control;
}
// Typed letters are shown and stored in capitals.
void UpperCaseTyping(QLineEdit* edit);

// Picture `index` of a shared image list as an icon; an empty icon outside the list.
struct TPngImageList;
QIcon ImageListIcon(const TPngImageList& list, int index);

// The silent end of an action whose check the user did not get past.
[[noreturn]] void SilentAbort();
// Runs `action`; false when it ended with the silent abort.
bool RunsToTheEnd(const std::function<void()>& action);

// A value dialog's bottom panel: OK (the default button) runs `okClick`, Cancel rejects the
// dialog; Add and Delete hidden.
class TebButtons;
TebButtons* NewOKCancelPanel(QDialog* dialog, std::function<void()> okClick);

// ---------------------------------------------------------------------------------------------
// One-value controls (a person name, a provider) and the button block beside them

inline constexpr const char* kUseAlterButton = "Use alter button to change";
// The name checks the patient and staff editors share.
inline constexpr const char* kFirstNameBlank = "First name is blank";
inline constexpr const char* kMustEnterSurname = "You must enter a Surname";
// The field link answers "LOAD", "SAVE" and "VALIDATE" with the three calls; other keys are
// ignored.
void AnswerValueSignals(THL7FieldLink& link, std::function<void()> load, std::function<void()> save,
                        std::function<void()> validate);
// A framed one-line box showing one value: the hint, 21 px of text, no wrapping, no vertical
// scroll bar.
void SetUpValueTextBox(QPlainTextEdit* edit);
// F2, F4 and Enter: the keys that start a one-value control's look-up.
bool IsValueLookupKey(int key);
// Fills the 45 x 28 block: the 28 x 28 look-up button with the list glyph 24 at the left and the
// 17 x 28 menu button beside it.
void BuildValueButtonBlock(QWidget* block, THL7SpeedButton*& button, THL7MenuButton*& menuButton);

// ---------------------------------------------------------------------------------------------
// Code-table combos

// A code-table combo that keeps a code the table does not hold: it is given back until the user
// picks an entry, so a value read from a message survives an edit (or a table that could not be
// loaded) unchanged.
class TDataTypeCodeCombo : public THL7LookupComboBox {
  Q_OBJECT
 public:
  explicit TDataTypeCodeCombo(QWidget* parent, std::int32_t table);
  void ShowCode(const std::string& code);
  std::string Code();
  // Off: a code the table does not hold selects nothing and reads as empty.
  void SetKeepsUnknownCodes(bool value) { FKeepsUnknownCodes = value; }

 private:
  std::string FKeptCode;
  bool FKept = false;
  bool FKeepsUnknownCodes = true;
};

// ---------------------------------------------------------------------------------------------
// List frames

// A list whose rows the frame builds only when they are painted.
class TDataTypeRowModel : public QAbstractListModel {
 public:
  using TRowText = std::function<QString(int row)>;
  explicit TDataTypeRowModel(TRowText rowText, QObject* parent = nullptr)
      : QAbstractListModel(parent), FRowText(std::move(rowText)) {}
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : FCount;
  }
  QVariant data(const QModelIndex& index, int role) const override;
  void SetCount(int count);

 private:
  TRowText FRowText;
  int FCount = 0;
};

// A row painter of the list frames: the row's background and selection as the style draws
// them, the text left to the heir.
class TDataTypeRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void PaintBackground(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const;
};

// The frame a list of values binds with: a list box over the frame's working list, a button row
// at the bottom and the field link that answers "LOAD", "SAVE" and "VALIDATE".
class TDataTypeListFrame : public QWidget {
  Q_OBJECT
 public:
  using TObjectDataEvent = std::function<void(QObject* sender, THL7EditingModel* model)>;
  using TObjectValidationEvent =
      std::function<void(QObject* sender, TRzErrorHandler* errorHandler)>;

  ~TDataTypeListFrame() override;

  THL7EditingModel* HL7Model() const { return FHL7FieldLink.Model(); }
  void SetHL7Model(THL7EditingModel* model) { FHL7FieldLink.SetModel(model); }
  std::string HL7Fieldname() const { return FHL7FieldLink.FieldName(); }
  void SetHL7Fieldname(const std::string& value) { FHL7FieldLink.SetFieldName(value); }
  THL7SegmentType HL7Segment() const { return FHL7FieldLink.Segment(); }
  void SetHL7Segment(THL7SegmentType value) { FHL7FieldLink.SetSegment(value); }
  void SetHL7Load(TObjectDataEvent event) { FHL7Load = std::move(event); }
  void SetHL7Validate(TObjectValidationEvent event) { FHL7Validate = std::move(event); }
  void SetOnChange(std::function<void(QObject*)> event) { FOnChange = std::move(event); }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool value) { FSorted = value; }
  THL7FieldLink& FieldLink() { return FHL7FieldLink; }

  QListView* ListBox() const { return FListBox; }
  int Count() const { return FModel->rowCount(); }
  // The selected line, -1 when none.
  int ItemIndex() const;
  void SetItemIndex(int index);
  // The shown text of a line.
  QString LineText(int index) const;

  // Tells the other controls of the field, then OnChange, then repaints.
  virtual void Changed();
  // Deletes the invalid items and writes the working list into the model; true when written.
  virtual bool SaveToModel();
  void RefreshContent();

 protected:
  TDataTypeListFrame(THL7DataType dataType, bool sorted, QWidget* parent);
  // The working list and what the frame shows of it.
  virtual TRef<IInterface> WorkingList() const = 0;
  virtual int WorkingCount() const = 0;
  virtual QString RowText(int row) const = 0;
  virtual void DeleteInvalidItems() = 0;
  // The model's value handed to the frame's list setter.
  virtual void LoadFromModelValue(const TRef<IInterface>& value) = 0;
  // Enables the actions from the selection; heirs add their own.
  virtual void UpdateActions() {}
  // A key the frame registered beside the three broadcasts; nothing by default.
  virtual void OtherSignal(const std::string& key);
  // "LOAD": the model's value into the working list, HL7Load, refresh.
  virtual void LoadFromModel();

  QAction* AddAction(const QString& caption, std::function<void()> run);
  // A button in the bottom row bound to the action.
  QPushButton* AddButton(QAction* action);
  QHBoxLayout* ButtonRow() const { return FButtonRow; }
  void SaveSignalRefresh();

 private:
  void SignalFired(const std::string& key);

  THL7FieldLink FHL7FieldLink;
  TDataTypeRowModel* FModel = nullptr;
  QListView* FListBox = nullptr;
  QHBoxLayout* FButtonRow = nullptr;
  bool FSorted;
  TObjectDataEvent FHL7Load;
  TObjectValidationEvent FHL7Validate;
  std::function<void(QObject*)> FOnChange;
};

}  // namespace halyard
