// The storage containers: the queue over a std::deque, the list as nodes between two end nodes.
#include "collections/ebContainerStorage.h"

#include <vector>

namespace halyard {

struct TDListNode {
  TDListNode* FNext = nullptr;
  TDListNode* FPrev = nullptr;
  void* FData = nullptr;
};

namespace {

constexpr const char* kEmptyContainer = "Container is empty";
constexpr const char* kSortedList = "Operation not allowed on a sorted list";
constexpr const char* kUnsortedList = "Sorted insert needs a sorted list";
constexpr const char* kNoCompare = "No compare function assigned";
constexpr const char* kBadCursor = "Cursor is not on an item";

}  // namespace

TAbstractContainer::~TAbstractContainer() = default;

void TAbstractContainer::DisposeItem(void* data) const {
  if (FDataOwner && FDisposeData) FDisposeData(data);
}

TDeque::~TDeque() {
  TDeque::Empty();
}

void TDeque::Append(void* data) {
  FItems.push_back(data);
  ++FCount;
}

void TDeque::Push(void* data) {
  FItems.push_front(data);
  ++FCount;
}

void* TDeque::Pop() {
  if (FItems.empty()) throw EEZAssertionError(kEmptyContainer);
  void* data = FItems.front();
  FItems.pop_front();
  --FCount;
  return data;
}

void* TDeque::Examine() const {
  if (FItems.empty()) throw EEZAssertionError(kEmptyContainer);
  return FItems.front();
}

void TDeque::Empty() {
  // The items there now, each taken out before it is disposed of, so that a dispose that looks
  // at the queue finds it without that item; an empty std::deque would ask for memory, and this
  // runs when the queue goes, whatever memory is left.
  for (std::size_t left = FItems.size(); left > 0; --left) {
    void* item = FItems.front();
    FItems.pop_front();
    --FCount;
    DisposeItem(item);
  }
}

TDList::TDList(bool dataOwner)
    : TAbstractContainer(dataOwner), FHead(new TDListNode), FTail(new TDListNode) {
  FHead->FNext = FTail;
  FTail->FPrev = FHead;
}

TDList::~TDList() {
  TDList::Empty();
  delete FHead;
  delete FTail;
}

TListCursor TDList::Next(TListCursor cursor) const {
  return cursor == FTail ? FTail : cursor->FNext;
}

TListCursor TDList::Prev(TListCursor cursor) const {
  return cursor == FHead ? FHead : cursor->FPrev;
}

void TDList::CheckItem(TListCursor cursor, const char* what) const {
  if (cursor == nullptr || cursor == FHead || cursor == FTail) throw EEZAssertionError(what);
}

void TDList::CheckUnsorted() const {
  if (IsSorted()) throw EEZAssertionError(kSortedList);
}

void* TDList::Examine(TListCursor cursor) const {
  CheckItem(cursor, kBadCursor);
  return cursor->FData;
}

TListCursor TDList::Link(TListCursor before, void* data) {
  TDListNode* node = new TDListNode;
  node->FData = data;
  node->FPrev = before->FPrev;
  node->FNext = before;
  before->FPrev->FNext = node;
  before->FPrev = node;
  ++FCount;
  return node;
}

TListCursor TDList::InsertBefore(TListCursor cursor, void* data) {
  CheckUnsorted();
  if (cursor == nullptr || cursor == FHead) throw EEZAssertionError(kBadCursor);
  return Link(cursor, data);
}

TListCursor TDList::InsertAfter(TListCursor cursor, void* data) {
  CheckUnsorted();
  if (cursor == nullptr || cursor == FTail) throw EEZAssertionError(kBadCursor);
  return Link(cursor->FNext, data);
}

TListCursor TDList::InsertSorted(void* data) {
  if (!IsSorted()) throw EEZAssertionError(kUnsortedList);
  TListCursor cursor;
  if (Search(cursor, data)) {
    // After the items that compare equal, so equal items keep the order they came in.
    while (cursor != FTail && Compare()(data, cursor->FData) == 0) cursor = cursor->FNext;
  }
  return Link(cursor, data);
}

void TDList::Delete(TListCursor cursor) {
  CheckItem(cursor, kBadCursor);
  cursor->FPrev->FNext = cursor->FNext;
  cursor->FNext->FPrev = cursor->FPrev;
  delete cursor;
  --FCount;
}

void TDList::Erase(TListCursor cursor) {
  void* data = Examine(cursor);
  Delete(cursor);
  DisposeItem(data);
}

bool TDList::Search(TListCursor& cursor, void* data) const {
  if (!Compare()) throw EEZAssertionError(kNoCompare);
  // A linked list offers no halving; a sorted list can still stop at the first greater item.
  for (cursor = FHead->FNext; cursor != FTail; cursor = cursor->FNext) {
    const int order = Compare()(data, cursor->FData);
    if (order == 0) return true;
    if (order < 0 && IsSorted()) return false;
  }
  return false;
}

void TDList::Empty() {
  // The nodes are taken out of the list first, so that a dispose that looks at the list finds it
  // empty; the chain taken out is then freed node by node, asking for no memory.
  TDListNode* node = FHead->FNext;
  FHead->FNext = FTail;
  FTail->FPrev = FHead;
  FCount = 0;
  while (node != FTail) {
    TDListNode* next = node->FNext;
    void* data = node->FData;
    delete node;
    DisposeItem(data);
    node = next;
  }
}

}  // namespace halyard
