// The hand-over of a GELLO text to the development environment's debugger. Libraries below the
// windows (archetype rules, for one) ask for a debugging run here; the development environment
// registers the handler that runs it, on the main thread, while the caller waits.
#pragma once

#include <functional>
#include <string>

#include "core/StringList.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

class IOCLAny;
class IRTTIGlobals;

// Debugs `gelloSource` on `contextData` against `baseGlobals` in the tab of `contextID` and
// gives the program's result, or null. The source list may be written back when the user saves.
using TGelloDebugHandler = std::function<TRef<IOCLAny>(
    TStringList& gelloSource, const TRef<IOCLAny>& contextData, const TRef<IRTTIGlobals>& baseGlobals,
    const std::string& contextID, bool readOnly)>;

// Replaces the registered handler; an empty one unregisters it.
void RegisterGelloDebugHandler(TGelloDebugHandler handler);
bool GelloDebugHandlerRegistered();

// Runs the registered handler; raises Exception "No Gello IDE registered" when there is none.
TRef<IOCLAny> DebugGelloWithHandler(TStringList& gelloSource, const TRef<IOCLAny>& contextData,
                                    const TRef<IRTTIGlobals>& baseGlobals, const std::string& contextID,
                                    bool readOnly);

}  // namespace halyard
