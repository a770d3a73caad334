// The application and feature list.
#include "hl7client/caches/ebRESTEnablerObjects.h"

#include <algorithm>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"

namespace halyard {
namespace {

const std::string& ItemId(const TFeature& feature) { return feature.FeatureId(); }
const std::string& ItemId(const TApp& app) { return app.Id(); }

}  // namespace

template <class T>
std::size_t TSortedIdList<T>::LowerBound(std::string_view id) const {
  auto at = std::lower_bound(FItems.begin(), FItems.end(), id,
                             [](const std::unique_ptr<T>& item, std::string_view key) {
                               return CompareText(ItemId(*item), key) < 0;
                             });
  return static_cast<std::size_t>(at - FItems.begin());
}

template <class T>
std::int32_t TSortedIdList<T>::Add(std::string_view id) {
  const std::size_t at = LowerBound(id);
  if (at == FItems.size() || !SameText(ItemId(*FItems[at]), id))
    FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(at),
                  std::make_unique<T>(std::string(id)));
  return static_cast<std::int32_t>(at);
}

template <class T>
std::int32_t TSortedIdList<T>::IndexOf(std::string_view id) const {
  const std::size_t at = LowerBound(id);
  return at < FItems.size() && SameText(ItemId(*FItems[at]), id) ? static_cast<std::int32_t>(at)
                                                               : -1;
}

template <class T>
T& TSortedIdList<T>::Get(std::int32_t index) const {
  if (index < 0 || index >= Count())
    throw EListError(Format("List index out of bounds (%d)", {index}));
  return *FItems[static_cast<std::size_t>(index)];
}

template <class T>
void TSortedIdList<T>::Remove(std::int32_t index) {
  if (index == -1) return;
  Get(index);
  FItems.erase(FItems.begin() + index);
}

template class TSortedIdList<TFeature>;
template class TSortedIdList<TApp>;

}  // namespace halyard
