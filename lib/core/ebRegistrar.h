// The class registrar that creates services by interface name and mode, and the process's table
// of creatable classes it consults.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

// How a registered class is constructed.
enum class TBaseClass { bcPersistent = 0, bcComponent = 1, bcebObject = 2 };

// The process's table of creatable classes by name, which the registrar consults. A factory
// returns a new instance as IInterface.
using TClassFactory = std::function<TRef<IInterface>()>;
void RegisterCreatableClass(const std::string& className, TClassFactory factory);
void UnregisterCreatableClass(const std::string& className);
bool IsCreatableClass(const std::string& className);

// Registers T (a TebInterfacedObject descendant) under its class name.
template <class T>
void RegisterCreatableObject(const std::string& className) {
  RegisterCreatableClass(className, [] { return TRef<IInterface>(MakeRef<T>()); });
}
// Registers T (a TInterfacedComponent descendant made with no owner). The interface reference
// handed out is the only one: the component's own reference is dropped, so the last user frees
// it.
template <class T>
void RegisterCreatableComponent(const std::string& className) {
  RegisterCreatableClass(className, [] { return TRef<IInterface>(MakeRef<T>(nullptr)); });
}

// A list of interface references.
using TInterfaceList = std::vector<TRef<IInterface>>;

// The process-wide class registrar: maps an interface name and a mode to the classes that
// implement it and creates instances on request. Every operation runs under the registrar lock,
// including the construction of the objects it makes.
class TebRegistrar : public TComponent {
 public:
  // Refused once the single registrar exists: use Registrar().
  TebRegistrar();
  ~TebRegistrar() override;

  void RegisterObject(const std::string& interfaceName, const std::string& className,
                      const std::string& mode, TBaseClass baseClass);
  void UnRegisterObject(const std::string& interfaceName, const std::string& className,
                        const std::string& mode, TBaseClass baseClass);
  TRef<IInterface> CreateObject(const std::string& interfaceName, const std::string& mode,
                                bool keepAlive);
  TInterfaceList CreateObjects(const std::string& interfaceName, const std::string& mode,
                               bool keepAlive);
  bool HaveObject(const std::string& interfaceName, const std::string& mode);

  void RegisterForMessages(TObject* receiver);
  void UnRegisterForMessages(TObject* receiver);
  void SendCustomMessage(std::uint16_t msgName, std::int32_t wParam, std::int32_t lParam);
  void PrepareForClose();

  std::string Mode();
  void SetMode(const std::string& mode);
  std::string CountryCode();
  void SetCountryCode(const std::string& countryCode);
  std::int32_t MSG_WParam();
  std::int32_t MSG_LParam();

  // The classes registered for an interface and mode, in the order CreateObjects makes them.
  std::vector<std::string> ClassesFor(const std::string& interfaceName, const std::string& mode);

 private:
  struct TKnownEntry {
    std::string UpperMode;
    std::string ClassName;
    TBaseClass BaseClass;
  };
  struct TKnownObject {
    std::vector<TKnownEntry> Modes;  // sorted by "MODE=ClassName" without regard to case
  };

  std::vector<const TKnownEntry*> SupportsMode(const TKnownObject& known,
                                               const std::string& mode) const;
  TRef<IInterface> Construct(const TKnownEntry& entry) const;

  std::string FCountryCode = "AUS";
  std::map<std::string, TKnownObject> FKnownObjects;  // keyed by upper-cased interface name
  std::vector<TObject*> FMessageList;
  std::string FMode;
  std::map<std::string, TInterfaceList> FKeepAlive;  // "INTERFACE:MODE"
  std::int32_t FMSG_WParam = 0;
  std::int32_t FMSG_LParam = 0;
};

// The process-wide registrar lock. It also guards the making of the default framework and the
// registration of start-up and shut-down procedures.
std::recursive_mutex& RegistrarLock();

// The single registrar, made on first use. After FinalizeRegistrar an assertion fails.
TebRegistrar& Registrar();
// Frees the registrar and its kept-alive instances at the end of the process's life.
void FinalizeRegistrar();

}  // namespace halyard
