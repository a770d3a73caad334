/*
 * Builds two input controls from Qt widgets: a radio group made from texts, and a one-column grid
 * of drug codes with navigator actions. The grid's model holds only codes; descriptions are looked
 * up when a cell is read, and the delegate's drop-down writes the chosen code back through the
 * model's code role. Two things can be pending in the grid, an open drop-down and a row just
 * inserted: Post keeps both and Cancel drops both. The navigation methods post before they move.
 */
#include "history_ui/pages/SocialHistoryControls.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "history_ui/DrugMisuseTableGen.h"

namespace halyard {

// --- the radio group -------------------------------------------------------------------------

THistoryRadioGroup::THistoryRadioGroup(int columns, QWidget* parent)
    : QWidget(parent),
      FColumns(columns < 1 ? 1 : columns),
      FLayout(new QGridLayout(this)),
      FButtons(new QButtonGroup(this)) {
  FLayout->setContentsMargins(4, 2, 4, 2);
  FButtons->setExclusive(true);
  // idClicked comes from a click, real or by click(), not from setChecked. So ClickItem reaches
  // OnClick, while SetItemIndex changes the choice silently.
  connect(FButtons, &QButtonGroup::idClicked, this, [this] {
    if (OnClick) OnClick();
  });
}

// Deleting a button also takes it out of the layout. The loop runs over the list buttons()
// returned, so removing buttons from the group does not disturb it. With FItems empty, the next
// AddItem starts again at id 0.
void THistoryRadioGroup::ClearItems() {
  for (QAbstractButton* button : FButtons->buttons()) {
    FButtons->removeButton(button);
    delete button;
  }
  FItems.clear();
}

void THistoryRadioGroup::AddItem(const std::string& text) {
  const int index = Count();
  auto* button = new QRadioButton(QString::fromStdString(text), this);
  // The button's id is its index in FItems; ItemIndex, SetItemIndex and ClickItem rely on the two
  // staying equal.
  FButtons->addButton(button, index);
  // Fills row by row: with 3 columns, index 4 goes to row 1, column 1. The constructor raises a
  // column count below 1 to 1, so the division is defined.
  FLayout->addWidget(button, index / FColumns, index % FColumns);
  FItems.push_back(text);
}

std::string THistoryRadioGroup::Item(int index) const {
  return index >= 0 && index < Count() ? FItems[static_cast<std::size_t>(index)] : std::string();
}

int THistoryRadioGroup::ItemIndex() const {
  // checkedId gives -1 when no button is checked; Item turns that into an empty text, which is how
  // Text reports no choice.
  return FButtons->checkedId();
}

void THistoryRadioGroup::SetItemIndex(int index) {
  if (QAbstractButton* button = FButtons->button(index)) {
    button->setChecked(true);
    return;
  }
  // No item: none checked.
  if (QAbstractButton* checked = FButtons->checkedButton()) {
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted for
    // this one step and then restored.
    FButtons->setExclusive(false);
    checked->setChecked(false);
    FButtons->setExclusive(true);
  }
}

std::string THistoryRadioGroup::Text() const {
  return Item(ItemIndex());
}

void THistoryRadioGroup::ClickItem(int index) {
  if (QAbstractButton* button = FButtons->button(index)) button->click();
}

// --- the pick list ---------------------------------------------------------------------------

const std::vector<TDrugMisuseChoice>& DrugMisuseChoices() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::vector<TDrugMisuseChoice> choices = [] {
    std::vector<TDrugMisuseChoice> rows;
    for (const TDrugMisuseRow& row : kDrugMisuseRows) rows.push_back({row.SCT, row.Description});
    return rows;
  }();
  return choices;
}

// A linear search in which the first match wins.
std::string DrugMisuseDescription(const std::string& sct) {
  for (const TDrugMisuseChoice& choice : DrugMisuseChoices())
    if (choice.SCT == sct) return choice.Description;
  return std::string();
}

// --- the model -------------------------------------------------------------------------------

int TDrugMisuseModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(FCodes.size());
}

int TDrugMisuseModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 1;
}

QVariant TDrugMisuseModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const std::string& code = FCodes[static_cast<std::size_t>(index.row())];
  // The code role gives the raw code, which the drop-down needs to find its entry; the other two
  // roles give the description. A code outside the pick list shows as a blank cell but stays in
  // FCodes.
  if (role == kCodeRole) return QString::fromStdString(code);
  if (role == Qt::DisplayRole || role == Qt::EditRole)
    return QString::fromStdString(DrugMisuseDescription(code));
  return {};
}

QVariant TDrugMisuseModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
    return QStringLiteral("Description");
  return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TDrugMisuseModel::flags(const QModelIndex& index) const {
  // Without the editable flag the view would refuse to open the drop-down, from a double click or
  // from Edit.
  return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool TDrugMisuseModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.row() >= rowCount()) return false;
  if (role != kCodeRole && role != Qt::EditRole) return false;
  // The text is stored without a check against the pick list.
  FCodes[static_cast<std::size_t>(index.row())] = value.toString().toStdString();
  emit dataChanged(index, index);
  return true;
}

void TDrugMisuseModel::Clear() {
  // The reset makes the view forget its current row and invalidates persistent indexes, the
  // delegate's FEditorIndex among them.
  beginResetModel();
  FCodes.clear();
  endResetModel();
}

int TDrugMisuseModel::InsertRow(int row, const std::string& sct) {
  // A row out of range means the end: with 3 rows, both -1 and 7 insert at 3. The position really
  // used is returned, and Insert keeps it as the pending row.
  const int at = row < 0 || row > rowCount() ? rowCount() : row;
  beginInsertRows(QModelIndex(), at, at);
  FCodes.insert(FCodes.begin() + at, sct);
  endInsertRows();
  return at;
}

void TDrugMisuseModel::RemoveRow(int row) {
  if (row < 0 || row >= rowCount()) return;
  beginRemoveRows(QModelIndex(), row, row);
  FCodes.erase(FCodes.begin() + row);
  endRemoveRows();
}

// --- the drop-down ---------------------------------------------------------------------------

QWidget* TDrugMisuseDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex& index) const {
  // Each entry shows the description and carries the code as its data, so the code never has to be
  // worked out from the text.
  auto* combo = new QComboBox(parent);
  combo->setMaxVisibleItems(kDropDownRows);
  for (const TDrugMisuseChoice& choice : DrugMisuseChoices())
    combo->addItem(QString::fromStdString(choice.Description), QString::fromStdString(choice.SCT));
  // createEditor is const but the signal is not, hence the cast. activated fires for a user's
  // choice only, so setting the index in setEditorData commits nothing.
  auto* self = const_cast<TDrugMisuseDelegate*>(this);
  // A choice is the row's value at once, as a look-up field takes it.
  connect(combo, &QComboBox::activated, self, [self, combo] { emit self->commitData(combo); });
  // Remembered so that the grid can close or read the drop-down later. The guarded pointer clears
  // itself when the view deletes the combo, and the persistent index follows its row when rows are
  // inserted or removed above it.
  FEditor = combo;
  FEditorIndex = index;
  return combo;
}

void TDrugMisuseDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* combo = qobject_cast<QComboBox*>(editor);
  if (!combo) return;
  // findData gives -1 for a code not in the pick list, which leaves the drop-down with no choice.
  combo->setCurrentIndex(combo->findData(index.data(TDrugMisuseModel::kCodeRole)));
}

void TDrugMisuseDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                       const QModelIndex& index) const {
  auto* combo = qobject_cast<QComboBox*>(editor);
  // With no choice nothing is written, so a code outside the pick list survives opening and
  // closing the drop-down.
  if (!combo || combo->currentIndex() < 0) return;
  model->setData(index, combo->currentData(), TDrugMisuseModel::kCodeRole);
}

std::string TDrugMisuseDelegate::EditorCode() const {
  if (!FEditor || FEditor->currentIndex() < 0) return {};
  return FEditor->currentData().toString().toStdString();
}

void TDrugMisuseDelegate::CloseEditor(bool keep) {
  QComboBox* editor = FEditor;
  if (!editor) return;
  // The commit must come before the close, while the view still links the editor to its cell.
  if (keep) emit commitData(editor);
  emit closeEditor(editor, QAbstractItemDelegate::NoHint);
  // The view deletes the editor later, not at once, so the pointer is cleared here for Editing to
  // turn false immediately.
  FEditor = nullptr;
}

// --- the grid --------------------------------------------------------------------------------

TDrugMisuseGrid::TDrugMisuseGrid(QWidget* parent)
    : QWidget(parent),
      RzDBNavigator1(new QToolBar(this)),
      grdDrugMisuse(new QTableView(this)),
      actFirst(new QAction(QStringLiteral("First"), this)),
      actPrior(new QAction(QStringLiteral("Prior"), this)),
      actNext(new QAction(QStringLiteral("Next"), this)),
      actLast(new QAction(QStringLiteral("Last"), this)),
      actInsert(new QAction(QStringLiteral("Insert"), this)),
      actDelete(new QAction(QStringLiteral("Delete"), this)),
      actEdit(new QAction(QStringLiteral("Edit"), this)),
      actPost(new QAction(QStringLiteral("Post"), this)),
      actCancel(new QAction(QStringLiteral("Cancel"), this)),
      FModel(new TDrugMisuseModel(this)),
      FDelegate(new TDrugMisuseDelegate(this)) {
  RzDBNavigator1->setObjectName(QStringLiteral("RzDBNavigator1"));
  RzDBNavigator1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (QAction* action :
       {actFirst, actPrior, actNext, actLast, actInsert, actDelete, actEdit, actPost, actCancel})
    RzDBNavigator1->addAction(action);
  grdDrugMisuse->setObjectName(QStringLiteral("grdDrugMisuse"));
  grdDrugMisuse->setModel(FModel);
  grdDrugMisuse->setItemDelegateForColumn(0, FDelegate);
  grdDrugMisuse->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdDrugMisuse->setSelectionMode(QAbstractItemView::SingleSelection);
  grdDrugMisuse->setEditTriggers(QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::SelectedClicked |
                                 QAbstractItemView::EditKeyPressed);
  grdDrugMisuse->horizontalHeader()->setStretchLastSection(true);
  grdDrugMisuse->verticalHeader()->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(RzDBNavigator1);
  layout->addWidget(grdDrugMisuse, 1);

  connect(actFirst, &QAction::triggered, this, [this] { First(); });
  connect(actPrior, &QAction::triggered, this, [this] { Prior(); });
  connect(actNext, &QAction::triggered, this, [this] { Next(); });
  connect(actLast, &QAction::triggered, this, [this] { Last(); });
  connect(actInsert, &QAction::triggered, this, [this] { Insert(); });
  connect(actDelete, &QAction::triggered, this, [this] { Delete(); });
  connect(actEdit, &QAction::triggered, this, [this] { Edit(); });
  connect(actPost, &QAction::triggered, this, [this] { Post(); });
  connect(actCancel, &QAction::triggered, this, [this] { Cancel(); });
  connect(FModel, &QAbstractItemModel::rowsInserted, this, [this] { UpdateActions(); });
  connect(FModel, &QAbstractItemModel::rowsRemoved, this, [this] { UpdateActions(); });
  connect(FModel, &QAbstractItemModel::modelReset, this, [this] { UpdateActions(); });
  // The selection model exists only once the view has its model, so this connection must follow
  // setModel.
  connect(grdDrugMisuse->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { UpdateActions(); });
  UpdateActions();
}

int TDrugMisuseGrid::CurrentRow() const {
  const QModelIndex current = grdDrugMisuse->currentIndex();
  return current.isValid() ? current.row() : -1;
}

void TDrugMisuseGrid::SetCurrentRow(int row) {
  // Rows out of range are ignored, which is what stops Prior at the first row and Next at the
  // last.
  if (row < 0 || row >= FModel->rowCount()) return;
  grdDrugMisuse->setCurrentIndex(FModel->index(row, 0));
}

bool TDrugMisuseGrid::Editing() const {
  return FInsertedRow >= 0 || FDelegate->Editor();
}

void TDrugMisuseGrid::First() {
  Post();
  SetCurrentRow(0);
}

void TDrugMisuseGrid::Prior() {
  Post();
  SetCurrentRow(CurrentRow() - 1);
}

void TDrugMisuseGrid::Next() {
  Post();
  SetCurrentRow(CurrentRow() + 1);
}

void TDrugMisuseGrid::Last() {
  Post();
  SetCurrentRow(FModel->rowCount() - 1);
}

void TDrugMisuseGrid::Insert() {
  // Posting first leaves at most one inserted row pending.
  Post();
  const int current = CurrentRow();
  // With row 2 current, the new row takes place 2 and the old one moves to 3.
  FInsertedRow = FModel->InsertRow(current < 0 ? 0 : current);
  SetCurrentRow(FInsertedRow);
  Edit();
}

void TDrugMisuseGrid::Delete() {
  const int current = CurrentRow();
  if (current < 0) return;
  // The drop-down is closed before its row goes, and its choice is dropped.
  FDelegate->CloseEditor(false);
  FInsertedRow = -1;
  FModel->RemoveRow(current);
  UpdateActions();
}

void TDrugMisuseGrid::Edit() {
  const int current = CurrentRow();
  if (current < 0) return;
  grdDrugMisuse->edit(FModel->index(current, 0));
  UpdateActions();
}

void TDrugMisuseGrid::Post() {
  FDelegate->CloseEditor(true);
  // An inserted row posted without a choice stays, with an empty code.
  FInsertedRow = -1;
  UpdateActions();
}

std::vector<std::string> TDrugMisuseGrid::CodesAsPosted() const {
  std::vector<std::string> codes = FModel->Codes();
  const QModelIndex edited = FDelegate->EditorIndex();
  // With codes A and empty, and a drop-down on row 1 holding B, the result is A and B. Once the
  // drop-down is closed EditorCode is empty, so the index it leaves behind is not used.
  if (const std::string code = FDelegate->EditorCode();
      !code.empty() && edited.isValid() && edited.row() < static_cast<int>(codes.size()))
    codes[static_cast<std::size_t>(edited.row())] = code;
  return codes;
}

void TDrugMisuseGrid::Cancel() {
  FDelegate->CloseEditor(false);
  if (FInsertedRow >= 0) FModel->RemoveRow(FInsertedRow);
  FInsertedRow = -1;
  // Removing the row already ran UpdateActions, but with FInsertedRow still set; this call is the
  // one that disables Post and Cancel.
  UpdateActions();
}

void TDrugMisuseGrid::SetCodes(const std::vector<std::string>& codes) {
  // Pending state is dropped first, so that no old choice is written into the new rows.
  FDelegate->CloseEditor(false);
  FInsertedRow = -1;
  FModel->Clear();
  for (const std::string& code : codes) FModel->InsertRow(FModel->rowCount(), code);
  SetCurrentRow(0);
  UpdateActions();
}

// With 3 rows and none current (-1), First, Next and Last are enabled and Prior is not; Next then
// goes to row 0.
void TDrugMisuseGrid::UpdateActions() {
  const int rows = FModel->rowCount();
  const int current = CurrentRow();
  const bool editing = Editing();
  actFirst->setEnabled(rows > 0 && current != 0);
  actPrior->setEnabled(rows > 0 && current > 0);
  actNext->setEnabled(rows > 0 && current < rows - 1);
  actLast->setEnabled(rows > 0 && current != rows - 1);
  actInsert->setEnabled(true);
  actDelete->setEnabled(current >= 0);
  actEdit->setEnabled(current >= 0 && !editing);
  actPost->setEnabled(editing);
  actCancel->setEnabled(editing);
}

}  // namespace halyard
