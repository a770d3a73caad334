// Conversion of an instance into the class of the same name in another package.
#include <unordered_map>

#include "core/Exception.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLAny.h"
#include "rtti/RTTIClassIntf.h"
#include "rtti/RTTIElementIntf.h"

namespace halyard {

namespace {

class TClassConverter {
 public:
  TClassConverter(const TRef<IRTTIPackage>& package, TStringList* errors) : FPackage(package), FErrors(errors) {}

  TRef<IRTTIClassInstance> Convert(const TRef<IRTTIClassInstance>& source) {
    if (!source) return nullptr;
    // Each source instance is converted once: a second reach reuses the result, so a graph
    // with a cycle converts to the same shape.
    auto done = FConverted.find(source.get());
    if (done != FConverted.end()) return done->second;
    TRef<IRTTIClass> type = source->GetInstanceType();
    std::string className = type ? type->GetName() : std::string();
    TRef<IRTTIClass> target = FindTarget(className);
    if (!target) {
      Report(Format("package %s does not have a matching class %s", {FPackage ? FPackage->GetName() : std::string(), className}));
      return nullptr;
    }
    TRef<IRTTIClassInstance> result = target->CreateInstance();
    if (!result) return nullptr;
    FConverted[source.get()] = result;
    if (type->IsCollection()) {
      auto* from = InterfaceCast<IRTTICollectionInstance>(source.get());
      auto* to = InterfaceCast<IRTTICollectionInstance>(result.get());
      int count = from ? from->GetCount() : 0;
      for (int i = 0; i < count && to; ++i) {
        TRef<IRTTIClassInstance> element = from->GetElements(i);
        if (!element) continue;
        TRef<IRTTIClassInstance> converted = Convert(element);
        if (converted) to->Add(converted);
      }
      return result;
    }
    int count = type->GetPropertyCount();
    for (int i = 0; i < count; ++i) ConvertProperty(*source, *result, target, i);
    TRTTIClassKind kind = type->GetClassKind();
    if (count == 0 || kind == rtti_string || kind == rtti_integer || kind == rtti_real ||
        kind == rtti_boolean || type->GetXMLOptions().Has(xml_Text))
      result->SetasString(source->GetasString());
    return result;
  }

 private:
  TRef<IRTTIClass> FindTarget(const std::string& className) {
    if (!FPackage) return nullptr;
    TRef<IRTTIClass> found = FPackage->FindClass(className);
    if (found) return found;
    TRef<IRTTIElementList> imports = FPackage->GetImports();
    for (int i = 0; imports && i < imports->GetCount(); ++i) {
      auto* imported = InterfaceCast<IRTTIPackage>(imports->GetItems(i).get());
      if (imported && (found = imported->FindClass(className))) return found;
    }
    return nullptr;
  }

  void ConvertProperty(IRTTIClassInstance& source, IRTTIClassInstance& result,
                       const TRef<IRTTIClass>& target, int index) {
    TRef<IRTTIClassInstance> value = source.GetPropertyValue(index);
    if (!value) return;
    std::string name = source.GetPropertyName(index);
    TRef<IRTTIProperty> targetProp = target->GetPropertyByName(name);
    if (!targetProp) {
      Report(Format("class %s does not have a matching property %s", {target->GetName(), name}));
      return;
    }
    TRef<IRTTIClass> targetType = targetProp->GetPropertyType();
    try {
      TRef<IRTTIClassInstance> converted = Convert(value);
      if (!converted) return;
      TRef<IRTTIClass> convertedType = converted->GetInstanceType();
      TRTTIClassKind kind = convertedType ? convertedType->GetClassKind() : rtti_undefined;
      if (targetType && targetType->GetClassKind() == kind) {
        result.SetPropertyByName(name, converted);
        return;
      }
      bool primitive = kind == rtti_string || kind == rtti_integer || kind == rtti_real || kind == rtti_boolean;
      if (!targetType || targetType->GetClassKind() != rtti_class || !primitive)
        throw EOCLException("incompatible class kind");
      result.SetPropertyByName(name, targetType->CreateInstance());
      TRef<IRTTIClassInstance> wrapper = result.GetPropertyByName(name);
      if (!wrapper) return;
      TRef<IRTTIClass> wrapperType = wrapper->GetInstanceType();
      if (wrapperType && wrapperType->GetPropertyByName("value"))
        wrapper->SetPropertyByName("value", converted);
      else
        wrapper->SetasString(converted->GetasString());
    } catch (const Exception& e) {
      TRef<IRTTIClass> valueType = value->GetInstanceType();
      Report(Format("error converting %s.%s: %s := %s - %s",
                    {target->GetName(), name, targetType ? targetType->GetName() : std::string(),
                     valueType ? valueType->GetName() : std::string(), e.Message()}));
    }
  }

  void Report(const std::string& message) {
    QDLogger().SendMsg(message);
    if (FErrors) FErrors->Add(message);
  }

  TRef<IRTTIPackage> FPackage;
  TStringList* FErrors;
  std::unordered_map<const IRTTIClassInstance*, TRef<IRTTIClassInstance>> FConverted;
};

}  // namespace

TRef<IRTTIClassInstance> TOCLAny::ConvertClass(const TRef<IRTTIPackage>& candidatePackage,
                                               TStringList* errorMessages) {
  return TClassConverter(candidatePackage, errorMessages).Convert(Self());
}

}  // namespace halyard
