// Whether the person has changed anything in a window since a point in time: keys that edit
// (printable text, Backspace, Delete, a space on a button), clicks on the window's enabled
// buttons and any click in a pop-up the window owns (a list, a calendar, a menu). Buttons named
// as not editing (OK, Cancel), buttons and actions marked as changing nothing (MarkChangesNothing:
// a view's Expand, a report, a prescription whose saving is tracked on its own), disabled controls,
// tab bars and scroll bars do not count; when unsure, a change is assumed, so that a question is
// asked rather than work lost.
#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

namespace halyard {

// Marks a button, or an action whose tool buttons are its, as one whose use changes nothing in
// the record (it shows, opens or prints; or what it makes is tracked by the form itself).
void MarkChangesNothing(QObject& buttonOrAction);

class TUserEditWatch : public QObject {
 public:
  explicit TUserEditWatch(QWidget* window);
  ~TUserEditWatch() override;

  bool Changed() const { return FChanged; }
  // Nothing changed from now on (a load that filled the window is not the person's change).
  void Reset() { FChanged = false; }
  // Marks a change made by other means (a row added by code on the person's request).
  void MarkChanged() { FChanged = true; }
  // A control whose use changes nothing.
  void Ignore(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Owned(const QWidget* widget) const;
  bool Ignored(const QWidget* widget) const;

  QPointer<QWidget> FWindow;
  std::vector<QPointer<QWidget>> FIgnored;
  bool FChanged = false;
};

}  // namespace halyard
