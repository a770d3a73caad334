// The message conversions library's one registration call.
#include "convert/RegisterConvert.h"

#include "convert/HL7ORU2REF.h"
#include "convert/RTF2QD.h"
#include "core/LibraryRegistration.h"
#include "hl7client/ORUToREFConversion.h"
#include "html/RTFToFTIntf.h"
#include "rtf/RegisterRTF.h"

namespace halyard {

namespace {

TLibraryRegistration gConvertRegistration;

// RTF display segments of observations, converted as the OBX rendering does: word-wrapped.
class TRTFToHL7FTConverter : public TebInterfacedObject, public virtual IRTFToFT {
 public:
  std::string ConvertRTFToFT(std::string_view rtf) override {
    return rtf2hl7::RTFToHL7FT(rtf, true);
  }
};

}  // namespace

void RegisterConvert() {
  gConvertRegistration.Register([] {
    RegisterRTF();
    SetRTFToFT(MakeRef<TRTFToHL7FTConverter>());
    SetORUToREFConversion(CreateORUToREFConversion());
  });
}

}  // namespace halyard
