// Membership of many probes in one collection without a scan per probe: the set operations,
// includesAll and excludesAll.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ocl/OCLIntf.h"

namespace halyard {

// The elements of a collection, held so that `Contains(probe)` answers as a scan with
// OCLElementMatches would. Elements of the built-in Integer, Real, String and Boolean classes,
// whose equality is exact on their value, are hashed by it and only those under the probe's value
// are tested (a defined value held many times, once); every other element (quantities, codes,
// tuples, a NaN, subclasses with an equality of their own, failed values) is tested in turn, each
// test a visit of the run's budget. A failed probe, or a failed element a probe is tested
// against, raises EOCLFailedOperand.
class TOCLMembership {
 public:
  TOCLMembership() = default;
  explicit TOCLMembership(const std::vector<TRef<IOCLAny>>& elements);
  // The elements of a collection reference (none for what is no collection).
  explicit TOCLMembership(IInterface* collection);

  void Insert(const TRef<IOCLAny>& element);
  bool Contains(const TRef<IOCLAny>& probe) const;
  // Contains in two steps, for a walk that compares the scanned elements itself: whether a
  // hashed element equals `probe` (raising for a failed probe), and the elements to scan, each
  // tested with OCLElementMatches as a visit of the budget.
  bool ContainsHashed(const TRef<IOCLAny>& probe) const;
  const std::vector<TRef<IOCLAny>>& Scanned() const { return FOthers; }

 private:
  template <class TMap, class TKey>
  static bool Matches(const TMap& map, const TKey& key, const TRef<IOCLAny>& probe);
  template <class TMap, class TKey>
  static void InsertOnce(TMap& map, TKey key, const TRef<IOCLAny>& element);

  std::unordered_multimap<double, TRef<IOCLAny>> FNumbers;
  // Keyed by a view of the element's own text (the element, held beside it, keeps it).
  std::unordered_multimap<std::string_view, TRef<IOCLAny>> FStrings;
  std::unordered_multimap<std::int32_t, TRef<IOCLAny>> FBooleans;
  std::vector<TRef<IOCLAny>> FOthers;
};

}  // namespace halyard
