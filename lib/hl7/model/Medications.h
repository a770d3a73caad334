// The medication list held as plain segments, each in a message of its own; the clinical history
// builds its own lists on it.
#pragma once

#include <vector>

#include "core/ebInterfaceBase.h"
#include "hl7/model/MedicationsIntf.h"

namespace halyard {

class TebMedication : public TebInterfacedObject, public virtual IMOMedication {
 public:
  TebMedication();

  TRef<IORC> GetORC() override { return FORC; }
  TRef<IRXO> GetRXO() override { return FRXO; }
  TRef<IRXR> GetRXR() override;
  // A negative index raises EAssertionFailed.
  void SetRXRIndex(std::int32_t index) override;

 private:
  TRef<IORC> FORC;
  TRef<IRXO> FRXO;
  std::vector<TRef<IRXR>> FRXRList;
  std::size_t FRXRIndex = 0;
};

class TebMedications : public TebInterfacedObject, public virtual IMOMedications {
 public:
  TRef<IMOMedication> Add() override;
  void Clear() override { FItems.clear(); }
  std::int32_t Count() override { return static_cast<std::int32_t>(FItems.size()); }
  // An index outside the list raises EAssertionFailed.
  TRef<IMOMedication> GetItem(std::int32_t index) override;

 private:
  std::vector<TRef<IMOMedication>> FItems;
};

}  // namespace halyard
