// Element storage of the thread-safe containers: a double-ended queue and a doubly linked list
// of untyped items with cursors, optionally owning their items through a dispose procedure and
// kept sorted by a compare function. Not locked; the containers lock around it.
#pragma once

#include <atomic>
#include <deque>
#include <functional>

#include "collections/CollectionsExceptions.h"
#include "core/Component.h"

namespace halyard {

// Frees or releases one item of a container that owns its data.
using TDisposeDataProc = std::function<void(void* data)>;
// <0, 0 or >0 ordering two items.
using TCompareFunc = std::function<int(void* data1, void* data2)>;

// What every storage container shares: its count, data ownership, dispose procedure, compare
// function and sorted flag.
class TAbstractContainer : public TObject {
 public:
  explicit TAbstractContainer(bool dataOwner) : FDataOwner(dataOwner) {}
  ~TAbstractContainer() override;
  TAbstractContainer(const TAbstractContainer&) = delete;
  TAbstractContainer& operator=(const TAbstractContainer&) = delete;

  // Safe to read without the container's lock.
  int Count() const { return FCount.load(); }
  bool IsEmpty() const { return Count() == 0; }
  bool IsDataOwner() const { return FDataOwner; }
  const TDisposeDataProc& DisposeData() const { return FDisposeData; }
  void SetDisposeData(TDisposeDataProc value) { FDisposeData = std::move(value); }
  const TCompareFunc& Compare() const { return FCompare; }
  void SetCompare(TCompareFunc value) { FCompare = std::move(value); }
  bool IsSorted() const { return FIsSorted; }
  void SetIsSorted(bool value) { FIsSorted = value; }

  // Removes every item, disposing it when the container owns its data.
  virtual void Empty() = 0;
  // Disposes one item when the container owns its data; otherwise does nothing.
  void DisposeItem(void* data) const;

 protected:
  std::atomic<int> FCount{0};

 private:
  bool FDataOwner;
  bool FIsSorted = false;
  TDisposeDataProc FDisposeData;
  TCompareFunc FCompare;
};

// Items taken from the head; put at the tail (Append) or the head (Push).
class TDeque : public TAbstractContainer {
 public:
  explicit TDeque(bool dataOwner) : TAbstractContainer(dataOwner) {}
  ~TDeque() override;

  void Append(void* data);
  void Push(void* data);
  // Both raise EEZAssertionError on an empty queue.
  void* Pop();
  void* Examine() const;
  void Empty() override;
  const std::deque<void*>& Items() const { return FItems; }

 private:
  std::deque<void*> FItems;
};

struct TDListNode;
// A position in a TDList: an item, or one of the two ends (before the first, after the last).
using TListCursor = TDListNode*;

// A doubly linked list with cursors. Cursors stay valid until their own item is deleted.
class TDList : public TAbstractContainer {
 public:
  explicit TDList(bool dataOwner);
  ~TDList() override;

  TListCursor SetBeforeFirst() const { return FHead; }
  TListCursor SetAfterLast() const { return FTail; }
  bool IsBeforeFirst(TListCursor cursor) const { return cursor == FHead; }
  bool IsAfterLast(TListCursor cursor) const { return cursor == FTail; }
  // Moving past either end stays at that end.
  TListCursor Next(TListCursor cursor) const;
  TListCursor Prev(TListCursor cursor) const;
  // The item at the cursor; an end raises EEZAssertionError.
  void* Examine(TListCursor cursor) const;

  // Insert next to an item or an end and return the new item's cursor; inserting outside the
  // ends raises EEZAssertionError, as does any insert at a cursor on a sorted list.
  TListCursor InsertBefore(TListCursor cursor, void* data);
  TListCursor InsertAfter(TListCursor cursor, void* data);
  // Inserts at its sorted position after any equal items and returns its cursor; raises
  // EEZAssertionError on an unsorted list or without a compare function.
  TListCursor InsertSorted(void* data);
  // Remove the item at the cursor without disposing it (Delete) or disposing it when the list
  // owns its data (Erase).
  void Delete(TListCursor cursor);
  void Erase(TListCursor cursor);
  // Looks for an item that compares equal to `data`. Found: `cursor` is the first such item. Not
  // found: `cursor` is where the search stopped (on a sorted list the first greater item, else
  // after the last). Raises EEZAssertionError without a compare function.
  bool Search(TListCursor& cursor, void* data) const;
  void Empty() override;

 private:
  void CheckItem(TListCursor cursor, const char* what) const;
  void CheckUnsorted() const;
  TListCursor Link(TListCursor before, void* data);

  TDListNode* FHead;
  TDListNode* FTail;
};

// The list type the containers use.
class TebDList : public TDList {
 public:
  using TDList::TDList;
};

}  // namespace halyard
