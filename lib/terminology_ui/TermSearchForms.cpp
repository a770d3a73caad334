#include "terminology_ui/TermSearchForms.h"

#include <algorithm>

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>

#include "controls_ui/ebButtons.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/ebFrame.h"
#include "core/ebStorageIntf.h"
#include "terminology_ui/TermTreeModel.h"
#include "ui/placement/FormGeometry.h"

namespace halyard {

void TTermTreeDelegate::initStyleOption(QStyleOptionViewItem* option,
                                        const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  const QVariant selected = index.data(kSelectedForegroundRole);
  if (selected.canConvert<QColor>())
    option->palette.setColor(QPalette::HighlightedText, selected.value<QColor>());
}

void SetUpTermTree(QTreeView* tree, QAbstractItemModel* model) {
  tree->setModel(model);
  tree->setItemDelegate(new TTermTreeDelegate(tree));
  tree->setHeaderHidden(true);
  tree->setUniformRowHeights(true);
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

TebButtons* NewOKCancelBar(QWidget* parent, QAction* ok, QAction* cancel) {
  auto* buttons = new TebButtons(parent);
  buttons->setObjectName("ebButtons1");
  buttons->SetAddButton(false);
  buttons->SetDeleteButton(false);
  buttons->SetOKButton(true);
  buttons->SetCancelButton(true);
  buttons->SetButtonAction(TebButtons::biOK, ok);
  buttons->SetButtonAction(TebButtons::biCancel, cancel);
  return buttons;
}

QToolButton* ActionButton(QWidget* parent, QAction* action) {
  auto* button = new QToolButton(parent);
  button->setDefaultAction(action);
  button->setAutoRaise(true);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return button;
}

TTermFormPlacement::TTermFormPlacement(QWidget& form, std::string formName, bool flushUserStore)
    : FGeometry(std::make_unique<TQtFormGeometry>(form, std::move(formName))),
      FFlushUserStore(flushUserStore) {}

TTermFormPlacement::~TTermFormPlacement() = default;

void TTermFormPlacement::Restore() {
  if (FRestored) return;
  FRestored = true;
  try {
    if (TRef<IebSettings> settings = Framework()->Settings()) settings->RestoreForm(*FGeometry);
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    // No saved place: the dialog keeps its designed one.
  }
}

void TTermFormPlacement::Save() {
  if (FSaved) return;
  FSaved = true;
  // The place is a convenience; a store that cannot take it never stops the dialog closing.
  RunWithoutRaising("TTermFormPlacement.Save", [&] {
    TRef<IFramework> framework = Framework();
    if (TRef<IebSettings> settings = framework->Settings()) settings->SaveForm(*FGeometry);
    if (FFlushUserStore)
      if (TRef<IebStorage> user = framework->UserStorage()) user->UpdateFile();
  });
}

int TPositionSplitter::Position() const {
  const QList<int> panes = sizes();
  return panes.isEmpty() ? 0 : panes.first();
}

void TPositionSplitter::SetPosition(int value) {
  QList<int> panes = sizes();
  if (value < 0 || panes.size() < 2) return;
  int total = 0;
  for (const int pane : panes) total += pane;
  if (total <= 0) total = orientation() == Qt::Vertical ? height() : width();
  panes[0] = std::min(value, total);
  const int rest = total - panes[0];
  for (int i = 1; i < panes.size(); ++i) panes[i] = i == 1 ? rest : 0;
  setSizes(panes);
}

bool HandleTermSearchKey(QObject* watched, QEvent* event, QLineEdit* search, QWidget* tree,
                         QAction* searchAction, const std::function<void()>& choose,
                         const std::function<void()>& clearTree) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (watched == search && enter) {
    searchAction->trigger();
    return true;
  }
  if (watched == tree && enter) {
    choose();
    return true;
  }
  if (watched == tree && key == Qt::Key_Backspace) {
    search->clear();
    clearTree();
    search->setFocus();
    return true;
  }
  return false;
}

}  // namespace halyard
