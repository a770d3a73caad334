// The AL1 segments of one outgoing message or of one allergy check, held in a private container,
// with a cursor.
#pragma once

#include <memory>

#include "core/ebInterfaceBase.h"
#include "hl7/model/MedicationsIntf.h"

namespace halyard {

class THL7ComboBase;

class TebAllergies : public TebInterfacedObject, public virtual IQDAllergies {
 public:
  // No segment; the cursor at -1.
  TebAllergies();
  ~TebAllergies() override;

  TRef<IAL1> GetAL1() override;
  void AddAL1(const TRef<IAL1>& al1) override;
  std::int32_t AL1Count() override;
  void Clear() override;
  void DeleteAllergy(std::int32_t index) override;
  std::int32_t GetAL1Index() override { return FAL1Index; }
  void SetAL1Index(std::int32_t value) override;
  void WriteToMessage(THL7Translator& translator) override;

 private:
  std::int32_t FAL1Index = -1;
  std::unique_ptr<THL7ComboBase> FCombo;
};

}  // namespace halyard
