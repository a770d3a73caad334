// The reader of interface descriptions: TNativeInterface, TNativeMethod, TNativeParameter and
// TNativeType, through which the class registry of the rule language's values lists a native
// interface's operations to make model classes and methods of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rtti/native/NativeInterface.h"

namespace halyard {

class INativeMethod;
class INativeParameter;

// A parameter or result type by name, with its description when it is an interface.
class INativeType : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("10566FAA-9143-4CA0-B9CB-2A94CFA915EE");
  static constexpr std::string_view kInterfaceName = "INativeType";
  virtual const TNativeInterfaceDesc* GetTypeInfo() = 0;
  virtual std::string GetName() = 0;
  virtual void SetTypeInfo(const TNativeInterfaceDesc* value) = 0;
  virtual void SetName(const std::string& value) = 0;
};

class INativeParameter : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("90F567EB-CA3A-4063-B47B-D680702C5767");
  static constexpr std::string_view kInterfaceName = "INativeParameter";
  virtual std::string GetName() = 0;
  virtual TRef<INativeType> GetParamType() = 0;
  virtual void SetName(const std::string& value) = 0;
  virtual void SetParamType(const TRef<INativeType>& value) = 0;
};

using TNativeParameterList = std::vector<TRef<INativeParameter>>;
using TNativeMethodList = std::vector<TRef<INativeMethod>>;

// One described entry: 0 procedure, 1 function.
class INativeMethod : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("90A745EC-CF8C-4778-A606-A1BCB33D09D1");
  static constexpr std::string_view kInterfaceName = "INativeMethod";
  virtual std::uint8_t GetCallingConvention() = 0;
  virtual std::uint8_t GetMethodKind() = 0;
  virtual std::string GetName() = 0;
  virtual TNativeParameterList& GetParameters() = 0;
  virtual TRef<INativeType> GetResultType() = 0;
  virtual void SetCallingConvention(std::uint8_t value) = 0;
  virtual void SetMethodKind(std::uint8_t value) = 0;
  virtual void SetName(const std::string& value) = 0;
  virtual void SetResultType(const TRef<INativeType>& value) = 0;
};

// A native interface read from its description; the ancestor wrapper, the method list and the
// own slot count are made once, on first request.
class INativeInterface : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("D3A4C239-6F90-4EE0-AA6A-161150475C93");
  static constexpr std::string_view kInterfaceName = "INativeInterface";
  // Null at the root.
  virtual TRef<INativeInterface> GetAncestor() = 0;
  virtual TGUID GetGUID() = 0;
  virtual const TNativeInterfaceDesc& GetIntf() = 0;
  // Raises EEbInvocationException "mismatch of interface method count for %s".
  virtual const TNativeMethodList& GetMethodList() = 0;
  // The own slot count.
  virtual int GetMethodCount() = 0;
  virtual const std::vector<TRef<IInterface>>& GetPropList() = 0;
  // True when `intf` is a strict ancestor.
  virtual bool HasAncestor(const TNativeInterfaceDesc& intf) = 0;
  virtual void SetPropList(const std::vector<TRef<IInterface>>& value) = 0;
};

TRef<INativeInterface> NewNativeInterface(const TNativeInterfaceDesc& intf);

// The GUID of a description.
inline TGUID GetInterfaceGUID(const TNativeInterfaceDesc& intf) { return intf.Guid; }
// False for a description that is not an interface's; else whether `other` is the interface
// itself or one of its ancestors.
bool InterfaceInheritsFrom(const TNativeInterfaceDesc& intf, const TNativeInterfaceDesc& other);

}  // namespace halyard
