// Slot tables, their listing, references bound to them, and the calls by slot and by name.
#include "rtti/native/NativeInterface.h"

#include <array>
#include <utility>

#include "core/Exception.h"
#include "rtti/RttiExceptions.h"
#include "rtti/values/RTTIInstanceBase.h"

namespace halyard {

namespace {

constexpr std::string_view kMethodCountMismatch = "mismatch of interface method count for %s";

// Made on first use. The root description has no Parent, so MakeSlotTable does not ask for another
// table here and cannot come back into this function while the static is being initialized.
const TNativeSlotTable& RootSlotTable() {
  static const TNativeSlotTable table = MakeSlotTable(RootInterfaceDesc());
  return table;
}

// Whether a cell may be passed where `type` is declared: a Real takes an Integer, an interface
// takes empty or a reference that supports it.
bool Fits(const TNativeSlotType& type, const TNativeValue& value) {
  if (value.Kind() == type.Kind) {
    // Equal kinds are enough except for an interface type with an identifier, where the object
    // itself must support that interface.
    if (type.Kind != TNativeKind::Interface || !type.Interface) return true;
    return type.Interface().Supports(value.AsInterface());
  }
  // The kinds differ from here on. Widening goes one way: an Integer fits Int64 or Real and an
  // Int64 fits Real, but an Int64 does not fit Integer and a Real fits neither. The cell is only
  // tested, not converted, so the operation receives it with its own kind.
  if (type.Kind == TNativeKind::Interface) return value.IsEmpty();
  if (type.Kind == TNativeKind::Real) {
    return value.Kind() == TNativeKind::Integer || value.Kind() == TNativeKind::Int64;
  }
  if (type.Kind == TNativeKind::Int64) return value.Kind() == TNativeKind::Integer;
  return false;
}

std::string_view ValueTypeName(const TNativeValue& value) { return NativeKindName(value.Kind()); }

// The common gate of the calls by slot and by name. The range is tested first because the table's
// operator[] does no check of its own; a null Invoke, as in root slots and those without method
// information, raises here instead of being called.
const TNativeSlot& CheckedSlot(const TNativeRef& self, int slot) {
  const TNativeSlotTable& table = self.Table();
  if (slot < 0 || slot >= table.Count()) {
    throw EEbInvocationException("slot %d is outside interface %s (%d slots)",
                                 {slot, self.Desc().Name, table.Count()});
  }
  const TNativeSlot& entry = table[slot];
  if (!entry.Invoke) {
    throw EEbInvocationException("slot %d of %s is not callable", {slot, self.Desc().Name});
  }
  return entry;
}

void CheckArguments(const TNativeRef& self, const TNativeSlot& entry,
                    std::span<const TNativeValue> args) {
  // The count must match before the loop, which uses one index for both args and Params.
  if (args.size() != entry.Params.size()) {
    throw EEbInvocationException("%s.%s takes %d arguments, %d given",
                                 {self.Desc().Name, entry.Name,
                                  static_cast<int>(entry.Params.size()),
                                  static_cast<int>(args.size())});
  }
  for (std::size_t index = 0; index < args.size(); ++index) {
    const TNativeSlotType& type = entry.Params[index].Type;
    if (!Fits(type, args[index])) {
      throw EEbInvocationException(
          "argument %d of %s.%s must be %s, not %s",
          {static_cast<int>(index + 1), self.Desc().Name, entry.Name, type.Name,
           ValueTypeName(args[index])});
    }
  }
}

// The slot must come from CheckedSlot, since Invoke is called here without a null test.
TNativeValue Invoke(const TNativeRef& self, const TNativeSlot& entry,
                    std::span<const TNativeValue> args) {
  CheckArguments(self, entry, args);
  TNativeValue result;
  entry.Invoke(self, args, result);
  return result;
}

// The getter at `slot` when it gives `kind` (an interface getter: any interface result).
const TNativeSlot& CheckedGetter(const TNativeRef& self, int slot, TNativeKind kind,
                                 std::string_view wanted) {
  const TNativeSlot& entry = CheckedSlot(self, slot);
  // The result kind is tested before the parameters, so a procedure slot is reported as giving
  // "nothing" even when it also takes arguments.
  if (entry.Result.Kind != kind) {
    throw EEbInvocationException("result of %s.%s is %s, not %s",
                                 {self.Desc().Name, entry.Name,
                                  entry.Result.Kind == TNativeKind::Empty ? std::string_view("nothing")
                                                                          : entry.Result.Name,
                                  wanted});
  }
  if (!entry.Params.empty()) {
    throw EEbInvocationException("%s.%s takes %d arguments, %d given",
                                 {self.Desc().Name, entry.Name,
                                  static_cast<int>(entry.Params.size()), 0});
  }
  return entry;
}

// The property number is a template argument because a TNativeInvoke is a plain function pointer
// and does not receive the slot number. Each K therefore needs a function of its own.
template <int K>
void LazyGetter(const TNativeRef& self, std::span<const TNativeValue>, TNativeValue& result) {
  IGetterThunk* thunk = InterfaceCast<IGetterThunk>(self.Object());
  if (!thunk) {
    throw EEbInvocationException("object does not support interface %s",
                                 {IGetterThunk::kInterfaceName});
  }
  result = TNativeValue(thunk->GetValue(K));
}

// Expands 0 to N-1 into an array in which element k is the address of LazyGetter<k>, so the
// position in the array is the property number.
template <std::size_t... K>
constexpr std::array<TNativeInvoke, sizeof...(K)> MakeLazyGetters(std::index_sequence<K...>) {
  return {&LazyGetter<static_cast<int>(K)>...};
}

constexpr auto kLazyGetters = MakeLazyGetters(std::make_index_sequence<kPropertyGetterThunks>());

}  // namespace

// ----------------------------------------------------------------------------------------------
// Descriptions

const TNativeSlotTable& TNativeInterfaceDesc::Slots() const {
  return SlotTable ? SlotTable() : RootSlotTable();
}

int TNativeInterfaceDesc::OwnSlotCount() const {
  // Without method information there are no entries to count, so the declared count stands. This
  // test must come before the comparison, which would otherwise take 65535 for a mismatch.
  if (MethodInfoCount == kNoMethodInfo) return MethodCount;
  if (MethodInfoCount != MethodCount) {
    throw EEbInvocationException(kMethodCountMismatch, {Name});
  }
  int count = 0;
  // Entries that are properties have no slot and are left out: GetValue and SetValue with Self
  // plus a property Value count as 2.
  for (const TNativeDescEntry& entry : Entries) {
    if (EntryTakesSelf(entry, Name)) ++count;
  }
  return count;
}

// Adds up the chain to the root: 3 root slots, 4 of a parent and 2 own ones give 9. A count
// mismatch in any ancestor raises from here too.
int TNativeInterfaceDesc::FullSlotCount() const {
  return OwnSlotCount() + (Parent ? Parent->FullSlotCount() : 0);
}

// Descriptions are compared by address, not by name or GUID, so an interface must be represented
// by one description object throughout.
bool TNativeInterfaceDesc::InheritsFrom(const TNativeInterfaceDesc& other) const {
  for (const TNativeInterfaceDesc* desc = this; desc; desc = desc->Parent) {
    if (desc == &other) return true;
  }
  return false;
}

// Constant initialization makes this usable from the initializers of other static objects,
// whatever their order. SlotTable stays null, which sends Slots() to RootSlotTable().
constinit const TNativeInterfaceDesc IInterfaceDesc{
    .Name = "IInterface",
    .Guid = GUIDLiteral("00000000-0000-0000-C000-000000000046"),
    .UnitName = "System",
    .MethodCount = 3,
    .MethodInfoCount = kNoMethodInfo,
    .Id = &RootInterfaceId,
    .Cast = [](IInterface* object) -> void* { return object; },
};

const TNativeInterfaceDesc& RootInterfaceDesc() { return IInterfaceDesc; }

// ----------------------------------------------------------------------------------------------
// Slot tables

TNativeSlotTable::TNativeSlotTable(const TNativeInterfaceDesc& desc, std::vector<TNativeSlot> slots)
    : FDesc(&desc), FSlots(std::move(slots)) {}

// A once_flag cannot be copied, so the copy starts with an empty index and builds its own on the
// first lookup by name.
TNativeSlotTable::TNativeSlotTable(const TNativeSlotTable& other)
    : FDesc(other.FDesc), FSlots(other.FSlots) {}

// An index outside the table makes at() throw std::out_of_range, not EEbInvocationException; a
// negative one becomes a huge unsigned number and is caught in the same way.
void TNativeSlotTable::SetMethod(int slot, const TNativeSlot& value) {
  FSlots.at(static_cast<std::size_t>(slot)) = value;
}

void TNativeSlotTable::OverrideMethod(TNativeInvoke oldMethod, TNativeInvoke newMethod, int limit) {
  // A limit above the slot count is cut to it: limit 50 on a table of 8 searches slots 0 to 7.
  // Zero or a negative limit searches nothing and ends in the exception.
  int end = std::min(limit, Count());
  for (int slot = 0; slot < end; ++slot) {
    if (FSlots[static_cast<std::size_t>(slot)].Invoke == oldMethod) {
      FSlots[static_cast<std::size_t>(slot)].Invoke = newMethod;
      return;
    }
  }
  throw EEbInvocationException("TNativeClassCloner: unable to override method (reference not found)");
}

std::span<const int> TNativeSlotTable::SlotsNamed(std::string_view name) const {
  // call_once lets several threads look names up in a shared table while the index is built a
  // single time. The keys are views, so the text behind slot and property names must outlive the
  // table.
  std::call_once(FIndexOnce, [this] {
    for (int slot = 0; slot < Count(); ++slot) {
      const TNativeSlot& entry = FSlots[static_cast<std::size_t>(slot)];
      // Root slots and those without method information cannot be called, so they are not found by
      // name.
      if (entry.Kind == TNativeSlotKind::Root || entry.Kind == TNativeSlotKind::NoInfo) continue;
      FIndex[entry.Name].push_back(slot);
      // A getter or setter is listed under both names: "GetValue" finds one slot, "Value" finds
      // the getter and the setter. The second test keeps a slot from being listed twice under one
      // name.
      if (!entry.Property.empty() && entry.Property != entry.Name) {
        FIndex[entry.Property].push_back(slot);
      }
    }
  });
  // Names must match exactly, including case. An unknown name gives an empty span.
  auto found = FIndex.find(name);
  if (found == FIndex.end()) return {};
  return found->second;
}

TNativeSlotTable MakeSlotTable(const TNativeInterfaceDesc& desc) {
  std::vector<TNativeSlot> slots;
  if (desc.Parent) {
    // Inherited slots are copied to the front, so a slot number valid for an ancestor means the
    // same operation here. After a parent with 7 slots, the first own slot is number 7.
    std::span<const TNativeSlot> inherited = desc.Parent->Slots().All();
    slots.assign(inherited.begin(), inherited.end());
  }
  if (desc.MethodInfoCount == kNoMethodInfo) {
    static constexpr std::array<std::string_view, 3> kRootNames = {"QueryInterface", "_AddRef",
                                                                   "_Release"};
    // These slots have no Invoke and cannot be called, but they still take up numbers, so the
    // slots of descendants keep their places.
    for (int index = 0; index < desc.MethodCount; ++index) {
      TNativeSlot slot;
      if (!desc.Parent && index < 3) {
        slot.Name = kRootNames[static_cast<std::size_t>(index)];
        slot.Kind = TNativeSlotKind::Root;
      } else {
        slot.Kind = TNativeSlotKind::NoInfo;
      }
      slots.push_back(slot);
    }
  } else {
    slots.insert(slots.end(), desc.OwnSlots.begin(), desc.OwnSlots.end());
  }
  return TNativeSlotTable(desc, std::move(slots));
}

int InterfaceTableSize(const TNativeInterfaceDesc& desc) {
  int count = 0;
  try {
    // A count mismatch anywhere in the ancestry is reported through AssertionFailed instead of
    // leaving as EEbInvocationException. Seven slots give 56.
    count = desc.FullSlotCount();
  } catch (const EEbInvocationException& e) {
    AssertionFailed(e.Message().c_str(), __FILE__, __LINE__);
  }
  return 8 * count;
}

std::unique_ptr<TNativeSlotTable> CopyInterfaceTable(const TNativeSlotTable& table) {
  return std::make_unique<TNativeSlotTable>(table);
}

int ListInterfaceMethods(const TNativeInterfaceDesc& desc, std::vector<std::string>& lines) {
  // The parent is listed first and returns the next free slot number, which is where this
  // interface's numbering starts. The root lists no single slots and returns 3.
  int slot = desc.Parent ? ListInterfaceMethods(*desc.Parent, lines) : 0;
  lines.push_back(std::string(desc.Name) + " :" + GUIDToString(desc.Guid));
  if (desc.MethodInfoCount == kNoMethodInfo) {
    lines.push_back(std::to_string(desc.MethodCount) + " methods with no RTTI");
    return slot + desc.MethodCount;
  }
  // Lines already appended for the ancestors and this interface's heading stay in the list when
  // this raises.
  if (desc.MethodInfoCount != desc.MethodCount) {
    throw EEbInvocationException(kMethodCountMismatch, {desc.Name});
  }
  for (const TNativeDescEntry& entry : desc.Entries) {
    bool withSelf = EntryTakesSelf(entry, desc.Name);
    // Builds lines such as "3: function GetValue(Self: ISample): Integer; 1 0", where the last two
    // numbers are the method kind and the calling convention. Self is listed like any other
    // parameter; a property's parameters get square brackets.
    std::string text = entry.MethodKind == 0   ? "procedure "
                       : entry.MethodKind == 1 ? "function "
                                               : "";
    text += entry.Name;
    if (!entry.Params.empty()) {
      text += withSelf ? "(" : "[";
      for (std::size_t index = 0; index < entry.Params.size(); ++index) {
        if (index) text += ",";
        text += std::string(entry.Params[index].Name) + ": " + std::string(entry.Params[index].TypeName);
      }
      text += withSelf ? ")" : "]";
    }
    if (entry.MethodKind == 1) text += ": " + std::string(entry.ResultTypeName);
    if (!withSelf) {
      // For a property the leading word is replaced: "function Value: Integer" becomes "property
      // Value: Integer".
      std::size_t blank = text.find(' ');
      text = "property " + (blank == std::string::npos ? text : text.substr(blank + 1));
    }
    text += "; " + std::to_string(entry.MethodKind) + " " + std::to_string(entry.CallingConvention);
    lines.push_back(std::to_string(slot) + ": " + text);
    // A property takes no slot, so its line shows the number that the next operation will get.
    if (withSelf) ++slot;
  }
  return slot;
}

TNativeInvoke GetPropertyGetterThunk(int index) {
  // Null is also how a slot says it is not callable, so a slot filled with this result for index
  // 32 raises in CheckedSlot when called.
  if (index < 0 || index >= kPropertyGetterThunks) return nullptr;
  return kLazyGetters[static_cast<std::size_t>(index)];
}

// ----------------------------------------------------------------------------------------------
// References and calls

TNativeRef::TNativeRef() : FDesc(&RootInterfaceDesc()), FTable(&RootSlotTable()) {}

TNativeRef::TNativeRef(TRef<IInterface> reference, void* pointer, const TNativeInterfaceDesc& desc,
                       const TNativeSlotTable& table)
    : FReference(std::move(reference)), FObject(FReference.get()), FPointer(pointer), FDesc(&desc),
      FTable(&table) {}

namespace {

// The interface pointer and the slot table `object` is called through (null pointer: it does
// not support the interface). Both casts are answered per class from the cast cache.
std::pair<void*, const TNativeSlotTable*> BindingOf(IInterface* object,
                                                    const TNativeInterfaceDesc& desc) {
  // A null object, a description without a Cast function and an object lacking the interface all
  // end in the same exception.
  void* pointer = object && desc.Cast ? desc.Cast(object) : nullptr;
  if (!pointer) {
    throw EEbInvocationException("object does not support interface %s", {desc.Name});
  }
  const TNativeSlotTable* table = &desc.Slots();
  if (auto* instance = InterfaceCast<TRTTIClassInstanceBase>(object)) {
    const TNativeSlotTable* carried = instance->NativeSlotTable();
    // The instance's table replaces the standard one only when it was made for this very
    // description. Binding the same object to an ancestor interface uses that ancestor's table,
    // because slot numbers follow the bound description.
    if (carried && &carried->Desc() == &desc) table = carried;
  }
  return {pointer, table};
}

}  // namespace

TNativeRef BindNative(const TRef<IInterface>& reference, const TNativeInterfaceDesc& desc) {
  auto [pointer, table] = BindingOf(reference.get(), desc);
  return TNativeRef(reference, pointer, desc, *table);
}

// The result holds no count on the object, so it must not be kept beyond the caller's own
// reference.
TNativeRef BorrowNative(IInterface* object, const TNativeInterfaceDesc& desc) {
  auto [pointer, table] = BindingOf(object, desc);
  return TNativeRef(object, pointer, desc, *table);
}

TNativeValue CallInterfaceMethod(const TNativeRef& self, int slot,
                                 std::span<const TNativeValue> args) {
  // Tested before the slot, so too many arguments are reported even when the slot is also wrong.
  // The variants with a fixed number of arguments need no such test.
  if (args.size() > static_cast<std::size_t>(kMaxInterfaceCallArguments)) {
    throw EEbInvocationException("internal error: too many paramaters for Interface call.");
  }
  return Invoke(self, CheckedSlot(self, slot), args);
}

TNativeValue CallInterfaceMethod0(const TNativeRef& self, int slot) {
  return Invoke(self, CheckedSlot(self, slot), {});
}

TNativeValue CallInterfaceMethod1(const TNativeRef& self, int slot, const TNativeValue& arg1) {
  // The span covers the caller's cell itself, so nothing is copied for one argument.
  return Invoke(self, CheckedSlot(self, slot), std::span<const TNativeValue>(&arg1, 1));
}

TNativeValue CallInterfaceMethod2(const TNativeRef& self, int slot, const TNativeValue& arg1,
                                  const TNativeValue& arg2) {
  // The caller holds both cells for the time of the call: the pair borrows their references.
  const std::array<TNativeValue, 2> args = {TNativeValue::BorrowOf(arg1), TNativeValue::BorrowOf(arg2)};
  return Invoke(self, CheckedSlot(self, slot), args);
}

TNativeValue CallByName(const TNativeRef& self, std::string_view name,
                        std::span<const TNativeValue> args) {
  if (args.size() > static_cast<std::size_t>(kMaxInterfaceCallArguments)) {
    throw EEbInvocationException("internal error: too many paramaters for Interface call.");
  }
  std::span<const int> slots = self.Table().SlotsNamed(name);
  if (slots.empty()) {
    throw EEbInvocationException("interface %s has no member %s", {self.Desc().Name, name});
  }
  // If no slot takes the given number of arguments, the first of that name stays chosen and Invoke
  // raises with its expected count, which says more than an unknown name would.
  int chosen = slots[0];
  for (int slot : slots) {
    // Only the number of arguments selects: "Value" with none picks the getter, with one the
    // setter. The first match in slot order wins, ancestors' slots coming first; a wrong argument
    // type then raises and no other slot is tried.
    if (self.Table()[slot].Params.size() == args.size()) {
      chosen = slot;
      break;
    }
  }
  return Invoke(self, CheckedSlot(self, chosen), args);
}

namespace detail {

// CallGetter comes here when its quick test fails. CheckedSlot and CheckedGetter repeat the same
// conditions one by one, so the exception names the one that failed.
TNativeValue CallTypedGetter(const TNativeRef& self, int slot, TNativeKind kind) {
  const TNativeSlot& entry = CheckedGetter(self, slot, kind, NativeKindName(kind));
  TNativeValue result;
  entry.Invoke(self, {}, result);
  return result;
}

}  // namespace detail

TRef<IRTTIClassInstance> CallInterfaceGetter(const TNativeRef& self, int slot) {
  TNativeValue value = detail::CallGetter(self, slot, TNativeKind::Interface);
  // The cell is a named local so that it still holds the object while the new reference is made.
  // An object that is not an IRTTIClassInstance gives an empty reference, not an exception.
  return TRef<IRTTIClassInstance>(InterfaceCast<IRTTIClassInstance>(value.AsInterface()));
}

std::string CallStringGetter(const TNativeRef& self, int slot) {
  // The text is copied into the returned string before the temporary cell is destroyed at the end
  // of the statement.
  return std::string(detail::CallGetter(self, slot, TNativeKind::String).AsString());
}

TRef<IInterface> CallNativeInterfaceGetter(const TNativeRef& self, int slot) {
  return TRef<IInterface>(detail::CallGetter(self, slot, TNativeKind::Interface).AsInterface());
}

// The setters go through the full check of CallInterfaceMethod1 and drop its result. They do not
// look at the slot's Kind: a slot with one parameter of a fitting type is accepted.
void CallInterfaceSetter(const TNativeRef& self, int slot, const TRef<IRTTIClassInstance>& value) {
  CallInterfaceMethod1(self, slot, TNativeValue(value));
}

// An Integer cell also fits a parameter declared Int64 or Real, so this can set such properties
// too.
void CallIntegerSetter(const TNativeRef& self, int slot, std::int32_t value) {
  CallInterfaceMethod1(self, slot, TNativeValue(value));
}

// A Real cell fits only a Real parameter; on an Integer property this raises before the setter is
// called.
void CallFloatSetter(const TNativeRef& self, int slot, double value) {
  CallInterfaceMethod1(self, slot, TNativeValue(value));
}

void CallBooleanSetter(const TNativeRef& self, int slot, bool value) {
  CallInterfaceMethod1(self, slot, TNativeValue(value));
}

void CallNativeInterfaceSetter(const TNativeRef& self, int slot, const TRef<IInterface>& value) {
  CallInterfaceMethod1(self, slot, TNativeValue(value.get()));
}

void CallStringSetter(const TNativeRef& self, int slot, const std::string& value) {
  // The cell holds its own counted copy for the duration of the call.
  CallInterfaceMethod1(self, slot, TNativeValue(value));
}

}  // namespace halyard
