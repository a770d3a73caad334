// The last step for every message that becomes a file in a practice folder: written as PIT,
// XML or HL7, read back to prove the write, acknowledged and handed to the acknowledgement
// manager.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <vector>

#include "brannock/BrannockSupport.h"
#include "brannock/HL7BrannockProcessMessage.h"
#include "config/ConfigObjects.h"
#include "config/GeneralConfig.h"
#include "config/ScanReportsConfig.h"
#include "config/ServerParameters.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IZMEGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilFiles.h"
#include "hl7client/registrar/HL7MessageSourceExceptions.h"
#include "hl7server/HL7MessageModifier.h"
#include "hl7xml/HL7XMLConverter.h"
#include "pit/HL72PIT.h"
#include "platform/AtomicFile.h"
#include "routing/EMailConnections.h"
#include "routing/RoutingStatus.h"
#include "routing/TolvaneACKManager.h"
#include "routing/ebRunNumber.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kDefaultPracticeName = "Quandrel";
constexpr const char* kNormalMessageLocation = "TBrannockProcess.ProcessNormalMessage";
// The status line's glyph for a saved file.
constexpr int kSavedFileStatusTarget = 2330;

std::mutex& ReadBackLock() {
  static std::mutex lock;
  return lock;
}

TBrannockReadBack& InstalledReadBack() {
  static TBrannockReadBack reader;
  return reader;
}

// Read back as bytes: a message in a single-byte character set must compare as written.
std::string ReadBack(const std::string& fileName) {
  TBrannockReadBack reader;
  {
    std::lock_guard<std::mutex> guard(ReadBackLock());
    reader = InstalledReadBack();
  }
  if (reader) return reader(fileName);
  const std::vector<std::uint8_t> bytes = LoadFileToBytes(fileName);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

void SetBrannockReadBack(TBrannockReadBack reader) {
  std::lock_guard<std::mutex> guard(ReadBackLock());
  InstalledReadBack() = std::move(reader);
}

bool TBrannockProcess::IsRTFOnlyMessage(THL7ComboBase& combo) {
  THL7MsgTranslator& translator = combo.HL7Decoder();
  std::int32_t count = 0;
  TRef<IOBX> only;
  const std::int32_t segments = translator.GetCount();
  for (std::int32_t index = 0; index < segments && count < 2; ++index) {
    if (translator.GetSegmentName(index) != "OBX") continue;
    if (++count == 1) only = Supports<IOBX>(translator.GetSegment(index));
  }
  return count == 1 && only && only->GetObservation_Identifier()->GetIdentifier() == "RTF";
}

void TBrannockProcess::ShowStatus(const std::string& format, const std::string& value) {
  ShowRoutingStatus(format, {value});
}

std::string TBrannockProcess::SaveMessageAndReRead(const std::string& buffer,
                                                   std::string& fileName) {
  const TRef<IInterface> trace = Trace("SaveMessageAndReRead");
  // Whole before it has its name: the practice system never reads half a message, and a failed
  // or killed write leaves no file under the name.
  const std::filesystem::path target(fileName);
  fileName = WriteNewOutputFile(target.filename().string(), target.parent_path().string(), buffer);
  const std::string readBack = ReadBack(fileName);
  if (FBrannockConfig) FBrannockConfig->WrittenFiles().Add(fileName);
  if (TRef<IFramework> framework = Framework())
    if (TRef<IStatusManager> status = framework->StatusManager())
      status->SetStatusGylph(fileName, kSavedFileStatusTarget, 0);
  return readBack;
}

std::string TBrannockProcess::PITPracticeName(THL7ComboBase& combo) {
  THL7MsgTranslator& translator = combo.HL7Decoder();
  std::string practice;
  TRef<IOBR> obr;
  if (translator.FirstOfSegmentType<IOBR>("OBR", obr)) {
    const TRef<IHL7HD> filler = CloneHD(obr->GetFiller_Order_No());
    const std::string ns = filler->GetNameSpaceID();
    const bool preserve =
        FrameworkConfig()->GeneralConfig()->GetPreserveSendingFaciliityInPITHeader();
    const TRef<IZME> rule = MsgSrcExceptions()->Rule(filler);
    const TRef<IHL7HD> target = rule ? rule->GetTarget_ID() : nullptr;
    if (target && !target->GetNameSpaceID().empty())
      practice = target->GetNameSpaceID();
    else if (ns == "Southernex Imaging" ||
             filler->GetUniversalID() == "CE8C9DC1-0618-46D1-9779-1AEFEB0AC23B")
      practice = "Radiology Reports";
    else if (preserve && !ns.empty() && ns != "NATA")
      practice = ns;
    else if (preserve && ns == "NATA")
      practice = HL7RegistrarServices()->HD_DisplayName(filler, true);
    else
      practice = kDefaultPracticeName;
  }
  if (Trim(practice).empty()) practice = kDefaultPracticeName;
  if (FLog) FLog->SendString(4, "Practice Name for PIT", practice);
  return practice;
}

void TBrannockProcess::AnswerSavedFile(THL7ComboBase& ack, const TRef<IMSH>& msh,
                                       const std::string& written, const std::string& readBack,
                                       const std::string& fileName, const char* notReloaded) {
  const std::string controlID = msh->GetMessage_Control_ID();
  if (readBack != written) {
    AddErrorAck(ack, controlID, notReloaded, msh);
    ShowStatus(kBrannockSaveFailed, fileName);
    if (FLog)
      FLog->SendString(2, Format(kBrannockSaveFailed, {fileName}),
                       controlID + "\r\n" + notReloaded);
    return;
  }
  AddAcceptAck(ack, controlID, msh->GetMessage_Type()->GetTriggerEvent(), msh);
  ShowStatus(kBrannockSaved, fileName);
  if (FLog) FLog->SendString(2, "Saved incoming message:", fileName);
  GetACKManager()->AddMessageToMonitor(msh, fileName, FOriginalMessageType, FOriginalTriggerEvent);
}

void TBrannockProcess::SaveHL7MessageText(THL7ComboBase& ack, const TRef<IMSH>& msh,
                                          const std::string& text, std::string& fileName,
                                          bool addACKS) {
  const THL7EncodedData bytes = THL7Message::ConvertFromStringToTHL7EncodedData(
      text, std::nullopt, false, false,
      THL7Message_ChangeMSH18RuleStrategy::NoChangeIfCurrentEncodingIsSubsetOfTargetMSH18);
  const THL7EncodedData saved = SaveMessageAndReRead(bytes, fileName);
  if (addACKS) GenerateAcceptACKFromSavedFile(ack, saved);
  GetACKManager()->AddMessageToMonitor(msh, fileName, FOriginalMessageType,
                                       FOriginalTriggerEvent);
  ShowStatus(kBrannockSaved, fileName);
  if (FLog) FLog->SendString(2, "Saved incoming message:", fileName);
}

void TBrannockProcess::ProcessNormalMessage(THL7ComboBase& combo, THL7ComboBase& ack, bool addACKS,
                                            const std::string& folder, bool convertToPIT,
                                            const std::string& pitSurgeryID, bool convertToXML) {
  const TRef<IInterface> trace = Trace("ProcessNormalMessage");
  const std::string target = FolderPathForMessage(FBrannockConfig, folder);
  const bool rtfOnly = IsRTFOnlyMessage(combo);
  if (!(rtfOnly && FSaveRTFToPIT)) {
    const TRef<IScanReportsConfig> scanning = FBrannockConfig->ScanReportsConfig();
    if (scanning->GetScanReportType() != TScanReportType::srtNone)
      ProcessDisplaySegments(combo, scanning->GetSavePath());
  }
  const TRef<IGeneralConfig> general = FrameworkConfig()->GeneralConfig();
  if (general->GetDetachAUSPDIFromFilesOverConfigLimit()) DetachLargeDocuments(combo);
  THL7MsgTranslator& translator = combo.HL7Decoder();
  TRef<IMSH> msh;
  HALYARD_ASSERT(translator.GetCount() > 0 && (msh = Supports<IMSH>(translator.GetSegment(0))),
                 kBrannockNoMSHToProcess);
  if (FLog) {
    FLog->Send(4, 0, "ConvertToPIT", convertToPIT);
    FLog->Send(4, 0, "FSaveRTFToPIT", FSaveRTFToPIT);
    FLog->Send(4, 0, "MessageHasRTFOnly", rtfOnly);
  }

  if (convertToPIT || (FSaveRTFToPIT && rtfOnly)) {
    if (FLog) FLog->SendString(4, "TBrannockProcess.ProcessNormalMessage - Start Save PIT", "");
    const std::string practice = PITPracticeName(combo);
    const int run = GetRunNumberManager()->RunNumberForPractice(practice);
    std::string fileName = GetFilenameForCurrentMessage(combo, ".PIT", target, FBrannockConfig);
    TRef<IHL7ToPITConfig> options = CreateHL7ToPITConfig(pitSurgeryID);
    options->SetPreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT(
        FBrannockConfig->PreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT());
    std::string pitName = fileName;
    const std::string pit =
        CreateHL72PITConverter(practice, run)
            ->ConvertHL72PIT(translator.ExtractCurrentMessage(), pitName, options);
    // PIT text is written as UTF-8, as the program holds it.
    HALYARD_ASSERT(!pit.empty(), "Assertion failure");
    const std::string readBack = SaveMessageAndReRead(pit, fileName);
    AnswerSavedFile(ack, msh, pit, readBack, fileName, kBrannockPITNotReloaded);
    return;
  }

  if (convertToXML) {
    if (FLog) FLog->SendString(4, "TBrannockProcess.ProcessNormalMessage - ConvertToXML", "");
    AddXHTMLDisplaySegment(combo);
    std::string fileName = GetFilenameForCurrentMessage(combo, ".xml", target, FBrannockConfig);
    const std::string xml = GetHL7XMLConverter()->HL72XML(translator.ExtractSingleMessage(0));
    HALYARD_ASSERT(!xml.empty(), "Assertion failure");
    const std::string readBack = SaveMessageAndReRead(xml, fileName);
    AnswerSavedFile(ack, msh, xml, readBack, fileName, kBrannockXMLNotReloaded);
    return;
  }

  std::string fileName;
  try {
    if (FLog)
      FLog->SendString(4, "TBrannockProcess.ProcessNormalMessage - Normal HL7 Processing", "");
    const std::string type = msh->GetMessage_Type()->GetMessageType();
    std::string extension = type;
    if (type == "ORU")
      extension = general->GetFileExtension_ORU();
    else if (type == "ORM")
      extension = general->GetFileExtension_ORM();
    else if (type == "REF")
      extension = general->GetFileExtension_REF();
    if (extension.empty() || SameText(extension, "RSD")) extension = "hl7";
    fileName = GetFilenameForCurrentMessage(combo, "." + extension, target, FBrannockConfig);
    AddXHTMLDisplaySegment(combo);
    std::string text = translator.ExtractCurrentMessage();
    if ((FBrannockConfig->AddPITDisplay() || FFilepathCreated) &&
        (type == "ORU" || type == "RSD") && !FAddedRawRTF) {
      text = MessageModifierFactory()
                 ->CreateSingleDecorator(text, "TAddPITDisplay")
                 ->HL7Response(true);
    }
    if (general->GetUseHL7HeaderSegments()) text = AddHL7HeaderSegments(text);
    if (FrameworkConfig()->ServerParameters()->GetStripMEDreferFHIRPayloads())
      text = StripMEDreferFHIRSegments(text);
    if (general->GetBase64Tobase64()) text = Base64Tobase64(text);
    SaveHL7MessageText(ack, msh, text, fileName, addACKS);
  } catch (const Exception& e) {
    if (FLog) FLog->SendException(e, kNormalMessageLocation, true);
    if (!addACKS) throw;
    const std::string controlID = msh->GetMessage_Control_ID();
    AddErrorAck(ack, controlID, e.ClassName() + ":" + e.Message(), msh);
    ShowStatus(kBrannockSaveFailed, fileName);
    if (FLog)
      FLog->SendString(2, Format(kBrannockSaveFailed, {fileName}),
                       controlID + "\r\n" + e.ClassName() + ":" + e.Message());
  }
}

}  // namespace halyard
