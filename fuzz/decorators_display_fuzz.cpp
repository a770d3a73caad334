// Fuzzed ER7 batches through the display, link, header and charset decorators, whole and
// single-message: only the program's exceptions; a second reply is the first; a single-message
// reply is one message; a whole batch that opened with FHS still opens with it after the run.
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "hl7/RegisterHL7.h"
#include "modifiers/DecoratedMessage.h"
#include "modifiers/HL7OutgoingMessageModify.h"

using namespace halyard;

namespace {

// The classes that need no framework settings (the PIT converter is not installed, so
// TAddPITDisplay takes its logged failure path), rebuilding and in place mixed.
const char* const kDisplayDecorators[] = {"TSelectOnlyHTMLDisplaySegmentIfPresent",
                                          "TAddPITDisplay",
                                          "TReplaceInsecureOBXRPLinks",
                                          "TResequence_HTML_OBX_ToFirst",
                                          "TConvertOBX_RP_URLToFT",
                                          "TSetRTFEDSubtypeTXToAP",
                                          "TRemoveURIRPLinkSegment",
                                          "TAppendOBX_RP_URLToReportFT",
                                          "TSetEDSubtypeToPDFIfEDPDFdetected",
                                          "TSetMSH18CharsetToUnicodeUTF8",
                                          "TSetMSH18CharsetLeaveAsIs",
                                          "TMSHVersionID",
                                          "TSetORU_MSH12_2_4To2_3_1",
                                          "TSetMSHIDSendingFacilityToOBRNameSpaceID",
                                          "TUpperCaseMSH4",
                                          "TSetClinicalToResults"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterHL7();
  RegisterModifiers();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<std::string> chain;
  const int length = input.ConsumeIntegralInRange<int>(1, 3);
  for (int index = 0; index < length; ++index)
    chain.push_back(kDisplayDecorators[input.ConsumeIntegralInRange<int>(
        0, static_cast<int>(std::size(kDisplayDecorators)) - 1)]);
  const bool singleMessageOnly = input.ConsumeBool();
  const std::string text = input.ConsumeRemainingBytesAsString();
  fuzz::Guarded([&] {
    TRef<TDecoratedMessage> decorated =
        TDecoratedMessage::CreateFromMessagewithDecorators(&chain, text);
    const std::string reply = decorated->HL7Response(singleMessageOnly);
    if (decorated->HL7Response(singleMessageOnly) != reply) __builtin_trap();
    if (singleMessageOnly && !reply.empty() && reply.compare(0, 3, "MSH") != 0) __builtin_trap();
    if (!singleMessageOnly && text.compare(0, 8, "FHS|^~\\&") == 0 &&
        reply.compare(0, 3, "FHS") != 0)
      __builtin_trap();
  });
  return 0;
}
