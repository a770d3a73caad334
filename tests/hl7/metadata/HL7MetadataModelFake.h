// An editing model for the segment metadata tests: the edited message is a THL7ComboBase loaded
// from ER7 text (the segment classes registered); the first segment of a name is the one the
// metadata reads and writes.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"
#include "hl7/RegisterHL7.h"
#include "hl7/metadata/HL7EditingModelIntf.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"

namespace halyard {

class TFakeMetadataModel : public TebInterfacedObject, public virtual IHL7MetadataModel {
 public:
  explicit TFakeMetadataModel(const std::string& er7 = {}) {
    static const bool registered = (RegisterHL7(), true);
    (void)registered;
    if (!er7.empty()) Combo.LoadFromString(er7);
  }

  TRef<IInterface> MetadataSegment(const std::string& segmentName) override {
    ++SegmentRequests;
    THL7MsgTranslator& translator = Combo.HL7Decoder();
    for (std::int32_t index = 0; index < translator.GetCount(); ++index) {
      if (translator.GetSegmentName(index) != segmentName) continue;
      return GivesNoObject ? nullptr : translator.GetSegment(index);
    }
    RaiseSegmentNotPresent(segmentName);
  }
  TRef<IInterface> EHRPastHistory() override { return nullptr; }

  // The message text, segments separated by CR.
  std::string Text() const { return Combo.AsString(); }

  THL7ComboBase Combo;
  // The message holds the segment but the model gives no object for it.
  bool GivesNoObject = false;
  int SegmentRequests = 0;
};

}  // namespace halyard
