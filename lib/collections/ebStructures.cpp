// The thread-safe containers. Every change to the storage runs under the container's critical
// section; consumers wait for the manual-reset not-empty event outside it and check the storage
// again under it, so any number of producers and consumers can share a container.
#include "collections/ebStructures.h"

#include <algorithm>

#include "core/Exception.h"

namespace halyard {

namespace {

constexpr const char* kUnknownDataType = "Unknown Data type";
constexpr const char* kNoRefcount = "Queue item has no refcount";
constexpr const char* kDataNoLongerExists = "Data No Longer Exists";
constexpr const char* kNoItemSelected = "No Item Selected";
constexpr const char* kNoCompare = "Must assign a compare function for a sorted list";

IInterface* AsInterface(void* data) {
  return static_cast<IInterface*>(data);
}

// Makes a stored reference the caller's: the out value ends up holding exactly that one.
void HandOver(void* data, TRef<IInterface>& target) {
  target = TRef<IInterface>(AsInterface(data));
  if (data) AsInterface(data)->_Release();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TThreadSafeContainer

TThreadSafeContainer::TThreadSafeContainer() = default;
TThreadSafeContainer::~TThreadSafeContainer() = default;

TAbstractContainer* TThreadSafeContainer::Container() {
  HALYARD_ASSERT(FContainer, "Assertion failure");
  return FContainer;
}

bool TThreadSafeContainer::DisposeFor(TebDataType dataType, TDisposeDataProc& dispose) {
  switch (dataType) {
    case TebDataType::dtPointer:
      dispose = nullptr;
      return true;
    case TebDataType::dtObject:
      dispose = [](void* aData) { delete static_cast<TObject*>(aData); };
      return true;
    case TebDataType::dtInterface:
      dispose = [](void* aData) {
        if (aData) AsInterface(aData)->_Release();
      };
      return true;
  }
  return false;
}

void TThreadSafeContainer::AdoptClonedItems(const TAbstractContainer& source, bool dataOwner,
                                            TebDataType dataType, const std::vector<void*>& items) {
  if (!dataOwner) return;
  if (dataType == TebDataType::dtInterface) {
    for (void* item : items)
      if (item) AsInterface(item)->_AddRef();
    return;
  }
  // Both would free the same pointers or objects.
  HALYARD_ASSERT(!source.IsDataOwner() || items.empty(),
                 "A clone cannot own the items its source owns");
}

bool TThreadSafeContainer::TakeHead(void*& data, std::uint32_t timeOut, TPxaEvent* interrupt,
                                    bool remove, bool addRefOnPeek) {
  data = nullptr;
  for (;;) {
    // The interrupt is the first handle, so it wins when both are signalled.
    const std::uint32_t code =
        interrupt ? interrupt->WaitforTwo(FNotEmpty, false, timeOut) : FNotEmpty.Wait(timeOut);
    if (code != (interrupt ? WAIT_OBJECT_0 + 1 : WAIT_OBJECT_0)) return false;

    TRef<IInterface> lock = AutoLock(FCritSec);
    if (FContainer->IsEmpty()) {
      // Another consumer was faster: wait again for the next item.
      FNotEmpty.Reset();
      continue;
    }
    if (remove) {
      data = RemoveHead();
      if (FContainer->IsEmpty()) FNotEmpty.Reset();
    } else {
      data = ExamineHead();
      if (addRefOnPeek && data) AsInterface(data)->_AddRef();
    }
    return true;
  }
}

// ---------------------------------------------------------------------------------------------
// TThreadSafeQueue

TThreadSafeQueue::TThreadSafeQueue(bool dataOwner, TebDataType dataType)
    : FezDeQueue(std::make_unique<TDeque>(dataOwner)) {
  TDisposeDataProc dispose;
  if (!DisposeFor(dataType, dispose)) throw EQueueError(kUnknownDataType);
  FezDeQueue->SetDisposeData(std::move(dispose));
  FContainer = FezDeQueue.get();
}

TThreadSafeQueue::TThreadSafeQueue(TThreadSafeQueue& source, bool dataOwner, TebDataType dataType)
    : TThreadSafeQueue(dataOwner, dataType) {
  TRef<IInterface> lock = AutoLock(source.FCritSec);
  const std::vector<void*> items(source.FezDeQueue->Items().begin(),
                                 source.FezDeQueue->Items().end());
  AdoptClonedItems(*source.FezDeQueue, dataOwner, dataType, items);
  for (void* item : items) FezDeQueue->Append(item);
  if (!items.empty()) FNotEmpty.Signal();
}

TThreadSafeQueue::~TThreadSafeQueue() = default;

void* TThreadSafeQueue::ExamineHead() {
  return FezDeQueue->Examine();
}
void* TThreadSafeQueue::RemoveHead() {
  return FezDeQueue->Pop();
}

void TThreadSafeQueue::Empty() {
  TRef<IInterface> lock = AutoLock(FCritSec);
  FezDeQueue->Empty();
  FNotEmpty.Reset();
}

bool TThreadSafeQueue::IsEmpty() {
  TRef<IInterface> lock = AutoLock(FCritSec);
  return FezDeQueue->IsEmpty();
}

std::int32_t TThreadSafeQueue::Count() {
  return FezDeQueue->Count();
}

bool TThreadSafeQueue::PutOnTail(void* data) {
  TRef<IInterface> lock = AutoLock(FCritSec);
  FezDeQueue->Append(data);
  FNotEmpty.Signal();
  return true;
}

bool TThreadSafeQueue::PutOnHead(void* data) {
  TRef<IInterface> lock = AutoLock(FCritSec);
  FezDeQueue->Push(data);
  FNotEmpty.Signal();
  return true;
}

bool TThreadSafeQueue::Peek(void*& data, std::uint32_t timeOut, TPxaEvent* interrupt) {
  return TakeHead(data, timeOut, interrupt, false, false);
}

bool TThreadSafeQueue::Pop(void*& data, std::uint32_t timeOut, TPxaEvent* interrupt) {
  return TakeHead(data, timeOut, interrupt, true, false);
}

bool TThreadSafeQueue::Put(void* data) {
  return PutOnTail(data);
}

bool TThreadSafeQueue::Peek(TRef<IInterface>& data, std::uint32_t timeOut, TPxaEvent* interrupt) {
  void* item = nullptr;
  data = nullptr;
  if (!TakeHead(item, timeOut, interrupt, false, true)) return false;
  HandOver(item, data);
  return true;
}

bool TThreadSafeQueue::Pop(TRef<IInterface>& data, std::uint32_t timeOut, TPxaEvent* interrupt) {
  void* item = nullptr;
  data = nullptr;
  if (!TakeHead(item, timeOut, interrupt, true, false)) return false;
  HandOver(item, data);
  return true;
}

bool TThreadSafeQueue::Put(const TRef<IInterface>& data) {
  if (!data) return false;
  IInterface* item = data.get();
  // The caller holds a reference, so the container's makes at least two; an object that does
  // not count references would be freed under the queue's feet.
  if (item->_AddRef() <= 1) {
    item->_Release();
    HALYARD_ASSERT(false, kNoRefcount);
  }
  try {
    if (PutOnTail(item)) return true;
  } catch (...) {
    item->_Release();
    throw;
  }
  item->_Release();
  return false;
}

TThreadsafeDeQueue::~TThreadsafeDeQueue() = default;

void TThreadsafeDeQueue::Push(void* data) {
  PutOnHead(data);
}

void TThreadsafeDeQueue::Push(const TRef<IInterface>& data) {
  if (!data) return;
  PutOnHead(data.get());
  data->_AddRef();
}

// ---------------------------------------------------------------------------------------------
// TThreadSafeLinkedList

TThreadSafeLinkedList::TThreadSafeLinkedList(bool dataOwner, TebDataType dataType)
    : FezList(std::make_unique<TebDList>(dataOwner)) {
  TDisposeDataProc dispose;
  if (!DisposeFor(dataType, dispose)) throw ELinkedListError(kUnknownDataType);
  FezList->SetDisposeData(std::move(dispose));
  FContainer = FezList.get();
}

TThreadSafeLinkedList::TThreadSafeLinkedList(TThreadSafeLinkedList& source, bool dataOwner,
                                             TCompareFunc newCompare, TebDataType dataType)
    : TThreadSafeLinkedList(dataOwner, dataType) {
  TRef<IInterface> lock = AutoLock(source.FCritSec);
  std::vector<void*> items;
  for (TListCursor cursor = source.FezList->Next(source.FezList->SetBeforeFirst());
       !source.FezList->IsAfterLast(cursor); cursor = source.FezList->Next(cursor))
    items.push_back(source.FezList->Examine(cursor));
  AdoptClonedItems(*source.FezList, dataOwner, dataType, items);
  if (newCompare) {
    FezList->SetCompare(std::move(newCompare));
    FezList->SetIsSorted(true);
    for (void* item : items) FezList->InsertSorted(item);
  } else {
    FezList->SetCompare(source.FezList->Compare());
    for (void* item : items) FezList->InsertBefore(FezList->SetAfterLast(), item);
    FezList->SetIsSorted(source.FezList->IsSorted());
  }
  if (!items.empty()) FNotEmpty.Signal();
}

TThreadSafeLinkedList::~TThreadSafeLinkedList() {
  {
    // Only iterators of this thread can be registered now: another thread's iterator would hold
    // the lock until it is released, and releasing unregisters it.
    TRef<IInterface> lock = AutoLock(FCritSec);
    for (TThreadSafeListIterator* iterator : FIteratorList) iterator->ListDestroyed();
    FIteratorList.clear();
  }
  FezList.reset();
}

void* TThreadSafeLinkedList::ExamineHead() {
  return FezList->Examine(FezList->Next(FezList->SetBeforeFirst()));
}

void* TThreadSafeLinkedList::RemoveHead() {
  TListCursor head = FezList->Next(FezList->SetBeforeFirst());
  void* data = FezList->Examine(head);
  DeleteAt(head, false);
  return data;
}

void TThreadSafeLinkedList::DeleteAt(TListCursor cursor, bool dispose) {
  for (TThreadSafeListIterator* iterator : FIteratorList) iterator->ItemDeleted(cursor);
  if (dispose)
    FezList->Erase(cursor);
  else
    FezList->Delete(cursor);
}

void TThreadSafeLinkedList::ItemAdded() {
  FNotEmpty.Signal();
}

void TThreadSafeLinkedList::ItemRemoved() {
  if (FezList->IsEmpty()) FNotEmpty.Reset();
}

void TThreadSafeLinkedList::Register(TThreadSafeListIterator* iterator) {
  FIteratorList.push_back(iterator);
}

void TThreadSafeLinkedList::Unregister(TThreadSafeListIterator* iterator) {
  FIteratorList.erase(std::remove(FIteratorList.begin(), FIteratorList.end(), iterator),
                      FIteratorList.end());
}

std::int32_t TThreadSafeLinkedList::Count() {
  return FezList->Count();
}

void TThreadSafeLinkedList::Empty() {
  TRef<IInterface> lock = AutoLock(FCritSec);
  FezList->Empty();
  for (TThreadSafeListIterator* iterator : FIteratorList) iterator->ListEmptied();
  FNotEmpty.Reset();
}

bool TThreadSafeLinkedList::IsEmpty() {
  TRef<IInterface> lock = AutoLock(FCritSec);
  return FezList->IsEmpty();
}

bool TThreadSafeLinkedList::PutHead(void* data) {
  TRef<IInterface> lock = AutoLock(FCritSec);
  FezList->InsertAfter(FezList->SetBeforeFirst(), data);
  ItemAdded();
  return true;
}

bool TThreadSafeLinkedList::PutTail(void* data) {
  TRef<IInterface> lock = AutoLock(FCritSec);
  FezList->InsertBefore(FezList->SetAfterLast(), data);
  ItemAdded();
  return true;
}

bool TThreadSafeLinkedList::PutSorted(void* data) {
  TRef<IInterface> lock = AutoLock(FCritSec);
  FezList->InsertSorted(data);
  ItemAdded();
  return true;
}

bool TThreadSafeLinkedList::RemoveItem(void* thisOne, void*& data) {
  data = nullptr;
  // An empty list answers at once, without the lock.
  if (FNotEmpty.Wait(0) != WAIT_OBJECT_0) return false;
  TRef<IInterface> lock = AutoLock(FCritSec);
  TListCursor cursor;
  if (!FezList->Search(cursor, thisOne)) return false;
  data = FezList->Examine(cursor);
  DeleteAt(cursor, false);
  ItemRemoved();
  return true;
}

TThreadSafeListIterator* TThreadSafeLinkedList::NewIterator(bool forward) {
  TThreadSafeListIterator* iterator;
  if (forward)
    iterator = new TListForwardIterator(*this);
  else
    iterator = new TListbackwardsIterator(*this);
  iterator->Start();
  return iterator;
}

bool TThreadSafeLinkedList::Peek(void*& data, std::uint32_t timeOut, TPxaEvent* interrupt) {
  return TakeHead(data, timeOut, interrupt, false, false);
}

bool TThreadSafeLinkedList::Pop(void*& data, std::uint32_t timeOut, TPxaEvent* interrupt) {
  return TakeHead(data, timeOut, interrupt, true, false);
}

bool TThreadSafeLinkedList::PutonHeadofList(void* data) {
  return PutHead(data);
}
bool TThreadSafeLinkedList::PutOnTailofList(void* data) {
  return PutTail(data);
}
void TThreadSafeLinkedList::InsertSorted(void* data) {
  PutSorted(data);
}

bool TThreadSafeLinkedList::Remove(void* thisOne, void*& data) {
  return RemoveItem(thisOne, data);
}

TRef<IPointerIterator> TThreadSafeLinkedList::Iterator(TPIteratorType direction) {
  return TRef<IPointerIterator>(NewIterator(direction == TPIteratorType::itPForward));
}

bool TThreadSafeLinkedList::Peek(TObject*& data, std::uint32_t timeOut, TPxaEvent* interrupt) {
  void* item = nullptr;
  const bool result = TakeHead(item, timeOut, interrupt, false, false);
  data = static_cast<TObject*>(item);
  return result;
}

bool TThreadSafeLinkedList::Pop(TObject*& data, std::uint32_t timeOut, TPxaEvent* interrupt) {
  void* item = nullptr;
  const bool result = TakeHead(item, timeOut, interrupt, true, false);
  data = static_cast<TObject*>(item);
  return result;
}

bool TThreadSafeLinkedList::PutonHeadofList(TObject* data) {
  return PutHead(data);
}
bool TThreadSafeLinkedList::PutOnTailofList(TObject* data) {
  return PutTail(data);
}
void TThreadSafeLinkedList::InsertSorted(TObject* data) {
  PutSorted(data);
}

bool TThreadSafeLinkedList::Remove(TObject* thisOne, TObject*& data) {
  void* item = nullptr;
  const bool result = RemoveItem(thisOne, item);
  data = static_cast<TObject*>(item);
  return result;
}

TRef<IObjectIterator> TThreadSafeLinkedList::Iterator(TOIteratorType direction) {
  return TRef<IObjectIterator>(NewIterator(direction == TOIteratorType::itOForward));
}

bool TThreadSafeLinkedList::Peek(TRef<IInterface>& data, std::uint32_t timeOut,
                                 TPxaEvent* interrupt) {
  void* item = nullptr;
  data = nullptr;
  if (!TakeHead(item, timeOut, interrupt, false, true)) return false;
  HandOver(item, data);
  return true;
}

bool TThreadSafeLinkedList::Pop(TRef<IInterface>& data, std::uint32_t timeOut,
                                TPxaEvent* interrupt) {
  void* item = nullptr;
  data = nullptr;
  if (!TakeHead(item, timeOut, interrupt, true, false)) return false;
  HandOver(item, data);
  return true;
}

bool TThreadSafeLinkedList::PutonHeadofList(const TRef<IInterface>& data) {
  if (!data) return false;
  PutHead(data.get());
  data->_AddRef();
  return true;
}

bool TThreadSafeLinkedList::PutOnTailofList(const TRef<IInterface>& data) {
  if (!data) return false;
  PutTail(data.get());
  data->_AddRef();
  return true;
}

void TThreadSafeLinkedList::InsertSorted(const TRef<IInterface>& data) {
  if (!data) return;
  PutSorted(data.get());
  data->_AddRef();
}

bool TThreadSafeLinkedList::Remove(const TRef<IInterface>& thisOne, TRef<IInterface>& data) {
  // Kept before data is cleared: callers may pass one variable for both.
  const TRef<IInterface> kept = thisOne;
  void* item = nullptr;
  data = nullptr;
  if (!RemoveItem(kept.get(), item)) return false;
  HandOver(item, data);
  return true;
}

TRef<IInterfaceIterator> TThreadSafeLinkedList::Iterator(TIteratorType direction) {
  return TRef<IInterfaceIterator>(NewIterator(direction == TIteratorType::itForward));
}

// ---------------------------------------------------------------------------------------------
// Iterators

TThreadSafeListIterator::TThreadSafeListIterator(TThreadSafeLinkedList& list)
    : FList(&list), FezList(list.FezList.get()) {
  FList->FCritSec.Enter();
  try {
    FList->Register(this);
  } catch (...) {
    FList->FCritSec.Leave();
    throw;
  }
}

TThreadSafeListIterator::~TThreadSafeListIterator() {
  ReleaseIterator();
}

void TThreadSafeListIterator::Start() {
  FCursor = StartPosition();
  FisDone = AtEnd();
}

void TThreadSafeListIterator::CheckValid() const {
  if (FListInvalid) throw EIteratorError(kDataNoLongerExists);
}

bool TThreadSafeListIterator::AtEnd() const {
  return FezList->IsBeforeFirst(FCursor) || FezList->IsAfterLast(FCursor);
}

void TThreadSafeListIterator::First() {
  CheckValid();
  Start();
}

void TThreadSafeListIterator::Next() {
  CheckValid();
  FCursor = Following(FCursor);
  if (AtEnd()) FisDone = true;
}

bool TThreadSafeListIterator::IsDone() {
  CheckValid();
  return FisDone;
}

void TThreadSafeListIterator::ReleaseIterator() {
  if (FListInvalid) return;
  FListInvalid = true;
  // Unregistered while the lock is still held, so the register is never changed unlocked.
  FList->Unregister(this);
  FList->FCritSec.Leave();
}

void* TThreadSafeListIterator::CurrentPointer() {
  CheckValid();
  return FezList->Examine(FCursor);
}

TObject* TThreadSafeListIterator::CurrentObject() {
  return static_cast<TObject*>(CurrentPointer());
}

TRef<IInterface> TThreadSafeListIterator::CurrentInterface() {
  return TRef<IInterface>(AsInterface(CurrentPointer()));
}

void TThreadSafeListIterator::Delete() {
  CheckValid();
  if (AtEnd()) throw Exception(kNoItemSelected);
  const TListCursor current = FCursor;
  Next();
  FList->DeleteAt(current, true);
  FList->ItemRemoved();
}

void TThreadSafeListIterator::DeleteInterface() {
  Delete();
}

void TThreadSafeListIterator::Insert(bool before, void* data) {
  CheckValid();
  InsertNextTo(before, data);
  FList->ItemAdded();
}

void TThreadSafeListIterator::InsertBefore(void* data) {
  Insert(true, data);
}
void TThreadSafeListIterator::InsertAfter(void* data) {
  Insert(false, data);
}
void TThreadSafeListIterator::InsertBefore(TObject* data) {
  Insert(true, data);
}
void TThreadSafeListIterator::InsertAfter(TObject* data) {
  Insert(false, data);
}

void TThreadSafeListIterator::InsertBefore(const TRef<IInterface>& data) {
  if (!data) return;
  Insert(true, data.get());
  data->_AddRef();
}

void TThreadSafeListIterator::InsertAfter(const TRef<IInterface>& data) {
  if (!data) return;
  Insert(false, data.get());
  data->_AddRef();
}

void TThreadSafeListIterator::ItemDeleted(TListCursor cursor) {
  if (FCursor != cursor) return;
  FCursor = Following(cursor);
  if (AtEnd()) FisDone = true;
}

void TThreadSafeListIterator::ListEmptied() {
  FCursor = StartPosition();
  FisDone = true;
}

void TThreadSafeListIterator::ListDestroyed() {
  FListInvalid = true;
  FList->FCritSec.Leave();
}

TListForwardIterator::TListForwardIterator(TThreadSafeLinkedList& list)
    : TThreadSafeListIterator(list) {}
TListForwardIterator::~TListForwardIterator() = default;

TListCursor TListForwardIterator::StartPosition() const {
  return FezList->Next(FezList->SetBeforeFirst());
}

TListCursor TListForwardIterator::Following(TListCursor cursor) const {
  return FezList->Next(cursor);
}

void TListForwardIterator::InsertNextTo(bool before, void* data) {
  if (before)
    FezList->InsertBefore(FCursor, data);
  else
    FezList->InsertAfter(FCursor, data);
}

TListbackwardsIterator::TListbackwardsIterator(TThreadSafeLinkedList& list)
    : TThreadSafeListIterator(list) {}
TListbackwardsIterator::~TListbackwardsIterator() = default;

TListCursor TListbackwardsIterator::StartPosition() const {
  return FezList->Prev(FezList->SetAfterLast());
}

TListCursor TListbackwardsIterator::Following(TListCursor cursor) const {
  return FezList->Prev(cursor);
}

void TListbackwardsIterator::InsertNextTo(bool before, void* data) {
  // `before` in the direction of iteration is after in list order.
  if (before)
    FezList->InsertAfter(FCursor, data);
  else
    FezList->InsertBefore(FCursor, data);
}

// ---------------------------------------------------------------------------------------------
// The factory

TRef<IStructureFactory> StructureFactory() {
  return MakeRef<TStructureFactory>();
}

TRef<IPointerList> TStructureFactory::PointerList(bool dataOwner,
                                                  TDisposeDataProc disposeProcedure) {
  if (dataOwner && !disposeProcedure)
    throw ELinkedListError("If you are the Dataowner you need a dispose procedure!");
  auto list = MakeRef<TThreadSafeLinkedList>(dataOwner, TebDataType::dtPointer);
  list->Container()->SetDisposeData(std::move(disposeProcedure));
  return list;
}

TRef<IObjectList> TStructureFactory::ObjectList(bool dataOwner) {
  return MakeRef<TThreadSafeLinkedList>(dataOwner, TebDataType::dtObject);
}

TRef<IInterfacedLinkedList> TStructureFactory::InterfaceList() {
  return MakeRef<TThreadSafeLinkedList>(true, TebDataType::dtInterface);
}

TRef<ISortedPointerList> TStructureFactory::SortedPointerList(TCompareFunc compareFunction,
                                                              bool dataOwner,
                                                              TDisposeDataProc disposeProcedure) {
  HALYARD_ASSERT(compareFunction, kNoCompare);
  if (dataOwner && !disposeProcedure)
    throw ELinkedListError("You must define a dispose proc if you are a dataowner");
  auto list = MakeRef<TThreadSafeLinkedList>(dataOwner, TebDataType::dtPointer);
  list->Container()->SetDisposeData(std::move(disposeProcedure));
  list->Container()->SetCompare(std::move(compareFunction));
  list->Container()->SetIsSorted(true);
  return list;
}

TRef<ISortedInterfacedList> TStructureFactory::SortedInterfacedlist(TCompareFunc compareFunction) {
  HALYARD_ASSERT(compareFunction, kNoCompare);
  auto list = MakeRef<TThreadSafeLinkedList>(true, TebDataType::dtInterface);
  list->Container()->SetCompare(std::move(compareFunction));
  list->Container()->SetIsSorted(true);
  return list;
}

TRef<ISortedObjectList> TStructureFactory::SortedObjectList(TCompareFunc compareFunction,
                                                            bool dataOwner) {
  HALYARD_ASSERT(compareFunction, kNoCompare);
  auto list = MakeRef<TThreadSafeLinkedList>(dataOwner, TebDataType::dtObject);
  list->Container()->SetCompare(std::move(compareFunction));
  list->Container()->SetIsSorted(true);
  return list;
}

TRef<IPointerQueue> TStructureFactory::PointerQueue(bool dataOwner,
                                                    TDisposeDataProc disposeProcedure) {
  if (dataOwner && !disposeProcedure) throw EQueueError("You must have a dispose data procedure");
  auto queue = MakeRef<TThreadSafeQueue>(dataOwner, TebDataType::dtPointer);
  queue->Container()->SetDisposeData(std::move(disposeProcedure));
  return queue;
}

TRef<IInterfacedDeQueue> TStructureFactory::InterfacedDeQueue() {
  return MakeRef<TThreadsafeDeQueue>(true, TebDataType::dtInterface);
}

TRef<IInterfacedQueue> TStructureFactory::InterfacedQueue() {
  return MakeRef<TThreadSafeQueue>(true, TebDataType::dtInterface);
}

}  // namespace halyard
