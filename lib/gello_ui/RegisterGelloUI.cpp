#include "gello_ui/RegisterGelloUI.h"

#include "core/LibraryRegistration.h"
#include "gello/GelloDebugHandOver.h"
#include "gello_ui/ide/ebGelloV2IDE.h"

namespace halyard {

namespace {

TLibraryRegistration gGelloUIRegistration;

}  // namespace

void RegisterGelloUI() {
  gGelloUIRegistration.Register([] { RegisterGelloDebugHandler(&DebugGelloInIDE); });
}

void UnregisterGelloUI() {
  gGelloUIRegistration.Unregister([] {
    RegisterGelloDebugHandler(nullptr);
    ReleaseDebugIDE();
  });
}

}  // namespace halyard
