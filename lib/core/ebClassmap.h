// Maps text keys to class references, so that an object of the right class can be made from a
// name that arrives as text (the exception factory's registry of exception classes).
#pragma once

#include <string>
#include <typeinfo>
#include <unordered_map>

#include "core/ebException.h"

namespace halyard {

// A reference to a class: its name. Users that make instances derive their own kind of reference
// with a factory.
class TClassRef {
 public:
  virtual ~TClassRef();
  virtual std::string ClassName() const = 0;
};

// The class reference of a C++ class, named as the class is.
class TTypeClassRef : public TClassRef {
 public:
  explicit TTypeClassRef(const std::type_info& type) : FType(type) {}
  std::string ClassName() const override;

 private:
  const std::type_info& FType;
};

// Keys are upper-cased with ASCII rules, so look-ups ignore the case of ASCII letters only. The
// map has no lock: shared use needs the user's own.
class TClassMap {
 public:
  const TClassRef* DefaultClass() const { return FDefaultClass; }
  void SetDefaultClass(const TClassRef* value) { FDefaultClass = value; }
  bool ExceptionOnNotFound() const { return FExceptionOnNotFound; }
  void SetExceptionOnNotFound(bool value) { FExceptionOnNotFound = value; }
  int Count() const { return static_cast<int>(FClassDict.size()); }

  // Raises EListError "Duplicates not allowed" when the key is present.
  void AddClass(const std::string& key, const TClassRef* classRef);
  void AddClass(const TClassRef* classRef);
  // Removes the entry under the class's own name; raises EClassMapException "Unable to remove
  // class <name>" when there is none.
  void RemoveClass(const TClassRef* classRef);
  bool HasClass(const TClassRef* classRef) const;
  bool HasClassByName(const std::string& className) const;
  // The class under the key, else the default, else null (or EClassMapException "No
  // Implementing Class or Default class" when ExceptionOnNotFound is set).
  const TClassRef* ImplementingClass(const std::string& key) const;
  // As ImplementingClass; `value` is the found class's name, empty for the default or nothing.
  const TClassRef* ImplementingClassbyName(const std::string& key, std::string& value) const;
  // The class at that place of the map's own enumeration order, or null out of range.
  const TClassRef* GetClassRef(int index) const;

 private:
  std::unordered_map<std::string, const TClassRef*> FClassDict;
  const TClassRef* FDefaultClass = nullptr;
  bool FExceptionOnNotFound = false;
};

}  // namespace halyard
