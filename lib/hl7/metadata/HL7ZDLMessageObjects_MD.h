// Field paths of the server directory segment ZDL (165 paths; index 400, "Default_Tunnel_XCN",
// is the display of the default XCN for tunnel messages).
#pragma once

#include "hl7/HL7ZDLMetadataGen.h"
#include "hl7/metadata/HL7SegmentMetadata.h"

namespace halyard {

class TZDLMetaData : public TCatalogueMetadata<IZDL> {
 public:
  static constexpr int kDefaultTunnelXCN = 400;

  explicit TZDLMetaData(IHL7MetadataModel* editingModel);

  TRef<IZDL> GetZDL() const { return Segment(); }

 protected:
  TRef<IInterface> ReadSpecial(IZDL& segment, int index) override;
  void WriteSpecial(IZDL& segment, int index, const TRef<IInterface>& value) override;
};

}  // namespace halyard
