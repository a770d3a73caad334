// The clinical-history record ("HL7V2-VMR.v1"): a run of OBX laid out as an archetype tree
// rendered as one block of section tables (complaint, alerts, past illness, procedures, family,
// pregnancy and social history, substance use, exercise and vital signs).
#pragma once

#include <cstdint>

#include "core/ebInterface.h"
#include "html/vmr/RenderArchetypeDataIntf.h"
#include "html/vmr/VMRLayout.h"

namespace halyard {

class THL7V2VMRRenderer : public TebInterfacedObject, public virtual IRenderArchetypeData {
 public:
  // Appends one row whose cell holds the section tables, in the order of their headings, and
  // walks to the end of `obxList`; OBX outside the record are passed over. Reads OBX only.
  void RenderHTML(TXMLNode* parentNode, const TRef<IOBXSequence>& obxList,
                  const TRef<IHTMLDisplayParams>& displayParams, std::int32_t& obxIndex) override;
};

}  // namespace halyard
