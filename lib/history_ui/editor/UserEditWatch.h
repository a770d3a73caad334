// Whether what a window holds differs from what it held once its loading ended: the values of
// its edit controls (a text, a choice, a date, a ticked box, the rows of its lists) read again
// and compared, control by control, with those taken then. Nothing a person only
// looks at (a menu, a calendar, a pop-up, a tool window, a tool tip, a report) is read, so none
// of them is a change; a row added then deleted, or a value typed back to what it was, leaves
// the window as it was.
//
// Parts of the window that load on their own after it opened (a history fetched from a server)
// are read apart and taken again when their loading ends. A dialog the window raises (not a
// message box, which only tells or asks) is read when it shows and again when it closes: closed
// other than cancelled with a value changed, the window has changed (what a dialog edits may be
// held where no control of the window shows it). Before the values were first taken the window
// cannot tell, and counts as changed.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QDialog;
class QEvent;
class QWidget;

namespace halyard {

class TPageTouches;

// One control's value: its text, choice, date, tick, its view's rows or its grid's order.
struct TControlValue {
  QPointer<QWidget> Control;
  QString Value;
};
using TControlValues = std::vector<TControlValue>;

// The values a person can set in `root`, a control each: line edits, spin and date boxes,
// drop-down lists, check boxes and radio buttons, editable texts, the rows of item views and the
// order of a grid's rows; only controls in `root`'s own window (not its pop-ups or dialogs), and
// none inside a control listed in `apart`.
TControlValues EditableValues(const QWidget& root, const std::vector<const QWidget*>& apart = {});
// The same controls hold the same values: none gone (a row deleted), none new (a row added),
// none changed. Read by control, not by place, so that a control raised or moved in the window
// is the same control.
bool SameValues(const TControlValues& then, const TControlValues& now);

// Marks a control whose value only chooses what a view shows (the interactions' severity), and
// not what the window holds: EditableValues leaves it out.
void MarkShowsOnly(QWidget& control);
// Marks a control that shows one item of a model the record's value reads whole, and writes each
// edit into that item at once (the family page's details of the chosen relative, shared by every
// relative): choosing another item changes it with nothing edited, so EditableValues leaves it out
// too, and the record's content answers for its edits.
void MarkShowsChosenItem(QWidget& control);
// Marks controls made only as they come into view, from an entry the record's value reads whole
// (a history list's row, made from its entry when scrolled to): made after the values were taken,
// they would be new controls with nothing edited, so EditableValues leaves them out too, and the
// record's content answers for their edits.
void MarkMadeWhenShown(QWidget& controls);
// As EditableValues, with the controls that show a chosen item or were made when shown: every
// value `root` shows of what the record holds (what a round trip through Save reads back).
TControlValues HeldValues(const QWidget& root);

class TUserEditWatch : public QObject {
 public:
  explicit TUserEditWatch(QWidget* window);
  ~TUserEditWatch() override;

  // What the window holds differs from what it held when Baseline (and each part's Loaded) took
  // it; also true while a dialog of the window holds edits not yet closed either way, and before
  // Baseline.
  bool Changed() const;
  // The window's loading has ended: its values now are what it holds unchanged. Only the first
  // call takes them.
  void Baseline();
  bool HasBaseline() const { return FBaseline.has_value(); }
  // `part` loads on its own: read apart from the rest of the window. Declared before Baseline.
  void LoadsApart(QWidget& part);
  // `part`'s loading has ended: its values now are what it holds unchanged.
  void Loaded(QWidget& part);
  // The window's pages are read one by one, each only when `touches` says it may have changed
  // since it was last read. Declared before Baseline.
  void ReadsByPage(TPageTouches& touches);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What a region was found holding when last read, and at which of its touches.
  struct TRead {
    bool Valid = false;
    std::uint64_t At = 0;
    bool Same = false;
  };
  // A part of the window read on its own: a page, or a part that loads apart.
  struct TRegion {
    QPointer<QWidget> Root;
    std::optional<TControlValues> Values;
    mutable TRead Read;
  };
  std::vector<const QWidget*> RegionRoots() const;
  // A region's values taken now: the same as what it holds, until it is touched.
  TRead TakenAt(QWidget& root) const;
  // `root` (apart from the other regions) holds what was taken.
  bool SameAsTaken(const QWidget& root, const TControlValues& taken, TRead& read,
                   const std::vector<const QWidget*>& roots) const;
  // The dialog (not the window, not a pop-up) that `widget` is, or is in, walking out of pop-ups
  // to the window that owns them; null when that is the watched window, a message box, or a
  // window the watched one does not own.
  QDialog* DialogOf(const QWidget* widget) const;
  void WatchDialog(QDialog* dialog);

  QPointer<QWidget> FWindow;
  // The window outside its regions.
  std::optional<TControlValues> FBaseline;
  mutable TRead FWindowRead;
  std::vector<TRegion> FParts;
  std::vector<TRegion> FPages;
  TPageTouches* FTouches = nullptr;
  struct TShownDialog {
    QPointer<QDialog> Dialog;
    TControlValues Values;
  };
  std::vector<TShownDialog> FDialogs;
  bool FChanged = false;
};

}  // namespace halyard
