// The parts of the development environment that its windows use beyond what the package
// managers need (cds/ide/GelloIDE_Intf.h): opening an editor context in an editor page, its test
// data and repository package manager, and its tool panels.
#pragma once

#include <functional>
#include <string>

#include "cds/ide/GelloIDE_Intf.h"
#include "ocl/OCLIntf.h"
#include "rtti/model/RttiGlobals.h"

class QWidget;

namespace halyard {

// Makes a tool panel's content inside `parent`.
using TGelloPluginFrameFactory = std::function<QWidget*(QWidget* parent)>;

// Offered by the registered IDE (GetGelloIDE) next to IGelloIDE.
class IGelloIDEHost : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("0B6A3E57-2C19-4D8E-A6F4-7E91C35D2B08");
  static constexpr std::string_view kInterfaceName = "IGelloIDEHost";
  // Opens `editorContext` in an editor page and answers the page. The page counts no
  // references: it goes when it is closed (a later load closes an empty page), so a caller
  // lets go of it before anything closes pages.
  virtual TRef<IGelloModule> EmbeddedLoad(const TRef<IGelloEditorContext>& editorContext,
                                          const TRef<IOCLAny>& contextData,
                                          const TRef<IRTTIGlobals>& baseGlobals, bool modal,
                                          const TRef<IRTTIPackageManager>& packageManager,
                                          bool doCompile) = 0;
  // The environment's test instance, handed to rules it opens.
  virtual TRef<IOCLAny> TestData() = 0;
  // The environment's package manager of the decision-support repository.
  virtual TRef<IRTTIPackageManager> DSRIDEPackageManager() = 0;
  // A dock panel with `caption` holding what `factory` makes, and a View menu item for it.
  virtual void RegisterPluginFrame(const TGelloPluginFrameFactory& factory,
                                   const std::string& caption) = 0;
};

// The registered IDE as a host; raises "No Gello IDE registered" when there is none, or when the
// registered one cannot host windows.
TRef<IGelloIDEHost> GetGelloIDEHost();

}  // namespace halyard
