// The objects a container makes with TebInterfacedObject::CreateContained, in order.
//
// A contained object counts its references on its container, so a reference a caller holds to
// one keeps the container alive but not the object: the container frees it. An object taken
// out of the list (Remove, Clear) is therefore kept, retired, until the container itself goes,
// since a caller may still hold it; a container that knows no reference to its objects is held
// any more may free the retired ones at once with FreeRetired.
//
// Every change is whole or none: room is made before anything moves, so running out of memory
// leaves the list as it was. Room is made geometrically (at least double), so that n changes
// move each object a bounded number of times.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace halyard {

template <class T>
class TContainedObjects {
 public:
  using iterator = typename std::vector<std::unique_ptr<T>>::const_iterator;

  std::size_t size() const { return FItems.size(); }
  bool empty() const { return FItems.empty(); }
  T& operator[](std::size_t index) const { return *FItems[index]; }
  iterator begin() const { return FItems.begin(); }
  iterator end() const { return FItems.end(); }

  // Appends `object`, and answers it.
  T& Add(std::unique_ptr<T> object) {
    FItems.push_back(std::move(object));
    return *FItems.back();
  }

  // Appends all of `objects`, in order, or none of them.
  void Append(std::vector<std::unique_ptr<T>>&& objects) {
    MakeRoom(FItems, objects.size());
    for (std::unique_ptr<T>& object : objects) FItems.push_back(std::move(object));
    objects.clear();
  }

  // Takes the object at `index` out of the list; it is freed with the list.
  void Remove(std::size_t index) {
    MakeRoom(FRetired, 1);
    FRetired.push_back(std::move(FItems[index]));
    FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(index));
  }

  // Takes every object out of the list; they are freed with the list.
  void Clear() {
    MakeRoom(FRetired, FItems.size());
    for (std::unique_ptr<T>& object : FItems) FRetired.push_back(std::move(object));
    FItems.clear();
  }

  // Frees the objects taken out; only for a container that no reference to them reaches.
  void FreeRetired() noexcept { FRetired.clear(); }
  // Frees every object, listed or taken out, asking for no memory; only for a container that
  // no reference to them reaches.
  void FreeAll() noexcept {
    FItems.clear();
    FRetired.clear();
  }

  std::size_t RetiredCount() const { return FRetired.size(); }

 private:
  // Room in `list` for `more` objects: none moves or is added until it is there.
  static void MakeRoom(std::vector<std::unique_ptr<T>>& list, std::size_t more) {
    const std::size_t needed = list.size() + more;
    if (needed <= list.capacity()) return;
    list.reserve(std::max(needed, 2 * list.capacity()));
  }

  std::vector<std::unique_ptr<T>> FItems;
  std::vector<std::unique_ptr<T>> FRetired;
};

}  // namespace halyard
