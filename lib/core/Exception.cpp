// The general exception class, assertion failures and class names of dynamic types.
#include "core/Exception.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <typeinfo>

namespace halyard {

// Lets a caught failure be copied, kept and thrown again without losing its class.
// CurrentException rethrows the active exception to learn its type and then relies on the virtual
// Clone, while ClassName reads the runtime type. Copies share their inner exception through the
// shared pointer, so cloning does not duplicate the chain.
Exception::Exception(std::string message, int helpContext)
    : FMessage(std::move(message)), FHelpContext(helpContext) {}

Exception::~Exception() = default;

std::string Exception::ClassName() const { return ClassNameOf(typeid(*this)); }

const Exception& Exception::BaseException() const {
  const Exception* current = this;
  while (current->FInner) current = current->FInner.get();
  return *current;
}

std::unique_ptr<Exception> Exception::Clone() const { return std::make_unique<Exception>(*this); }

// throw copies by static type, so a derived class that did not override this would be thrown as a
// plain Exception.
void Exception::Raise() const { throw *this; }

std::shared_ptr<const Exception> CurrentException() {
  std::exception_ptr current = std::current_exception();
  if (!current) return nullptr;
  try {
    std::rethrow_exception(current);
  } catch (const Exception& e) {
    return std::shared_ptr<const Exception>(e.Clone());
  } catch (const std::exception& e) {
    return std::make_shared<Exception>(e.what());
  } catch (...) {
    return std::make_shared<Exception>("Unknown exception");
  }
}

void PassOnOutOfMemory() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
}

void PassOnOutOfMemory(const std::exception& error) {
  // The bare throw raises the exception being handled, not `error`, so the two must be the same
  // exception.
  if (dynamic_cast<const std::bad_alloc*>(&error)) throw;
}

void AssertionFailed(const char* text, const char* file, int line) {
  // Show the file from the "lib/" or "tests/" folder on, as the build folder is of no interest.
  std::string shown = file;
  // The first root found in this order wins, at its last occurrence: "/home/lib/x/lib/core/A.cpp"
  // becomes "lib/core/A.cpp". A path with none of them stays whole.
  for (const char* root : {"/lib/", "/tests/", "/projects/"}) {
    auto pos = shown.rfind(root);
    if (pos != std::string::npos) {
      shown = shown.substr(pos + 1);
      break;
    }
  }
  throw EAssertionFailed(std::string(text) + " (" + shown + ", line " + std::to_string(line) + ")");
}

std::string ClassNameOf(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && demangled) ? demangled : type.name();
  std::free(demangled);
  // Drop namespaces but keep template arguments intact.
  std::size_t depth = 0, cut = 0;
  // `cut` moves only outside angle brackets: "halyard::TList<halyard::TItem>" gives
  // "TList<halyard::TItem>".
  for (std::size_t i = 0; i + 1 < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    if (name[i] == '>') --depth;
    if (depth == 0 && name[i] == ':' && name[i + 1] == ':') cut = i + 2;
  }
  return name.substr(cut);
}

}  // namespace halyard
