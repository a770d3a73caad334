/*
 * Binds the generated PV1 path table and its read and write dispatch to TCatalogueMetadata.
 */
#include "hl7/metadata/HL7PV1MessageObjects_MD.h"

namespace halyard {

TPV1MetaData::TPV1MetaData(IHL7MetadataModel* editingModel)
    : TCatalogueMetadata(editingModel, "PV1", kPV1MetadataPaths, kPV1MetadataPathCount,
                         ReadPV1MetadataPath, WritePV1MetadataPath) {}

}  // namespace halyard
