// Blocking, lock-protected containers behind reference-counted interfaces: FIFO queues,
// double-ended queues and doubly linked lists (plain or sorted) of raw pointers, objects or
// interfaces, with locking iterators. Clients get them from StructureFactory().
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "collections/CollectionsExceptions.h"
#include "collections/ebContainerStorage.h"
#include "core/ebInterface.h"
#include "core/ebKernelObjects.h"
#include "core/ebPxaLinkedList.h"
#include "core/ebPxaSync.h"

namespace halyard {

// What a container holds, which decides how it disposes of items it owns: pointers are left
// alone, objects are deleted, interfaces lose one reference.
enum class TebDataType { dtPointer, dtObject, dtInterface };

// Iterator directions, one enumeration per item kind so that Iterator picks the iterator type.
enum class TPIteratorType { itPForward, itPBackward };
enum class TOIteratorType { itOForward, itOBackward };
enum class TIteratorType { itForward, itBackward };

// Waiting operations (Peek, Pop) wait up to `timeOut` milliseconds (INFINITE allowed) for data;
// a signalled `interrupt` event ends the wait at once, even when data is there. They return false,
// with the out value null, on time-out or interrupt. Pop hands the item over to the caller; Peek
// leaves it in the container. For interface items the container holds one reference per item:
// Pop hands that reference over, Peek gives the caller one of its own.

// Gives access to a container's element storage.
class IebContainer : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{01B9B482-2BE0-4431-B26D-4085F3B65B50}";
  virtual TAbstractContainer* Container() = 0;
};

// A FIFO queue of interfaces.
class IInterfacedQueue : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{B7976418-080A-48C2-A960-128E64E61B92}";
  virtual void Empty() = 0;
  virtual bool IsEmpty() = 0;
  virtual bool Peek(TRef<IInterface>& data, std::uint32_t timeOut,
                    TPxaEvent* interrupt = nullptr) = 0;
  virtual bool Pop(TRef<IInterface>& data, std::uint32_t timeOut,
                   TPxaEvent* interrupt = nullptr) = 0;
  // Appends; false for null. An object that does not count references fails an assertion.
  virtual bool Put(const TRef<IInterface>& data) = 0;
  virtual std::int32_t Count() = 0;
};

// A queue of interfaces that can also put an item at the head.
class IInterfacedDeQueue : public virtual IInterfacedQueue {
 public:
  static constexpr const char* kGuid = "{CE3D445C-7D15-4F05-9A26-241A6B89E161}";
  // Puts at the head, so the item comes out first. Null is ignored.
  virtual void Push(const TRef<IInterface>& data) = 0;
};

// A FIFO queue of raw pointers.
class IPointerQueue : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{460B2823-5E1F-4E7E-9194-1D5C462E73B0}";
  virtual void Empty() = 0;
  virtual bool IsEmpty() = 0;
  virtual bool Peek(void*& data, std::uint32_t timeOut, TPxaEvent* interrupt = nullptr) = 0;
  virtual bool Pop(void*& data, std::uint32_t timeOut, TPxaEvent* interrupt = nullptr) = 0;
  virtual bool Put(void* data) = 0;
  virtual std::int32_t Count() = 0;
};

// A queue of raw pointers that can also put an item at the head.
class IPointerDeQueue : public virtual IPointerQueue {
 public:
  static constexpr const char* kGuid = "{E9F009E8-79F7-40B7-94EB-39957C5EA8AF}";
  virtual void Push(void* data) = 0;
};

class IPointerIterator;
class IObjectIterator;
class IInterfaceIterator;

// Shared by the pointer lists. Remove searches with the list's compare function and hands the
// stored item over; it returns false at once when the list is empty.
class ISortedPointerList : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{9FA04478-552C-49AA-98D4-D772B81EDCB2}";
  virtual std::int32_t Count() = 0;
  virtual void Empty() = 0;
  virtual void InsertSorted(void* data) = 0;
  virtual bool IsEmpty() = 0;
  virtual TRef<IPointerIterator> Iterator(TPIteratorType direction) = 0;
  virtual bool Peek(void*& data, std::uint32_t timeOut, TPxaEvent* interrupt = nullptr) = 0;
  virtual bool Pop(void*& data, std::uint32_t timeOut, TPxaEvent* interrupt = nullptr) = 0;
  virtual bool Remove(void* thisOne, void*& data) = 0;
};

// A list of raw pointers.
class IPointerList : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{D19AF48C-1C56-4BBF-B41C-1EEE622AD788}";
  virtual std::int32_t Count() = 0;
  virtual void Empty() = 0;
  virtual void InsertSorted(void* data) = 0;
  virtual bool IsEmpty() = 0;
  virtual TRef<IPointerIterator> Iterator(TPIteratorType direction) = 0;
  virtual bool Peek(void*& data, std::uint32_t timeOut, TPxaEvent* interrupt = nullptr) = 0;
  virtual bool Pop(void*& data, std::uint32_t timeOut, TPxaEvent* interrupt = nullptr) = 0;
  virtual bool PutonHeadofList(void* data) = 0;
  virtual bool PutOnTailofList(void* data) = 0;
  virtual bool Remove(void* thisOne, void*& data) = 0;
};

// A list of objects.
class IObjectList : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{154F2C52-CA5F-4097-9D39-2EFB84DB522B}";
  virtual std::int32_t Count() = 0;
  virtual void Empty() = 0;
  virtual bool IsEmpty() = 0;
  virtual bool Peek(TObject*& data, std::uint32_t timeOut, TPxaEvent* interrupt = nullptr) = 0;
  virtual bool Pop(TObject*& data, std::uint32_t timeOut, TPxaEvent* interrupt = nullptr) = 0;
  virtual bool PutonHeadofList(TObject* data) = 0;
  virtual bool PutOnTailofList(TObject* data) = 0;
  virtual bool Remove(TObject* thisOne, TObject*& data) = 0;
  virtual TRef<IObjectIterator> Iterator(TOIteratorType direction) = 0;
};

// A sorted list of objects.
class ISortedObjectList : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{F38947BD-6DB7-4E2F-90D9-DC32E84D270C}";
  virtual std::int32_t Count() = 0;
  virtual void Empty() = 0;
  virtual bool IsEmpty() = 0;
  virtual TRef<IObjectIterator> Iterator(TOIteratorType direction) = 0;
  virtual bool Peek(TObject*& data, std::uint32_t timeOut, TPxaEvent* interrupt = nullptr) = 0;
  virtual bool Pop(TObject*& data, std::uint32_t timeOut, TPxaEvent* interrupt = nullptr) = 0;
  virtual bool Remove(TObject* thisOne, TObject*& data) = 0;
  virtual void InsertSorted(TObject* data) = 0;
};

// A list of interfaces. The compare function of an interface list is given IInterface pointers.
class IInterfacedLinkedList : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{C3826455-DED2-4867-90AB-0A4A72A7AC5E}";
  virtual std::int32_t Count() = 0;
  virtual void Empty() = 0;
  virtual bool IsEmpty() = 0;
  virtual TRef<IInterfaceIterator> Iterator(TIteratorType direction) = 0;
  virtual bool Peek(TRef<IInterface>& data, std::uint32_t timeOut,
                    TPxaEvent* interrupt = nullptr) = 0;
  virtual bool Pop(TRef<IInterface>& data, std::uint32_t timeOut,
                   TPxaEvent* interrupt = nullptr) = 0;
  // Both return false for null.
  virtual bool PutonHeadofList(const TRef<IInterface>& data) = 0;
  virtual bool PutOnTailofList(const TRef<IInterface>& data) = 0;
  virtual bool Remove(const TRef<IInterface>& thisOne, TRef<IInterface>& data) = 0;
};

// A sorted list of interfaces.
class ISortedInterfacedList : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{1F9E87E6-806C-4653-A64B-461FD76F4424}";
  virtual std::int32_t Count() = 0;
  virtual void Empty() = 0;
  virtual bool IsEmpty() = 0;
  virtual TRef<IInterfaceIterator> Iterator(TIteratorType direction) = 0;
  virtual bool Peek(TRef<IInterface>& data, std::uint32_t timeOut,
                    TPxaEvent* interrupt = nullptr) = 0;
  virtual bool Pop(TRef<IInterface>& data, std::uint32_t timeOut,
                   TPxaEvent* interrupt = nullptr) = 0;
  virtual bool Remove(const TRef<IInterface>& thisOne, TRef<IInterface>& data) = 0;
  // Null is ignored.
  virtual void InsertSorted(const TRef<IInterface>& data) = 0;
};

// Iterators hold their list's lock from creation until ReleaseIterator (or their destruction),
// and must be released on the thread that made them. After the list is destroyed every operation
// raises EIteratorError "Data No Longer Exists". Inserts go before or after the current item in
// the direction of iteration; Delete moves on to the next item and removes the one that was
// current, disposing it when the list owns its data, and raises "No Item Selected" at an end.
class IPointerIterator : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{C66AFBC4-81C8-4C17-B5A9-6229D7B64165}";
  virtual void* CurrentPointer() = 0;
  virtual void First() = 0;
  virtual bool IsDone() = 0;
  virtual void Next() = 0;
  virtual void Delete() = 0;
  virtual void InsertAfter(void* data) = 0;
  virtual void InsertBefore(void* data) = 0;
  virtual void ReleaseIterator() = 0;
};

class IObjectIterator : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{599FFA01-D28F-4F4A-841E-7649E0C91798}";
  virtual TObject* CurrentObject() = 0;
  virtual void Delete() = 0;
  virtual void First() = 0;
  virtual void InsertAfter(TObject* data) = 0;
  virtual void InsertBefore(TObject* data) = 0;
  virtual bool IsDone() = 0;
  virtual void Next() = 0;
  virtual void ReleaseIterator() = 0;
};

class IInterfaceIterator : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{291D0528-B128-4982-BB9B-F636792AACF7}";
  virtual TRef<IInterface> CurrentInterface() = 0;
  virtual void DeleteInterface() = 0;
  virtual void First() = 0;
  // Null is ignored.
  virtual void InsertAfter(const TRef<IInterface>& data) = 0;
  virtual void InsertBefore(const TRef<IInterface>& data) = 0;
  virtual bool IsDone() = 0;
  virtual void Next() = 0;
  virtual void ReleaseIterator() = 0;
};

// Makes the containers.
class IStructureFactory : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{5931FFB8-B3C5-440B-90C2-7BA01382BE0A}";
  // A data owner needs a dispose procedure (ELinkedListError otherwise).
  virtual TRef<IPointerList> PointerList(bool dataOwner, TDisposeDataProc disposeProcedure) = 0;
  // An owner deletes its objects.
  virtual TRef<IObjectList> ObjectList(bool dataOwner) = 0;
  // Always owns its references.
  virtual TRef<IInterfacedLinkedList> InterfaceList() = 0;
  // A sorted list needs a compare function (assertion otherwise).
  virtual TRef<ISortedPointerList> SortedPointerList(TCompareFunc compareFunction, bool dataOwner,
                                                     TDisposeDataProc disposeProcedure) = 0;
  virtual TRef<ISortedInterfacedList> SortedInterfacedlist(TCompareFunc compareFunction) = 0;
  virtual TRef<ISortedObjectList> SortedObjectList(TCompareFunc compareFunction,
                                                   bool dataOwner) = 0;
  // A data owner needs a dispose procedure (EQueueError otherwise).
  virtual TRef<IPointerQueue> PointerQueue(bool dataOwner, TDisposeDataProc disposeProcedure) = 0;
  virtual TRef<IInterfacedDeQueue> InterfacedDeQueue() = 0;
  virtual TRef<IInterfacedQueue> InterfacedQueue() = 0;
};

// A new factory.
TRef<IStructureFactory> StructureFactory();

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
