// Messages that carry pictures: the pictures taken out into the report-scanning folder (or the
// report rendered for scanning), the image OBX left as text or a reference to the file, the
// display's "hl7v2://OBX." links pointed at the files, and the message handed on by its kind.
#include <cstdint>
#include <string>
#include <vector>

#include "brannock/BrannockSupport.h"
#include "brannock/HL7BrannockProcessMessage.h"
#include "config/ConfigObjects.h"
#include "config/GeneralConfig.h"
#include "config/ScanReportsConfig.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebStatusIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7MessageAnalysis.h"
#include "hl7/util/HL7UtilFiles.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7server/HL7MessageModifier.h"
#include "html/xhtml/UHTMLImageInjector.h"
#include "platform/Paths.h"
#include "util/UtilExceptions.h"
#include "util/ebString.h"

namespace halyard {
namespace {

constexpr const char* kImageOBXCode = "QD_IMAGE";

// Only shows progress; without a framework or status manager it does nothing, so the image work
// does not depend on it.
void ShowImageGlyph(const char* text) {
  const TRef<IFramework> framework = Framework();
  if (!framework) return;
  if (const TRef<IStatusManager> status = framework->StatusManager())
    status->SetStatusGylph(text, 10, 0);
}

// Gives null when the OBX has no value or its first value is not an ED.
TRef<IHL7ED> ImageED(const TRef<IOBX>& obx) {
  if (obx->GetObservation_Value_Count() == 0) return nullptr;
  return Supports<IHL7ED>(obx->GetObservation_Value(0));
}

// The display text of an ED (decoded) or FT OBX; "" for any other.
std::string DisplayText(const TRef<IOBX>& obx) {
  const std::string type = obx->GetValue_Type();
  if (type == "FT") return BrannockOBXText(obx);
  if (type != "ED") return {};
  const TRef<IHL7ED> ed = ImageED(obx);
  return ed ? ed->LoadDataString() : std::string();
}

// Collects the segments in message order before the caller starts work. The callers change value
// types and texts as they go, and the list holds the segment objects themselves, so those changes
// reach the message.
std::vector<TRef<IOBX>> MessageOBX(THL7ComboBase& combo) {
  std::vector<TRef<IOBX>> segments;
  THL7MsgTranslator& rows = combo.HL7Decoder();
  for (std::int32_t index = 0; index < rows.GetCount(); ++index)
    if (rows.GetSegmentName(index) == "OBX")
      if (TRef<IOBX> obx = Supports<IOBX>(rows.GetSegment(index))) segments.push_back(obx);
  return segments;
}

// The first HTML display (an ED "HTML" or an FT) holding an OBX image link gets the links of
// `setID` pointed at `target`; no other display is touched.
void PointDisplayAt(THL7ComboBase& combo, const std::string& setID, const std::string& target) {
  for (const TRef<IOBX>& obx : MessageOBX(combo)) {
    const std::string type = obx->GetValue_Type();
    const std::string identifier = obx->GetObservation_Identifier()->GetIdentifier();
    // An ED has to be coded HTML, in any case, while an FT is considered whatever its code.
    const bool display = (type == "ED" && SameText(identifier, "HTML")) || type == "FT";
    if (!display) continue;
    const std::string text = DisplayText(obx);
    // A display without an image link does not end the search; a later one may hold the link.
    if (!ContainsOBXImageLink(text)) continue;
    const TRef<THTMLImageInjector> injector = MakeRef<THTMLImageInjector>();
    injector->Load(text);
    const std::string html = injector->OBXLinkToImageNames(setID, target);
    if (type == "ED") {
      // The link was just found in text loaded from this ED, so the value is known to be present.
      const TRef<IHL7ED> ed = ImageED(obx);
      // Cleared first, so that the new HTML takes the place of the old data instead of joining it.
      ed->Clear();
      ed->AddString(html, THL7ED_Type::edMimeText, THL7ED_SubType::stHTML,
                    THL7ED_Encoding::enBase64);
    } else {
      SetBrannockOBXText(obx, html);
    }
    return;
  }
}

}  // namespace

// Chooses between three ways: pass the message on as it is, save it for scanning, or detach the
// pictures as files. Inline images are considered first and override the scanning type, but only
// when a display really links to an OBX picture.
void TBrannockProcess::ProcessImageMessage(THL7ComboBase& combo, THL7ComboBase& ack,
                                           const TRef<IBrannockProcessConfig>& config,
                                           bool addACKS) {
  const TRef<IInterface> trace = Trace("ProcessImageMessage");
  // Handed on as the excluded type, so that the message is handled by its other content and does
  // not return here as an image.
  const THL7ResultTypes notImage{THL7ResultType::rtImage};
  if (config->InlineHTMLImages()) {
    for (const TRef<IOBX>& obx : MessageOBX(combo)) {
      if (!IsHTMLDisplayCode(obx->GetObservation_Identifier())) continue;
      if (!ContainsOBXImageLink(DisplayText(obx))) continue;
      // The display shows the pictures itself: the message goes on as any other.
      ProcessIndividualMessage(combo, ack, 0, config, addACKS, notImage, nullptr);
      return;
    }
  }
  // Each listed type returns, so the exception after the switch is reached only by a value outside
  // the list.
  switch (config->ScanReportsConfig()->GetScanReportType()) {
    case TScanReportType::srtNone:
      ProcessIndividualMessage(combo, ack, 0, config, addACKS, notImage, nullptr);
      return;
    case TScanReportType::srtImageReports:
    case TScanReportType::srtClinicalAndImage:
    case TScanReportType::srtAllReports:
      SaveImageForScanning(combo, ack, config);
      return;
    case TScanReportType::srtImagesLink:
      SaveImageLink(combo, ack, config, addACKS);
      return;
  }
  throw EHL7ConfigError("Invalid Program Flow");
}

// Takes the pictures out, leaves a text or reference in their OBX, and then hands the changed
// message to the output for its kind. In document mode one rendered report stands for all
// pictures; otherwise each embedded picture gets its own file.
void TBrannockProcess::SaveImageLink(THL7ComboBase& combo, THL7ComboBase& ack,
                                     const TRef<IBrannockProcessConfig>& config, bool addACKS) {
  const TRef<IInterface> trace = Trace("SaveImageLink");
  const TRef<IScanReportsConfig> scanning = config->ScanReportsConfig();
  const std::string folder = scanning->GetSavePath();
  ForceDirectories(folder);
  const TpmsApplication application = MessageModifierFactory()->ConfiguredApplication();
  // References are used for two applications, and only when FBrannockConfig does not ask for PIT;
  // a null FBrannockConfig counts as not asking. All other cases get a line of text naming the
  // file.
  const bool linksByReference =
      BrannockAppIn(application, {TpmsApplication::pmsBP, TpmsApplication::pmsPractix}) &&
      !(FBrannockConfig && FBrannockConfig->ConvertToPIT());
  const bool toPIT = FBrannockConfig && FBrannockConfig->ConvertToPIT();
  const TScanReportTargetFormat format = scanning->GetTargetFormat();
  // Needs both a document format and a scanning type other than image links; with srtImagesLink it
  // is false even for PDF.
  const bool documentMode = (format == TScanReportTargetFormat::tfPDF ||
                             format == TScanReportTargetFormat::tfHTML ||
                             format == TScanReportTargetFormat::tfMHTML) &&
                            scanning->GetScanReportType() != TScanReportType::srtImagesLink;

  if (documentMode) {
    // The report is rendered while the pictures are still in the message, since the loop below
    // empties them.
    const std::string file = SaveImageForScanning(combo, ack, config);
    const std::string name = ExtractFileName(file);
    std::int32_t obxCount = 0;
    for (const TRef<IOBX>& obx : MessageOBX(combo)) {
      // Counts every OBX, not just pictures, so the later test for 1 asks whether the picture is
      // the message's first OBX.
      ++obxCount;
      if (!TImageFileTester::IsImageOBX(obx)) continue;
      ShowImageGlyph("Removing Document");
      // Named so that it lives to the end of this pass and covers the edits below; an unnamed
      // temporary would be gone at the end of its own statement.
      const TBrannockRawTextOff assemble(obx);
      // The picture data is emptied while the OBX is still an ED, before its value type changes.
      if (const TRef<IHL7ED> ed = ImageED(obx)) ed->SetData("");
      // Text is the starting point; the reference branch below changes the type once more to RP.
      obx->SetValue_Type("FT");
      const TRef<IHL7CE> code = obx->GetObservation_Identifier();
      if (linksByReference) {
        obx->SetValue_Type("RP");
        code->SetIdentifier("QD_DOCUMENT");
        code->SetText("Detached Document");
        code->SetNameOfCodingSystem("L");
        SetOBXToDocumentLink(file, obx);
      } else if (application == TpmsApplication::pmsMD) {
        if (!toPIT && obxCount == 1) {
          code->SetIdentifier("RTF");
          code->SetNameOfCodingSystem("RTF");
        }
        SetBrannockOBXText(obx, "Clinical Image viewable in file " + name);
      } else {
        SetBrannockOBXText(obx, "Image viewable in file \"" + name + "\"\r\n");
      }
      if (application == TpmsApplication::pmsMD) FFilepathCreated = true;
    }
  } else {
    const std::string jpegExtension = FrameworkConfig()->GeneralConfig()->GetFileExtension_JPEG();
    for (const TRef<IOBX>& obx : MessageOBX(combo)) {
      if (TImageFileTester::IsImageOBX(obx)) {
        ShowImageGlyph("Creating Linked Image");
        const TRef<IHL7ED> ed = ImageED(obx);
        // The subtype and set ID come from the sender: only what may stand in a name is kept.
        const std::string subType = RemoveInvalidFileNameCharsAndSpaces(ed->GetDataSubType());
        const std::string setID = RemoveInvalidFileNameCharsAndSpaces(obx->GetSet_ID());
        // Both spellings take the configured JPEG extension; any other subtype, such as PNG,
        // serves as the extension itself.
        const bool jpeg = SameText(subType, "JPG") || SameText(subType, "JPEG");
        std::string name = FilenameFromPatientName(combo, jpeg ? jpegExtension : subType);
        // The general name would be the same for each picture of a message, so the set ID is put
        // in: set ID 3 with subtype JPEG gives "ClinicalImage_3.JPEG". The comparison is exact,
        // including the capitals.
        if (name == "ClinicalImage.JPG") name = "ClinicalImage_" + setID + "." + subType;
        ForceDirectories(folder);
        // The write below gets only a view of these bytes, so the vector has to stay alive until
        // it returns.
        const std::vector<std::uint8_t> bytes = ed->LoadDataTBytes();
        const std::string path = WriteNewOutputFile(
            ExtractFileName(BrannockPathInFolder(folder, name)), folder,
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        (FBrannockConfig ? FBrannockConfig : config)->WrittenFiles().Add(path);
        // Uses the set ID as sent, not the cleaned copy made for the file name, because the links
        // in the display carry the sender's own ID. The target is the path the write returned.
        PointDisplayAt(combo, obx->GetSet_ID(), path);
        const TBrannockRawTextOff assemble(obx);
        obx->SetValue_Type("FT");
        const std::string text = "Image saved in file: \"" + path + "\"";
        // The file is written before this point, so the reference or text put into the OBX names a
        // file that already exists.
        if (linksByReference) {
          obx->SetValue_Type("RP");
          const TRef<IHL7CE> code = obx->GetObservation_Identifier();
          code->SetIdentifier(kImageOBXCode);
          code->SetText("Detached Image");
          code->SetNameOfCodingSystem("L");
          SetOBXToDocumentLink(path, obx);
        } else if (application == TpmsApplication::pmsMD) {
          SetBrannockOBXText(obx, text);
        } else {
          SetBrannockOBXText(obx, text + "\r\n");
        }
        if (application == TpmsApplication::pmsMD) FFilepathCreated = true;
      } else if (TImageFileTester::IsRPImageOBX(obx)) {
        // A picture sent by reference has no bytes to save: the display's links are pointed at the
        // sender's pointer, no file is written and the OBX stays as it is.
        ShowImageGlyph("Replacing Image RP Link");
        if (const TRef<IHL7RP> reference = Supports<IHL7RP>(obx->GetObservation_Value(0)))
          PointDisplayAt(combo, obx->GetSet_ID(), reference->GetPointer());
      }
    }
  }

  // Judged after the pictures were replaced and with the image type excluded, so the result tells
  // what else the message is.
  const THL7ResultType kind = CreateMessageAnalyser()->SingleMessageType(
      combo.HL7Decoder(), THL7ResultTypes{THL7ResultType::rtImage});
  switch (kind) {
    case THL7ResultType::rtREFGeneric:
      // A referral's pictures have been taken out: it is always answered.
      ProcessClinicalREFMessage(combo, ack, config, true);
      return;
    // This case and the next call the normal output directly, not the handlers for those kinds, so
    // the scanning type is not consulted again.
    case THL7ResultType::rtInvestigation:
      ProcessNormalMessage(combo, ack, addACKS, config->PathologyFolder(), config->ConvertToPIT(),
                           config->PITSurgeryID(), config->ConvertToXML());
      return;
    case THL7ResultType::rtRadiology:
      ProcessNormalMessage(combo, ack, addACKS, config->RadiologyFolder(), config->ConvertToPIT(),
                           config->PITSurgeryID(), config->ConvertToXML());
      return;
    // Any other kind is written to the general save folder.
    default:
      ProcessNormalMessage(combo, ack, addACKS, config->SaveFolder(), config->ConvertToPIT(),
                           config->PITSurgeryID(), config->ConvertToXML());
      return;
  }
}

}  // namespace halyard
