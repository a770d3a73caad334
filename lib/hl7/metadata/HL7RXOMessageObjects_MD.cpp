/*
 * Binds the generated RXO path table and its read and write dispatch to TCatalogueMetadata.
 */
#include "hl7/metadata/HL7RXOMessageObjects_MD.h"

namespace halyard {

TRXOMetaData::TRXOMetaData(IHL7MetadataModel* editingModel)
    : TCatalogueMetadata(editingModel, "RXO", kRXOMetadataPaths, kRXOMetadataPathCount,
                         ReadRXOMetadataPath, WriteRXOMetadataPath) {}

}  // namespace halyard
