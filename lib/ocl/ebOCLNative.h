// TOCLNativeInterface: a value that wraps a native object registered as the native class of a
// GELLO class, and reads and writes its properties through the native interface by slot.
#pragma once

#include "ocl/ebOCLAny.h"
#include "rtti/native/NativeInterface.h"

namespace halyard {

class TOCLNativeInterface : public TOCLAny {
 public:
  static const TOCLFactory& Factory();
  TOCLNativeInterface() = default;
  // Makes the registered native object of `instanceType` and wraps its native interface.
  static TRef<TOCLNativeInterface> Create(const TRef<IRTTIClass>& instanceType);
  // Wraps `nativeIntf`, the object's interface the class was registered from.
  static TRef<TOCLNativeInterface> CreateValued(const TRef<IRTTIClass>& instanceType,
                                                const TRef<IInterface>& nativeIntf);

  const TRef<IInterface>& NativeIntf() const { return FNativeIntf; }
  void SetInstanceType(const TRef<IRTTIClass>& value) override;
  // Integer, Boolean, Real, String and interface getters become new values; other kinds read
  // empty; a getter that raises reads as a String "<exception class>: <message>".
  TRef<IInterface> GetProperty(const TRef<IRTTIProperty>& prop) override;
  // A value that does not fit the property, or a setter that raises, leaves the object as it was.
  void SetProperty(const TRef<IRTTIProperty>& prop, const TRef<IInterface>& value) override;
  std::string GetasString() override;

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override { return FInstanceType; }

 private:
  // The native interface the class was registered from, or null.
  static const TNativeInterfaceDesc* NativeDesc(const TRef<IRTTIClass>& aClass);
  TRef<IInterface> ReadProperty(const TRef<IRTTIProperty>& prop);

  TRef<IRTTIClass> FInstanceType;
  bool FHasNativeInstance = false;
  TRef<IInterface> FNativeIntf;
};

// The implementing class the registry binds to classes of wrapped native interfaces.
const TRTTIInstanceFactory* OCLNativeInterfaceFactory();

}  // namespace halyard
