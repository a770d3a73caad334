#include "ui/placement/WindowOwner.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace halyard {

QWidget* DialogOwnerWindow() {
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) return modal;
  if (QWidget* active = QApplication::activeWindow(); active && active->isVisible()) return active;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(window) && window->isVisible()) return window;
  return nullptr;
}

QWidget* ShownOwnerWindow(QWidget* preferred) {
  QWidget* window = preferred ? preferred->window() : nullptr;
  return window && window->isVisible() ? window : DialogOwnerWindow();
}

namespace {

// Hands the keyboard focus back to the owner's window when the window it watches hides while it
// holds the focus. A window manager does so for a transient window; without one nobody does: the
// toolkit passes the focus on only from a window a modal one blocks, and a window given an owner
// is not blocked by its owner.
class TFocusBack : public QObject {
 public:
  TFocusBack(QWidget& window, QWidget& owner) : QObject(&window), FOwner(&owner) {
    setObjectName(kName);
    window.installEventFilter(this);
  }
  static constexpr const char* kName = "FocusBackToOwner";
  void SetOwner(QWidget& owner) { FOwner = &owner; }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && watched == parent()) {
      auto* window = static_cast<QWidget*>(watched);
      // The toolkit's focus window is the platform's word, which the hiding has not reached yet.
      const QWindow* focus = QGuiApplication::focusWindow();
      if (FOwner && FOwner->isVisible() && focus && focus == window->windowHandle())
        FOwner->activateWindow();
    }
    return false;
  }

 private:
  QPointer<QWidget> FOwner;
};

}  // namespace

void BelongToWindow(QWidget& window, QWidget* owner) {
  QWidget* top = owner ? owner->window() : nullptr;
  if (!top || top == &window || !window.isWindow()) return;
  // Found by its name: the watcher has no type information of its own.
  if (QObject* watcher = window.findChild<QObject*>(TFocusBack::kName, Qt::FindDirectChildrenOnly))
    static_cast<TFocusBack*>(watcher)->SetOwner(*top);
  else
    new TFocusBack(window, *top);
  // A window made as a widget's child is transient for that widget's window already: the toolkit
  // makes it so when it shows.
  if (const QWidget* parent = window.parentWidget(); parent && parent->window() == top) return;
  // Both native windows exist from here on: the transient parent is a native window's.
  window.winId();
  top->winId();
  if (QWindow* handle = window.windowHandle()) handle->setTransientParent(top->windowHandle());
}

}  // namespace halyard
