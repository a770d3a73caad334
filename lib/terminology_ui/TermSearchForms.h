// What the terminology search dialogs share: an action run so that what the cache or the server
// raises reaches the user as an error box and never the event loop, the tree's row colours
// painted for the selected row too, and the layout of a search bar over a tree and an OK and
// Cancel bar.
#pragma once

#include <QSplitter>
#include <QStyledItemDelegate>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "core/Exception.h"
#include "core/UserMessages.h"

class QAction;
class QBoxLayout;
class QToolButton;
class QTreeView;
class QAbstractItemModel;
class QEvent;
class QLineEdit;
class QObject;
class QWidget;

namespace halyard {

template <class F>
void RunTermAction(F&& action) {
  try {
    action();
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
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

// A splitter whose Position, the size of its first pane in pixels, can be kept in the settings.
class TPositionSplitter : public QSplitter {
  Q_OBJECT
  Q_PROPERTY(int Position READ Position WRITE SetPosition)
 public:
  using QSplitter::QSplitter;
  int Position() const;
  // Gives the first pane `value` pixels and the rest to the others; a negative value is ignored.
  void SetPosition(int value);
};

class TebButtons;

class TQtFormGeometry;

// A dialog's saved place and size in the framework's settings, in the section of `formName`.
// Neither step ever stops the dialog: with no settings, or settings that fail, it keeps the
// place and size it has. Each step runs once; saving with `flushUserStore` also writes the user
// settings store to its file.
class TTermFormPlacement {
 public:
  TTermFormPlacement(QWidget& form, std::string formName, bool flushUserStore = false);
  ~TTermFormPlacement();
  TTermFormPlacement(const TTermFormPlacement&) = delete;
  TTermFormPlacement& operator=(const TTermFormPlacement&) = delete;
  void Restore();
  void Save();

 private:
  std::unique_ptr<TQtFormGeometry> FGeometry;
  bool FFlushUserStore;
  bool FRestored = false;
  bool FSaved = false;
};

// Sets `tree` up as the term dialogs show their trees: over `model`, one row selected at a time,
// nothing edited in place, rows of one height, no header, the selected row in its own colour.
void SetUpTermTree(QTreeView* tree, QAbstractItemModel* model);

// The dialog's OK and Cancel bar, its buttons running the two actions.
TebButtons* NewOKCancelBar(QWidget* parent, QAction* ok, QAction* cancel);

// A flat tool button for an action, its text shown.
QToolButton* ActionButton(QWidget* parent, QAction* action);

// The keys the search dialogs answer for their search box and concept tree: Enter in the box runs
// `searchAction`; Enter in the tree runs `choose`; Backspace in the tree empties the box, runs
// `clearTree` and gives the box the focus. Answers whether the key was taken.
bool HandleTermSearchKey(QObject* watched, QEvent* event, QLineEdit* search, QWidget* tree,
                         QAction* searchAction, const std::function<void()>& choose,
                         const std::function<void()>& clearTree);

}  // namespace halyard
