// Field paths of the common order ORC (206 paths, index 132 unused), read and written. Two writes
// copy a whole field: "dtHL7PL:Enterers_Location.Facility" the enterer's location (ORC-13) from an
// IHL7PL, "dtHL7CQ:Quantity.Quantity.Units" the quantity of ORC-7 from an IHL7CQ.
#pragma once

#include "hl7/HL7ORCMetadataGen.h"
#include "hl7/metadata/HL7SegmentMetadata.h"

namespace halyard {

class TORCMetaData : public TCatalogueMetadata<IORC> {
 public:
  static constexpr int kEnterersLocationFacility = 54;
  static constexpr int kQuantityUnits = 182;

  explicit TORCMetaData(IHL7MetadataModel* editingModel);

  TRef<IORC> GetORC() const { return Segment(); }

 protected:
  void WriteSpecial(IORC& segment, int index, const TRef<IInterface>& value) override;
};

}  // namespace halyard
