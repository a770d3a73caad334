// The process-wide registry of decorator classes by name, and chains built from lists of names.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "modifiers/DecoratorModifier.h"

namespace halyard {

inline constexpr const char* kClassNotFound = "Class %s not found";
inline constexpr const char* kDecoratorNameTaken = "Decorator class name taken by another class";

using TDecoratorMaker =
    std::function<std::unique_ptr<TDecoratorModifier>(std::unique_ptr<TDecoratorModifier>)>;

// One registered class: the name it is found under, its display name and how to make one.
struct TDecoratorClass {
  std::string Name;
  std::type_index Type;
  std::function<std::string()> DisplayName;
  TDecoratorMaker Make;
};

// Registers `decoratorClass` under its name (letter case ignored when looked up). Registering
// the same C++ class under its name again does nothing; another class under a taken name raises
// EAssertionFailed.
void RegisterDecoratorClassEntry(TDecoratorClass decoratorClass);
// Registers T, which has a static DisplayName() and a constructor taking its inner decorator.
template <class T>
void RegisterDecoratorClass(const std::string& name) {
  RegisterDecoratorClassEntry(
      {name, std::type_index(typeid(T)), [] { return T::DisplayName(); },
       [](std::unique_ptr<TDecoratorModifier> inner) -> std::unique_ptr<TDecoratorModifier> {
         return std::make_unique<T>(std::move(inner));
       }});
}
// Forgets the classes registered under these names (tests that register stand-ins).
void UnregisterDecoratorClasses(const std::vector<std::string>& names);

// The class registered under `name`, or null.
const TDecoratorClass* FindDecoratorClass(const std::string& name);
// A new decorator of the class registered under `name` wrapping `inner`; raises EClassNotFound
// "Class %s not found" with the name when there is none (`inner` is freed then).
std::unique_ptr<TDecoratorModifier> CreateDecorator(const std::string& name,
                                                    std::unique_ptr<TDecoratorModifier> inner);
// The chain of `names` (null or empty: one TNullDecorator): the first name outermost, the last
// innermost. An unregistered name raises EClassNotFound and nothing of the chain survives.
std::unique_ptr<TDecoratorModifier> BuildDecoratorChain(const std::vector<std::string>* names);

}  // namespace halyard
