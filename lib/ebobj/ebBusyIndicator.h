// The busy indication of the main window (the wait cursor) for code that must not link the user
// interface: a no-op until the application shell installs its own.
#pragma once

#include <functional>

#include "core/ebInterface.h"

namespace halyard {

// Makes a hold that shows the indication until its last reference goes.
using TBusyIndicatorFactory = std::function<TRef<IInterface>()>;

// The shell installs its indication; an empty factory removes it.
void SetBusyIndicator(TBusyIndicatorFactory factory);
// Shows the indication until the returned hold is released; null when none is installed.
TRef<IInterface> ShowBusyIndicator();

}  // namespace halyard
