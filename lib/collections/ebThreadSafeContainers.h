// The thread-safe container classes behind the container interfaces: a lock-protected storage,
// the queues, the linked lists and their iterators.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "collections/ebContainerStorage.h"
#include "collections/ebStructureIntf.h"
#include "core/ebInterfaceBase.h"
#include "core/ebKernelObjects.h"
#include "core/ebPxaLinkedList.h"
#include "core/ebPxaSync.h"

namespace halyard {

// Base of the containers: the storage, the lock around it and the event set while data may be
// present. Consumers wait for the event outside the lock and check again under it.
class TThreadSafeContainer : public TebInterfacedObject, public virtual IebContainer {
 public:
  TThreadSafeContainer();
  ~TThreadSafeContainer() override;

  // Fails an assertion while no storage is set.
  TAbstractContainer* Container() override;

 protected:
  // Waits for data and then, under the lock, gives the head item and removes it (Remove) or
  // leaves it (for interfaces with addRefOnPeek, adding the caller's reference).
  bool TakeHead(void*& data, std::uint32_t timeOut, TPxaEvent* interrupt, bool remove,
                bool addRefOnPeek);
  // Called under the lock on a container that is not empty.
  virtual void* ExamineHead() = 0;
  virtual void* RemoveHead() = 0;
  // The dispose procedure of a data type; false for a value outside the enumeration.
  static bool DisposeFor(TebDataType dataType, TDisposeDataProc& dispose);
  // Takes a reference on each copied interface item of an owning clone; asserts that a clone
  // does not own pointers or objects that its source owns too.
  static void AdoptClonedItems(const TAbstractContainer& source, bool dataOwner,
                               TebDataType dataType, const std::vector<void*>& items);

  TAbstractContainer* FContainer = nullptr;  // the subclass's storage, not owned here
  TPxaCriticalSection FCritSec;
  TPxaEvent FNotEmpty{true, false};
};

// A FIFO queue of pointers, objects or interfaces.
class TThreadSafeQueue : public TThreadSafeContainer,
                         public virtual IInterfacedQueue,
                         public virtual IPointerQueue {
 public:
  // Raises EQueueError "Unknown Data type" for a data type outside the enumeration.
  TThreadSafeQueue(bool dataOwner, TebDataType dataType);
  // Copies the items of `source` in order. A clone that owns interface items takes a reference
  // on each; a clone that would own pointers or objects that `source` owns too fails an assertion.
  TThreadSafeQueue(TThreadSafeQueue& source, bool dataOwner, TebDataType dataType);
  ~TThreadSafeQueue() override;

  void Empty() override;
  bool IsEmpty() override;
  std::int32_t Count() override;
  bool Peek(void*& data, std::uint32_t timeOut, TPxaEvent* interrupt = nullptr) override;
  bool Pop(void*& data, std::uint32_t timeOut, TPxaEvent* interrupt = nullptr) override;
  bool Put(void* data) override;
  bool Peek(TRef<IInterface>& data, std::uint32_t timeOut, TPxaEvent* interrupt = nullptr) override;
  bool Pop(TRef<IInterface>& data, std::uint32_t timeOut, TPxaEvent* interrupt = nullptr) override;
  bool Put(const TRef<IInterface>& data) override;

 protected:
  void* ExamineHead() override;
  void* RemoveHead() override;
  bool PutOnTail(void* data);
  bool PutOnHead(void* data);

  std::unique_ptr<TDeque> FezDeQueue;
};

// A FIFO queue that can also put at the head.
class TThreadsafeDeQueue : public TThreadSafeQueue,
                           public virtual IInterfacedDeQueue,
                           public virtual IPointerDeQueue {
 public:
  using TThreadSafeQueue::TThreadSafeQueue;
  ~TThreadsafeDeQueue() override;

  void Push(void* data) override;
  void Push(const TRef<IInterface>& data) override;
};

class TThreadSafeListIterator;

// A doubly linked list of pointers, objects or interfaces, plain or sorted.
class TThreadSafeLinkedList : public TThreadSafeContainer,
                              public virtual ISortedInterfacedList,
                              public virtual ISortedObjectList,
                              public virtual ISortedPointerList,
                              public virtual IInterfacedLinkedList,
                              public virtual IObjectList,
                              public virtual IPointerList {
 public:
  // An unsorted list without compare function; set them through Container(). Raises
  // ELinkedListError "Unknown Data type" for a data type outside the enumeration.
  TThreadSafeLinkedList(bool dataOwner, TebDataType dataType);
  // Copies the items of Source: with NewCompare into a list sorted by it, otherwise in Source's
  // order with Source's compare function and sorting. Ownership as for the queue's clone.
  TThreadSafeLinkedList(TThreadSafeLinkedList& source, bool dataOwner, TCompareFunc newCompare,
                        TebDataType dataType);
  // Marks every iterator still registered invalid, then frees the storage.
  ~TThreadSafeLinkedList() override;

  std::int32_t Count() override;
  void Empty() override;
  bool IsEmpty() override;

  bool Peek(void*& data, std::uint32_t timeOut, TPxaEvent* interrupt = nullptr) override;
  bool Pop(void*& data, std::uint32_t timeOut, TPxaEvent* interrupt = nullptr) override;
  bool PutonHeadofList(void* data) override;
  bool PutOnTailofList(void* data) override;
  void InsertSorted(void* data) override;
  bool Remove(void* thisOne, void*& data) override;
  TRef<IPointerIterator> Iterator(TPIteratorType direction) override;

  bool Peek(TObject*& data, std::uint32_t timeOut, TPxaEvent* interrupt = nullptr) override;
  bool Pop(TObject*& data, std::uint32_t timeOut, TPxaEvent* interrupt = nullptr) override;
  bool PutonHeadofList(TObject* data) override;
  bool PutOnTailofList(TObject* data) override;
  void InsertSorted(TObject* data) override;
  bool Remove(TObject* thisOne, TObject*& data) override;
  TRef<IObjectIterator> Iterator(TOIteratorType direction) override;

  bool Peek(TRef<IInterface>& data, std::uint32_t timeOut, TPxaEvent* interrupt = nullptr) override;
  bool Pop(TRef<IInterface>& data, std::uint32_t timeOut, TPxaEvent* interrupt = nullptr) override;
  bool PutonHeadofList(const TRef<IInterface>& data) override;
  bool PutOnTailofList(const TRef<IInterface>& data) override;
  void InsertSorted(const TRef<IInterface>& data) override;
  bool Remove(const TRef<IInterface>& thisOne, TRef<IInterface>& data) override;
  TRef<IInterfaceIterator> Iterator(TIteratorType direction) override;

 protected:
  void* ExamineHead() override;
  void* RemoveHead() override;

 private:
  friend class TThreadSafeListIterator;

  bool PutHead(void* data);
  bool PutTail(void* data);
  bool PutSorted(void* data);
  bool RemoveItem(void* thisOne, void*& data);
  // Removes the item at Cursor (disposing it when asked and the list owns its data); any
  // iterator standing on it moves on in its own direction first.
  void DeleteAt(TListCursor cursor, bool dispose);
  // Called by an inserting iterator: data is now present.
  void ItemAdded();
  void ItemRemoved();
  void Register(TThreadSafeListIterator* iterator);
  void Unregister(TThreadSafeListIterator* iterator);
  TThreadSafeListIterator* NewIterator(bool forward);

  std::unique_ptr<TebDList> FezList;
  std::vector<TThreadSafeListIterator*> FIteratorList;  // registered iterators, not owned
};

// An iterator over a TThreadSafeLinkedList; the descendants give the direction.
class TThreadSafeListIterator : public TebInterfacedObject,
                                public virtual IInterfaceIterator,
                                public virtual IObjectIterator,
                                public virtual IPointerIterator {
 public:
  // Takes the list's lock, registers with the list and stands on the first item of its
  // direction.
  explicit TThreadSafeListIterator(TThreadSafeLinkedList& list);
  ~TThreadSafeListIterator() override;

  void First() override;
  void Next() override;
  bool IsDone() override;
  void ReleaseIterator() override;

  void* CurrentPointer() override;
  TObject* CurrentObject() override;
  TRef<IInterface> CurrentInterface() override;

  void Delete() override;
  void DeleteInterface() override;

  void InsertBefore(void* data) override;
  void InsertAfter(void* data) override;
  void InsertBefore(TObject* data) override;
  void InsertAfter(TObject* data) override;
  void InsertBefore(const TRef<IInterface>& data) override;
  void InsertAfter(const TRef<IInterface>& data) override;

 protected:
  // Positions in the iterator's direction.
  virtual TListCursor StartPosition() const = 0;
  virtual TListCursor Following(TListCursor cursor) const = 0;
  // Inserts next to the cursor: before it (Before) or after it, in the direction of iteration.
  virtual void InsertNextTo(bool before, void* data) = 0;
  // Continues construction once the direction is known.
  void Start();

  void CheckValid() const;
  bool AtEnd() const;

  bool FisDone = false;
  bool FListInvalid = false;
  TThreadSafeLinkedList* FList;  // not counted
  TebDList* FezList;
  TListCursor FCursor = nullptr;

 private:
  friend class TThreadSafeLinkedList;
  void Insert(bool before, void* data);
  // Moves off the item at Cursor when the list deletes it.
  void ItemDeleted(TListCursor cursor);
  void ListEmptied();
  void ListDestroyed();
};

// Head to tail.
class TListForwardIterator : public TThreadSafeListIterator {
 public:
  explicit TListForwardIterator(TThreadSafeLinkedList& list);
  ~TListForwardIterator() override;

 protected:
  TListCursor StartPosition() const override;
  TListCursor Following(TListCursor cursor) const override;
  void InsertNextTo(bool before, void* data) override;
};

// Tail to head.
class TListbackwardsIterator : public TThreadSafeListIterator {
 public:
  explicit TListbackwardsIterator(TThreadSafeLinkedList& list);
  ~TListbackwardsIterator() override;

 protected:
  TListCursor StartPosition() const override;
  TListCursor Following(TListCursor cursor) const override;
  void InsertNextTo(bool before, void* data) override;
};

// The factory behind StructureFactory().
class TStructureFactory : public TebInterfacedObject, public virtual IStructureFactory {
 public:
  TRef<IPointerList> PointerList(bool dataOwner, TDisposeDataProc disposeProcedure) override;
  TRef<IObjectList> ObjectList(bool dataOwner) override;
  TRef<IInterfacedLinkedList> InterfaceList() override;
  TRef<ISortedPointerList> SortedPointerList(TCompareFunc compareFunction, bool dataOwner,
                                             TDisposeDataProc disposeProcedure) override;
  TRef<ISortedInterfacedList> SortedInterfacedlist(TCompareFunc compareFunction) override;
  TRef<ISortedObjectList> SortedObjectList(TCompareFunc compareFunction, bool dataOwner) override;
  TRef<IPointerQueue> PointerQueue(bool dataOwner, TDisposeDataProc disposeProcedure) override;
  TRef<IInterfacedDeQueue> InterfacedDeQueue() override;
  TRef<IInterfacedQueue> InterfacedQueue() override;
};

}  // namespace halyard
