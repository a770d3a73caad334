// An editing model for the data tables to write into: its observations and medication list held
// as plain segments, read back as text.
#pragma once

#include <string>
#include <vector>

#include "convert/EditingModelOBXTargetIntf.h"
#include "core/ebInterfaceBase.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/Medications.h"

namespace halyard {

class TFakeOBXTarget : public TebInterfacedObject, public virtual IEditingModelOBXTarget {
 public:
  TRef<IOBX> AddOBX() override {
    FOBXList.push_back(Supports<IOBX>(THL7ComboBase::NewSegment("OBX")));
    return FOBXList.back();
  }
  TRef<IOBX> GetOBX(std::int32_t index) override {
    if (index == GetOBX_Count()) return AddOBX();
    return FOBXList.at(static_cast<std::size_t>(index));
  }
  std::int32_t GetOBX_Count() override { return static_cast<std::int32_t>(FOBXList.size()); }
  TRef<IMOMedications> GetMedication() override { return FMedications; }

  // The observations' segment texts, each followed by CR.
  std::string OBXText() const {
    std::string text;
    for (const TRef<IOBX>& obx : FOBXList) {
      text += Supports<IHL7Segment>(obx)->GetSegmentString() + "\r";
    }
    return text;
  }

 private:
  std::vector<TRef<IOBX>> FOBXList;
  TRef<IMOMedications> FMedications = MakeRef<TebMedications>();
};

}  // namespace halyard
