// A patient's pregnancy history: gravida, parity, miscarriages and terminations.
#pragma once

#include <cstdint>

#include "history/model/ObstetricsIntf.h"

namespace halyard {

// The count that stands for "unknown".
inline constexpr std::int32_t kObstetricCountUnknown = -1;

// New: every count unknown.
class TObstetricHistory : public TebInterfacedObject, public virtual IObstetricHistory {
 public:
  std::int32_t GetGravida() override { return FGravida; }
  std::int32_t GetMiscarriages() override { return FMiscarriages; }
  std::int32_t GetParity() override { return FParity; }
  std::int32_t GetTerminations() override { return FTerminations; }
  bool GetUndefined() override;
  void SetGravida(std::int32_t value) override;
  void SetMiscarriages(std::int32_t value) override;
  void SetParity(std::int32_t value) override;
  void SetTerminations(std::int32_t value) override;
  bool Undefined() { return GetUndefined(); }

 private:
  std::int32_t FGravida = kObstetricCountUnknown;
  std::int32_t FMiscarriages = kObstetricCountUnknown;
  std::int32_t FParity = kObstetricCountUnknown;
  std::int32_t FTerminations = kObstetricCountUnknown;
};

}  // namespace halyard
