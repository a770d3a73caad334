// Hashed membership over the values whose equality is exact, a scan over the rest.
#include "ocl/OCLMembership.h"

#include <cmath>
#include <typeinfo>

#include "ocl/OCLRunBudget.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLCollection.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"

namespace halyard {

namespace {

// Whether `element`'s equality is exactly that of its class's value: only the classes themselves
// (and the Boolean value kinds, which share TOCLBoolean's equality), never a subclass.
bool IsExactNumber(const IOCLAny& element) {
  const std::type_info& type = typeid(element);
  return SameClass(type, typeid(TOCLInteger)) || SameClass(type, typeid(TOCLReal));
}
bool IsExactString(const IOCLAny& element) { return SameClass(typeid(element), typeid(TOCLString)); }
bool IsExactBoolean(const IOCLAny& element) {
  const std::type_info& type = typeid(element);
  return SameClass(type, typeid(TOCLBooleanValue)) || SameClass(type, typeid(TOCLBooleanConstant));
}

// Zero and negative zero are equal; one key for both.
double NumberKey(double value) { return value == 0 ? 0.0 : value; }

}  // namespace

TOCLMembership::TOCLMembership(const std::vector<TRef<IOCLAny>>& elements) {
  for (const TRef<IOCLAny>& element : elements) Insert(element);
}

TOCLMembership::TOCLMembership(IInterface* collection) {
  auto* c = InterfaceCast<IOCLCollection>(collection);
  if (!c) return;
  TRef<IFastIterator> walk = c->FastIterator();
  while (!walk->Advance()) Insert(walk->CurrentElement());
}

void TOCLMembership::Insert(const TRef<IOCLAny>& element) {
  OCLBudgetVisit();
  if (!element) return;  // a null element matches nothing
  // A failed element is scanned: a probe that reaches it raises, as the scan's equality does.
  if (OCLValueFailed(element)) {
    FOthers.push_back(element);
    return;
  }
  if (IsExactNumber(*element)) {
    const double value = InterfaceCast<IOCLReal>(element.get())->GetasExtended();
    // A NaN equals only itself as the same object: left to the scan.
    if (!std::isnan(value)) {
      InsertOnce(FNumbers, NumberKey(value), element);
      return;
    }
  } else if (IsExactString(*element)) {
    InsertOnce(FStrings, std::string_view(static_cast<const TOCLString*>(element->GetasObject())->Text()), element);
    return;
  } else if (IsExactBoolean(*element)) {
    InsertOnce(FBooleans, InterfaceCast<IOCLBoolean>(element.get())->GetasExtendedBoolean(), element);
    return;
  }
  FOthers.push_back(element);
}

template <class TMap, class TKey>
void TOCLMembership::InsertOnce(TMap& map, TKey key, const TRef<IOCLAny>& element) {
  // Defined elements of one exact class and one value answer every probe alike: the first one
  // held stands for the others, so a value held many times is tested once.
  if (!element->unDefined()) {
    const auto [first, last] = map.equal_range(key);
    IOCLAny& added = *element;
    const std::type_info& type = typeid(added);
    for (auto it = first; it != last; ++it) {
      OCLBudgetVisit();
      IOCLAny& held = *it->second;
      if (typeid(held) == type && !held.unDefined()) return;
    }
  }
  map.emplace(std::move(key), element);
}

template <class TMap, class TKey>
bool TOCLMembership::Matches(const TMap& map, const TKey& key, const TRef<IOCLAny>& probe) {
  // At most one element of each class under a key (Insert): a value held many times is one test.
  const auto [first, last] = map.equal_range(key);
  for (auto it = first; it != last; ++it) {
    OCLBudgetVisit();
    if (OCLElementMatches(it->second, probe)) return true;
  }
  return false;
}

bool TOCLMembership::Contains(const TRef<IOCLAny>& probe) const {
  if (ContainsHashed(probe)) return true;
  for (const TRef<IOCLAny>& element : FOthers) {
    OCLBudgetVisit();
    if (OCLElementMatches(element, probe)) return true;
  }
  return false;
}

bool TOCLMembership::ContainsHashed(const TRef<IOCLAny>& probe) const {
  OCLBudgetVisit();
  OCLRaiseIfFailed(probe.get());
  // A hashed element can equal only a probe of its value (read through the probe's interface,
  // as the element's equality reads it); the element's own equality still decides.
  if (probe) {
    if (!FNumbers.empty())
      if (auto* real = InterfaceCast<IOCLReal>(probe.get()))
        if (Matches(FNumbers, NumberKey(real->GetasExtended()), probe)) return true;
    if (!FStrings.empty())
      if (auto* text = InterfaceCast<IOCLString>(probe.get())) {
        // A plain String's own text, else its text as its interface gives it.
        std::string copied;
        std::string_view key;
        if (IsExactString(*probe)) {
          key = static_cast<const TOCLString*>(probe->GetasObject())->Text();
        } else {
          copied = text->GetasString();
          key = copied;
        }
        if (Matches(FStrings, key, probe)) return true;
      }
    if (!FBooleans.empty())
      if (auto* boolean = InterfaceCast<IOCLBoolean>(probe.get()))
        if (Matches(FBooleans, boolean->GetasExtendedBoolean(), probe)) return true;
  }
  return false;
}

}  // namespace halyard
