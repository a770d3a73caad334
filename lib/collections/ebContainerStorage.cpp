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

void TAbstractContainer::DisposeItem(void* aData) const {
  if (FDataOwner && FDisposeData) FDisposeData(aData);
}

TDeque::~TDeque() {
  TDeque::Empty();
}

void TDeque::Append(void* aData) {
  FItems.push_back(aData);
  ++FCount;
}

void TDeque::Push(void* aData) {
  FItems.push_front(aData);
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
  std::deque<void*> items;
  items.swap(FItems);
  FCount = 0;
  for (void* item : items) DisposeItem(item);
}

TDList::TDList(bool DataOwner)
    : TAbstractContainer(DataOwner), FHead(new TDListNode), FTail(new TDListNode) {
  FHead->FNext = FTail;
  FTail->FPrev = FHead;
}

TDList::~TDList() {
  TDList::Empty();
  delete FHead;
  delete FTail;
}

TListCursor TDList::Next(TListCursor Cursor) const {
  return Cursor == FTail ? FTail : Cursor->FNext;
}

TListCursor TDList::Prev(TListCursor Cursor) const {
  return Cursor == FHead ? FHead : Cursor->FPrev;
}

void TDList::CheckItem(TListCursor Cursor, const char* what) const {
  if (Cursor == nullptr || Cursor == FHead || Cursor == FTail) throw EEZAssertionError(what);
}

void TDList::CheckUnsorted() const {
  if (IsSorted()) throw EEZAssertionError(kSortedList);
}

void* TDList::Examine(TListCursor Cursor) const {
  CheckItem(Cursor, kBadCursor);
  return Cursor->FData;
}

TListCursor TDList::Link(TListCursor before, void* aData) {
  TDListNode* node = new TDListNode;
  node->FData = aData;
  node->FPrev = before->FPrev;
  node->FNext = before;
  before->FPrev->FNext = node;
  before->FPrev = node;
  ++FCount;
  return node;
}

TListCursor TDList::InsertBefore(TListCursor Cursor, void* aData) {
  CheckUnsorted();
  if (Cursor == nullptr || Cursor == FHead) throw EEZAssertionError(kBadCursor);
  return Link(Cursor, aData);
}

TListCursor TDList::InsertAfter(TListCursor Cursor, void* aData) {
  CheckUnsorted();
  if (Cursor == nullptr || Cursor == FTail) throw EEZAssertionError(kBadCursor);
  return Link(Cursor->FNext, aData);
}

TListCursor TDList::InsertSorted(void* aData) {
  if (!IsSorted()) throw EEZAssertionError(kUnsortedList);
  TListCursor cursor;
  if (Search(cursor, aData)) {
    // After the items that compare equal, so equal items keep the order they came in.
    while (cursor != FTail && Compare()(aData, cursor->FData) == 0) cursor = cursor->FNext;
  }
  return Link(cursor, aData);
}

void TDList::Delete(TListCursor Cursor) {
  CheckItem(Cursor, kBadCursor);
  Cursor->FPrev->FNext = Cursor->FNext;
  Cursor->FNext->FPrev = Cursor->FPrev;
  delete Cursor;
  --FCount;
}

void TDList::Erase(TListCursor Cursor) {
  void* data = Examine(Cursor);
  Delete(Cursor);
  DisposeItem(data);
}

bool TDList::Search(TListCursor& Cursor, void* aData) const {
  if (!Compare()) throw EEZAssertionError(kNoCompare);
  // A linked list offers no halving; a sorted list can still stop at the first greater item.
  for (Cursor = FHead->FNext; Cursor != FTail; Cursor = Cursor->FNext) {
    const int order = Compare()(aData, Cursor->FData);
    if (order == 0) return true;
    if (order < 0 && IsSorted()) return false;
  }
  return false;
}

void TDList::Empty() {
  std::vector<void*> items;
  items.reserve(Count());
  for (TDListNode* node = FHead->FNext; node != FTail;) {
    TDListNode* next = node->FNext;
    items.push_back(node->FData);
    delete node;
    node = next;
  }
  FHead->FNext = FTail;
  FTail->FPrev = FHead;
  FCount = 0;
  for (void* item : items) DisposeItem(item);
}

}  // namespace halyard
