// The reader of interface descriptions.
#include "rtti/native/NativeInterfaceReader.h"


namespace halyard {

namespace {

// Name and description start out empty and null, and the owner fills them in later. A type with a
// name and a null FTypeInfo is a valid state.
class TNativeType : public TebInterfacedObject, public virtual INativeType {
 public:
  const TNativeInterfaceDesc* GetTypeInfo() override { return FTypeInfo; }
  std::string GetName() override { return FName; }
  void SetTypeInfo(const TNativeInterfaceDesc* value) override { FTypeInfo = value; }
  void SetName(const std::string& value) override { FName = value; }

 private:
  const TNativeInterfaceDesc* FTypeInfo = nullptr;
  std::string FName;
};

class TNativeParameter : public TebInterfacedObject, public virtual INativeParameter {
 public:
  std::string GetName() override { return FName; }
  TRef<INativeType> GetParamType() override { return FParamType; }
  void SetName(const std::string& value) override { FName = value; }
  void SetParamType(const TRef<INativeType>& value) override { FParamType = value; }

 private:
  std::string FName;
  // Made together with the parameter, so GetParamType() gives a usable object at once. The
  // returned reference shares that object: setting the name through it changes this parameter's
  // type.
  TRef<INativeType> FParamType = MakeRef<TNativeType>();
};

class TNativeMethod : public TebInterfacedObject, public virtual INativeMethod {
 public:
  std::uint8_t GetCallingConvention() override { return FCallingConvention; }
  std::uint8_t GetMethodKind() override { return FMethodKind; }
  std::string GetName() override { return FName; }
  // Hands out the list itself, not a copy; BuildMethodList appends the parameters through this
  // reference.
  TNativeParameterList& GetParameters() override { return FParameters; }
  TRef<INativeType> GetResultType() override { return FResultType; }
  void SetCallingConvention(std::uint8_t value) override { FCallingConvention = value; }
  void SetMethodKind(std::uint8_t value) override { FMethodKind = value; }
  void SetName(const std::string& value) override { FName = value; }
  void SetResultType(const TRef<INativeType>& value) override { FResultType = value; }

 private:
  std::uint8_t FCallingConvention = 0;
  std::uint8_t FMethodKind = 0;
  std::string FName;
  TNativeParameterList FParameters;
  // Present for a procedure too, where it keeps an empty name and a null description. Test the
  // method kind, not this reference, to learn whether there is a result.
  TRef<INativeType> FResultType = MakeRef<TNativeType>();
};

class TNativeInterface : public TebInterfacedObject, public virtual INativeInterface {
 public:
  // Keeps a reference to the description, not a copy, so the description must outlive this object.
  explicit TNativeInterface(const TNativeInterfaceDesc& intf) : FIntf(intf), FGUID(intf.Guid) {}

  TRef<INativeInterface> GetAncestor() override {
    // Wraps one level per call: the new wrapper makes its own ancestor when asked. At the root
    // Parent is null, so the result stays null and the test simply runs again next time.
    if (!FAncestor && FIntf.Parent) FAncestor = NewNativeInterface(*FIntf.Parent);
    return FAncestor;
  }
  TGUID GetGUID() override { return FGUID; }
  const TNativeInterfaceDesc& GetIntf() override { return FIntf; }
  const TNativeMethodList& GetMethodList() override {
    if (!FMethodListMade) BuildMethodList();
    return FMethodList;
  }
  int GetMethodCount() override {
    // Any negative value means not counted yet; BuildMethodList may already have filled in the
    // count.
    if (FMethodCount < 0) FMethodCount = FIntf.OwnSlotCount();
    return FMethodCount;
  }
  const std::vector<TRef<IInterface>>& GetPropList() override { return FPropList; }
  bool HasAncestor(const TNativeInterfaceDesc& intf) override {
    // The search starts at the parent, so the interface itself does not count as its own ancestor.
    return FIntf.Parent && FIntf.Parent->InheritsFrom(intf);
  }
  void SetPropList(const std::vector<TRef<IInterface>>& value) override { FPropList = value; }

 private:
  // Fills a local list and publishes it at the end. If a step raises, FMethodListMade stays false
  // and the next request starts again from an empty list.
  void BuildMethodList() {
    TNativeMethodList list;
    // Without method information there are no entries to read: the list stays empty while the
    // count still comes from the description.
    if (FIntf.MethodInfoCount == kNoMethodInfo) {
      FMethodCount = FIntf.MethodCount;
    } else {
      FMethodCount = FIntf.OwnSlotCount();
      for (const TNativeDescEntry& entry : FIntf.Entries) {
        auto method = MakeRef<TNativeMethod>();
        method->SetName(std::string(entry.Name));
        method->SetMethodKind(entry.MethodKind);
        method->SetCallingConvention(entry.CallingConvention);
        for (const TNativeDescParam& param : entry.Params) {
          auto parameter = MakeRef<TNativeParameter>();
          parameter->SetName(std::string(param.Name));
          parameter->GetParamType()->SetName(std::string(param.TypeName));
          parameter->GetParamType()->SetTypeInfo(param.TypeDesc);
          method->GetParameters().push_back(parameter);
        }
        // Kind 1 is a function; for other kinds the result type keeps its empty defaults.
        if (entry.MethodKind == 1) {
          method->GetResultType()->SetName(std::string(entry.ResultTypeName));
          method->GetResultType()->SetTypeInfo(entry.ResultDesc);
        }
        list.push_back(method);
      }
    }
    FMethodList = std::move(list);
    FMethodListMade = true;
  }

  const TNativeInterfaceDesc& FIntf;
  TGUID FGUID;
  TRef<INativeInterface> FAncestor;
  TNativeMethodList FMethodList;
  bool FMethodListMade = false;
  int FMethodCount = -1;
  std::vector<TRef<IInterface>> FPropList;
};

}  // namespace

TRef<INativeInterface> NewNativeInterface(const TNativeInterfaceDesc& intf) {
  return MakeRef<TNativeInterface>(intf);
}

bool InterfaceInheritsFrom(const TNativeInterfaceDesc& intf, const TNativeInterfaceDesc& other) {
  // The kind is tested first, so the ancestor search runs just for interface descriptions.
  return intf.Kind == kNativeInterfaceKind && intf.InheritsFrom(other);
}

}  // namespace halyard
