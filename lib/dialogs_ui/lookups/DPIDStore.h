// The store of the chosen patient: one PID segment in a message of its own.
#pragma once

#include <memory>

#include "core/ebInterface.h"

namespace halyard {

class IPID;
class THL7ComboBase;

inline constexpr const char* kPIDStoreNotOnePID = "The PID store holds no single PID segment";

class TdmPIDStore {
 public:
  TdmPIDStore();
  ~TdmPIDStore();

  // Requires exactly one segment, a PID; otherwise an assertion failure.
  TRef<IPID> PID();
  // Replaces the content with a copy of `pid` as the only segment.
  void SetPID(const TRef<IPID>& pid);
  void Clear();

 private:
  std::unique_ptr<THL7ComboBase> FMessage;
};

}  // namespace halyard
