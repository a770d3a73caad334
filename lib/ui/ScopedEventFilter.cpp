#include "ui/ScopedEventFilter.h"

namespace halyard {

void TScopedEventFilter::Install(QObject* watched, QObject* filter) {
  Remove();
  FWatched = watched;
  FFilter = filter;
  if (FWatched && FFilter) FWatched->installEventFilter(FFilter);
}

void TScopedEventFilter::Remove() {
  if (FWatched && FFilter) FWatched->removeEventFilter(FFilter);
  FWatched = nullptr;
  FFilter = nullptr;
}

}  // namespace halyard
