// The message conversions library's one registration call.
#include "convert/RegisterConvert.h"

#include "convert/ConvertExceptions.h"
#include "convert/DisplayImageBuilder.h"
#include "convert/HL7ORU2REF.h"
#include "convert/RTF2QD.h"
#include "core/LibraryRegistration.h"
#include "hl7client/send/ORUToREFConversion.h"
#include "html/seams/RTFToFTIntf.h"
#include "html/RegisterHTML.h"
#include "images/HL7ORUImageBuilder.h"
#include "XML/RegisterXML.h"
#include "rtf/RegisterRTF.h"
#include "util/ebCommon.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "convert/ConvertExceptions.def"
#include "util/ExceptionTableRegistration.inc"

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
    // The display segments render pages and read CDA packages.
    RegisterXML();
    RegisterHTML();
    RegisterExceptionTable();
    SetRTFToFT(MakeRef<TRTFToHL7FTConverter>());
    SetDisplayImageBuilder(MakeRef<TORUImageBuilder>());
    SetORUToREFConversion(CreateORUToREFConversion());
  });
}

}  // namespace halyard
