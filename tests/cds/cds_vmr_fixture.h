// The fixture of the record format and VMR cache tests: the VMR tests' own (the test framework,
// the HL7 classes, the OCL registry with the ISO 21090 and VMR packages) with the XML writer; and
// small result messages to read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XML/LibxmlXMLIOFactory.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"
#include "vmr/vmr_hl7_fixture.h"

namespace halyard::cdsvmr {

inline std::string ER7(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r";
  return text;
}

// A result for patient `id` named `family`, with one numeric observation coded `code`.
inline std::string ResultMessage(const std::string& control, const std::string& id,
                                 const std::string& family, const std::string& code) {
  return ER7({"MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20250301101500||ORU^R01|" + control + "|P|2.3.1",
              "PID|1||" + id + "^^^HALYARD^MR||" + family + "^Olive^^^^^L||19700101|F",
              "OBR|1||F" + control + "^LAB|" + code + "^Test " + code + "^L|||20250301080000",
              "OBX|1|NM|" + code + "^Test " + code + "^L||6.1|mmol/L"});
}

// The VMR tests' fixture with the XML writer the record files need.
class CdsVmrTest : public HL7_v2_VMR_V1::test::VmrHL7Test {
 protected:
  void SetUp() override {
    VmrHL7Test::SetUp();
    RegisterLibxmlXMLIOFactory();
  }

  static std::string Text(const TRef<IOCLString>& s) { return s ? s->GetasString() : "<none>"; }
  // The family name and identifier of the record's patient.
  static std::string Who(const TRef<HL7_v2_VMR_V1::ISinglePatient>& record) {
    using namespace HL7_v2_VMR_V1;
    TRef<IPatient> patient = record ? record->Getpatient() : nullptr;
    if (!patient) return "<no patient>";
    std::string family = "<no family name>";
    if (TRef<IEN> name = patient->GetpatientName()) {
      TRef<ISequence_ENXP_> parts = name->Getpart();
      for (std::int32_t i = 0; parts && i < parts->GetCount(); ++i) {
        TRef<IENXP> part = parts->GetItemsTyped(i);
        if (part->Get_type_() && part->Get_type_()->GetasString() == "FAM")
          family = Text(part->Getvalue());
      }
    }
    TRef<III> id = patient->GetpatientID();
    return family + " " + (id ? Text(id->Getextension()) : "<no id>");
  }
  // The observation codes of the record, joined by " ".
  static std::string Codes(const TRef<HL7_v2_VMR_V1::ISinglePatient>& record) {
    std::string out;
    TRef<HL7_v2_VMR_V1::ISequence_Observation_> observations =
        record ? record->Getobservations() : nullptr;
    for (std::int32_t i = 0; observations && i < observations->GetCount(); ++i) {
      auto code = observations->GetItemsTyped(i)->GetobservationCode();
      out += (i ? " " : "") + (code ? Text(code->Getcode()) : std::string("?"));
    }
    return out;
  }
};

}  // namespace halyard::cdsvmr
