#include "terminology_ui/TermSearchForms.h"

#include <QAction>
#include <QToolButton>

#include "controls_ui/ebButtons.h"
#include "terminology_ui/TermTreeModel.h"

namespace halyard {

void TTermTreeDelegate::initStyleOption(QStyleOptionViewItem* option,
                                        const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  const QVariant selected = index.data(kSelectedForegroundRole);
  if (selected.canConvert<QColor>())
    option->palette.setColor(QPalette::HighlightedText, selected.value<QColor>());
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

}  // namespace halyard
