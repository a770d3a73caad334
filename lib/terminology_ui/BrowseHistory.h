// The back and forward history of the search dialogs: the result trees viewed, oldest first, and
// the one being looked at. A new view is always appended at the end, also after going back. The
// search dialogs pass over a view they hold already; the browser appends every view it is given.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace halyard {

inline constexpr std::int32_t kBrowseHistorySize = 20;

template <class TView, bool IgnoreHeldView>
class TBrowseHistory {
 public:
  void AddView(const TView& view) {
    if (IgnoreHeldView && std::find(FPageList.begin(), FPageList.end(), view) != FPageList.end())
      return;
    FPageList.push_back(view);
    Trim();
    Fposition = Count() - 1;
  }
  void Clear() {
    FPageList.clear();
    Fposition = -1;
  }
  // Empty when the position is outside the list.
  TView Currentpage() const { return At(Fposition); }
  bool HaveNext() const { return Fposition < Count() - 1; }
  bool HavePrevious() const { return Fposition > 0; }
  TView Next() { return At(++Fposition); }
  TView Previous() { return At(--Fposition); }
  // One past the last view, so that Previous gives the last one.
  void ViewCleared() { Fposition = Count(); }

  std::int32_t CacheSize() const { return FCacheSize; }
  void SetCacheSize(std::int32_t value) {
    if (value == FCacheSize) return;
    FCacheSize = value;
    Trim();
    Fposition = std::min(Fposition, Count() - 1);
  }
  std::int32_t Count() const { return static_cast<std::int32_t>(FPageList.size()); }
  std::int32_t Position() const { return Fposition; }
  const std::vector<TView>& Pages() const { return FPageList; }

 private:
  TView At(std::int32_t index) const {
    if (index < 0 || index >= Count()) return TView{};
    return FPageList[static_cast<std::size_t>(index)];
  }
  void Trim() {
    while (Count() > std::max<std::int32_t>(FCacheSize, 0)) FPageList.erase(FPageList.begin());
  }

  std::int32_t FCacheSize = kBrowseHistorySize;
  std::vector<TView> FPageList;
  std::int32_t Fposition = -1;
};

}  // namespace halyard
