// Values not tied to one GELLO class: the in-memory instance base with its item list, tuples whose
// class grows on the fly, class descendants that keep inherited properties in a parent instance,
// the null value, type values and strings of model classes with properties of their own.
#pragma once

#include <string>
#include <vector>

#include "ocl/IOCLTGen.h"
#include "ocl/IOCLTupleGen.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLString.h"

namespace halyard {

// The element store of in-memory instances: references in insertion order. A new list holds its
// first few places itself (a small tuple's properties lie in the tuple: one allocation fewer, and
// a read of a property stays in the tuple's own memory); past those, adding grows it to 16
// places, then by half its capacity; a count set past the capacity grows it to that count at least (a tuple's
// exact number of properties). Indexes count from 0; an index outside 0 .. Count()-1 raises
// EListError.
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
  const TRef<IOCLAny>& GetItems(int index) const {
    CheckIndex(index);
    return Places()[index];
  }
  void SetItems(int index, const TRef<IOCLAny>& value);
  // Removes the element at index; the later ones move down.
  void Delete(int index);

 private:
  const TRef<IOCLAny>* Places() const { return FGrown.empty() ? FHeld : FGrown.data(); }
  TRef<IOCLAny>* Places() { return FGrown.empty() ? FHeld : FGrown.data(); }
  // Moves the places into storage of `capacity` places (more than the list holds itself).
  void GrowTo(int capacity);
  void CheckIndex(int index) const {
    if (index < 0 || index >= FCount) RaiseIndex(index);
  }
  [[noreturn]] static void RaiseIndex(int index);
  int FCount = 0;
  TRef<IOCLAny> FHeld[kPlacesHeld];
  std::vector<TRef<IOCLAny>> FGrown;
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
  void SetProperty(const TRef<IRTTIProperty>& prop, const TRef<IInterface>& value) override;
  void SetPropertyByName(const std::string& name, const TRef<IRTTIClassInstance>& value) override;
  std::string GetasString() override;

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override;
  // The class is FInstanceType and every property, its class's own or added by a model class,
  // is an item.
  bool KeepsItsProperties() const override { return true; }
  // Grows the items to the class's property count.
  void GrowToClass();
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
