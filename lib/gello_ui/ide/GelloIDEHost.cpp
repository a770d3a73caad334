// The registered development environment as the host of the GELLO windows.
#include "gello_ui/ide/GelloIDEHostIntf.h"

#include "cds/ide/GelloIDE_Impl.h"
#include "core/Exception.h"

namespace halyard {

TRef<IGelloIDEHost> GetGelloIDEHost() {
  TRef<IGelloIDEHost> host = Supports<IGelloIDEHost>(GetGelloIDE());
  if (!host) throw Exception(kNoGelloIDERegistered);
  return host;
}

}  // namespace halyard
