// A fuzzed ER7 text through the referral conversions: result to referral (both profiles),
// referral to result letters, the referral fix-ups and both PRD role rearrangements. The
// program's exceptions are answers; every text a conversion writes must load again as HL7.
#include <string>

#include "FuzzSupport.h"
#include "convert/HL7ORU2REF.h"
#include "convert/HL7REF2ORU.h"
#include "convert/HL7REFMessage_Fixups.h"
#include "convert/RegisterConvert.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/IPRDGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/handlers/DORXHandler.h"
#include "support/TestFramework.h"

using namespace halyard;

namespace {

// The provider cache completes nothing, so that a conversion goes on past it.
class TReferralFuzzRegistrar : public TFakeHL7Registrar {
 public:
  void CompletePRD(const TRef<IPRD>&) override {}
};

void StartReferralFuzzFramework() {
  TTestServices services;
  services.HL7Registrar = MakeRef<TReferralFuzzRegistrar>();
  StartTestFramework(services);
  RegisterHL7();
  RegisterORXAccess();
  RegisterConvert();
}

// A written text that does not load again is a finding.
void MustLoadAgain(const std::string& written) {
  if (written.empty()) return;
  try {
    THL7ComboBase combo;
    combo.LoadFromString(written);
  } catch (const Exception&) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (StartReferralFuzzFramework(), true);
  (void)started;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const bool strip = size > 0 && (data[0] & 1) != 0;
  fuzz::Guarded([&] { MustLoadAgain(THL7ConvertORU_REF::ConvertMsg2Ref(text, strip, nullptr)); });
  fuzz::Guarded([&] {
    THL7Combo combo;
    THL7ConvertNZORU_REF::ConvertMsg2Ref(text, combo.HL7Decoder(), strip, nullptr);
    MustLoadAgain(combo.AsString());
  });
  fuzz::Guarded([&] { MustLoadAgain(CreateREFToORUConverter()->ConvertREF2ORU(text)); });
  THL7REFMessageFixer fixer;
  fuzz::Guarded([&] { MustLoadAgain(fixer.FixREFMessage(text)); });
  fuzz::Guarded([&] {
    THL7ComboBase combo;
    fixer.ConvertPRDRolesToSeparatePRDs(text, combo);
    MustLoadAgain(combo.AsString());
  });
  fuzz::Guarded([&] {
    THL7ComboBase combo;
    fixer.PRDAddressingBackwardsCompatibility(text, combo);
    MustLoadAgain(combo.AsString());
  });
  return 0;
}
