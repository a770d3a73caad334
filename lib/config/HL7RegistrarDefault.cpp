// The configuration's HL7 registrar: identity operations read through THL7Identity.
#include "config/HL7RegistrarDefault.h"

#include <atomic>

#include "config/ConfigObjects.h"
#include "config/HL7Identity.h"
#include "core/ebHL7RegistrarIntf.h"
#include "core/ebRegistrar.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "util/ebGUIDText.h"

namespace halyard {

namespace {

// Supplies a registrar object that answers identity questions from the framework configuration,
// and registers its class under a name so that it can be created on demand. Identity values are
// fetched anew on each call, so the object never holds an outdated copy. The only state it keeps
// is the counter behind cdsID.
constexpr const char* kRegistrarInterface = "IHL7Registrar";
constexpr const char* kAnyMode = "ANY";

class THL7RegistrarFromConfig : public TebInterfacedObject,
                                public virtual IHL7Registrar,
                                public virtual IHL7RegistrarServices {
 public:
  TRef<IHL7HD> MyAssigningAuthority() override {
    return FrameworkConfig()->Identity()->GetMyAssigningAuthority();
  }
  TRef<IHL7HD> MyAssigningFacility() override {
    return FrameworkConfig()->Identity()->GetMyAssigningFacility();
  }
  // The configuration keeps no sending application of its own: an empty HD.
  TRef<IHL7HD> MySendingApplication() override { return MakeRef<TDefaultHD>(); }
  bool IsInMyServerHDGroup(const TRef<IHL7HD>& hd) override {
    TRef<IHL7Identity> identity = FrameworkConfig()->Identity();
    // The installation's own facility is compared first, and the list of other facilities is
    // fetched only when that fails.
    if (SameHD(hd, identity->GetMyAssigningFacility())) return true;
    TRef<IHL7HDList> others = identity->GetOtherAssigningFacilities();
    for (std::int32_t index = 0; index < others->GetCount(); ++index)
      if (SameHD(hd, others->GetItem(index))) return true;
    return false;
  }
  // No display names are registered here: the namespace ID, else the universal ID.
  std::string HD_DisplayName(const TRef<IHL7HD>& hd, bool) override {
    if (!hd) return "";
    return hd->GetNameSpaceID().empty() ? hd->GetUniversalID() : hd->GetNameSpaceID();
  }
  // A control ID is a new GUID and so distinct across objects and processes, whereas cdsID below
  // is distinct only within one object.
  std::string NextControlID() override { return NewGUIDText(); }
  // The atomic pre-increment makes the first ID 1 and gives concurrent callers different numbers.
  // A new registrar object starts again at 1.
  std::int64_t cdsID() override { return ++FNextID; }

 private:
  std::atomic<std::int64_t> FNextID{0};
};

}  // namespace

void RegisterDefaultHL7Registrar() {
  // The class is made creatable before the registrar entry names it, so the entry never refers to
  // an unknown class. UnregisterDefaultHL7Registrar undoes the two steps in reverse order.
  RegisterCreatableObject<THL7RegistrarFromConfig>(kDefaultHL7RegistrarClass);
  Registrar().RegisterObject(kRegistrarInterface, kDefaultHL7RegistrarClass, kAnyMode,
                             TBaseClass::bcebObject);
}

void UnregisterDefaultHL7Registrar() {
  Registrar().UnRegisterObject(kRegistrarInterface, kDefaultHL7RegistrarClass, kAnyMode,
                               TBaseClass::bcebObject);
  UnregisterCreatableClass(kDefaultHL7RegistrarClass);
}

}  // namespace halyard
