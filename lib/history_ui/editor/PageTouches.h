// Which pages of a window anything may have changed since a reader last read them, so that what
// a page holds is read again only when it may differ. A page is touched by every notice its
// controls and models give of a new value (a text, a choice, a tick, a date, a row of a view
// added, removed or changed, a drawing's scene changed), whoever set it, and by what a person does
// to it or its pop-ups (a key, a click, a wheel, a drop, a context menu), which reaches a control
// that keeps its value out of sight, by a row built or taken away (a child added or removed), and
// by a widget's own notice of a change none of its controls tells (NotifyValueChanged).
// Other events (a timer, a queued call, a page shown) change a page only through its controls,
// which tell. Anything that reaches one of the window's dialogs (or its message boxes), other than
// drawing or placing it, touches every page: a dialog's controls are not heard, and what it edits
// may be held anywhere. What reaches the window outside its pages (its buttons, its page tabs)
// touches that rest alone: it holds none of the pages' values, and what its commands change in a
// page reaches the page as a notice. A reader compares a page's touch count with the one it read
// at: unequal, it reads the page again.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <cstdint>
#include <vector>

class QEvent;
class QWidget;

namespace halyard {

class TPageTouches : public QObject {
 public:
  explicit TPageTouches(QWidget& window);
  ~TPageTouches() override;

  // `page` (a widget inside the window, not inside another page) is counted on its own.
  void Watch(QWidget& page);
  // The pages watched, in the order they were first watched.
  std::vector<QWidget*> Pages() const;
  // A count that changes whenever `page` may have changed: its own touches and those of the
  // whole window. The window itself counts the touches of what is outside its pages; a widget
  // that is no watched page changes with every touch anywhere in the window.
  std::uint64_t Touches(const QWidget& page) const;
  // The same for `part`, a widget inside a watched page (a row of a list): a count that changes
  // whenever anything inside it may have changed, by the same notices and deeds that touch its
  // page, and with every touch of the whole window. Its own touches count from the first time it
  // is asked: a reader keeps nothing of it from before then.
  std::uint64_t TouchesWithin(const QWidget& part);
  // Everything may have changed (a part loaded on its own, a dialog's edits).
  void TouchAll() { ++FAll; }
  // Connects the notices of the controls and models now in `root` (a page, or the window outside
  // its pages) not yet connected. Call it each time `root` is read: a control added since was a
  // touch already.
  void ConnectNotices(QWidget& root);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TPage {
    QPointer<QWidget> Root;
    std::uint64_t Count = 0;
  };
  enum class TPlace { Window, Dialog, Elsewhere };
  // Where `widget` is: in the window (`inWindow`, out of its pop-ups), in one of its dialogs, or
  // elsewhere.
  TPlace PlaceOf(const QWidget* widget, const QWidget*& inWindow) const;
  // The pages holding `widget` (the rest of the window when it is in none).
  void TouchPagesHolding(const QWidget* widget);
  // A notice from `widget`: its pages, or every page from a dialog.
  void Touch(const QWidget* widget);
  void ConnectControl(QWidget& control);
  // `control` and every control inside it; with `outsidePages`, none inside a watched page.
  void ConnectUnder(QWidget& control, bool outsidePages);
  void ConnectModel(QObject& model);

  QPointer<QWidget> FWindow;
  std::vector<TPage> FPages;
  std::uint64_t FAll = 0;
  std::uint64_t FRest = 0;
  // The parts asked for, each with its own touches, until it goes.
  QHash<const QWidget*, std::uint64_t> FParts;
  QSet<const QObject*> FConnected;
};

}  // namespace halyard
