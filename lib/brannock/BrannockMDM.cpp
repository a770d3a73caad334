// Document (MDM) messages: rendered for report scanning, converted to a result the practice
// system files (its pictures written apart when the display is detached), or saved as they came
// for the practice systems that read MDM.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "brannock/BrannockSupport.h"
#include "brannock/HL7BrannockProcessMessage.h"
#include "config/ConfigObjects.h"
#include "config/GeneralConfig.h"
#include "config/ScanReportsConfig.h"
#include "config/ServerParameters.h"
#include "convert/HL7MDM2ORU.h"
#include "convert/dmMDM.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/util/HL7UtilFiles.h"
#include "hl7server/HL7MessageModifier.h"
#include "html/xhtml/UHTMLImageInjector.h"
#include "images/HL7ImageBuilderIntf.h"
#include "platform/Paths.h"
#include "routing/RoutingStatus.h"
#include "routing/TolvaneACKManager.h"
#include "util/ebString.h"

namespace halyard {
namespace {

constexpr const char* kMDMImagesLocation = "TBrannockProcess.SaveMDMImages";
constexpr const char* kMDMConversionFailed = "MDM Conversion failed";

// The HTML of a display ED rewritten by `rewrite` and stored back as Base64 HTML text.
void StoreHTMLDisplay(const TRef<IHL7ED>& ed,
                      const std::function<std::string(IHTMLImageInjector&)>& rewrite) {
  const TRef<THTMLImageInjector> injector = MakeRef<THTMLImageInjector>();
  injector->Load(ed->LoadDataString());
  const std::string html = rewrite(*injector);
  ed->Clear();
  ed->AddString(html, THL7ED_Type::edMimeText, THL7ED_SubType::stHTML, THL7ED_Encoding::enBase64);
}

TBrannockMDMConverter& MDMConverterMaker() {
  static TBrannockMDMConverter maker;
  return maker;
}

bool IsMDMCompatible(TpmsApplication application) {
  // The set holds members below 64 only; anything else is no member.
  if (static_cast<int>(application) >= 64) return false;
  return TBrannockProcess::ConfiguredMDMCompatiblePMS().Contains(application);
}

}  // namespace

void SetBrannockMDMConverter(TBrannockMDMConverter maker) {
  MDMConverterMaker() = std::move(maker);
}

void TBrannockProcess::CopyIndividualMessagesMode(THL7MsgTranslator& source,
                                                  THL7MsgTranslator& target) {
  if (source.IndividualMessages() == target.IndividualMessages()) return;
  target.SetIndividualMessages(source.IndividualMessages());
  if (source.IndividualMessages()) target.SetMessageIndex(source.MessageIndex());
}

void TBrannockProcess::ProcessMDMMessage(THL7ComboBase& combo, THL7ComboBase& ack,
                                         const TRef<IBrannockProcessConfig>& config,
                                         bool addACKS) {
  const TRef<IInterface> trace = Trace("ProcessMDMMessage");
  THL7MsgTranslator& translator = combo.HL7Decoder();
  TRef<IMSH> msh;
  HALYARD_ASSERT(translator.GetCount() > 0 && (msh = Supports<IMSH>(translator.GetSegment(0))),
                 "Expecting MSH as first segment in MDM message");
  const TRef<IScanReportsConfig> scanning = config->ScanReportsConfig();
  if (scanning->GetScanReportType() == TScanReportType::srtAllReports) {
    SaveImageForScanning(combo, ack, config);
    return;
  }
  const TRef<IGeneralConfig> general = FrameworkConfig()->GeneralConfig();
  const bool converts =
      !IsMDMCompatible(MessageModifierFactory()->ConfiguredApplication()) &&
      (general->GetConvertMDMHTML() || general->GetConvertMDMPDF());
  if (!converts) {
    SaveMDMUnchanged(combo, ack, config, addACKS);
    return;
  }

  THL7ComboBase result;
  try {
    const TRef<IConvertMDM2ORU> converter =
        MDMConverterMaker() ? MDMConverterMaker()() : CreateMDMToORUConverter();
    // The container may hold a whole batch: only the current document is converted, so the
    // result holds that one message and takes the reading mode at it.
    const std::string document = translator.ExtractCurrentMessage();
    THL7ComboBase source;
    source.LoadFromString(document);
    source.HL7Decoder().SetIndividualMessages(translator.IndividualMessages());
    if (translator.IndividualMessages()) source.HL7Decoder().SetMessageIndex(0);
    const TRef<IMDMAccess> access = CreateMDMAccess(document);
    const bool detached = !config->InlineHTMLImages() &&
                          FrameworkConfig()->ServerParameters()->GetDetachHTMLDisplaySegments();
    if (detached) {
      TCDAPackageFiles attachments;
      converter->ConvertMDM2ORUWithAttachments(access->MDM(), result.HL7Decoder(), attachments,
                                               false);
      CopyIndividualMessagesMode(source.HL7Decoder(), result.HL7Decoder());
      SaveMDMImages(result, attachments);
    } else {
      converter->ConvertMDM2ORU(access->MDM(), result.HL7Decoder(), false);
      CopyIndividualMessagesMode(source.HL7Decoder(), result.HL7Decoder());
    }
  } catch (const Exception& e) {
    const std::string controlID = msh->GetMessage_Control_ID();
    if (FLog)
      FLog->SendString(2, kMDMConversionFailed, controlID + "\r\n" + e.Message());
    if (addACKS) {
      // Answered here; raised on, the dispatch would answer the one message a second time.
      AddMDMErrorAck(ack, controlID, e.ClassName() + ":" + e.Message(), msh);
      ShowStatus(kMDMConversionFailed, "");
      return;
    }
    // Without answers nobody would hear of the document: it is kept as it came instead.
    SaveMDMUnchanged(combo, ack, config, addACKS);
    return;
  }
  ProcessNormalMessage(result, ack, addACKS, config->SaveFolder(), config->ConvertToPIT(),
                       config->PITSurgeryID(), config->ConvertToXML());
}

void TBrannockProcess::SaveMDMUnchanged(THL7ComboBase& combo, THL7ComboBase& ack,
                                        const TRef<IBrannockProcessConfig>& config,
                                        bool addACKS) {
  THL7MsgTranslator& translator = combo.HL7Decoder();
  const TRef<IMSH> msh = Supports<IMSH>(translator.GetSegment(0));
  std::string fileName;
  try {
    const TRef<IGeneralConfig> general = FrameworkConfig()->GeneralConfig();
    std::string extension = general->GetFileExtension_MDM();
    if (extension.empty()) extension = "hl7";
    fileName = GetFilenameForCurrentMessage(combo, "." + extension, config->SaveFolder(), config);
    std::string text = translator.ExtractCurrentMessage();
    if (general->GetUseHL7HeaderSegments()) text = AddHL7HeaderSegments(text);
    SaveHL7MessageText(ack, msh, text, fileName, addACKS);
  } catch (const Exception& e) {
    if (!addACKS) throw;
    const std::string controlID = msh ? msh->GetMessage_Control_ID() : std::string();
    AddMDMErrorAck(ack, controlID, e.ClassName() + ":" + e.Message(), msh);
    ShowStatus(kBrannockSaveFailed, fileName);
    if (FLog)
      FLog->SendString(2, Format(kBrannockSaveFailed, {fileName}),
                       controlID + "\r\n" + e.Message());
  }
}

void TBrannockProcess::SaveMDMImages(THL7ComboBase& combo, TCDAPackageFiles& attachments) {
  const TRef<IInterface> trace = Trace("SaveMDMImages");
  const std::string folder = FBrannockConfig->ScanReportsConfig()->GetSavePath();
  ForceDirectories(folder);
  THL7MsgTranslator& translator = combo.HL7Decoder();
  TRef<IOBX> display;
  for (std::int32_t index = 0; index < translator.GetCount() && !display; ++index) {
    if (translator.GetSegmentName(index) != "OBX") continue;
    const TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(index));
    std::string format;
    if (obx && IsDetachableDisplaySegment(obx, format)) display = obx;
  }
  if (!display) return;
  const TBrannockRawTextOff assemble(display);
  for (TCDAPackageFile& attachment : attachments) {
    if (Trim(attachment.Name).empty()) {
      if (FLog) FLog->SendString(2, kMDMImagesLocation, "Filename supplied for saving is blank");
      continue;
    }
    // Only the plain name of a package entry names a file here.
    const std::string name = BrannockPathInFolder(folder, attachment.Name);
    std::string path;
    const bool renamed =
        MakeNumberedFileName(name.substr(folder.size() + 1), folder, path);
    if (renamed) {
      if (const TRef<IHL7ED> ed = Supports<IHL7ED>(display->GetObservation_Value(0)))
        StoreHTMLDisplay(ed, [&](IHTMLImageInjector& injector) {
          return injector.UpdateFilenames(attachment.Name, ExtractFileName(path));
        });
    }
    ForceDirectories(folder);
    HALYARD_ASSERT(attachment.Content != nullptr, "Nil Image Stream");
    try {
      SaveStreamToFile(path, *attachment.Content, true);
    } catch (const Exception& e) {
      if (FLog) FLog->SendString(2, kMDMImagesLocation, e.Message());
    }
    FBrannockConfig->WrittenFiles().Add(path);
  }
}

}  // namespace halyard
