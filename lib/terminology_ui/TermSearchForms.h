// What the terminology search dialogs share: an action run so that what the cache or the server
// raises reaches the user as an error box and never the event loop, the tree's row colours
// painted for the selected row too, and the layout of a search bar over a tree and an OK and
// Cancel bar.
#pragma once

#include <QStyledItemDelegate>
#include <exception>

#include "core/Exception.h"
#include "core/UserMessages.h"

class QAction;
class QBoxLayout;
class QToolButton;
class QWidget;

namespace halyard {

template <class F>
void RunTermAction(F&& action) {
  try {
    action();
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    ShowMessageBox(TMsgDlgType::mtError, e.what());
  }
}

// Paints the selected row in the model's kSelectedForegroundRole colour.
class TTermTreeDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

class TebButtons;

// The dialog's OK and Cancel bar, its buttons running the two actions.
TebButtons* NewOKCancelBar(QWidget* parent, QAction* ok, QAction* cancel);

// A flat tool button for an action, its text shown.
QToolButton* ActionButton(QWidget* parent, QAction* action);

}  // namespace halyard
