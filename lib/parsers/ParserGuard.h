// Keeps a thread from starting a parse while it is already inside one. Threads do not wait for
// each other: each may hold the guard at the same time.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ebInterface.h"
#include "core/ebPxaSync.h"

namespace halyard {

inline constexpr const char* kParsingRecursion = "Parsing recursion is not allowed";
inline constexpr const char* kNoParserLock = "You do not have a lock on Parser!";

class IParserGuard : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{88D56B53-DDC4-4CEB-8B04-046680E5710A}";
  // Raises Exception "Parsing recursion is not allowed" when the calling thread holds the guard.
  virtual void Enter() = 0;
  // Raises Exception "You do not have a lock on Parser!" when the calling thread does not.
  virtual void Leave() = 0;
};

class TParserGuard : public TebInterfacedObject, public virtual IParserGuard {
 public:
  void Enter() override;
  void Leave() override;
  // The threads holding the guard.
  std::vector<std::uint32_t> ThreadIds();

 private:
  std::vector<std::uint32_t> FThreadIds;
  TPxaCriticalSection FLock;
};

// The process-wide guard, made on first use.
TRef<IParserGuard> ParserGuard();

}  // namespace halyard
