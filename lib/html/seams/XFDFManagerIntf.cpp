// The XFDF form-data service looked up through the class registrar.
#include "html/seams/XFDFManagerIntf.h"

#include "core/ebRegistrar.h"

namespace halyard {

TRef<IXFDFManager> XFDFManager() {
  TebRegistrar& registrar = Registrar();
  if (!registrar.HaveObject(kXFDFManagerInterface, "ANY")) return nullptr;
  return Supports<IXFDFManager>(registrar.CreateObject(kXFDFManagerInterface, "ANY", true));
}

}  // namespace halyard
