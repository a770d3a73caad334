// Fuzzed ER7 batches through the display, link, header, charset, conversion, value-type, text,
// patient, order, provider, signature, archetype and PIT decorators (and some setting switches),
// whole and single-message, under fuzzed display settings: only the program's exceptions; a
// second reply is the first; a single-message reply is one message; a whole batch that opened
// with FHS still opens with it after the run.
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "PKI/PKISignORU.h"
#include "core/ebInterfaceBase.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/handlers/DORXHandler.h"
#include "modifiers/DecoratedMessage.h"
#include "modifiers/HL7OutgoingMessageModify.h"
#include "routing/EMailConnections.h"
#include "support/FakeStore.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"

using namespace halyard;

namespace {

// The PIT text of any message: TExpandPITDisplayToFullPIT gets on with its edit, while
// TAddPITDisplay, made for the laboratory name "Quandrel", takes its logged failure path.
class TDisplayFuzzPIT : public TebInterfacedObject, public virtual IHL72PIT {
 public:
  // The answer depends on the message alone, and the second parameter, though writable, is left as
  // it came. Converting the same message again gives the same text, which the comparison of two
  // replies in the fuzz run relies on.
  std::string Convert(const std::string& message, std::string&, const std::string&) override {
    return "001 " + message.substr(0, 16) + "\r\n200 x";
  }
};

// The settings the display decorators read, set from the input for each run.
const char* const kDisplaySettings[][2] = {{"BRANNOCK", "STRIP_RTF_DISPLAY"},
                                           {"BRANNOCK", "USE_RTF_DISPLAY"},
                                           {"BRANNOCK", "BADRTF"},
                                           {"SERVER", "CONVERT_TO_PIT"},
                                           {"BRANNOCK", "CONVERT_MDM_HTML"},
                                           {"SERVER", "INLINE_HTML_IMAGES"},
                                           {"SERVER", "DETACH_HTML_DISPLAY"},
                                           {"SERVER", "XCN_DRNAME_DISPLAYFORMAT"}};

// One store serves both sides: the initializer hands it to the framework, and each run writes its
// settings through the same reference. A second store here would leave the decorators reading
// settings that the input never changed.
TRef<TFakeGlobalStorage>& DisplayFuzzStore() {
  static TRef<TFakeGlobalStorage> store = MakeRef<TFakeGlobalStorage>();
  return store;
}

// Rebuilding and in place mixed; the directory-driven and PDF adders are left out (they ask a
// server and draw through the engine).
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
                                          "TSetClinicalToResults",
                                          "TConvertHTMLDisplayEDToFT",
                                          "TConvertHTMLDisplayFTToED",
                                          "THTMLDisplaySegmentDeleteOBR3TextComponent",
                                          "TXHTMLToHTML",
                                          "TXHTMLStripPatientHeader",
                                          "TXHTMLStripResultsHeader",
                                          "TXHTMLRemoveHyperlinkTarget",
                                          "TXHTMLRemoveHTMLParentNodeAttributes",
                                          "TConvertHTMLUnicodeCharsToDecimalEntities",
                                          "TConvertHTMLUnicodeCharsToHexEntities",
                                          "TXHTMLReplacePatientHeader",
                                          "TFixMDEncapsulatedPITBlankLines",
                                          "TExpandPITDisplayToFullPIT",
                                          "TAddLine110ToPIT",
                                          "TRemoveRTFDisplaySegment",
                                          "TUseRTFDisplaySegment",
                                          "TConvertTXTAUSPDItoREPORTLN",
                                          "TIfHTMLDisplaySegmentIfPresentDontUseREPORTLN_InOBX3",
                                          "TConvertREF2ORU",
                                          "TConvertClinicalORU2REF",
                                          "TConvertNZPDFORU2REF",
                                          "TFormatSegmentsForMedTechNZPDFCompatibility",
                                          "TConvertMDM2ORU",
                                          "TRemoveOBXUnitCodingSystem",
                                          "TConvertOBX_CEtoST",
                                          "TConvertOBX_TStoST",
                                          "TConvertOBX_TMtoST",
                                          "TConvertOBX_NMtoAppropriateDatatype",
                                          "TConvertOBX_SNtoPMSRequirement",
                                          "TEnsureOBXSetIdIsUnique",
                                          "TRemoveTimezones",
                                          "TOBX_TX_To_FT",
                                          "TUseCustomAssignMethods",
                                          "TRenumberOBXs",
                                          "TStripNonFTBoldCodes",
                                          "TBalanceBoldCodes",
                                          "TLineWrapFTFields",
                                          "TCompensateForFTEscaping",
                                          "TConvertAnd",
                                          "THL7RTFConvertBinaryToASCIIHex",
                                          "TSubstituteCharactersIncompatibleWithMSH18Charset",
                                          "TPID2ToPID3",
                                          "TCopyMedicareNumberToOBRSSNfield",
                                          "TCopyPIDSurgeryReferenceToOBRPlacerOrderID",
                                          "TPopulateEmptyPatientName",
                                          "TCleanPIDPhoneNumbers",
                                          "TCleanNonPIDPhoneNumbers",
                                          "TQualifyAUSIHI",
                                          "TOverrideOBRFillerOrderHDWithSourceExceptions",
                                          "TPopulateEmptyOBRUniversalServiceIdentifierText",
                                          "TCommunicareREFReportTitleCustomisation",
                                          "TFormatXCN",
                                          "THelixXCNNameLengthLimit",
                                          "TReorderPRDRoles",
                                          "TPRDSegmentPerRole",
                                          "TRestrictCopyDoctorsTo5",
                                          "TPopulateNZORUOrderingProviderFromFirstCopyDoctor",
                                          "TMedTechPutProviderIDinCheckDigitField",
                                          "TRemoveSignature",
                                          "TReplaceSignatureWithEvaluation",
                                          "TRemoveArchetypeInformation",
                                          "TConvertPIT2HL7AndStrip",
                                          "TPITAndACKinMessage",
                                          "TConvertPIT2HL7AndStripUnlessSpecificHD",
                                          "TConvertToPITOnAPPSendingFacilityHD",
                                          "TConvert2PITPreserveSendingFacility",
                                          "TSetReportScanningHTML"};

}  // namespace

// libFuzzer calls this once, before the first input, so registrations, services and the PIT maker
// last for the whole session. Anything that must differ between inputs has to be set in
// LLVMFuzzerTestOneInput instead.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterHL7();
  // Chains refer to decorators by class name only, so the classes have to be registered before the
  // first chain is built.
  RegisterModifiers();
  RegisterORXAccess();
  RegisterPKISigner();
  TTestServices services;
  // The services are filled in before StartTestFramework receives them. This is the store that the
  // per-input switches are written to later.
  services.GlobalStorage = DisplayFuzzStore();
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  // A log that keeps nothing: the runs' lines would pile up over the session.
  services.Log = MakeRef<TLinesLog>(llNone);
  StartTestFramework(services);
  // The result-to-referral conversions read results through the ORX access; a converted
  // document's files go into a folder under the run's own (fuzzers run from a scratch folder).
  RegisterORXAccess();
  // The path is put together once, from the folder that is current at start-up, and stays absolute
  // for the session. It is not one of the switches in kDisplaySettings, so no input overwrites it.
  DisplayFuzzStore()->Set("SCAN_SECTION", "SCAN_SAVE_PATH",
                          std::filesystem::current_path().string() + "/scans");
  // The explicit return type is needed because the two returns, a null and a TRef of the concrete
  // class, would otherwise deduce different types.
  SetHL72PITMaker([](const std::string&, int runNumber) -> TRef<IHL72PIT> {
    if (runNumber != -1) return nullptr;
    return MakeRef<TDisplayFuzzPIT>();
  });
  return 0;
}

// FuzzedDataProvider takes numbers and flags from the end of the data, so the ER7 text sits at the
// front of an input and the choices in its last bytes. Each choice here costs one byte: a chain of
// two uses 1 for the length, 2 for the names, 1 for the reply mode and 8 for the settings, 12 in
// all. Seeds written by hand need such a tail, or the end of their message is eaten as choices.
// Adding, removing or reordering a choice changes what saved inputs mean.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<std::string> chain;
  // There is at least one decorator, and names may repeat, so a class can also run on its own
  // result. When the data has run out, the provider returns the lower bound: an empty input gives
  // a chain of just the first name, with all settings off.
  const int length = input.ConsumeIntegralInRange<int>(1, 3);
  // The upper bound follows the size of the table, so a new name is picked up without a change
  // here. It does shift which name a saved byte selects, because the byte is reduced modulo the
  // table size.
  for (int index = 0; index < length; ++index)
    chain.push_back(kDisplayDecorators[input.ConsumeIntegralInRange<int>(
        0, static_cast<int>(std::size(kDisplayDecorators)) - 1)]);
  const bool singleMessageOnly = input.ConsumeBool();
  // Every switch is written on every run, the off ones as "0" as well. The store outlives the
  // input, so a switch written only when on would leak into later runs, and a crash might not
  // repeat from its saved input alone.
  for (const auto& [section, key] : kDisplaySettings)
    DisplayFuzzStore()->Set(section, key, input.ConsumeBool() ? "1" : "0");
  // This has to come after all the other choices, since it empties the provider. The text may be
  // empty or hold zero bytes.
  const std::string text = input.ConsumeRemainingBytesAsString();
  // An exception the guard accepts ends the run for this input without the remaining checks, while
  // a trap inside it still stops the fuzzer.
  fuzz::Guarded([&] {
    // The chain is passed by address; it is declared outside the lambda and so outlives the
    // decorated message.
    TRef<TDecoratedMessage> decorated =
        TDecoratedMessage::CreateFromMessagewithDecorators(&chain, text);
    const std::string reply = decorated->HL7Response(singleMessageOnly);
    // The second call goes to the same object, so it shows up work that is repeated on state
    // already changed. A decorator that appended a segment on every call, for example, would make
    // the second reply longer than the first.
    if (decorated->HL7Response(singleMessageOnly) != reply) __builtin_trap();
    // An empty reply is let through here. A reply of one or two characters is not: compare then
    // works on the shorter string, which cannot equal MSH.
    if (singleMessageOnly && !reply.empty() && reply.compare(0, 3, "MSH") != 0) __builtin_trap();
    // The promise is checked only when the text opens with all eight characters of FHS and the
    // standard separators; a batch that names other separators is not held to it. Of the reply,
    // just the three letters are compared, so a decorator may change the rest of the FHS line.
    if (!singleMessageOnly && text.compare(0, 8, "FHS|^~\\&") == 0 &&
        reply.compare(0, 3, "FHS") != 0)
      __builtin_trap();
  });
  return 0;
}
