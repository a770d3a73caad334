// Whether the person has changed anything in a window since a point in time: keys that edit
// (printable text, Backspace, Delete, a space on a button), clicks on the window's enabled
// buttons and any click in a pop-up the window owns (a list, a calendar, a menu). Buttons named
// as not editing (OK, Cancel), buttons, actions and menus marked as changing nothing
// (MarkChangesNothing: a view's Expand, a report, a look-up, a prescription whose saving is
// tracked on its own), disabled controls, tab bars, scroll bars and tool tips do not count; when unsure, a change is assumed, so that a question is
// asked rather than work lost.
//
// A box the window raised is no part of it: what a person does in a message box (a refusal, a
// warning, a question), by any key or button, changes nothing in the window. In any other dialog
// the window owns, the edits made there (text typed, a box ticked, a row or a list entry chosen)
// become the window's change when the dialog closes other than cancelled; a dialog closed with
// Cancel or Escape leaves the window as it was, and a dialog with only its own buttons pressed
// (a report's OK) changes nothing.
#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class QDialog;
class QEvent;
class QWidget;

namespace halyard {

// Marks a button, or an action whose tool buttons and menu entries are its, as one whose use
// changes nothing in the record (it shows, opens or prints; or what it makes is tracked by the
// form itself); a menu marked so changes nothing by any of its entries or its submenus' (a menu
// of the program's own that the record only holds while it is open).
void MarkChangesNothing(QObject& buttonOrAction);

class TUserEditWatch : public QObject {
 public:
  explicit TUserEditWatch(QWidget* window);
  ~TUserEditWatch() override;

  // Also true while a dialog of the window holds edits not yet closed either way.
  bool Changed() const;
  // Nothing changed from now on (a load that filled the window is not the person's change).
  void Reset();
  // Marks a change made by other means (a row added by code on the person's request).
  void MarkChanged() { FChanged = true; }
  // A control whose use changes nothing.
  void Ignore(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Owned(const QWidget* widget) const;
  bool Ignored(const QWidget* widget) const;
  // The dialog (not the window, not a pop-up) that `widget` is in, walking out of pop-ups to the
  // window that owns them; null when that is the watched window or a window of another kind.
  QDialog* DialogOf(const QWidget* widget) const;
  // The dialog holds an edit of the person's: the window changes when it closes other than
  // cancelled.
  void NoteDialogEdit(QDialog* dialog);

  QPointer<QWidget> FWindow;
  std::vector<QPointer<QWidget>> FIgnored;
  std::vector<QPointer<QDialog>> FEditedDialogs;
  bool FChanged = false;
};

}  // namespace halyard
