// GELLO classes from native slot tables.
#include "ocl/ebOCLRegisterIntf.h"

#include <array>
#include <utility>

#include "core/ebLogIntf.h"
#include "ocl/IOCLBooleanGen.h"
#include "ocl/IOCLIntegerGen.h"
#include "ocl/IOCLRealGen.h"
#include "ocl/IOCLStringGen.h"
#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLImpl.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIElement.h"
#include "rtti/model/RTTIMethod.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/native/NativeInterfaceReader.h"
#include "rtti/values/RTTIInstanceBase.h"
#include "rtti/values/RttiStatements.h"

namespace halyard {

namespace {

constexpr const char* kBadConvention = "bad calling convention for method %s.%s";
constexpr const char* kBadReturn = "Bad Return type for RTTI %s.%s:%s";
constexpr const char* kResolvedByName =
    "parameter %s.%s %s had no type information: type %s resolved by the OCL registry search";
constexpr const char* kNotFoundByName =
    "parameter %s.%s %s: no interface named %s was found and the type information is missing";
constexpr const char* kResultResolvedByName =
    "result of %s.%s had no type information: type %s resolved by the OCL registry search";
constexpr const char* kResultNotFoundByName =
    "result of %s.%s: no interface named %s was found and the type information is missing";
constexpr const char* kRegisterNative = "register %s Interface name = %s Class name = %s GUID=%s";
constexpr const char* kNativeNullGUID = "GUID is null - can't use this interface %s";
constexpr const char* kBadParameterNative = "Bad parameter type for rtti_intf %s.%s:%s";
constexpr const char* kBadReturnNative = "Bad Return type for rtti_intf %s.%s:%s";
constexpr const char* kRegisterProperty = "Register property %s.%s: %s";
constexpr const char* kAssignedType = "type assigned to property %s.%s";

// Keys are whole method names, matched exactly. Several names share an operator: _SUBTRACT_,
// _MINUS_ and _NEGATE_ all give "-", so a class can hold two members named "-" that differ only in
// their parameters, one for the binary form and none for the unary.
constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kOperators = {{
    {"_EQ_", "="},        {"_NE_", "<>"},      {"_LT_", "<"},        {"_LE_", "<="},
    {"_GT_", ">"},        {"_GE_", ">="},      {"_ADD_", "+"},       {"_PLUS_", "+"},
    {"_SUBTRACT_", "-"},  {"_MINUS_", "-"},    {"_MULTIPLY_", "*"},  {"_DIVIDE_", "/"},
    {"_NEGATE_", "-"},    {"_MOD_", "mod"},    {"_DIV_", "div"},     {"_AND_", "and"},
    {"_OR_", "or"},       {"_XOR_", "xor"},    {"_NOT_", "not"},     {"_IMPLIES_", "implies"},
}};

constexpr std::array<std::string_view, 5> kValueTypes = {"Integer", "Int64", "Real", "Boolean",
                                                         "String"};

// Hands out a reference to one function-local pointer, so the setter and the getter below work on
// the same variable. It is null until SetOCLNativeWrapperFactory runs.
const TRTTIInstanceFactory*& RegisteredWrapperFactory() {
  static const TRTTIInstanceFactory* factory = nullptr;
  return factory;
}

// True for type names that stand for plain native values, not interfaces, so callers don't search
// the registry for them. "Instance" counts here although it is not in the table. The match is
// exact, including case.
bool IsValueTypeName(std::string_view name) {
  for (std::string_view type : kValueTypes) {
    if (type == name) return true;
  }
  return name == "Instance";
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr clamps the length, so a text shorter than the prefix compares unequal and does not
  // throw.
  return text.substr(0, prefix.size()) == prefix;
}

// The described entries that have a slot, each with its slot number.
struct TSlotted {
  // Points into the descriptor's own Entries, so the descriptor must outlive this record.
  const TNativeDescEntry* Entry;
  // Index in the full table, inherited slots included. This is the number stored as a getter,
  // setter or method index.
  int Slot;
  // Null when the descriptor has more self-taking entries than own slots; CheckKind then refuses
  // the row.
  const TNativeSlot* Own;
};

// Pairs described entries with slots by counting, since the entries carry no slot number. With 10
// slots in full and 4 of its own, the base is 6: the first entry that takes self gets slot 6, the
// next one 7. The order of Entries must therefore match the order of OwnSlots.
std::vector<TSlotted> SlottedEntries(const TNativeInterfaceDesc& intf) {
  std::vector<TSlotted> out;
  // Without method information there is nothing to count, so callers get an empty list and
  // register a class without members.
  if (intf.MethodInfoCount == kNoMethodInfo) return out;
  int base = intf.FullSlotCount() - intf.OwnSlotCount();
  int own = 0;
  for (const TNativeDescEntry& entry : intf.Entries) {
    // A skipped entry must not advance the counter, or every later entry would be paired with its
    // neighbour's slot.
    if (!EntryTakesSelf(entry, intf.Name)) continue;
    const TNativeSlot* slot = own < static_cast<int>(intf.OwnSlots.size()) ? &intf.OwnSlots[own] : nullptr;
    out.push_back({&entry, base + own, slot});
    ++own;
  }
  return out;
}

// A generated table cannot give a wrong convention; a row whose slot is of another kind than
// its entry (a function on a setter slot, a procedure on a getter slot, no callable slot) is
// refused in its place.
void CheckKind(const TNativeInterfaceDesc& intf, const TSlotted& slotted) {
  // Callers run this only once a row is known to be usable, so a row left out for its types never
  // raises here. A Method slot fits functions and procedures alike; Getter fits only functions and
  // Setter only procedures.
  const TNativeSlot* slot = slotted.Own;
  bool function = slotted.Entry->MethodKind == 1;
  bool fits = slot && slot->Invoke &&
              (slot->Kind == TNativeSlotKind::Method ||
               (function ? slot->Kind == TNativeSlotKind::Getter : slot->Kind == TNativeSlotKind::Setter));
  if (!fits) throw EOCLException(kBadConvention, {intf.Name, slotted.Entry->Name});
}

// Lets a getter and a setter meet in one property: whichever row comes first creates it, and the
// other finds it by name and fills in its own slot.
TRef<IRTTIProperty> FindOwnProperty(const TRef<IRTTIClass>& aClass, const std::string& name) {
  return TRef<IRTTIProperty>(
      InterfaceCast<IRTTIProperty>(aClass->Find(name, InterfaceIdOf<IRTTIProperty>()).get()));
}

// Also used for method parameters, which are held as properties with a name and a type.
TRef<IRTTIProperty> NewProperty(const std::string& name, const TRef<IRTTIClass>& type) {
  auto made = MakeRef<TRTTIProperty>(name, type);
  return TRef<IRTTIProperty>(made.get());
}

void AddMember(const TRef<IRTTIClass>& aClass, IRTTIElement* member) {
  aClass->AddMember(TRef<IRTTIElement>(member));
}

// A method joins the class's own members even where an ancestor has one of that name: a
// descendant's "+" or "abs" redefines the inherited one.
void AddMethod(const TRef<IRTTIClass>& aClass, IRTTIMethod* method) {
  aClass->GetMembers()->Add(TRef<IRTTIElement>(method));
}

TRef<IRTTIElementList> NewList() { return TRef<IRTTIElementList>(MakeRef<TRTTIElementList>().get()); }

// False for a null descriptor, so callers can pass an unresolved type straight in.
bool IsOCLValueType(const TNativeInterfaceDesc* type) {
  return type && InterfaceInheritsFrom(*type, IOCLAnyDesc);
}

}  // namespace

// Removes underscores only while both ends have one: "__x__" becomes "x", while "_x" stays as it
// is.
std::string StripUnderscorePairs(std::string text) {
  while (!text.empty() && text.front() == '_' && text.back() == '_') {
    text.erase(0, 1);
    // A lone "_" is its own front and back. The erase has already emptied the text, and pop_back
    // on an empty string is undefined.
    if (!text.empty()) text.pop_back();
  }
  return text;
}

// An empty result means the name is no operator; callers test for that, so no operator text in the
// table may be empty.
std::string OCLOperatorName(std::string_view method) {
  for (const auto& [name, op] : kOperators) {
    if (name == method) return std::string(op);
  }
  return std::string();
}

// Stores the pointer, not a copy. Native registrations read it while they run, so it has to be set
// before them.
void SetOCLNativeWrapperFactory(const TRTTIInstanceFactory* factory) { RegisteredWrapperFactory() = factory; }
const TRTTIInstanceFactory* OCLNativeWrapperFactory() { return RegisteredWrapperFactory(); }

// ----------------------------------------------------------------------------------------------
// Values' interfaces

TRef<IRTTIClass> TOCLClassRegistry::RegisterRTTIInterface(const std::string& gelloName,
                                                          const TNativeInterfaceDesc& intf,
                                                          const TRTTIInstanceFactory* instanceClass,
                                                          const TNativeInterfaceDesc* elementIntf) {
  TRef<IRTTIClass> aClass = AddIntf(gelloName, intf);
  SetInstanceClass(intf, instanceClass, nullptr);
  // Only a parent that is itself an OCL value type becomes the GELLO ancestor; other native bases
  // stay out of the class tree.
  if (intf.Parent && IsOCLValueType(intf.Parent)) {
    TRef<IRTTIClass> ancestor = AddIntf(std::string(), *intf.Parent);
    // Registering the same interface again finds the ancestor already set, and so does not enter
    // the class a second time among its descendants.
    if (aClass->GetAncestor().get() != ancestor.get()) {
      aClass->SetAncestor(ancestor);
      ancestor->AddDescendant(aClass);
    }
  }
  if (elementIntf) aClass->SetElementType(AddIntf(std::string(), *elementIntf));
  // Only this class is marked. Parents, elements, parameter and result types that go through
  // AddIntf are left for their own registration to mark.
  aClass->SetResolved(true);
  std::vector<TSlotted> methods = SlottedEntries(intf);
  for (const TSlotted& slotted : methods) {
    const TNativeDescEntry& method = *slotted.Entry;
    // Kind 1 is a function and is handled with its result below; kind 0 can only become a setter.
    // Once false, the flag stays false for the row, but the parameter loop runs on so that later
    // types without information are still looked up and logged.
    bool usable = method.MethodKind <= 1;
    TRef<IRTTIElementList> params = NewList();
    const TNativeInterfaceDesc* lastType = nullptr;
    for (std::size_t j = 0; j < method.Params.size(); ++j) {
      const TNativeDescParam& param = method.Params[j];
      const TNativeInterfaceDesc* type = param.TypeDesc;
      bool valueType = !type && IsValueTypeName(param.TypeName);
      if (!type && !valueType) {
        type = FindIntfTypeByName(std::string(param.TypeName));
        QDLogger().SendFmtMsg(type ? kResolvedByName : kNotFoundByName,
                              {intf.Name, method.Name, param.Name, param.TypeName});
      }
      // A plain native value such as "Int64" is not an OCL value, so a method that takes one is
      // not offered to GELLO.
      if (valueType) usable = false;
      if (!type) continue;
      usable = usable && IsOCLValueType(type);
      // Index 0 is self: its type is checked like the others, but it is not listed as a parameter.
      // The list stops growing once the row is unusable, so its count may be relied on only for
      // usable rows.
      if (usable && j > 0) {
        params->Add(TRef<IRTTIElement>(NewProperty(std::string(param.Name), AddIntf(std::string(), *type)).get()));
        lastType = type;
      }
    }
    if (method.MethodKind == 1) {
      const TNativeInterfaceDesc* result = method.ResultDesc;
      bool valueResult = !result && IsValueTypeName(method.ResultTypeName);
      if (!result && !valueResult) {
        result = FindIntfTypeByName(std::string(method.ResultTypeName));
        QDLogger().SendFmtMsg(result ? kResultResolvedByName : kResultNotFoundByName,
                              {intf.Name, method.Name, method.ResultTypeName});
        if (!result) {
          QDLogger().SendFmtMsg(kBadReturn, {intf.Name, method.Name, method.ResultTypeName});
          continue;
        }
      }
      // Results follow the same rule as parameters: a plain native value or an interface outside
      // the OCL values drops the method.
      usable = usable && !valueResult && IsOCLValueType(result);
      if (!usable) continue;
      CheckKind(intf, slotted);
      std::string name(method.Name);
      // The operator table goes first, so "_ADD_" becomes "+" and not "ADD". Other names lose one
      // outer pair of underscores. The length test matters for a lone "_", where size() - 2 would
      // wrap around.
      if (std::string op = OCLOperatorName(name); !op.empty()) {
        name = op;
      } else if (name.size() >= 2 && name.front() == '_' && name.back() == '_') {
        name = name.substr(1, name.size() - 2);
      }
      TRef<IRTTIClass> resultClass = AddIntf(std::string(), *result);
      // A "Get" function with no parameter besides self becomes a readable property: "GetasString"
      // gives "asString". With parameters it stays a method under its full name.
      if (StartsWith(name, "Get") && params->GetCount() == 0) {
        std::string propName = StripUnderscorePairs(name.substr(3));
        TRef<IRTTIProperty> prop = FindOwnProperty(aClass, propName);
        if (!prop) {
          prop = NewProperty(propName, resultClass);
          prop->SetResolved(true);
          AddMember(aClass, prop.get());
        }
        // Set on a found property too, since the setter row may have come first and created it
        // without a getter.
        prop->SetGetterVMTIndex(slotted.Slot);
        continue;
      }
      // The prefix is recognised only on names without a trailing underscore, because the step
      // above has already taken the leading underscore from the others.
      bool collectionOp = RemoveLeadingText(name, "_COLLECTOP_");
      auto made = MakeRef<TRTTIMethod>(name, resultClass, params);
      made->SetCollectionOp(collectionOp);
      made->SetResolved(true);
      made->SetVmtIndex(slotted.Slot);
      AddMethod(aClass, made.get());
    } else if (usable && StartsWith(method.Name, "Set") && params->GetCount() == 1) {
      CheckKind(intf, slotted);
      std::string propName = StripUnderscorePairs(std::string(method.Name.substr(3)));
      TRef<IRTTIProperty> prop = FindOwnProperty(aClass, propName);
      if (!prop) {
        if (!lastType) continue;
        prop = NewProperty(propName, AddIntf(std::string(), *lastType));
        prop->SetResolved(true);
        AddMember(aClass, prop.get());
      }
      prop->SetSetterVMTIndex(slotted.Slot);
    }
  }
  // Done once, after all members and slots are in place.
  if (!methods.empty()) aClass->RebuildPropertyList();
  return aClass;
}

TRef<IRTTIClass> TOCLClassRegistry::RegisterRTTIEnumeration(const std::string& gelloName,
                                                            const TNativeInterfaceDesc& intf,
                                                            const TRTTIInstanceFactory* instanceClass,
                                                            const std::vector<std::string>& enums) {
  TRef<IRTTIClass> aClass = RegisterRTTIInterface(gelloName, intf, instanceClass, nullptr);
  TRef<IRTTIElementList> literals = NewList();
  for (std::size_t k = 0; k < enums.size(); ++k) {
    // The ordinal is the position in the list: {"A", "B"} gives A = 0 and B = 1. Reordering or
    // inserting names therefore changes the values of the literals.
    auto literal = MakeRef<TRTTIEnumLiteral>(enums[k], aClass, static_cast<std::int32_t>(k));
    literals->Add(TRef<IRTTIElement>(static_cast<IRTTIElement*>(literal.get())));
  }
  aClass->SetEnums(literals);
  return aClass;
}

// ----------------------------------------------------------------------------------------------
// Wrapped native interfaces

namespace {

// The GELLO class of a native type: the value classes for the value kinds, a registered
// interface's class, else none.
TRef<IRTTIClass> NativeMapping(TOCLClassRegistry& registry, const TNativeDescParam& param) {
  // With a descriptor, only the registry decides and the type name is not consulted. An interface
  // that is not registered gives null, so callers drop the method.
  if (param.TypeDesc) {
    if (registry.FindRegisteredInterfaceType(param.TypeDesc)) {
      return registry.FindClassByTypeInfo(param.TypeDesc);
    }
    return nullptr;
  }
  // The value classes come from the registry, so the OCL value interfaces have to be registered
  // before native ones whose methods use these types.
  if (param.TypeName == "Integer") return registry.FindClassByTypeInfo(&IOCLIntegerDesc);
  if (param.TypeName == "Boolean") return registry.FindClassByTypeInfo(&IOCLBooleanDesc);
  if (param.TypeName == "Real") return registry.FindClassByTypeInfo(&IOCLRealDesc);
  if (param.TypeName == "String") return registry.FindClassByTypeInfo(&IOCLStringDesc);
  // "Int64" and "Instance" end here: they are value names without a GELLO class, and must not go
  // on to the search for an interface of that name.
  if (IsValueTypeName(param.TypeName)) return nullptr;
  const TNativeInterfaceDesc* byName = registry.FindIntfTypeByName(std::string(param.TypeName));
  return byName ? registry.FindClassByTypeInfo(byName) : nullptr;
}

std::string ShortInterfaceName(std::string_view name) {
  // Drops the first character whatever it is: "IPatient" becomes "Patient". The empty case is
  // taken first because substr(1) on an empty view throws.
  return name.empty() ? std::string() : std::string(name.substr(1));
}

}  // namespace

TRef<IRTTIClass> TOCLClassRegistry::RegisterNativeInterface(const std::string& gelloName,
                                                            const TNativeInterfaceDesc& intf,
                                                            const TRTTIInstanceFactory* nativeClass) {
  QDLogger().SendFmtMsg(kRegisterNative, {gelloName, intf.Name,
                                          nativeClass ? std::string(nativeClass->Name()) : std::string(),
                                          GUIDToString(intf.Guid)});
  TRef<IRTTIClass> aClass = AddIntf(gelloName, intf);
  SetInstanceClass(intf, OCLNativeWrapperFactory(), nativeClass);
  // Instances of these classes are made by the wrapper factory, so they are addressed through
  // IOCLAny and not through the native interface itself.
  aClass->SetInstanceIntf(&InterfaceIdOf<IOCLAny>());
  aClass->SetResolved(true);
  for (const TSlotted& slotted : SlottedEntries(intf)) {
    const TNativeDescEntry& method = *slotted.Entry;
    bool usable = method.MethodKind <= 1;
    TRef<IRTTIElementList> params = NewList();
    TRef<IRTTIClass> lastType;
    // Starts after self, which here is the native interface and need not map to a value class.
    for (std::size_t j = 1; j < method.Params.size(); ++j) {
      TRef<IRTTIClass> mapped = NativeMapping(*this, method.Params[j]);
      usable = usable && mapped;
      // One unmapped parameter rules the method out, and the list then lacks it. The count is read
      // below only after the usable test.
      if (!mapped) continue;
      params->Add(TRef<IRTTIElement>(NewProperty(std::string(method.Params[j].Name), mapped).get()));
      lastType = mapped;
    }
    std::string name(method.Name);
    if (method.MethodKind == 1) {
      // The result is dressed up as a parameter so that one mapping serves both. It is checked
      // before usable, so a bad result type is logged even when a parameter has already ruled the
      // method out.
      TNativeDescParam result{0, "Result", method.ResultTypeName, method.ResultDesc};
      TRef<IRTTIClass> mapped = NativeMapping(*this, result);
      if (!mapped) {
        QDLogger().SendFmtMsg(kBadReturn, {intf.Name, method.Name, method.ResultTypeName});
        continue;
      }
      if (!usable) continue;
      CheckKind(intf, slotted);
      // Names are used as they stand here: there is no operator renaming and no stripping of
      // underscores as for the values' interfaces.
      if (StartsWith(name, "Get") && params->GetCount() == 0) {
        std::string propName = name.substr(3);
        TRef<IRTTIProperty> prop = FindOwnProperty(aClass, propName);
        if (!prop) {
          prop = NewProperty(propName, mapped);
          QDLogger().SendFmtMsg(kAssignedType, {intf.Name, propName});
          AddMember(aClass, prop.get());
        }
        prop->SetGetterVMTIndex(slotted.Slot);
      } else {
        auto made = MakeRef<TRTTIMethod>(name, mapped, params);
        made->SetVmtIndex(slotted.Slot);
        AddMethod(aClass, made.get());
      }
    } else if (usable && StartsWith(name, "Set") && params->GetCount() == 1) {
      CheckKind(intf, slotted);
      std::string propName = name.substr(3);
      TRef<IRTTIProperty> prop = FindOwnProperty(aClass, propName);
      if (!prop) {
        if (!lastType) continue;
        prop = NewProperty(propName, lastType);
        AddMember(aClass, prop.get());
      }
      prop->SetSetterVMTIndex(slotted.Slot);
    }
  }
  return aClass;
}

TRef<IRTTIClass> TOCLClassRegistry::BuildNativeInterface(const std::string& packageName,
                                                         const TNativeInterfaceDesc& intf,
                                                         const TRTTIInstanceFactory* nativeClass) {
  // A null return means that nothing was built by this call, which includes an interface that is
  // already complete. The recursive calls below ignore the result and look the class up
  // afterwards.
  if (TOCLRegistryEntry* entry = GetItemByTypeInfo(&intf)) {
    if (entry->GelloClass && entry->GelloClass->GetResolved()) return nullptr;
  }
  std::string name = packageName + "::" + ShortInterfaceName(intf.Name);
  QDLogger().SendFmtMsg(kRegisterNative, {name, intf.Name,
                                          nativeClass ? std::string(nativeClass->Name()) : std::string(),
                                          GUIDToString(intf.Guid)});
  // Refused before AddIntf, so no class is entered for it. Methods that mention such an interface
  // get a placeholder from classFor.
  if (IsNullGUID(intf.Guid)) {
    QDLogger().SendFmtMsg(kNativeNullGUID, {intf.Name});
    return nullptr;
  }
  TRef<IRTTIClass> aClass = AddIntf(name, intf);
  SetInstanceClass(intf, OCLNativeWrapperFactory(), nativeClass);
  aClass->SetInstanceIntf(&InterfaceIdOf<IOCLAny>());
  // Must come before the members are read, because that recurses into the interfaces they mention.
  // If A returns B and B takes A, the second visit to A finds it resolved and returns; otherwise
  // the two would call each other without end.
  aClass->SetResolved(true);
  // An interface that still has no class after the attempt to build it gets a placeholder named
  // "Undefined_" plus its name, so the method that mentions it stays usable. The placeholder is
  // not entered in the registry, and each call makes a new one.
  auto classFor = [this](const TNativeDescParam& param) -> TRef<IRTTIClass> {
    if (param.TypeDesc && !FindClassByTypeInfo(param.TypeDesc)) {
      auto made = MakeRef<TRTTIClass>("Undefined_" + std::string(param.TypeDesc->Name));
      return TRef<IRTTIClass>(made.get());
    }
    return NativeMapping(*this, param);
  };
  for (const TSlotted& slotted : SlottedEntries(intf)) {
    const TNativeDescEntry& method = *slotted.Entry;
    bool usable = method.MethodKind <= 1;
    TRef<IRTTIElementList> params = NewList();
    for (std::size_t j = 1; j < method.Params.size(); ++j) {
      const TNativeDescParam& param = method.Params[j];
      // Building comes first so that classFor finds the real class. Interfaces reached this way
      // are built without a native factory.
      if (param.TypeDesc) BuildNativeInterface(packageName, *param.TypeDesc, nullptr);
      TRef<IRTTIClass> mapped = classFor(param);
      // Only a name that is neither a value kind nor a known interface is logged; "Int64" or
      // "Instance" drops the method silently.
      if (!mapped && !param.TypeDesc && !IsValueTypeName(param.TypeName)) {
        QDLogger().SendFmtMsg(kBadParameterNative, {intf.Name, method.Name, param.TypeName});
      }
      usable = usable && mapped;
      if (mapped) params->Add(TRef<IRTTIElement>(NewProperty(std::string(param.Name), mapped).get()));
    }
    // Hides the outer variable: from here to the end of the loop body this is the method's name,
    // not the qualified class name.
    std::string name(method.Name);
    if (method.MethodKind == 1) {
      if (method.ResultDesc) BuildNativeInterface(packageName, *method.ResultDesc, nullptr);
      TNativeDescParam result{0, "Result", method.ResultTypeName, method.ResultDesc};
      TRef<IRTTIClass> mapped = classFor(result);
      if (!mapped) {
        QDLogger().SendFmtMsg(kBadReturnNative, {intf.Name, method.Name, method.ResultTypeName});
        continue;
      }
      if (!usable) continue;
      CheckKind(intf, slotted);
      // Empty for names without the prefix and also for a method called just "Get", which then
      // falls through to become an ordinary method.
      std::string propName = StartsWith(name, "Get") ? name.substr(3) : std::string();
      if (!propName.empty() && params->GetCount() == 0) {
        TRef<IRTTIProperty> prop = FindOwnProperty(aClass, propName);
        if (!prop) {
          prop = NewProperty(propName, mapped);
          AddMember(aClass, prop.get());
        }
        prop->SetGetterVMTIndex(slotted.Slot);
      } else if (!propName.empty() && params->GetCount() == 1 && method.Params.size() == 2 &&
                 method.Params[1].TypeName == "Integer") {
        TRef<IRTTIProperty> prop = FindOwnProperty(aClass, propName);
        if (!prop) {
          QDLogger().SendFmtMsg(kRegisterProperty, {name, propName, mapped->GetName()});
          prop = NewProperty(propName, Globals()->Get_Sequence());
          AddMember(aClass, prop.get());
        }
        prop->SetGetterVMTIndex(slotted.Slot);
      } else {
        auto made = MakeRef<TRTTIMethod>(name, mapped, params);
        made->SetVmtIndex(slotted.Slot);
        AddMethod(aClass, made.get());
      }
    } else if (usable && StartsWith(name, "Set") && params->GetCount() == 1) {
      CheckKind(intf, slotted);
      std::string propName = name.substr(3);
      TRef<IRTTIProperty> prop = FindOwnProperty(aClass, propName);
      if (!prop) {
        // Params[1] exists here: a usable row has all its parameters mapped, so a count of one
        // means self plus one value.
        prop = NewProperty(propName, classFor(method.Params[1]));
        AddMember(aClass, prop.get());
      }
      prop->SetSetterVMTIndex(slotted.Slot);
    }
  }
  return aClass;
}

void TOCLClassRegistry::WalkNativeInterface(const std::string& packageName,
                                            const TNativeInterfaceDesc& intf) {
  // Ends the recursion for interfaces that refer to each other, which is why AddIntf below comes
  // before the loop over the methods.
  if (FindRegisteredInterfaceType(&intf)) return;
  if (IsNullGUID(intf.Guid)) {
    QDLogger().SendFmtMsg(kNativeNullGUID, {intf.Name});
    return;
  }
  // Enters the class by name only. No members, factories or resolved mark are set by this walk.
  AddIntf(packageName + "::" + ShortInterfaceName(intf.Name), intf);
  for (const TSlotted& slotted : SlottedEntries(intf)) {
    const TNativeDescEntry& method = *slotted.Entry;
    for (std::size_t j = 1; j < method.Params.size(); ++j) {
      // Follows only types that carry a descriptor; those given just by name are not searched for.
      if (method.Params[j].TypeDesc) WalkNativeInterface(packageName, *method.Params[j].TypeDesc);
    }
    if (method.MethodKind == 1 && method.ResultDesc) WalkNativeInterface(packageName, *method.ResultDesc);
  }
}

}  // namespace halyard
