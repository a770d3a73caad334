/*
 * Keeps a list of the threads now inside a parse and refuses a second entry by the same one. Enter
 * adds the calling thread's id and Leave removes it, both under one critical section, so an id
 * stands in the list at most once and each Enter needs its own Leave on the same thread.
 */
#include "parsers/ParserGuard.h"

#include <algorithm>

#include "core/Exception.h"
#include "core/Thread.h"

namespace halyard {

namespace {

// Holds the critical section for one look-up and change of the list.
struct TSectionLock {
  explicit TSectionLock(TPxaCriticalSection& section) : FSection(section) { FSection.Enter(); }
  ~TSectionLock() { FSection.Leave(); }
  TPxaCriticalSection& FSection;
};

}  // namespace

void TParserGuard::Enter() {
  std::uint32_t id = CurrentThreadId();
  TSectionLock lock(FLock);
  if (std::find(FThreadIds.begin(), FThreadIds.end(), id) != FThreadIds.end()) throw Exception(kParsingRecursion);
  FThreadIds.push_back(id);
}

void TParserGuard::Leave() {
  std::uint32_t id = CurrentThreadId();
  TSectionLock lock(FLock);
  auto found = std::find(FThreadIds.begin(), FThreadIds.end(), id);
  if (found == FThreadIds.end()) throw Exception(kNoParserLock);
  FThreadIds.erase(found);
}

std::vector<std::uint32_t> TParserGuard::ThreadIds() {
  TSectionLock lock(FLock);
  return FThreadIds;
}

TRef<IParserGuard> ParserGuard() {
  static TebCreationLock creationLock;
  static std::atomic<IParserGuard*> guard{nullptr};
  // The process-wide guard lives until the process ends; its one reference is never dropped.
  IParserGuard* current = guard.load(std::memory_order_acquire);
  if (!current) {
    TCreationLockGuard lock(creationLock);
    current = guard.load(std::memory_order_acquire);
    if (!current) {
      TRef<TParserGuard> made = MakeRef<TParserGuard>();
      current = made.get();
      // This reference outlasts the one in made, which is given up at the end of the block. The
      // release store comes last so that a thread loading the pointer without the lock sees a
      // finished object.
      current->_AddRef();
      guard.store(current, std::memory_order_release);
    }
  }
  return TRef<IParserGuard>(current);
}

}  // namespace halyard
