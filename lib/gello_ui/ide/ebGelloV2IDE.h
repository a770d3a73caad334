// The hand-over of a debugging request from any thread to the development environment: the
// process's debug window, made on first use on the main thread and kept until the program ends,
// runs the text in the page of its context id while the caller waits.
#pragma once

#include <functional>
#include <string>

#include "core/StringList.h"
#include "ocl/OCLIntf.h"
#include "rtti/model/RttiGlobals.h"

namespace halyard {

class TGELLO_IDE;

// One request; the caller owns it and the lines.
class TDebugContext {
 public:
  TStringList* GelloSource = nullptr;
  TRef<IOCLAny> ContextData;
  TRef<IRTTIGlobals> BaseGlobals;
  std::string ContextID;
  bool ReadOnly = false;
  TRef<IOCLAny> Result;

  // Runs the request on the debug window (main thread only).
  void Execute();
};

// Makes the development environment's windows that are not the program's own main window (the
// debug window, the one of EmbeddedIDE); unset: a window over the user's settings. Tests set
// their own.
using TGelloIDEFormFactory = std::function<TGELLO_IDE*()>;
void SetGelloIDEFormFactory(TGelloIDEFormFactory factory);
TGELLO_IDE* MakeGelloIDEForm();

// The process's debug window, made on the first call (on the main thread; from another thread
// the call is handed to it).
TGELLO_IDE* GetDebugIDE();
// Closes the debug window, if one was made (at the program's end, and for tests).
void ReleaseDebugIDE();

// Debugs `gelloSource` in the debug window and gives the program's result, or null. On the main
// thread it runs at once; from another thread it is handed to the main thread, and the caller
// waits until the debugging period there has ended. An exception of the run reaches the caller;
// without an application object it raises "No Gello IDE registered". The main thread must not
// be waiting for the calling thread.
TRef<IOCLAny> DebugGelloInIDE(TStringList& gelloSource, const TRef<IOCLAny>& contextData,
                              const TRef<IRTTIGlobals>& baseGlobals, const std::string& contextID,
                              bool readOnly);

}  // namespace halyard
