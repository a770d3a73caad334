// The interfaces of the blocking, lock-protected containers (FIFO queues, double-ended queues,
// plain and sorted linked lists of pointers, objects or interfaces, and their locking iterators),
// and StructureFactory(), which makes them.
#pragma once

#include <cstdint>

#include "collections/ebContainerStorage.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

class TPxaEvent;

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

}  // namespace halyard
