// The interface of a patient's pregnancy history: four counts, each -1 (unknown) or 0 or more.
#pragma once

#include <cstdint>

#include "core/ebInterfaceBase.h"

namespace halyard {

class IObstetricHistory : public virtual IInterface {
 public:
  virtual std::int32_t GetGravida() = 0;
  virtual std::int32_t GetMiscarriages() = 0;
  virtual std::int32_t GetParity() = 0;
  virtual std::int32_t GetTerminations() = 0;
  // All four counts are unknown.
  virtual bool GetUndefined() = 0;
  // A count below -1 is stored as -1.
  virtual void SetGravida(std::int32_t value) = 0;
  virtual void SetMiscarriages(std::int32_t value) = 0;
  virtual void SetParity(std::int32_t value) = 0;
  virtual void SetTerminations(std::int32_t value) = 0;
};

}  // namespace halyard
