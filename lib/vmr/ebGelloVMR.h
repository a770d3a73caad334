// The record factory of rules over one patient: TOCLModel hands HL7 v2 messages (ER7 text, a
// parsed translator or a PID) to the HL7 v2 to VMR conversion. RegisterVMR installs it as the
// patient model the editing model reads archetype values from.
#pragma once

#include <string>

#include "hl7/IPIDGen.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"

namespace halyard {
class THL7MsgTranslator;
}  // namespace halyard

namespace halyard::HL7_v2_VMR_V1::ebGelloVMR {

// A record of the package; in GELLO a SinglePatient.
class TOCLModel : public TSinglePatient {
 public:
  // The records these answer are TSinglePatient objects, whichever TOCLModel the call names.
  // From ER7 text (one message or a batch), loaded on its first use.
  static TRef<ISinglePatient> CreateFromHL7Data(const std::string& HL7Data);
  // Filled at once from the translator.
  static TRef<ISinglePatient> CreateFromHL7Translator(THL7MsgTranslator& HL7translator);
  // The PID's demographics, loaded on the record's first use.
  static TRef<ISinglePatient> CreateFromPID(const TRef<IPID>& APID);
};

}  // namespace halyard::HL7_v2_VMR_V1::ebGelloVMR

namespace halyard::HL7_v2_VMR_V1 {

// Makes the editing model's patient model of a message (SetSinglePatientFactory) the record
// CreateFromHL7Data answers, and gives archetype rules their access to observations and new
// records (SetArchetypeRecordAccess). The package "HL7_v2_VMR_V1" must be registered before a record
// with an archetype tree is read.
void RegisterVMR();

}  // namespace halyard::HL7_v2_VMR_V1
