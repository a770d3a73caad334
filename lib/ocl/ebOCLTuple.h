// Values not tied to one GELLO class: the in-memory instance base with its item list, tuples whose
// class grows on the fly, class descendants that keep inherited properties in a parent instance,
// the null value, type values and strings of model classes with properties of their own.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ocl/IOCLTGen.h"
#include "ocl/IOCLTupleGen.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLString.h"

namespace halyard {

// One place of an item list: a counted reference to a value (or null), or a plain value kept
// without its object: the number of a Real, or a text of up to six bytes of a String. The value
// of a kept one is made on the first read that asks for it and kept from then on, so every
// later read, on any thread, gets that same value (and a caller that keeps it and changes it
// changes the place's value, as with a stored value). The place is one word: a value's address
// has its top 16 bits clear; a number is its bits moved up by 2^49, which leaves them between
// 0x0002 and 0xFFF1 for every finite number (other numbers are kept as Reals); a text has
// 0xFFF8 plus its length there and its bytes below.
class TOCLItemPlace {
 public:
  static constexpr std::size_t kTextHeld = 6;
  TOCLItemPlace() = default;
  TOCLItemPlace(const TOCLItemPlace&) = delete;
  TOCLItemPlace& operator=(const TOCLItemPlace&) = delete;
  TOCLItemPlace(TOCLItemPlace&& other) noexcept : FBits(std::exchange(other.FBits, 0)) {}
  TOCLItemPlace& operator=(TOCLItemPlace&& other) noexcept {
    std::swap(FBits, other.FBits);
    return *this;
  }
  ~TOCLItemPlace() { Release(FBits); }

  void Set(const TRef<IOCLAny>& value);
  // Keeps `number` as the value OCLNewReal(number) would be, without making it.
  void SetNumber(double number);
  // Keeps `text` as the value TOCLString::CreateValued(text) would be, without making it when
  // it is short enough.
  void SetText(std::string_view text);
  // The value, made now if it is kept and no read made it before.
  IOCLAny* Value() const {
    const std::uintptr_t bits = Load();
    return IsKept(bits) ? MadeValue(bits) : reinterpret_cast<IOCLAny*>(bits);
  }
  // The value if there is one already: null for a kept value no read has made.
  IOCLAny* ValueIfMade() const {
    const std::uintptr_t bits = Load();
    return IsKept(bits) ? nullptr : reinterpret_cast<IOCLAny*>(bits);
  }
  // Whether the place keeps a number whose Real no read has made, and the number.
  bool HeldNumber(double& number) const {
    const std::uintptr_t bits = Load();
    if (!IsKept(bits) || IsText(bits)) return false;
    number = std::bit_cast<double>(bits - kNumberOffset);
    return true;
  }
  // Whether the place keeps a text whose String no read has made, and the text, copied.
  bool HeldText(std::string& text) const {
    const std::uintptr_t bits = Load();
    if (!IsKept(bits) || !IsText(bits)) return false;
    TextOf(bits, text);
    return true;
  }

 private:
  static constexpr std::uintptr_t kNumberOffset = std::uintptr_t{1} << 49;
  static constexpr std::uintptr_t kTextTag = 0xFFF8;
  static constexpr bool IsKept(std::uintptr_t bits) { return (bits >> 48) != 0; }
  static constexpr bool IsText(std::uintptr_t bits) { return (bits >> 48) >= kTextTag; }
  static void TextOf(std::uintptr_t bits, std::string& text);
  std::uintptr_t Load() const {
    return std::atomic_ref<std::uintptr_t>(FBits).load(std::memory_order_acquire);
  }
  // Makes the value kept as `bits` and publishes it, unless another read did first.
  IOCLAny* MadeValue(std::uintptr_t bits) const;
  static void Release(std::uintptr_t bits) {
    if (bits && !IsKept(bits)) reinterpret_cast<IOCLAny*>(bits)->_Release();
  }
  mutable std::uintptr_t FBits = 0;
};
static_assert(sizeof(TOCLItemPlace) == sizeof(void*) && sizeof(void*) == 8,
              "an item place is one 64-bit word");

// The element store of in-memory instances: values in insertion order. A new list holds its
// first few places itself (a small tuple's properties lie in the tuple: one allocation fewer, and
// a read of a property stays in the tuple's own memory); past those, adding grows it to 16
// places, then by half its capacity; a count set past the capacity grows it to that count at least
// (a tuple's exact number of properties). Indexes count from 0; an index outside 0 .. Count()-1
// raises EListError.
class TOCLGrowableInterfaceList {
 public:
  static constexpr int kPlacesHeld = 6;
  TOCLGrowableInterfaceList() = default;
  TOCLGrowableInterfaceList(const TOCLGrowableInterfaceList&) = delete;
  TOCLGrowableInterfaceList& operator=(const TOCLGrowableInterfaceList&) = delete;
  int Count() const { return FCount; }
  int Capacity() const { return FGrown.empty() ? kPlacesHeld : static_cast<int>(FGrown.size()); }
  // Appends and answers the index used.
  int Add(const TRef<IOCLAny>& value);
  // Raising the count adds null places; lowering it keeps the references above it.
  void SetCount(int value);
  void Clear();
  // The value at index, borrowed: it lives while the place holds it. A number or text kept
  // without its value gets its Real or String now (TOCLItemPlace::Value).
  IOCLAny* GetItems(int index) const {
    CheckIndex(index);
    return Places()[index].Value();
  }
  // The place at index, for a reader that takes a kept number or text as it is.
  const TOCLItemPlace& Place(int index) const {
    CheckIndex(index);
    return Places()[index];
  }
  void SetItems(int index, const TRef<IOCLAny>& value);
  // Stores the value OCLNewReal(number) would be, keeping the number without the Real.
  void SetNumber(int index, double number);
  // Stores the value TOCLString::CreateValued(text) would be, keeping a short text without it.
  void SetText(int index, std::string_view text);
  // Removes the element at index; the later ones move down.
  void Delete(int index);

 private:
  const TOCLItemPlace* Places() const { return FGrown.empty() ? FHeld : FGrown.data(); }
  TOCLItemPlace* Places() { return FGrown.empty() ? FHeld : FGrown.data(); }
  // Moves the places into storage of `capacity` places (more than the list holds itself).
  void GrowTo(int capacity);
  void CheckIndex(int index) const {
    if (index < 0 || index >= FCount) RaiseIndex(index);
  }
  [[noreturn]] static void RaiseIndex(int index);
  int FCount = 0;
  TOCLItemPlace FHeld[kPlacesHeld];
  std::vector<TOCLItemPlace> FGrown;
};

// The largest item count a path step or a stored count may grow an instance to.
inline constexpr int kOCLMaxCollectionIndex = 1000000;

// An instance that keeps its class in a field and its contents in an item list, partly served by a
// lazy loader (the loader's elements first, the held items after them).
class TOCLMemInstance : public TOCLAny {
 public:
  TOCLMemInstance() : TOCLMemInstance(nullptr, true) {}
  explicit TOCLMemInstance(const TRef<IRTTIClass>& instanceType, bool inMemory = true);
  ~TOCLMemInstance() override;

  bool inMemory() const { return FinMemory; }
  void SetinMemory(bool value);
  virtual int GetCount();
  virtual TRef<IOCLAny> GetItems(int index);
  virtual void SetCount(int value);
  virtual void SetItems(int index, const TRef<IOCLAny>& value);
  void SetInstanceType(const TRef<IRTTIClass>& value) override;
  void SetLazyLoader(const TRef<IRTTILazyLoader>& value) override;
  // The held items when they are all there is (in memory, no loader waiting), else null: the
  // instance's GetCount and GetItems then answer from them alone.
  const TOCLGrowableInterfaceList* HeldItemsIfLoaded() const {
    return FinMemory && Loaded() ? &FItems : nullptr;
  }
  // The class a read of a property asks where its value lies (PlaceToRead), borrowed.
  const IRTTIClass* InstanceTypeBorrowed() const { return FInstanceType.get(); }

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override { return FInstanceType; }
  // The element class the loader is asked for.
  TRef<IRTTIClass> LoaderElementType();
  int LoaderCount();
  // Null while not in memory.
  TOCLGrowableInterfaceList* Items() { return FinMemory ? &FItems : nullptr; }

  TRef<IRTTIClass> FInstanceType;

 private:
  bool FinMemory = false;
  // Held in the instance, not beside it: a loop over tuples reads their items one load sooner.
  // Empty while not in memory.
  TOCLGrowableInterfaceList FItems;
};

// A tuple: its property values are its items, at each property's PropertyIndex; a new name stored
// by SetPropertyByName becomes a property of its class (shared by every tuple of that class).
class TOCLTuple : public TOCLMemInstance, public virtual IOCLTuple {
 public:
  static const TOCLFactory& Factory();
  TOCLTuple() = default;
  explicit TOCLTuple(const TRef<IRTTIClass>& instanceType, bool inMemory = true);

  // A new class "Tuple" whose ancestor is the System class Tuple.
  static TRef<IRTTIClass> AnonymousTupleClass();
  static TRef<IOCLTuple> AnonymousTuple();

  void SetInstanceType(const TRef<IRTTIClass>& value) override;
  TRef<IInterface> GetProperty(const TRef<IRTTIProperty>& prop) override;
  // The item a read of `prop` (whose index is `index`) takes: a tuple is read by the names it
  // was made with, so a property of another tuple class (the declared type of a let, a
  // parameter or an iterator the tuple stands in) is found by its name; -1 when none has it.
  int PlaceToRead(IRTTIProperty& prop, int index);
  void SetProperty(const TRef<IRTTIProperty>& prop, const TRef<IInterface>& value) override;
  // As SetProperty with OCLNewReal(value): a plain tuple keeps the number in its place, and the
  // Real is made when a read first asks for the value (a record's load of its measurements).
  void SetPropertyNumber(const TRef<IRTTIProperty>& prop, double value);
  // As SetProperty with TOCLString::CreateValued(text): a plain tuple keeps a text of up to
  // TOCLItemPlace::kTextHeld bytes in its place, and the String is made when a read first asks
  // for the value (a record's codes and units).
  void SetPropertyText(const TRef<IRTTIProperty>& prop, std::string_view text);
  // As SetProperty with `type`'s CreateInstanceFromString(text), for a reader that has the value
  // as a text (a JSON member, a database column), where `type` is the system String or Real: a
  // text is stored as SetPropertyText stores it, and so is a finite number whose text is the
  // Real's own form of it ("50", "12.5"). False, storing nothing, for any other class or text: a
  // number written otherwise ("12.3", "1e2") keeps its text in its Real, which shows it so.
  bool SetPropertyFromText(const TRef<IRTTIProperty>& prop, const TRef<IRTTIClass>& type,
                           const std::string& text);
  // Whether `text` is a number SetPropertyFromText keeps: finite, written in the Real's own form.
  static bool KeepsNumberText(const std::string& text);
  // The property `name` of the tuple's class; made of class `typeIfMade` when the class has none.
  TRef<IRTTIProperty> PropertyNamed(const std::string& name, const TRef<IRTTIClass>& typeIfMade);
  void SetPropertyByName(const std::string& name, const TRef<IRTTIClassInstance>& value) override;
  std::string GetasString() override;

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override;
  // The class is FInstanceType and every property, its class's own or added by a model class,
  // is an item.
  bool KeepsItsProperties() const override { return true; }
  // Grows the items to the class's property count.
  void GrowToClass();

 private:
  // The index of `prop`'s place, the places grown to the class's properties first; -1 for a
  // property the tuple has no place for (nothing is stored then).
  int PlaceOfProperty(const TRef<IRTTIProperty>& prop);
  // Whether a number or text stored is kept in the place: a plain tuple in memory.
  bool KeepsValuesInPlace() const;
};

// A tuple of a class that derives from a class with an implementation: the inherited properties
// live in an instance of the ancestor, the class's own ones in the tuple's items.
class TOCLClassDescendant : public TOCLTuple {
 public:
  static const TOCLFactory& Factory();
  TOCLClassDescendant() = default;
  explicit TOCLClassDescendant(const TRef<IRTTIClass>& instanceType, bool inMemory = true);

  void SetInstanceType(const TRef<IRTTIClass>& value) override;
  const TRef<IRTTIClassInstance>& ParentInstance() const { return FParentInstance; }
  int PropertyIndexBase() const { return FPropertyIndexBase; }
  TRef<IInterface> GetProperty(const TRef<IRTTIProperty>& prop) override;
  void SetProperty(const TRef<IRTTIProperty>& prop, const TRef<IInterface>& value) override;

 private:
  TRef<IRTTIClassInstance> FParentInstance;
  int FPropertyIndexBase = 0;
};

// The null value: never defined, every property empty, literal "null".
class TOCLNull : public TOCLAny {
 public:
  static const TOCLFactory& Factory();
  TRef<IInterface> GetProperty(const TRef<IRTTIProperty>&) override { return nullptr; }
  std::string GetasLiteral() override { return "null"; }
  bool IsDefined() override { return false; }
  TRef<IOCLBoolean> oclIsDefined() override;
};

// A type value: the class it stands for; its own class is the System class T.
class TOCLT : public TOCLAny, public virtual IOCLT {
 public:
  static const TOCLFactory& Factory();
  TOCLT() = default;
  static TRef<TOCLT> CreateValued(const TRef<IRTTIClass>& value);

  TRef<IRTTIClass> GetOCLClassType() override { return FOCLClassType; }
  const TRef<IRTTIClass>& OCLClassType() const { return FOCLClassType; }
  std::string GetasString() override;
  bool isEqual(const TRef<IOCLAny>& other) override;

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override;

 private:
  TRef<IRTTIClass> FOCLClassType;
};

// A String of a model class that derives from String and adds properties: the properties live in
// an in-memory tuple of that class; the text is the String's own.
class TOCLStringDescendant : public TOCLString {
 public:
  static const TOCLFactory& Factory();
  TOCLStringDescendant() = default;

  void SetInstanceType(const TRef<IRTTIClass>& value) override;
  TRef<IRTTIClassInstance> GetPropertyByName(const std::string& name) override;
  TRef<IRTTIClassInstance> GetPropertyValue(int index) override;
  void SetPropertyByName(const std::string& name, const TRef<IRTTIClassInstance>& value) override;
  void SetPropertyValue(int index, const TRef<IRTTIClassInstance>& value) override;

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override;

 private:
  TRef<TOCLTuple> Fdescendant;
};

// `object`'s interface `guid`; a class descendant that lacks it answers its parent's.
TRef<IInterface> QueryOCLDescendantInterface(const TRef<IInterface>& object, const TInterfaceID& guid);

}  // namespace halyard
