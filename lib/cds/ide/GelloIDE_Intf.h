// Where an edited GELLO text comes from and goes to (editor contexts), the package managers that
// can open such texts, and the parts of the development environment they talk to: its open
// editor pages (modules) and its search paths.
#pragma once

#include <functional>
#include <string>

#include "collections/LockedInterfaceList.h"
#include "core/Component.h"
#include "core/StringList.h"
#include "rtti/model/RttiPackageManagers.h"

namespace halyard {

// Raised after an editor closed or saved its text; the editor passes itself as the sender.
using TGelloContextEvent = std::function<void(TObject* sender)>;

class IGelloEditorContext : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("72D9059E-797F-49C8-8FC9-D9879875F42D");
  static constexpr std::string_view kInterfaceName = "IGelloEditorContext";
  virtual TObject* asObject() = 0;
  // The editor of the text closed.
  virtual void CloseGello() = 0;
  // A file name, a repository instance id or a caller's key.
  virtual std::string GetContextID() = 0;
  virtual TStringList* GetGelloSource() = 0;
  virtual TGelloContextEvent GetOnGelloClosed() = 0;
  virtual TGelloContextEvent GetOnGelloModified() = 0;
  // Whether the editor must not save; saving itself does not look at it.
  virtual bool GetReadOnly() = 0;
  // A short name for captions.
  virtual std::string GetShortContext() = 0;
  virtual void SaveGello(const std::string& gelloCode) = 0;
  virtual void SetContextID(const std::string& value) = 0;
  virtual void SetGelloSource(TStringList* value) = 0;
  virtual void SetOnGelloClosed(TGelloContextEvent value) = 0;
  virtual void SetOnGelloModified(TGelloContextEvent value) = 0;
};

class IGelloEditorContextList : public virtual IInterfaceList {
 public:
  static constexpr TGUID kIID = GUIDLiteral("74CCE779-B55F-47B4-97D2-8F064A55D291");
  static constexpr std::string_view kInterfaceName = "IGelloEditorContextList";
  virtual TRef<IGelloEditorContext> GetItems(int index) = 0;
  // Has no effect: the list changes only through the interface list's own operations.
  virtual void SetItems(int index, const TRef<IGelloEditorContext>& item) = 0;
  // The first context whose id equals `contextID` exactly, or -1.
  virtual int IndexOf(const std::string& contextID) = 0;
  using IInterfaceList::IndexOf;
  using IInterfaceList::Remove;
};

class IGelloSearchPaths : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("55FF8FA0-1A59-4DD1-8F1E-CB621F58FB93");
  static constexpr std::string_view kInterfaceName = "IGelloSearchPaths";
  // Folders, in search order.
  virtual TStringList& Getpaths() = 0;
};

class IGelloIDEPackageManager : public virtual IRTTIPackageManager {
 public:
  static constexpr TGUID kIID = GUIDLiteral("1EB5A51A-1B7F-4D34-9E1F-FBBB9957DB35");
  static constexpr std::string_view kInterfaceName = "IGelloIDEPackageManager";
  // A context over the text named `contextID`, or null when this manager does not know it.
  virtual TRef<IGelloEditorContext> CreateEditorContext(const std::string& contextID) = 0;
};

// One open editor page of the development environment, as the package managers see it.
class IGelloModule : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("6CE4851A-4BF5-411F-AEA2-1251AE7A9CC7");
  static constexpr std::string_view kInterfaceName = "IGelloModule";
  // The page's current text, saved or not.
  virtual std::string GetSourceCode() = 0;
  virtual bool GetModified() = 0;
  // The package the page's text declares, empty for a rule.
  virtual std::string GetPackageName() = 0;
  virtual std::string GetURI() = 0;
};

// The development environment as other parts of the program reach it (GetGelloIDE).
class IGelloIDE : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("3F0C7B52-9D14-4E8A-B6A1-2C5E8D7F9A31");
  static constexpr std::string_view kInterfaceName = "IGelloIDE";
  // Shows the hourglass cursor until the returned reference is released.
  virtual TRef<IInterface> BusyCursor() = 0;
  virtual int ModuleCount() = 0;
  virtual TRef<IGelloModule> Modules(int index) = 0;
  // A new list: the search-path setting, then the folder of the current page.
  virtual TRef<IGelloSearchPaths> GetSearchPaths() = 0;
};

}  // namespace halyard
