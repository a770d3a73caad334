#include "hl7/metadata/HL7ORCMessageObjects_MD.h"

namespace halyard {

TORCMetaData::TORCMetaData(IHL7MetadataModel* editingModel)
    : TCatalogueMetadata(editingModel, "ORC", kORCMetadataPaths, kORCMetadataPathCount,
                         ReadORCMetadataPath, WriteORCMetadataPath) {}

void TORCMetaData::WriteSpecial(IORC& segment, int index, const TRef<IInterface>& value) {
  switch (index) {
    case kEnterersLocationFacility:
      segment.setEnterers_Location(MetadataValueAs<IHL7PL>(value));
      break;
    case kQuantityUnits: {
      const TRef<IHL7CQ> quantity = MetadataValueAs<IHL7CQ>(value);
      if (TRef<IHL7TQ> timing = segment.getQuantity()) timing->SetQuantity(quantity);
      break;
    }
    default:
      break;
  }
}

}  // namespace halyard
