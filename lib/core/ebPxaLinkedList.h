// A locked linked list of untyped pointers whose readers wait for data, and the first-in
// first-out queue over it.
#pragma once

#include <cstdint>
#include <functional>

#include "core/ebException.h"
#include "core/ebPxaSync.h"

namespace halyard {

// A node of the linked list; a new node is linked to itself.
class TPxaLinkedListBaseNode : public TObject {
 public:
  TPxaLinkedListBaseNode() : FNext(this), FPrevious(this) {}
  virtual void* GetData() const = 0;
  virtual void SetData(void* data) = 0;

  TPxaLinkedListBaseNode* FNext;
  TPxaLinkedListBaseNode* FPrevious;
};

// The sentinel of a list: raises ELinkedListError "Should not happen on sentinal node".
class TPxaSentinalNode : public TPxaLinkedListBaseNode {
 public:
  void* GetData() const override;
  void SetData(void* data) override;
};

// A node with a data pointer that the list neither owns nor frees.
class TPxaDataNode : public TPxaLinkedListBaseNode {
 public:
  void* GetData() const override { return FData; }
  void SetData(void* data) override { FData = data; }

 private:
  void* FData = nullptr;
};

// The comparison Remove uses: does the node's data match what the caller looks for.
using TPxaListEquals = std::function<bool(void* thisOne, void* nodeData)>;

// A locked doubly linked list of untyped pointers whose readers wait for data with a time-out
// and an optional interrupt event. Nodes are recycled through a spare list. Destroy it only when
// no reader is waiting; data still in it is dropped, not freed.
class TPxaLinkedList : public TObject {
 public:
  TPxaLinkedList();
  ~TPxaLinkedList() override;
  TPxaLinkedList(const TPxaLinkedList&) = delete;
  TPxaLinkedList& operator=(const TPxaLinkedList&) = delete;

  bool PutonHeadofList(void* data);
  bool PutonTailofList(void* data);
  // Waits up to `timeout` ms (INFINITE allowed) for data. A signal of `interrupt` ends the wait
  // (it wins over data, being the first handle of the wait). True with `data` set, or false with
  // `data` untouched. Several readers may wait at once: one that wakes to find the list emptied
  // by another waits again for the rest of its time.
  bool GetFromHeadofList(void*& data, std::uint32_t timeout, TPxaEvent* interrupt = nullptr);
  bool GetFromTailofList(void*& data, std::uint32_t timeout, TPxaEvent* interrupt = nullptr);
  // Removes the first node from the head whose data `equals(thisOne, data)` accepts.
  bool Remove(void* thisOne, const TPxaListEquals& equals, void*& data);
  std::int32_t Count();
  // Nodes made so far, in the data and spare lists together.
  int NodesAllocated() const { return FNodesAllocated; }
  // Readers waiting for data now (for diagnostics and tests).
  std::size_t WaitingReaders() const { return WaitingCount(FNotEmpty.Handle()); }

 private:
  bool Take(bool fromHead, void*& data, std::uint32_t timeout, TPxaEvent* interrupt);
  bool Insert(bool atHead, void* data);
  TPxaLinkedListBaseNode* NewNode();
  void RecycleNode(TPxaLinkedListBaseNode* node);

  TPxaSentinalNode FMasterNode;
  TPxaSentinalNode FFreenode;
  TCriticalSection FCritSec;
  TPxaEvent FNotEmpty{true, false};  // signalled while the list holds data
  std::int32_t Fcount = 0;
  int FNodesAllocated = 0;
};

// A first-in first-out queue over the linked list.
class TPxaQueue : public TObject {
 public:
  bool Put(void* data) { return FList.PutonTailofList(data); }
  bool Get(void*& data, std::uint32_t timeout, TPxaEvent* interrupt = nullptr) {
    return FList.GetFromHeadofList(data, timeout, interrupt);
  }
  std::int32_t Count() { return FList.Count(); }

 private:
  TPxaLinkedList FList;
};

}  // namespace halyard
