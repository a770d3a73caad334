// What a data table needs of the editing model it writes into: the model's observations and its
// medication list. The HL7 editing model implements it.
#pragma once

#include <cstdint>

#include "core/ebInterface.h"

namespace halyard {

class IOBX;
class IMOMedications;

class IEditingModelOBXTarget : public virtual IInterface {
 public:
  // A new OBX at the end of the model's observations.
  virtual TRef<IOBX> AddOBX() = 0;
  // The OBX at `index`; with `index` equal to GetOBX_Count, a new one at the end.
  virtual TRef<IOBX> GetOBX(std::int32_t index) = 0;
  virtual std::int32_t GetOBX_Count() = 0;
  virtual TRef<IMOMedications> GetMedication() = 0;
};

}  // namespace halyard
