// A read-only list of HD values, each a read-only copy made when the list was built.
#pragma once

#include <cstdint>
#include <vector>

#include "collections/HDValue.h"
#include "core/ebInterface.h"

namespace halyard {

inline constexpr const char* kImmutableAdd = "Cannot Add to immutable object";
inline constexpr const char* kImmutableDelete = "Cannot Delete to immutable object";
inline constexpr const char* kImmutableDeleteInvalidItems =
    "Cannot Delete_Invalid_Items to immutable object";
inline constexpr const char* kImmutableSwap = "Cannot Swap to immutable object";

// Reads like any HD list; every changing operation raises EHL7ImmutableViolationAttempt.
class THDImmutableList : public TebInterfacedObject, public virtual IHL7HDList {
 public:
  // A read-only copy of each item of `list`, in order (none for an absent list).
  explicit THDImmutableList(const TRef<IHL7HDList>& list);
  // As above, then a read-only copy of `hd` at the end.
  THDImmutableList(const TRef<IHL7HDList>& list, const TRef<IHL7HD>& hd);

  std::int32_t GetCount() override;
  // The entry itself; an index outside 0..Count-1 raises EListError.
  TRef<IHL7HD> GetItem(std::int32_t index) override;
  std::int32_t Add(const TRef<IHL7HD>& hd) override;
  void Delete(std::int32_t index) override;
  void Swap(std::int32_t index1, std::int32_t index2) override;
  void Delete_Invalid_Items() override;

 private:
  std::vector<TRef<IHL7HD>> FList;
};

}  // namespace halyard
