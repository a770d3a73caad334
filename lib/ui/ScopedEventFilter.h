// An event filter on another object for as long as its holder lives. The filter runs while the
// watched widget goes too (its own destructors have run, its base classes' are running): it keeps
// the watched object as a plain QObject pointer, which a filter compares `watched` with, never a
// pointer of the widget's own class (converting or calling through one is undefined while the
// widget is half destroyed); and it removes the filter when the holder goes, before the widgets
// it watches (a form's member goes with the form's own destructor, before its children).
#pragma once

#include <QObject>
#include <QPointer>

namespace halyard {

class TScopedEventFilter {
 public:
  TScopedEventFilter() = default;
  // Installs `filter` on `watched`.
  TScopedEventFilter(QObject* watched, QObject* filter) { Install(watched, filter); }
  ~TScopedEventFilter() { Remove(); }
  TScopedEventFilter(const TScopedEventFilter&) = delete;
  TScopedEventFilter& operator=(const TScopedEventFilter&) = delete;

  // Installs `filter` on `watched`, removing the one installed before.
  void Install(QObject* watched, QObject* filter);
  // Removes the filter (when the watched object still lives); nothing is watched afterwards.
  void Remove();
  // `object` is the watched one (null never is).
  bool Watches(const QObject* object) const { return object && object == FWatched.data(); }
  QObject* Watched() const { return FWatched.data(); }

 private:
  QPointer<QObject> FWatched;
  QPointer<QObject> FFilter;
};

}  // namespace halyard
