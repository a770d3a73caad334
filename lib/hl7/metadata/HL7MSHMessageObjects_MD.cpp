#include "hl7/metadata/HL7MSHMessageObjects_MD.h"

namespace halyard {

TMSHMetaData::TMSHMetaData(IHL7MetadataModel* editingModel)
    : TCatalogueMetadata(editingModel, "MSH", kMSHMetadataPaths, kMSHMetadataPathCount,
                         ReadMSHMetadataPath, WriteMSHMetadataPath) {}

}  // namespace halyard
