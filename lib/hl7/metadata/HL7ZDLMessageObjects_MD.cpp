#include "hl7/metadata/HL7ZDLMessageObjects_MD.h"

#include "hl7/types/HL7Contrns.h"
#include "hl7/util/HL7UtilValues.h"

namespace halyard {

TZDLMetaData::TZDLMetaData(IHL7MetadataModel* editingModel)
    : TCatalogueMetadata(editingModel, "ZDL", kZDLMetadataPaths, kZDLMetadataPathCount,
                         ReadZDLMetadataPath, WriteZDLMetadataPath) {}

TRef<IInterface> TZDLMetaData::ReadSpecial(IZDL& segment, int index) {
  if (index != kDefaultTunnelXCN) return nullptr;
  // Prefix, given name, family name as stored and the upper-cased ID number in parentheses.
  TRef<IHL7XCN> xcn = segment.GetDefault_XCN_For_Tunnel_Messages();
  return MetadataText(xcn ? XCNToDisplayText(xcn, false, true, false, false, false) : "");
}

void TZDLMetaData::WriteSpecial(IZDL& segment, int index, const TRef<IInterface>& value) {
  if (index != kDefaultTunnelXCN) return;
  // Only clearing is possible through the display: an empty text empties the default XCN, any
  // other text changes nothing.
  if (MetadataTextOf(value).empty())
    segment.SetDefault_XCN_For_Tunnel_Messages(MakeRef<TDefaultXCN>());
}

}  // namespace halyard
