// The decorator class registry: written while the program registers, read by every chain built.
#include "modifiers/DecoratorClasses.h"

#include <map>
#include <mutex>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "modifiers/ModifiersExceptions.h"

namespace halyard {

namespace {

// Maps upper-cased class names to factories for the whole process and turns lists of names into
// nested decorators. One mutex covers each registration, lookup and removal, but the pointer a
// lookup returns is used after the lock is released, so a class must not be unregistered while a
// decorator is being made from it.
struct TDecoratorClassRegistry {
  std::mutex Lock;
  // Upper-cased name → class; entries are never moved, so found pointers stay valid while the
  // entry is registered.
  std::map<std::string, std::unique_ptr<TDecoratorClass>> Classes;
};

TDecoratorClassRegistry& DecoratorRegistry() {
  // Built on first use, so a registration made during another unit's static initialisation finds
  // it ready.
  static TDecoratorClassRegistry registry;
  return registry;
}

}  // namespace

void RegisterDecoratorClassEntry(TDecoratorClass decoratorClass) {
  TDecoratorClassRegistry& registry = DecoratorRegistry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  const std::string key = UpperCase(decoratorClass.Name);
  auto found = registry.Classes.find(key);
  if (found != registry.Classes.end()) {
    // Keys ignore case, so "Abc" and "ABC" meet here; the same type keeps its first entry,
    // spelling included.
    if (found->second->Type != decoratorClass.Type) throw EAssertionFailed(kDecoratorNameTaken);
    return;
  }
  registry.Classes.emplace(key, std::make_unique<TDecoratorClass>(std::move(decoratorClass)));
}

void UnregisterDecoratorClasses(const std::vector<std::string>& names) {
  TDecoratorClassRegistry& registry = DecoratorRegistry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  for (const std::string& name : names) registry.Classes.erase(UpperCase(name));
}

const TDecoratorClass* FindDecoratorClass(const std::string& name) {
  TDecoratorClassRegistry& registry = DecoratorRegistry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  auto found = registry.Classes.find(UpperCase(name));
  return found == registry.Classes.end() ? nullptr : found->second.get();
}

std::unique_ptr<TDecoratorModifier> CreateDecorator(const std::string& name,
                                                    std::unique_ptr<TDecoratorModifier> inner) {
  const TDecoratorClass* decoratorClass = FindDecoratorClass(name);
  if (!decoratorClass) throw EClassNotFound(kClassNotFound, {name});
  std::unique_ptr<TDecoratorModifier> decorator = decoratorClass->Make(std::move(inner));
  // The registered spelling, not the caller's, becomes the name that ClassnameActions lists.
  decorator->SetInstanceClassName(decoratorClass->Name);
  return decorator;
}

std::unique_ptr<TDecoratorModifier> BuildDecoratorChain(const std::vector<std::string>* names) {
  if (!names || names->empty()) return std::make_unique<TNullDecorator>(nullptr);
  std::unique_ptr<TDecoratorModifier> chain;
  // Walks backwards: for {A, B}, B is made around null, then A around B, so B's change runs first.
  for (auto name = names->rbegin(); name != names->rend(); ++name)
    chain = CreateDecorator(*name, std::move(chain));
  return chain;
}

}  // namespace halyard
