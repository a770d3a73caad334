// Native interfaces described without compiler type information: the description a generated
// table gives (lib/<lib>/tables/<IName>.rtti.tsv through tools/gen/rttigen.py), its slot table,
// and the references bound to it that calls by slot and by name go through.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rtti/model/RTTITypes.h"
#include "rtti/native/NativeValue.h"
#include "rtti/values/RTTIInstanceIntf.h"

namespace halyard {

class TNativeInterfaceDesc;
class TNativeRef;
class TNativeSlotTable;

// A parameter or result type: a cell kind, and for an interface the identifier it must support
// (null: any reference). `Name` is the table's spelling ("Real", "ISampleQuantity", "Instance").
struct TNativeSlotType {
  TNativeKind Kind = TNativeKind::Empty;
  const TInterfaceID& (*Interface)() = nullptr;
  std::string_view Name{};
};

struct TNativeParam {
  std::string_view Name{};
  TNativeSlotType Type;
};

// Calls the slot's operation on `self` with arguments already checked against the slot.
using TNativeInvoke = void (*)(const TNativeRef& self, std::span<const TNativeValue> args,
                               TNativeValue& result);

enum class TNativeSlotKind : std::uint8_t {
  Root,    // QueryInterface, _AddRef, _Release: slots 0 to 2, never called
  NoInfo,  // a slot of an interface described without method information
  Method,
  Getter,
  Setter
};

// One slot of an interface's table. Result kind Empty: the operation gives nothing.
struct TNativeSlot {
  std::string_view Name;      // the operation: "GetValue", "Add"
  std::string_view Property;  // for getters and setters the property: "Value"
  TNativeSlotKind Kind = TNativeSlotKind::Root;
  std::span<const TNativeParam> Params;
  TNativeSlotType Result;
  TNativeInvoke Invoke = nullptr;  // null: not callable
};

// ----------------------------------------------------------------------------------------------
// The description

// A parameter of a described entry. Flags and attribute data are carried for readers only.
struct TNativeDescParam {
  std::uint8_t Flags = 0;
  std::string_view Name{};
  std::string_view TypeName;
  const TNativeInterfaceDesc* TypeDesc = nullptr;
};

// One described entry: an operation whose first parameter is Self (it has a slot), or a
// property (none).
struct TNativeDescEntry {
  std::string_view Name{};
  std::uint8_t MethodKind = 0;  // 0 procedure, 1 function
  std::uint8_t CallingConvention = 0;
  std::span<const TNativeDescParam> Params;
  std::string_view ResultTypeName;
  const TNativeInterfaceDesc* ResultDesc = nullptr;
};

// Whether the entry's first parameter is Self typed as the interface named: it has a slot.
inline bool EntryTakesSelf(const TNativeDescEntry& entry, std::string_view interfaceName) {
  return !entry.Params.empty() && entry.Params[0].Name == "Self" &&
         entry.Params[0].TypeName == interfaceName;
}

constexpr std::uint8_t kNativeInterfaceKind = 15;
constexpr std::uint16_t kNoMethodInfo = 65535;

// The description of a native interface. Generated descriptions are constants; the slot table
// is made on first use.
class TNativeInterfaceDesc {
 public:
  std::uint8_t Kind = kNativeInterfaceKind;
  std::string_view Name{};
  const TNativeInterfaceDesc* Parent = nullptr;
  std::uint8_t Flags = 0;
  TGUID Guid{};
  std::string_view UnitName{};
  std::uint16_t MethodCount = 0;
  // kNoMethodInfo when the interface carries no method information, else MethodCount.
  std::uint16_t MethodInfoCount = 0;
  std::span<const TNativeDescEntry> Entries{};
  const TInterfaceID& (*Id)() = nullptr;
  // The reference's pointer to this interface, or null when the object does not implement it.
  void* (*Cast)(IInterface* object) = nullptr;
  // The interface's own slots, after those of its ancestors.
  std::span<const TNativeSlot> OwnSlots{};
  // The full table, made once (generated: a function-local MakeSlotTable(desc)).
  const TNativeSlotTable& (*SlotTable)() = nullptr;

  // Root, ancestors' and own slots, numbered from 0.
  const TNativeSlotTable& Slots() const;
  // Own slots: the entries with Self, or MethodCount without method information; raises
  // EEbInvocationException "mismatch of interface method count for %s" when the counts differ.
  int OwnSlotCount() const;
  int FullSlotCount() const;
  // True for this interface or one of its ancestors.
  bool InheritsFrom(const TNativeInterfaceDesc& other) const;
};

// The description of the root interface: "IInterface", three slots without method information.
extern const TNativeInterfaceDesc IInterfaceDesc;
const TNativeInterfaceDesc& RootInterfaceDesc();

// ----------------------------------------------------------------------------------------------
// Slot tables

// The slots of an interface, ancestors' first, with an index by name built once. A generated
// interface's table lives for the process; a copy (CopyInterfaceTable) belongs to whoever made
// it and may have slots replaced.
class TNativeSlotTable {
 public:
  TNativeSlotTable(const TNativeInterfaceDesc& desc, std::vector<TNativeSlot> slots);
  TNativeSlotTable(const TNativeSlotTable& other);
  TNativeSlotTable& operator=(const TNativeSlotTable&) = delete;

  const TNativeInterfaceDesc& Desc() const { return *FDesc; }
  int Count() const { return static_cast<int>(FSlots.size()); }
  const TNativeSlot& operator[](int slot) const { return FSlots[static_cast<std::size_t>(slot)]; }
  const TNativeSlot& GetMethod(int slot) const { return FSlots.at(static_cast<std::size_t>(slot)); }
  void SetMethod(int slot, const TNativeSlot& value);
  // Replaces the slots invoking `oldMethod` below `limit` with `newMethod`; raises
  // EEbInvocationException "TNativeClassCloner: unable to override method (reference not found)"
  // when there is none, leaving the table as it was.
  void OverrideMethod(TNativeInvoke oldMethod, TNativeInvoke newMethod, int limit);
  // The slots called by `name`: operation names, and property names for getters and setters.
  std::span<const int> SlotsNamed(std::string_view name) const;
  std::span<const TNativeSlot> All() const { return FSlots; }

 private:
  const TNativeInterfaceDesc* FDesc;
  std::vector<TNativeSlot> FSlots;
  mutable std::once_flag FIndexOnce;
  mutable std::unordered_map<std::string_view, std::vector<int>> FIndex;
};

// The full table of `desc`: the parent's (the root's three for the root), then the own slots,
// or MethodCount slots that cannot be called when the interface has no method information.
TNativeSlotTable MakeSlotTable(const TNativeInterfaceDesc& desc);

// 8 bytes for each slot of the full table.
int InterfaceTableSize(const TNativeInterfaceDesc& desc);
std::unique_ptr<TNativeSlotTable> CopyInterfaceTable(const TNativeSlotTable& table);

// Appends a listing of the interface and its ancestors (root first) to `lines` and returns the
// full slot count; raises EEbInvocationException "mismatch of interface method count for %s".
int ListInterfaceMethods(const TNativeInterfaceDesc& desc, std::vector<std::string>& lines);

// ----------------------------------------------------------------------------------------------
// References and calls

// Answers the properties of lazily loaded instances: GetValue(k) is property k's value.
class IGetterThunk : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("708FB667-3AF8-4731-8273-91139C7B48D3");
  static constexpr std::string_view kInterfaceName = "IGetterThunk";
  virtual TRef<IInterface> GetValue(int index) = 0;
};

constexpr int kPropertyGetterThunks = 32;
// The invoke of lazy getter k (0 to 31): asks the object for IGetterThunk and gives
// GetValue(k), an interface cell. Null for 32 and above.
TNativeInvoke GetPropertyGetterThunk(int index);

// A reference bound to an interface once: the object (counted, or borrowed for one call by
// BorrowNative), its pointer to the interface and the slot table calls index. Unbound, it is the
// root interface with nothing to call.
class TNativeRef {
 public:
  TNativeRef();
  TNativeRef(TRef<IInterface> reference, void* pointer, const TNativeInterfaceDesc& desc,
             const TNativeSlotTable& table);
  // Borrows `object`: the caller's reference keeps it alive while this one is used.
  TNativeRef(IInterface* object, void* pointer, const TNativeInterfaceDesc& desc,
             const TNativeSlotTable& table)
      : FObject(object), FPointer(pointer), FDesc(&desc), FTable(&table) {}

  IInterface* Object() const { return FObject; }
  void* Pointer() const { return FPointer; }
  const TNativeInterfaceDesc& Desc() const { return *FDesc; }
  const TNativeSlotTable& Table() const { return *FTable; }
  bool Bound() const { return FObject != nullptr; }

  // The reference as interface `I`, whose description is `declaring`: the bound pointer when
  // the reference is bound to `I` itself, else a cast (a slot inherited from an ancestor).
  template <class I>
  I* As(const TNativeInterfaceDesc& declaring) const {
    if (FDesc == &declaring) return static_cast<I*>(FPointer);
    return InterfaceCast<I>(FObject);
  }

 private:
  TRef<IInterface> FReference;  // empty when borrowed
  IInterface* FObject = nullptr;
  void* FPointer = nullptr;
  const TNativeInterfaceDesc* FDesc;
  const TNativeSlotTable* FTable;
};

// Binds `reference` to `desc`: casts once and takes the interface's slot table, or the lazy
// table an instance carries for that interface. Raises EEbInvocationException
// "object does not support interface %s" for null or another object.
TNativeRef BindNative(const TRef<IInterface>& reference, const TNativeInterfaceDesc& desc);
// The same for one call on an object the caller holds: no count is taken.
TNativeRef BorrowNative(IInterface* object, const TNativeInterfaceDesc& desc);
template <class I>
TNativeRef BindNative(const TRef<I>& reference, const TNativeInterfaceDesc& desc) {
  return BindNative(TRef<IInterface>(static_cast<IInterface*>(reference.get())), desc);
}

// The call routines raise EEbInvocationException before calling anything when the slot is
// outside the table or not callable, the argument count or a type does not fit, or more than 15
// arguments are given. Exceptions of the called operation pass through unchanged.
constexpr int kMaxInterfaceCallArguments = 15;
TNativeValue CallInterfaceMethod(const TNativeRef& self, int slot,
                                 std::span<const TNativeValue> args);
TNativeValue CallInterfaceMethod0(const TNativeRef& self, int slot);
TNativeValue CallInterfaceMethod1(const TNativeRef& self, int slot, const TNativeValue& arg1);
TNativeValue CallInterfaceMethod2(const TNativeRef& self, int slot, const TNativeValue& arg1,
                                  const TNativeValue& arg2);
// By operation or property name: among the slots of that name the one taking as many arguments
// as given. Raises "interface %s has no member %s" when none has the name.
TNativeValue CallByName(const TNativeRef& self, std::string_view name,
                        std::span<const TNativeValue> args);

// Typed getters check the slot's result type first: "result of %s.%s is %s, not %s". They are
// the properties' fast path: a slot that fits is called inline, anything else goes to the
// checking call, which raises.
namespace detail {
TNativeValue CallTypedGetter(const TNativeRef& self, int slot, TNativeKind kind);
inline const TNativeSlot* FittingGetter(const TNativeRef& self, int slot, TNativeKind kind) {
  const TNativeSlotTable& table = self.Table();
  if (slot < 0 || slot >= table.Count()) return nullptr;
  const TNativeSlot& entry = table[slot];
  if (!entry.Invoke || entry.Result.Kind != kind || !entry.Params.empty()) return nullptr;
  return &entry;
}
inline TNativeValue CallGetter(const TNativeRef& self, int slot, TNativeKind kind) {
  const TNativeSlot* entry = FittingGetter(self, slot, kind);
  if (!entry) [[unlikely]] return CallTypedGetter(self, slot, kind);
  TNativeValue result;
  entry->Invoke(self, {}, result);
  return result;
}
}  // namespace detail

TRef<IRTTIClassInstance> CallInterfaceGetter(const TNativeRef& self, int slot);
inline std::int32_t CallIntegerGetter(const TNativeRef& self, int slot) {
  return detail::CallGetter(self, slot, TNativeKind::Integer).AsInteger();
}
inline double CallFloatGetter(const TNativeRef& self, int slot) {
  return detail::CallGetter(self, slot, TNativeKind::Real).AsReal();
}
inline bool CallBooleanGetter(const TNativeRef& self, int slot) {
  return detail::CallGetter(self, slot, TNativeKind::Boolean).AsBoolean();
}
std::string CallStringGetter(const TNativeRef& self, int slot);
TRef<IInterface> CallNativeInterfaceGetter(const TNativeRef& self, int slot);
void CallInterfaceSetter(const TNativeRef& self, int slot, const TRef<IRTTIClassInstance>& value);
void CallIntegerSetter(const TNativeRef& self, int slot, std::int32_t value);
void CallFloatSetter(const TNativeRef& self, int slot, double value);
void CallBooleanSetter(const TNativeRef& self, int slot, bool value);
void CallNativeInterfaceSetter(const TNativeRef& self, int slot, const TRef<IInterface>& value);
void CallStringSetter(const TNativeRef& self, int slot, const std::string& value);

}  // namespace halyard
