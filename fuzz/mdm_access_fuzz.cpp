// A fuzzed ER7 text loaded as a document message and, when it is one, converted into a result
// with a renderer and PDF builder that stand in for the real ones. Only the program's exceptions
// may come out, and a converted message must hold the display OBX.
#include <string>

#include "HandlerFuzzSupport.h"
#include "convert/HL7MDM2ORU.h"
#include "convert/dmMDM.h"
#include "core/Streams.h"
#include "hl7/IEVNGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/ITXAGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "images/HL7ImageBuilderIntf.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = [] {
    // The HTML form, so that the stand-in renderer and the injectors run.
    TRef<TFakeStorage> storage = MakeRef<TFakeStorage>();
    storage->WriteBool("BRANNOCK", "CONVERT_MDM_HTML", true);
    fuzz::StartConversionFuzzFramework(storage);
    return true;
  }();
  (void)started;
  const std::string text(reinterpret_cast<const char*>(data), size);
  TRef<IMDMAccess> access;
  fuzz::Guarded([&] { access = CreateMDMAccess(text); });
  if (!access) return 0;
  TRef<IMESSAGE_MDM> mdm = access->MDM();
  fuzz::Guarded([&] {
    (void)mdm->MSH();
    (void)mdm->EVN();
    (void)mdm->PID();
    (void)mdm->TXA();
    (void)mdm->PV1();
    (void)mdm->OBX();
    if (mdm->OBXCount() != 1 || mdm->PV1Count() != 1) __builtin_trap();
  });
  TMDMDocumentRenderer renderer = [](const TRef<IMESSAGE_MDM>& message,
                                     TCDAPackageFiles& attachments) {
    attachments.push_back({"image.png", std::make_unique<TMemoryStream>()});
    return "<html><body>" + message->OBX()->GetObservation_Identifier()->GetText() +
           "<img src=\"image.png\"/></body></html>";
  };
  TRef<IConvertMDM2ORU> converter = CreateMDMToORUConverter(renderer);
  fuzz::Guarded([&] {
    THL7ComboBase combo;
    converter->ConvertMDM2ORU(mdm, combo, true, true);
    THL7MsgTranslator& decoder = combo.HL7Decoder();
    decoder.SetIndividualMessages(false);
    if (decoder.IndexOfLast("OBX") < 0) __builtin_trap();
  });
  return 0;
}
