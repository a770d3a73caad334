/*
 * Supplies the shared behaviour of the data-type editors. Look-ups leave the calling thread
 * through a pool job and return to it as a queued call, while questions, picks and name look-ups
 * first consult a replaceable function held in a static. The list frame ties a field link, a row
 * model and a list box together: load signals fill the heir's working list, save signals write it
 * to the model, and the row model only knows a count and asks the frame for text. That count must
 * be refreshed after the working list changes.
 */
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "collections/ebPxaPool.h"
#include "controls_ui/DImages.h"
#include "controls_ui/HL7MenuButton.h"
#include "controls_ui/ebButtons.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "core/ebPxaThread.h"
#include "editing/HL7EditingModel.h"
#include "editing/HL7EditingModelBase.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7Contrns.h"
#include "ui/DPIUtil.h"
#include "ui/PlainText.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

constexpr const char* kDataTypeLookupLocation = "RunDataTypeLookup";

// Empty by default, which is what makes RunDataTypeLookup use the thread pool.
TBackgroundRunner& LookupRunner() {
  static TBackgroundRunner runner;
  return runner;
}

TYesNoCancelHook& YesNoCancelHook() {
  static TYesNoCancelHook hook;
  return hook;
}

TPickListHook& PickListHook() {
  static TPickListHook hook;
  return hook;
}

// One look-up on its way through the pool. The context is held as a QPointer, which turns null by
// itself when the object is destroyed, so the job never keeps a window alive.
class TDataTypeLookupJob : public TPxaThreadHandler {
 public:
  TDataTypeLookupJob(QPointer<QObject> context, std::function<void()> work,
                     std::function<void()> done)
      : FContext(std::move(context)), FWork(std::move(work)), FDone(std::move(done)) {}
  void ExecuteInThread(TPxaThread&) override {
    try {
      FWork();
    } catch (const Exception& e) {
      // The look-up services answer empty on failure; anything else is logged and the window
      // keeps what it shows.
      if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, kDataTypeLookupLocation, false);
      // Leaving here means done is not called after a failed look-up, so it cannot show
      // half-finished results.
      return;
    }
    // Local copies, because the queued lambda may run after this job has been released; it must
    // not reach back into the job's fields.
    QPointer<QObject> context = FContext;
    std::function<void()> done = FDone;
    QMetaObject::invokeMethod(
        qApp,
        [context, done] {
          // Tested on the application object's thread, where widgets are also destroyed, so the
          // context cannot vanish between the test and the call.
          if (context) done();
        },
        Qt::QueuedConnection);
  }

 private:
  QPointer<QObject> FContext;
  std::function<void()> FWork;
  std::function<void()> FDone;
};

}  // namespace

// Tries three ways in turn: an installed runner, the global pool, and finally a plain call on the
// current thread. A caller must therefore cope with done having run before this function returns.
void RunDataTypeLookup(QObject* context, std::function<void()> work, std::function<void()> done) {
  if (LookupRunner()) {
    LookupRunner()(context, std::move(work), std::move(done));
    return;
  }
  bool dispatched = false;
  try {
    // Both functions are copied rather than moved, because the direct call below still needs them
    // when the pool refuses the job or throws.
    dispatched = DispatchToGlobalThreadPool(
        MakeRef<TDataTypeLookupJob>(QPointer<QObject>(context), work, done));
  } catch (const Exception&) {
    dispatched = false;
  }
  if (dispatched) return;
  // Here the caller waits for the work, and an exception from it goes to the caller instead of the
  // log.
  work();
  done();
}

void SetDataTypeLookupRunner(TBackgroundRunner runner) {
  LookupRunner() = std::move(runner);
}

TYesNoCancel AskYesNoCancel(const std::string& text) {
  if (YesNoCancelHook()) return YesNoCancelHook()(text);
  const auto answer = ShowPlainMessageBox(
      QMessageBox::Warning, QApplication::activeWindow(), QApplication::applicationDisplayName(),
      QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (answer == QMessageBox::Yes) return TYesNoCancel::Yes;
  if (answer == QMessageBox::No) return TYesNoCancel::No;
  // Closing the box without a choice also ends here, so only an explicit Yes or No counts as one.
  return TYesNoCancel::Cancel;
}

void SetYesNoCancelHook(TYesNoCancelHook hook) {
  YesNoCancelHook() = std::move(hook);
}

int PickFromList(const std::string& caption, const std::vector<std::string>& items) {
  // The hook is asked before the empty check, so it also sees empty lists; without a hook an empty
  // list answers -1 and no dialog opens.
  if (PickListHook()) return PickListHook()(caption, items);
  if (items.empty()) return -1;
  QStringList lines;
  for (const std::string& item : items) lines << QString::fromStdString(item);
  bool chosen = false;
  const QString picked =
      QInputDialog::getItem(DialogOwnerWindow(), QString::fromStdString(caption),
                            QString(), lines, -1, false, &chosen);
  if (!chosen) return -1;
  return static_cast<int>(lines.indexOf(picked));
}

void SetPickListHook(TPickListHook hook) {
  PickListHook() = std::move(hook);
}

TPatientNameLookup& PatientNameLookup() {
  static TPatientNameLookup lookup;
  return lookup;
}

TRef<IHL7XPN> LookupPatientName(QWidget* parent) {
  return PatientNameLookup() ? PatientNameLookup()(parent) : nullptr;
}

void SetPatientNameLookup(TPatientNameLookup lookup) {
  PatientNameLookup() = std::move(lookup);
}

void AssignXPNDetached(const TRef<IHL7XPN>& source, const TRef<IHL7XPN>& dest) {
  AssignXPN(source, dest);
  if (!source || !dest) return;
  // Replaces the family name object that the assignment above may have left shared between the two
  // names. It has to come after AssignXPN, which would otherwise put the shared object back.
  TRef<IHL7FN> familyName = MakeRef<TDefaultFN>();
  AssignFN(source->GetFamilyNameEx(), familyName);
  dest->SetFamilyNameEx(familyName);
}

TRef<IHL7XPN> DetachedXPNCopy(const TRef<IHL7XPN>& source) {
  TRef<IHL7XPN> copy = MakeRef<TDefaultXPN>();
  AssignXPNDetached(source, copy);
  return copy;
}

void SilentAbort() {
  throw EAbort("");
}

// Only the silent abort becomes false; other exceptions pass through to the caller, so real
// failures are not mistaken for a user backing out.
bool RunsToTheEnd(const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const EAbort&) {
    return false;
  }
}

// The panel is a child of the dialog, which deletes it. Nothing here accepts the dialog on OK:
// okClick has to do that once its checks have passed, whereas Cancel rejects directly.
TebButtons* NewOKCancelPanel(QDialog* dialog, std::function<void()> okClick) {
  auto* buttons = new TebButtons(dialog);
  buttons->setObjectName("ebButtons1");
  buttons->SetAddButton(false);
  buttons->SetDeleteButton(false);
  buttons->SetOKButton(true);
  buttons->SetCancelButton(true);
  buttons->SetOK_Caption("&OK");
  buttons->SetDefaultButton(true);
  buttons->SetOnOKButtonClick([okClick = std::move(okClick)](TebButtons*) { okClick(); });
  buttons->SetOnCancelButtonClick([dialog](TebButtons*) { dialog->reject(); });
  return buttons;
}

// ---------------------------------------------------------------------------------------------
// One-value controls

void AnswerValueSignals(THL7FieldLink& link, std::function<void()> load, std::function<void()> save,
                        std::function<void()> validate) {
  // The link keeps the three functions for as long as this handler is set, so whatever they
  // capture must live at least that long.
  link.SetOnSignalFired([load = std::move(load), save = std::move(save),
                         validate = std::move(validate)](TObject*, const std::string& key,
                                                         ISignalServer&) {
    if (key == kLoadSignal)
      load();
    else if (key == kSaveSignal)
      save();
    else if (key == kValidateSignal)
      validate();
  });
}

void SetUpValueTextBox(QPlainTextEdit* edit) {
  edit->setToolTip(AsPlainText(kUseAlterButton));
  edit->setFixedHeight(21 + 6);
  edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

bool IsValueLookupKey(int key) {
  return key == Qt::Key_F2 || key == Qt::Key_F4 || key == Qt::Key_Return || key == Qt::Key_Enter;
}

void BuildValueButtonBlock(QWidget* block, THL7SpeedButton*& button, THL7MenuButton*& menuButton) {
  constexpr int kLookupGlyph = 24;
  block->setFixedSize(45, 28);
  button = new THL7SpeedButton(block);
  button->setGeometry(0, 0, 28, 28);
  const TPngImageList& glyphs = ImagesDM().ListboxImages();
  // With 24 or fewer pictures in the list the button simply stays without an icon.
  if (kLookupGlyph < static_cast<int>(glyphs.Images.size()))
    button->setIcon(QIcon(QPixmap::fromImage(glyphs.Images[kLookupGlyph])));
  menuButton = new THL7MenuButton(block);
  menuButton->setGeometry(28, 0, 17, 28);
}

// ---------------------------------------------------------------------------------------------
// TDataTypeCodeCombo

TDataTypeCodeCombo::TDataTypeCodeCombo(QWidget* parent, std::int32_t table)
    : THL7LookupComboBox(parent) {
  SetAllowBlankItem(true);
  SetDisplayHL7Code(false);
  SetSynchronousLoad(true);
  SetHL7Table(table);
  // Qt emits activated only for a choice made by the user, not for a selection set in code, so
  // showing a code does not itself discard the kept one.
  connect(this, qOverload<int>(&QComboBox::activated), this, [this] { FKept = false; });
}

// Decides anew on each call whether the code must be kept aside. If the table holds A and B,
// showing Z finds no index, so Code() gives Z back; once the user picks B, FKept drops and Code()
// gives B. An empty code is never kept. A change of FKeepsUnknownCodes takes effect at the next
// call.
void TDataTypeCodeCombo::ShowCode(const std::string& code) {
  SetHL7Code(code);
  FKeptCode = code;
  FKept = FKeepsUnknownCodes && !code.empty() && IndexOfHL7Code(code) < 0;
}

std::string TDataTypeCodeCombo::Code() {
  return FKept ? FKeptCode : HL7Code();
}

// ---------------------------------------------------------------------------------------------
// TDataTypeRowModel

QVariant TDataTypeRowModel::data(const QModelIndex& index, int role) const {
  // FCount is the number of rows last announced to the view, so a row beyond it is never passed on
  // to the frame.
  if (!index.isValid() || index.row() >= FCount) return {};
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
    return TextForRole(role, FRowText(index.row()));
  return {};
}

void TDataTypeRowModel::SetCount(int count) {
  // A full reset makes views drop their current row, which is why RefreshContent selects it again
  // afterwards.
  beginResetModel();
  FCount = count;
  endResetModel();
}

// ---------------------------------------------------------------------------------------------
// TDataTypeRowDelegate

void TDataTypeRowDelegate::PaintBackground(QPainter* painter, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
  QStyleOptionViewItem background = option;
  initStyleOption(&background, index);
  // initStyleOption has just filled in the row's text; clearing it keeps the style from drawing it
  // under what the heir paints.
  background.text.clear();
  QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter);
}

// ---------------------------------------------------------------------------------------------
// TDataTypeListFrame

TDataTypeListFrame::TDataTypeListFrame(THL7DataType dataType, bool sorted, QWidget* parent)
    : QWidget(parent), FSorted(sorted) {
  // The lambda calls a pure virtual of the heir, which is not yet constructed. That works because
  // the model starts with no rows and so asks for no text until a later refresh.
  FModel = new TDataTypeRowModel([this](int row) { return RowText(row); }, this);
  FListBox = new QListView(this);
  FListBox->setModel(FModel);
  FListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  FListBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FListBox->setContextMenuPolicy(Qt::ActionsContextMenu);
  // Must follow setModel, which creates the selection model connected here.
  connect(FListBox->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { UpdateActions(); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FListBox, 1);
  FButtonRow = new QHBoxLayout();
  FButtonRow->addStretch(1);
  layout->addLayout(FButtonRow);
  FHL7FieldLink.SetDataTypes({dataType});
  FHL7FieldLink.SetOnSignalFired(
      [this](TObject*, const std::string& key, ISignalServer&) { SignalFired(key); });
}

TDataTypeListFrame::~TDataTypeListFrame() {
  // The heir's overrides are already gone at this point, so the link leaves the model before the
  // members the signal handler uses are destroyed.
  FHL7FieldLink.SetModel(nullptr);
}

int TDataTypeListFrame::ItemIndex() const {
  const QModelIndex current = FListBox->currentIndex();
  return current.isValid() ? current.row() : -1;
}

void TDataTypeListFrame::SetItemIndex(int index) {
  if (index < 0 || index >= Count())
    FListBox->setCurrentIndex(QModelIndex());
  else
    FListBox->setCurrentIndex(FModel->index(index));
  // Called explicitly because currentChanged stays silent when the row is already current, while
  // the actions may still need a new state.
  UpdateActions();
}

QString TDataTypeListFrame::LineText(int index) const {
  return FModel->data(FModel->index(index), Qt::DisplayRole).toString();
}

void TDataTypeListFrame::Changed() {
  FHL7FieldLink.SignalChange();
  if (FOnChange) FOnChange(this);
  // Row texts come from the working list, and the model does not announce edits to them, so an
  // edited row would otherwise keep its old look.
  FListBox->viewport()->update();
}

bool TDataTypeListFrame::SaveToModel() {
  // Comes before the write so that invalid items never reach the model.
  DeleteInvalidItems();
  return FHL7FieldLink.SetModelValue(WorkingList());
}

// Brings the view in line with the working list and keeps the selection by position, not by value.
// With row 3 selected and five rows shrinking to two, nothing is selected afterwards; with four
// left, row 3 is selected again, whichever item is now there.
void TDataTypeListFrame::RefreshContent() {
  const int selected = ItemIndex();
  FModel->SetCount(WorkingCount());
  if (selected >= 0 && selected < Count()) FListBox->setCurrentIndex(FModel->index(selected));
  UpdateActions();
}

void TDataTypeListFrame::SaveSignalRefresh() {
  SaveToModel();
  Changed();
  // Last, because saving may have deleted items and OnChange may have altered the list; the count
  // is taken from what remains.
  RefreshContent();
}

void TDataTypeListFrame::OtherSignal(const std::string&) {}

void TDataTypeListFrame::LoadFromModel() {
  LoadFromModelValue(FHL7FieldLink.GetModelValue());
  // The load handler runs between filling the list and refreshing, so its changes to the list are
  // counted and shown.
  if (HL7Model() && FHL7Load) FHL7Load(this, HL7Model());
  RefreshContent();
}

void TDataTypeListFrame::SignalFired(const std::string& key) {
  if (key == kLoadSignal) {
    LoadFromModel();
  } else if (key == kValidateSignal) {
    // The error handler belongs to the model, so without a model there is nothing to report to and
    // validation is skipped.
    if (HL7Model() && FHL7Validate) FHL7Validate(this, HL7Model()->ErrorHandler());
  } else if (key == kSaveSignal) {
    SaveToModel();
  } else {
    OtherSignal(key);
  }
}

// The action is owned by the frame but placed nowhere: the list box's context menu shows only
// actions added to that widget, so the heir must add it there or give it a button.
QAction* TDataTypeListFrame::AddAction(const QString& caption, std::function<void()> run) {
  auto* action = new QAction(caption, this);
  connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
  return action;
}

QPushButton* TDataTypeListFrame::AddButton(QAction* action) {
  auto* button = new QPushButton(action->text(), this);
  button->setToolTip(AsPlainText(action->toolTip()));
  button->setEnabled(action->isEnabled());
  // The click goes through the action, so button and menu share one path and a disabled action
  // does nothing.
  connect(button, &QPushButton::clicked, action, &QAction::trigger);
  // Using the button as receiver ends the connection when the button is deleted.
  connect(action, &QAction::changed, button, [button, action] {
    button->setEnabled(action->isEnabled());
    button->setVisible(action->isVisible());
  });
  FButtonRow->addWidget(button);
  return button;
}

QIcon ImageListIcon(const TPngImageList& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.Images.size())) return {};
  return QIcon(QPixmap::fromImage(list.Images[static_cast<std::size_t>(index)]));
}

void UpperCaseTyping(QLineEdit* edit) {
  // textEdited reports typing only, so the setText below does not call this handler again. setText
  // also moves the caret to the end, hence the restore: typing b between A and C gives AbC with
  // the caret at 2, and it stays at 2 in ABC.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
    const QString upper = text.toUpper();
    if (upper == text) return;
    const int cursor = edit->cursorPosition();
    edit->setText(upper);
    edit->setCursorPosition(cursor);
  });
}

}  // namespace halyard
