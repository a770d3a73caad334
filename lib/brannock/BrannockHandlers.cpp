// The handlers that choose a message's folder and form and pass it to the normal output:
// clinical results, referrals, investigations, radiology, signed and command messages, and
// version 2.4 referrals with a folder of their own.
#include <cstdint>
#include <memory>

#include "PKI/PKISignORU.h"
#include "brannock/HL7BrannockProcessMessage.h"
#include "config/ConfigObjects.h"
#include "config/GeneralConfig.h"
#include "config/ScanReportsConfig.h"
#include "convert/HL7REF2ORU.h"
#include "convert/SignatureUtil.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "util/UtilExceptions.h"

namespace halyard {

namespace {

// The report-scanning types that send a clinical result or referral to scanning.
bool ScansClinical(TScanReportType type) {
  // Image-only scanning and image links answer false here: under those types a clinical message
  // still takes the normal output.
  return type == TScanReportType::srtClinicalAndImage || type == TScanReportType::srtAllReports;
}

TScanReportType ScanType(const TRef<IBrannockProcessConfig>& config) {
  return config->ScanReportsConfig()->GetScanReportType();
}

}  // namespace

// Scanning replaces the normal output rather than adding to it. SaveImageForScanning receives ack
// but not addACKS, so the caller's flag plays no part on that path.
void TBrannockProcess::ProcessClinicalMessage(THL7ComboBase& combo, THL7ComboBase& ack,
                                              const TRef<IBrannockProcessConfig>& config,
                                              bool addACKS) {
  const TRef<IInterface> trace = Trace("ProcessClinicalMessage");
  if (ScansClinical(ScanType(config))) {
    SaveImageForScanning(combo, ack, config);
    return;
  }
  // Changes combo in place, so it has to come before ProcessNormalMessage writes the message out.
  if (config->ConvertClinicalToRSD()) ConvertToRSD(combo);
  const std::string folder =
      config->ClinicalToRadiologyFolder() ? config->RadiologyFolder() : config->SaveFolder();
  ProcessNormalMessage(combo, ack, addACKS, folder, config->ConvertToPIT(), config->PITSurgeryID(),
                       config->ConvertToXML());
}

// A referral bound for PIT is first turned into a result message, as the PIT output is made from
// that; otherwise it is written as it came, with PIT conversion passed as false.
void TBrannockProcess::ProcessClinicalREFMessage(THL7ComboBase& combo, THL7ComboBase& ack,
                                                 const TRef<IBrannockProcessConfig>& config,
                                                 bool addACKS) {
  const TRef<IInterface> trace = Trace("ProcessClinicalREFMessage");
  if (ScansClinical(ScanType(config))) {
    SaveImageForScanning(combo, ack, config);
    return;
  }
  if (!config->ConvertToPIT()) {
    ProcessNormalMessage(combo, ack, addACKS, config->SaveFolder(), false, config->PITSurgeryID(),
                         config->ConvertToXML());
    return;
  }
  // The converter works from extracted text and fills a combo of its own, so the received referral
  // is not altered.
  THL7ComboBase letters;
  CreateREFToORUConverter()->ConvertREF2ORU(combo.HL7Decoder().ExtractCurrentMessage(), letters,
                                            true);
  letters.HL7Decoder().SetIndividualMessages(true);
  // Only message 0 is processed below, so a conversion giving more than one letter would lose the
  // rest; one giving none would have nothing to select.
  HALYARD_ASSERT(letters.HL7Decoder().MessageCount() == 1, "Assertion failure");
  letters.HL7Decoder().SetMessageIndex(0);
  // On this path the acknowledgement flag is true whatever addACKS says.
  ProcessNormalMessage(letters, ack, true, config->SaveFolder(), true, config->PITSurgeryID(),
                       config->ConvertToXML());
}

// Goes to scanning only when all reports are scanned. The type that scans clinical and image
// reports does not divert it, unlike in ProcessClinicalMessage.
void TBrannockProcess::ProcessInvestigationMessage(THL7ComboBase& combo, THL7ComboBase& ack,
                                                   const TRef<IBrannockProcessConfig>& config,
                                                   bool addACKS) {
  const TRef<IInterface> trace = Trace("ProcessInvestigationMessage");
  if (ScanType(config) == TScanReportType::srtAllReports) {
    SaveImageForScanning(combo, ack, config);
    return;
  }
  ProcessNormalMessage(combo, ack, addACKS, config->PathologyFolder(), config->ConvertToPIT(),
                       config->PITSurgeryID(), config->ConvertToXML());
}

// Follows the same scanning rule as ProcessInvestigationMessage, but writes to the radiology
// folder.
void TBrannockProcess::ProcessRadiologyMessage(THL7ComboBase& combo, THL7ComboBase& ack,
                                               const TRef<IBrannockProcessConfig>& config,
                                               bool addACKS) {
  const TRef<IInterface> trace = Trace("ProcessRadiologyMessage");
  if (ScanType(config) == TScanReportType::srtAllReports) {
    SaveImageForScanning(combo, ack, config);
    return;
  }
  ProcessNormalMessage(combo, ack, addACKS, config->RadiologyFolder(), config->ConvertToPIT(),
                       config->PITSurgeryID(), config->ConvertToXML());
}

// Archives the signed message if a path is set, then sends the message round again through
// ProcessIndividualMessage with the signature type excluded, so that it is handled by what it
// contains and does not come back here.
void TBrannockProcess::ProcessSignatureMessage(THL7ComboBase& combo, THL7ComboBase& ack,
                                               const TRef<IBrannockProcessConfig>& config,
                                               bool addACKS) {
  const TRef<IInterface> trace = Trace("ProcessSignatureMessage");
  const TRef<IGeneralConfig> general = FrameworkConfig()->GeneralConfig();
  const std::string archive = general->GetArchivedSignedHL7Path();
  // A path of blanks counts as not set.
  if (!Trim(archive).empty()) {
    std::string fileName = GetFilenameForCurrentMessage(combo, ".hl7", archive, config);
    // The text is taken before the signature is replaced below, so the archive holds the message
    // in its signed form.
    SaveMessageAndReRead(combo.HL7Decoder().ExtractCurrentMessage(), fileName);
  }
  const THL7ResultTypes withoutSignature{THL7ResultType::rtSignature};
  if (general->GetStripHL7SignaturesForPMSDisplay()) {
    // The evaluation goes into a separate combo, and combo keeps its signature. The new one has to
    // be put in message view at message 0 before it is passed on as a single message.
    THL7ComboBase evaluated;
    CreateRemoveSignature()->ReplaceSignatureWithEvaluation(combo.HL7Decoder(),
                                                            evaluated.HL7Decoder());
    evaluated.HL7Decoder().SetIndividualMessages(true);
    evaluated.HL7Decoder().SetMessageIndex(0);
    ProcessIndividualMessage(evaluated, ack, 0, config, addACKS, withoutSignature, nullptr);
    return;
  }
  ProcessIndividualMessage(combo, ack, 0, config, addACKS, withoutSignature, nullptr);
}

// Any OBX ends the processing with an exception at the first one met, before an acknowledgement is
// added. A message without an OBX asks for nothing and is accepted.
void TBrannockProcess::ProcessCommandMessage(THL7ComboBase& combo, THL7ComboBase& ack,
                                             const TRef<IBrannockProcessConfig>&) {
  const TRef<IInterface> trace = Trace("ProcessCommandMessage");
  THL7MsgTranslator& translator = combo.HL7Decoder();
  const std::int32_t segments = translator.GetCount();
  for (std::int32_t index = 0; index < segments; ++index) {
    if (translator.GetSegmentName(index) != "OBX") continue;
    const TRef<IInterface> command = Trace("ProcessCommandOBX");
    // Commands from outside are not carried out.
    throw EHL7AccessException(kBrannockCommandDisallowed);
  }
  // Expects the translator to show a single message, whose first segment is its MSH.
  TRef<IMSH> msh = Supports<IMSH>(translator.GetSegment(0));
  HALYARD_ASSERT(msh, "Assertion failure");
  AddAcceptAck(ack, msh->GetMessage_Control_ID(), msh->GetMessage_Type()->GetTriggerEvent(), msh);
}

// Lends the config another save folder while the message is handled. The handlers further down
// read SaveFolder from the same config object, so changing it there reaches them without an extra
// parameter.
void TBrannockProcess::ProcessREF24Message(THL7ComboBase& combo, THL7ComboBase& ack,
                                           const TRef<IBrannockProcessConfig>& config,
                                           bool addACKS) {
  const std::string saved = config->SaveFolder();
  // The destructor puts the folder back on a normal return and on an exception alike; otherwise
  // later messages would land in the referral folder. It holds references, so config and saved
  // must outlive it, which declaring it after saved ensures.
  struct TRestore {
    const TRef<IBrannockProcessConfig>& Config;
    const std::string& Folder;
    ~TRestore() { Config->SetSaveFolder(Folder); }
  } restore{config, saved};
  if (!Trim(config->REF24Folder()).empty()) config->SetSaveFolder(config->REF24Folder());
  // Excluding this type keeps the message from being sent back to this handler.
  ProcessIndividualMessage(combo, ack, 0, config, addACKS,
                           THL7ResultTypes{THL7ResultType::rtREF_2_4}, nullptr);
}

// Renames the message type and the first OBR's service text. The trigger event is kept, so ORU^R01
// becomes RSD^R01, which AddPITSegment also accepts as a result.
void TBrannockProcess::ConvertToRSD(THL7ComboBase& combo) {
  // Set before the first edit, as the loop changes segments of this same message.
  combo.HL7Message().SetRewritable(true);
  THL7MsgTranslator& translator = combo.HL7Decoder();
  const std::int32_t segments = translator.GetCount();
  for (std::int32_t index = 0; index < segments; ++index) {
    const std::string name = translator.GetSegmentName(index);
    if (name == "MSH") {
      if (TRef<IMSH> msh = Supports<IMSH>(translator.GetSegment(index)))
        msh->GetMessage_Type()->SetMessageType("RSD");
    } else if (name == "OBR") {
      if (TRef<IOBR> obr = Supports<IOBR>(translator.GetSegment(index)))
        obr->GetUniversal_Service_ID()->SetText("DISCHARGE SUMMARY");
      // Only the first OBR is renamed; later ones keep their own service text.
      break;
    }
  }
}

TpmsApplications TBrannockProcess::ConfiguredMDMCompatiblePMS() {
  // The namespace must be written out: inside the class the bare name finds this method, which
  // would then call itself without end.
  return halyard::ConfiguredMDMCompatiblePMS();
}

}  // namespace halyard
