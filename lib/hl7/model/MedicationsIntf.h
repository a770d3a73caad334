// A patient's medication list as the clinical history keeps it: each medication an order (ORC),
// its pharmacy order (RXO) and its route segments (RXR); and the patient's allergy list.
#pragma once

#include <cstdint>

#include "core/ebInterface.h"

namespace halyard {

class IORC;
class IRXO;
class IRXR;
class THL7Translator;

// One medication and its segments; the route segment given is the one last selected.
class IMOMedication : public virtual IInterface {
 public:
  virtual TRef<IORC> GetORC() = 0;
  virtual TRef<IRXO> GetRXO() = 0;
  virtual TRef<IRXR> GetRXR() = 0;
  // Selects the route segment at `index` (0 the first), made when it does not exist yet.
  virtual void SetRXRIndex(std::int32_t index) = 0;
};

// The medications in list order.
class IMOMedications : public virtual IInterface {
 public:
  // A new medication at the end of the list.
  virtual TRef<IMOMedication> Add() = 0;
  virtual void Clear() = 0;
  virtual std::int32_t Count() = 0;
  virtual TRef<IMOMedication> GetItem(std::int32_t index) = 0;
};

// The patient's allergies as the clinical history keeps them.
class IQDAllergies : public virtual IInterface {
 public:
  // Appends one AL1 segment per allergy, in list order, to the translator's message.
  virtual void WriteToMessage(THL7Translator& translator) = 0;
};

}  // namespace halyard
