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

IInterface* AsInterface(void* Data) {
  return static_cast<IInterface*>(Data);
}

// Makes a stored reference the caller's: the out value ends up holding exactly that one.
void HandOver(void* Data, TRef<IInterface>& Target) {
  Target = TRef<IInterface>(AsInterface(Data));
  if (Data) AsInterface(Data)->_Release();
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

bool TThreadSafeContainer::DisposeFor(TebDataType DataType, TDisposeDataProc& Dispose) {
  switch (DataType) {
    case TebDataType::dtPointer:
      Dispose = nullptr;
      return true;
    case TebDataType::dtObject:
      Dispose = [](void* aData) { delete static_cast<TObject*>(aData); };
      return true;
    case TebDataType::dtInterface:
      Dispose = [](void* aData) {
        if (aData) AsInterface(aData)->_Release();
      };
      return true;
  }
  return false;
}

void TThreadSafeContainer::AdoptClonedItems(const TAbstractContainer& Source, bool DataOwner,
                                            TebDataType DataType, const std::vector<void*>& Items) {
  if (!DataOwner) return;
  if (DataType == TebDataType::dtInterface) {
    for (void* item : Items)
      if (item) AsInterface(item)->_AddRef();
    return;
  }
  // Both would free the same pointers or objects.
  HALYARD_ASSERT(!Source.IsDataOwner() || Items.empty(),
                 "A clone cannot own the items its source owns");
}

bool TThreadSafeContainer::TakeHead(void*& Data, std::uint32_t TimeOut, TPxaEvent* Interrupt,
                                    bool Remove, bool AddRefOnPeek) {
  Data = nullptr;
  for (;;) {
    // The interrupt is the first handle, so it wins when both are signalled.
    const std::uint32_t code =
        Interrupt ? Interrupt->WaitforTwo(FNotEmpty, false, TimeOut) : FNotEmpty.Wait(TimeOut);
    if (code != (Interrupt ? WAIT_OBJECT_0 + 1 : WAIT_OBJECT_0)) return false;

    TRef<IInterface> lock = AutoLock(FCritSec);
    if (FContainer->IsEmpty()) {
      // Another consumer was faster: wait again for the next item.
      FNotEmpty.Reset();
      continue;
    }
    if (Remove) {
      Data = RemoveHead();
      if (FContainer->IsEmpty()) FNotEmpty.Reset();
    } else {
      Data = ExamineHead();
      if (AddRefOnPeek && Data) AsInterface(Data)->_AddRef();
    }
    return true;
  }
}

// ---------------------------------------------------------------------------------------------
// TThreadSafeQueue

TThreadSafeQueue::TThreadSafeQueue(bool DataOwner, TebDataType DataType)
    : FezDeQueue(std::make_unique<TDeque>(DataOwner)) {
  TDisposeDataProc dispose;
  if (!DisposeFor(DataType, dispose)) throw EQueueError(kUnknownDataType);
  FezDeQueue->SetDisposeData(std::move(dispose));
  FContainer = FezDeQueue.get();
}

TThreadSafeQueue::TThreadSafeQueue(TThreadSafeQueue& Source, bool DataOwner, TebDataType DataType)
    : TThreadSafeQueue(DataOwner, DataType) {
  TRef<IInterface> lock = AutoLock(Source.FCritSec);
  const std::vector<void*> items(Source.FezDeQueue->Items().begin(),
                                 Source.FezDeQueue->Items().end());
  AdoptClonedItems(*Source.FezDeQueue, DataOwner, DataType, items);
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

bool TThreadSafeQueue::PutOnTail(void* Data) {
  TRef<IInterface> lock = AutoLock(FCritSec);
  FezDeQueue->Append(Data);
  FNotEmpty.Signal();
  return true;
}

bool TThreadSafeQueue::PutOnHead(void* Data) {
  TRef<IInterface> lock = AutoLock(FCritSec);
  FezDeQueue->Push(Data);
  FNotEmpty.Signal();
  return true;
}

bool TThreadSafeQueue::Peek(void*& Data, std::uint32_t TimeOut, TPxaEvent* Interrupt) {
  return TakeHead(Data, TimeOut, Interrupt, false, false);
}

bool TThreadSafeQueue::Pop(void*& Data, std::uint32_t TimeOut, TPxaEvent* Interrupt) {
  return TakeHead(Data, TimeOut, Interrupt, true, false);
}

bool TThreadSafeQueue::Put(void* Data) {
  return PutOnTail(Data);
}

bool TThreadSafeQueue::Peek(TRef<IInterface>& Data, std::uint32_t TimeOut, TPxaEvent* Interrupt) {
  void* item = nullptr;
  Data = nullptr;
  if (!TakeHead(item, TimeOut, Interrupt, false, true)) return false;
  HandOver(item, Data);
  return true;
}

bool TThreadSafeQueue::Pop(TRef<IInterface>& Data, std::uint32_t TimeOut, TPxaEvent* Interrupt) {
  void* item = nullptr;
  Data = nullptr;
  if (!TakeHead(item, TimeOut, Interrupt, true, false)) return false;
  HandOver(item, Data);
  return true;
}

bool TThreadSafeQueue::Put(const TRef<IInterface>& Data) {
  if (!Data) return false;
  IInterface* item = Data.get();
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

void TThreadsafeDeQueue::Push(void* Data) {
  PutOnHead(Data);
}

void TThreadsafeDeQueue::Push(const TRef<IInterface>& Data) {
  if (!Data) return;
  PutOnHead(Data.get());
  Data->_AddRef();
}

// ---------------------------------------------------------------------------------------------
// TThreadSafeLinkedList

TThreadSafeLinkedList::TThreadSafeLinkedList(bool DataOwner, TebDataType DataType)
    : FezList(std::make_unique<TebDList>(DataOwner)) {
  TDisposeDataProc dispose;
  if (!DisposeFor(DataType, dispose)) throw ELinkedListError(kUnknownDataType);
  FezList->SetDisposeData(std::move(dispose));
  FContainer = FezList.get();
}

TThreadSafeLinkedList::TThreadSafeLinkedList(TThreadSafeLinkedList& Source, bool DataOwner,
                                             TCompareFunc NewCompare, TebDataType DataType)
    : TThreadSafeLinkedList(DataOwner, DataType) {
  TRef<IInterface> lock = AutoLock(Source.FCritSec);
  std::vector<void*> items;
  for (TListCursor cursor = Source.FezList->Next(Source.FezList->SetBeforeFirst());
       !Source.FezList->IsAfterLast(cursor); cursor = Source.FezList->Next(cursor))
    items.push_back(Source.FezList->Examine(cursor));
  AdoptClonedItems(*Source.FezList, DataOwner, DataType, items);
  if (NewCompare) {
    FezList->SetCompare(std::move(NewCompare));
    FezList->SetIsSorted(true);
    for (void* item : items) FezList->InsertSorted(item);
  } else {
    FezList->SetCompare(Source.FezList->Compare());
    for (void* item : items) FezList->InsertBefore(FezList->SetAfterLast(), item);
    FezList->SetIsSorted(Source.FezList->IsSorted());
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

void TThreadSafeLinkedList::DeleteAt(TListCursor Cursor, bool Dispose) {
  for (TThreadSafeListIterator* iterator : FIteratorList) iterator->ItemDeleted(Cursor);
  if (Dispose)
    FezList->Erase(Cursor);
  else
    FezList->Delete(Cursor);
}

void TThreadSafeLinkedList::ItemAdded() {
  FNotEmpty.Signal();
}

void TThreadSafeLinkedList::ItemRemoved() {
  if (FezList->IsEmpty()) FNotEmpty.Reset();
}

void TThreadSafeLinkedList::Register(TThreadSafeListIterator* Iterator) {
  FIteratorList.push_back(Iterator);
}

void TThreadSafeLinkedList::Unregister(TThreadSafeListIterator* Iterator) {
  FIteratorList.erase(std::remove(FIteratorList.begin(), FIteratorList.end(), Iterator),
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

bool TThreadSafeLinkedList::PutHead(void* Data) {
  TRef<IInterface> lock = AutoLock(FCritSec);
  FezList->InsertAfter(FezList->SetBeforeFirst(), Data);
  ItemAdded();
  return true;
}

bool TThreadSafeLinkedList::PutTail(void* Data) {
  TRef<IInterface> lock = AutoLock(FCritSec);
  FezList->InsertBefore(FezList->SetAfterLast(), Data);
  ItemAdded();
  return true;
}

bool TThreadSafeLinkedList::PutSorted(void* Data) {
  TRef<IInterface> lock = AutoLock(FCritSec);
  FezList->InsertSorted(Data);
  ItemAdded();
  return true;
}

bool TThreadSafeLinkedList::RemoveItem(void* ThisOne, void*& Data) {
  Data = nullptr;
  // An empty list answers at once, without the lock.
  if (FNotEmpty.Wait(0) != WAIT_OBJECT_0) return false;
  TRef<IInterface> lock = AutoLock(FCritSec);
  TListCursor cursor;
  if (!FezList->Search(cursor, ThisOne)) return false;
  Data = FezList->Examine(cursor);
  DeleteAt(cursor, false);
  ItemRemoved();
  return true;
}

TThreadSafeListIterator* TThreadSafeLinkedList::NewIterator(bool Forward) {
  TThreadSafeListIterator* iterator;
  if (Forward)
    iterator = new TListForwardIterator(*this);
  else
    iterator = new TListbackwardsIterator(*this);
  iterator->Start();
  return iterator;
}

bool TThreadSafeLinkedList::Peek(void*& Data, std::uint32_t TimeOut, TPxaEvent* Interrupt) {
  return TakeHead(Data, TimeOut, Interrupt, false, false);
}

bool TThreadSafeLinkedList::Pop(void*& Data, std::uint32_t TimeOut, TPxaEvent* Interrupt) {
  return TakeHead(Data, TimeOut, Interrupt, true, false);
}

bool TThreadSafeLinkedList::PutonHeadofList(void* Data) {
  return PutHead(Data);
}
bool TThreadSafeLinkedList::PutOnTailofList(void* Data) {
  return PutTail(Data);
}
void TThreadSafeLinkedList::InsertSorted(void* Data) {
  PutSorted(Data);
}

bool TThreadSafeLinkedList::Remove(void* ThisOne, void*& Data) {
  return RemoveItem(ThisOne, Data);
}

TRef<IPointerIterator> TThreadSafeLinkedList::Iterator(TPIteratorType Direction) {
  return TRef<IPointerIterator>(NewIterator(Direction == TPIteratorType::itPForward));
}

bool TThreadSafeLinkedList::Peek(TObject*& Data, std::uint32_t TimeOut, TPxaEvent* Interrupt) {
  void* item = nullptr;
  const bool result = TakeHead(item, TimeOut, Interrupt, false, false);
  Data = static_cast<TObject*>(item);
  return result;
}

bool TThreadSafeLinkedList::Pop(TObject*& Data, std::uint32_t TimeOut, TPxaEvent* Interrupt) {
  void* item = nullptr;
  const bool result = TakeHead(item, TimeOut, Interrupt, true, false);
  Data = static_cast<TObject*>(item);
  return result;
}

bool TThreadSafeLinkedList::PutonHeadofList(TObject* Data) {
  return PutHead(Data);
}
bool TThreadSafeLinkedList::PutOnTailofList(TObject* Data) {
  return PutTail(Data);
}
void TThreadSafeLinkedList::InsertSorted(TObject* Data) {
  PutSorted(Data);
}

bool TThreadSafeLinkedList::Remove(TObject* ThisOne, TObject*& Data) {
  void* item = nullptr;
  const bool result = RemoveItem(ThisOne, item);
  Data = static_cast<TObject*>(item);
  return result;
}

TRef<IObjectIterator> TThreadSafeLinkedList::Iterator(TOIteratorType Direction) {
  return TRef<IObjectIterator>(NewIterator(Direction == TOIteratorType::itOForward));
}

bool TThreadSafeLinkedList::Peek(TRef<IInterface>& Data, std::uint32_t TimeOut,
                                 TPxaEvent* Interrupt) {
  void* item = nullptr;
  Data = nullptr;
  if (!TakeHead(item, TimeOut, Interrupt, false, true)) return false;
  HandOver(item, Data);
  return true;
}

bool TThreadSafeLinkedList::Pop(TRef<IInterface>& Data, std::uint32_t TimeOut,
                                TPxaEvent* Interrupt) {
  void* item = nullptr;
  Data = nullptr;
  if (!TakeHead(item, TimeOut, Interrupt, true, false)) return false;
  HandOver(item, Data);
  return true;
}

bool TThreadSafeLinkedList::PutonHeadofList(const TRef<IInterface>& Data) {
  if (!Data) return false;
  PutHead(Data.get());
  Data->_AddRef();
  return true;
}

bool TThreadSafeLinkedList::PutOnTailofList(const TRef<IInterface>& Data) {
  if (!Data) return false;
  PutTail(Data.get());
  Data->_AddRef();
  return true;
}

void TThreadSafeLinkedList::InsertSorted(const TRef<IInterface>& Data) {
  if (!Data) return;
  PutSorted(Data.get());
  Data->_AddRef();
}

bool TThreadSafeLinkedList::Remove(const TRef<IInterface>& ThisOne, TRef<IInterface>& Data) {
  // Kept before Data is cleared: callers may pass one variable for both.
  const TRef<IInterface> thisOne = ThisOne;
  void* item = nullptr;
  Data = nullptr;
  if (!RemoveItem(thisOne.get(), item)) return false;
  HandOver(item, Data);
  return true;
}

TRef<IInterfaceIterator> TThreadSafeLinkedList::Iterator(TIteratorType Direction) {
  return TRef<IInterfaceIterator>(NewIterator(Direction == TIteratorType::itForward));
}

// ---------------------------------------------------------------------------------------------
// Iterators

TThreadSafeListIterator::TThreadSafeListIterator(TThreadSafeLinkedList& List)
    : FList(&List), FezList(List.FezList.get()) {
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

void TThreadSafeListIterator::Insert(bool Before, void* Data) {
  CheckValid();
  InsertNextTo(Before, Data);
  FList->ItemAdded();
}

void TThreadSafeListIterator::InsertBefore(void* Data) {
  Insert(true, Data);
}
void TThreadSafeListIterator::InsertAfter(void* Data) {
  Insert(false, Data);
}
void TThreadSafeListIterator::InsertBefore(TObject* Data) {
  Insert(true, Data);
}
void TThreadSafeListIterator::InsertAfter(TObject* Data) {
  Insert(false, Data);
}

void TThreadSafeListIterator::InsertBefore(const TRef<IInterface>& Data) {
  if (!Data) return;
  Insert(true, Data.get());
  Data->_AddRef();
}

void TThreadSafeListIterator::InsertAfter(const TRef<IInterface>& Data) {
  if (!Data) return;
  Insert(false, Data.get());
  Data->_AddRef();
}

void TThreadSafeListIterator::ItemDeleted(TListCursor Cursor) {
  if (FCursor != Cursor) return;
  FCursor = Following(Cursor);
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

TListForwardIterator::TListForwardIterator(TThreadSafeLinkedList& List)
    : TThreadSafeListIterator(List) {}
TListForwardIterator::~TListForwardIterator() = default;

TListCursor TListForwardIterator::StartPosition() const {
  return FezList->Next(FezList->SetBeforeFirst());
}

TListCursor TListForwardIterator::Following(TListCursor Cursor) const {
  return FezList->Next(Cursor);
}

void TListForwardIterator::InsertNextTo(bool Before, void* Data) {
  if (Before)
    FezList->InsertBefore(FCursor, Data);
  else
    FezList->InsertAfter(FCursor, Data);
}

TListbackwardsIterator::TListbackwardsIterator(TThreadSafeLinkedList& List)
    : TThreadSafeListIterator(List) {}
TListbackwardsIterator::~TListbackwardsIterator() = default;

TListCursor TListbackwardsIterator::StartPosition() const {
  return FezList->Prev(FezList->SetAfterLast());
}

TListCursor TListbackwardsIterator::Following(TListCursor Cursor) const {
  return FezList->Prev(Cursor);
}

void TListbackwardsIterator::InsertNextTo(bool Before, void* Data) {
  // Before in the direction of iteration is after in list order.
  if (Before)
    FezList->InsertAfter(FCursor, Data);
  else
    FezList->InsertBefore(FCursor, Data);
}

// ---------------------------------------------------------------------------------------------
// The factory

TRef<IStructureFactory> StructureFactory() {
  return MakeRef<TStructureFactory>();
}

TRef<IPointerList> TStructureFactory::PointerList(bool DataOwner,
                                                  TDisposeDataProc DisposeProcedure) {
  if (DataOwner && !DisposeProcedure)
    throw ELinkedListError("If you are the Dataowner you need a dispose procedure!");
  auto list = MakeRef<TThreadSafeLinkedList>(DataOwner, TebDataType::dtPointer);
  list->Container()->SetDisposeData(std::move(DisposeProcedure));
  return list;
}

TRef<IObjectList> TStructureFactory::ObjectList(bool DataOwner) {
  return MakeRef<TThreadSafeLinkedList>(DataOwner, TebDataType::dtObject);
}

TRef<IInterfacedLinkedList> TStructureFactory::InterfaceList() {
  return MakeRef<TThreadSafeLinkedList>(true, TebDataType::dtInterface);
}

TRef<ISortedPointerList> TStructureFactory::SortedPointerList(TCompareFunc CompareFunction,
                                                              bool DataOwner,
                                                              TDisposeDataProc DisposeProcedure) {
  HALYARD_ASSERT(CompareFunction, kNoCompare);
  if (DataOwner && !DisposeProcedure)
    throw ELinkedListError("You must define a dispose proc if you are a dataowner");
  auto list = MakeRef<TThreadSafeLinkedList>(DataOwner, TebDataType::dtPointer);
  list->Container()->SetDisposeData(std::move(DisposeProcedure));
  list->Container()->SetCompare(std::move(CompareFunction));
  list->Container()->SetIsSorted(true);
  return list;
}

TRef<ISortedInterfacedList> TStructureFactory::SortedInterfacedlist(TCompareFunc CompareFunction) {
  HALYARD_ASSERT(CompareFunction, kNoCompare);
  auto list = MakeRef<TThreadSafeLinkedList>(true, TebDataType::dtInterface);
  list->Container()->SetCompare(std::move(CompareFunction));
  list->Container()->SetIsSorted(true);
  return list;
}

TRef<ISortedObjectList> TStructureFactory::SortedObjectList(TCompareFunc CompareFunction,
                                                            bool DataOwner) {
  HALYARD_ASSERT(CompareFunction, kNoCompare);
  auto list = MakeRef<TThreadSafeLinkedList>(DataOwner, TebDataType::dtObject);
  list->Container()->SetCompare(std::move(CompareFunction));
  list->Container()->SetIsSorted(true);
  return list;
}

TRef<IPointerQueue> TStructureFactory::PointerQueue(bool DataOwner,
                                                    TDisposeDataProc DisposeProcedure) {
  if (DataOwner && !DisposeProcedure) throw EQueueError("You must have a dispose data procedure");
  auto queue = MakeRef<TThreadSafeQueue>(DataOwner, TebDataType::dtPointer);
  queue->Container()->SetDisposeData(std::move(DisposeProcedure));
  return queue;
}

TRef<IInterfacedDeQueue> TStructureFactory::InterfacedDeQueue() {
  return MakeRef<TThreadsafeDeQueue>(true, TebDataType::dtInterface);
}

TRef<IInterfacedQueue> TStructureFactory::InterfacedQueue() {
  return MakeRef<TThreadSafeQueue>(true, TebDataType::dtInterface);
}

}  // namespace halyard
