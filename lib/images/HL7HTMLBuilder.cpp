// HTML with side files and MHTML of a received message.
#include "images/HL7HTMLBuilder.h"

#include <filesystem>
#include <functional>

#include "config/ConfigObjects.h"
#include "config/ScanReportsConfig.h"
#include "config/ServerParameters.h"
#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7/util/HL7UtilFiles.h"
#include "hl7client/handlers/DORXHandler.h"
#include "hl7client/handlers/DREFHandler.h"
#include "html/xhtml/UHTMLHrefPayloadInjector.h"
#include "html/xhtml/UHTMLImageInjector.h"
#include "images/MHTMLWriter.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kRTFPanelMark = "This is a RTF display Panel";
constexpr const char* kXFDFMark = "Filename:&nbsp;XML&nbsp;Forms&nbsp;Data&nbsp;Format";
constexpr const char* kXFDFSaved = "XFDF File has been saved separately.";
constexpr const char* kRTFPanelOpening = "panel name=\"wptools\" src";
constexpr const char* kPDFPanelOpening = "panel name=\"pdfview\" src";
constexpr const char* kPanelTail = "\" border=\"0\" hspace=\"0\">";
constexpr const char* kObjectClose = "</object>";
constexpr const char* kRefusedItemName = "Item name refused for a side file";
constexpr const char* kMissingItemContent = "No content for the side file of";
constexpr const char* kRefusedPartName = "Item name refused for a part";

bool HTMLBuilderContains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

void LogBuilderLine(const char* message, const std::string& value) {
  if (const TRef<IebLog> log = FrameworkLog()) log->SendString(2, message, value);
}

// Every attribute tail not yet followed by "</object>" gets one.
void CloseObjectTails(std::string& html) {
  const std::string tail = kPanelTail;
  const std::string close = kObjectClose;
  for (std::size_t at = html.find(tail); at != std::string::npos; at = html.find(tail, at)) {
    at += tail.size();
    if (html.compare(at, close.size(), close) != 0) html.insert(at, close);
    at += close.size();
  }
}

// The bytes of the whole stream; its position is kept.
std::string WholeStreamBytes(TStream& stream) {
  const std::int64_t position = stream.Position();
  std::string bytes(static_cast<std::size_t>(stream.Size()), '\0');
  stream.SetPosition(0);
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  stream.SetPosition(position);
  return bytes;
}

void WriteTextToStream(TStream& stream, const std::string& text) {
  if (!text.empty()) stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

// The file part of a name as it may go into a folder: a server image's name after its prefix.
std::string SideFileBaseName(const std::string& name) {
  const std::string prefix = kServerImagePrefix;
  return name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : name;
}

// A new file `fileName` (or "_1", "_2" … before its extension) in `folder` holding `bytes`;
// its path, reported to the configuration.
std::string WriteNumberedSideFile(const std::string& folder, const std::string& fileName,
                                  const std::string& bytes,
                                  const TRef<IBrannockProcessConfig>& config) {
  std::string path;
  // The file has its name only once it is whole.
  WriteNewNumberedFile(fileName, folder, bytes, path);
  if (config) config->WrittenFiles().Add(path);
  return path;
}

// FilePath without its last `count` characters.
std::string CutEnd(const std::string& text, std::size_t count) {
  return text.size() > count ? text.substr(0, text.size() - count) : std::string();
}

// What the side-file rules read of the OBX a message's cursor stands at.
THTMLBuilderOBXFacts CurrentOBXFactsOf(std::int32_t count,
                                       const std::function<TRef<IOBX>()>& current) {
  THTMLBuilderOBXFacts facts;
  facts.Count = count;
  if (facts.Count == 0) return facts;
  if (const TRef<IOBX> obx = current()) {
    facts.Identifier = obx->GetObservation_Identifier()->GetIdentifier();
    facts.ValueType = obx->GetValue_Type();
    facts.Text = obx->ValueAsString();
  }
  return facts;
}

THTMLBuilderOBXFacts CurrentOBXFacts(const TRef<IMESSAGE_ORX>& message) {
  return CurrentOBXFactsOf(message->GetOBXCount(), [&] { return message->GetOBX(); });
}

THTMLBuilderOBXFacts CurrentOBXFacts(const TRef<IMESSAGE_REF>& message) {
  return CurrentOBXFactsOf(message->OBXCount(), [&] { return message->GetOBX(); });
}

bool HoldsHeaderBreak(const std::string& name) {
  return name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// The container's message as a referral, or null for one of another kind.
TRef<IMESSAGE_REF> ReferralOfCombo(THL7ComboBase& combo) {
  if (ViewMessageKind(combo, false) != TViewMessageKind::vmkReferral) return nullptr;
  return CreateREFAccess(combo.AsString())->GetREF();
}

// The CDA package of a document message rendered with the configured style sheet.
std::string RenderMDMDocument(THL7ComboBase& combo, const TRef<IBrannockProcessConfig>& config,
                              TStringList& images) {
  if (!config) throw EAssertionFailed("Assertion failure");
  return RenderDocumentOfCombo(combo, config->ScanReportsConfig()->GetCDAStyleSheet(), images);
}

// A document message rendered and handed to `write`, its list freed afterwards; false for a
// container of another kind.
bool WriteIfDocument(THL7ComboBase& combo, const TRef<IBrannockProcessConfig>& config,
                     const std::function<void(const TRenderedDocument&)>& write) {
  if (ViewMessageKind(combo, false) != TViewMessageKind::vmkDocument) return false;
  TStringList images;
  TImageListGuard freeImages(images);
  const std::string html = RenderMDMDocument(combo, config, images);
  write({html, &images});
  return true;
}

}  // namespace

bool IsPlainItemName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

void RewriteDocumentPanels(std::string& html, const std::string& name,
                           const std::string& rtfObjectType) {
  if (ExtractFileExt(name) != ".pdf") {
    if (HTMLBuilderContains(html, kRTFPanelMark)) {
      html = ReplaceAll(html, kRTFPanelOpening, "object type=\"" + rtfObjectType + "\" data");
      CloseObjectTails(html);
    } else if (HTMLBuilderContains(html, kXFDFMark)) {
      html = ReplaceAll(html, kXFDFMark, kXFDFSaved);
    }
  } else {
    html = ReplaceAll(html, kPDFPanelOpening, "object type=\"application/pdf\" data");
    CloseObjectTails(html);
  }
}

std::string THL7HTMLBuilder::RenderResult(const TRef<IMESSAGE_ORX>& message, TStringList& images,
                                          std::int32_t activeOBXPosition,
                                          std::int32_t obrToRender) {
  return RenderResultReport(message, images, {activeOBXPosition, obrToRender});
}

std::string THL7HTMLBuilder::RenderReferral(const TRef<IMESSAGE_REF>& message,
                                            TStringList& images, std::int32_t activeOBXPosition,
                                            std::int32_t obrToRender) {
  return RenderReferralReport(message, images, {activeOBXPosition, obrToRender});
}

void THL7HTMLBuilder::BuildHTMLStream(const TRef<IMESSAGE_ORX>& message, TStream& stream,
                                      const TRef<IBrannockProcessConfig>& config,
                                      const std::string& filePath,
                                      std::int32_t activeOBXPosition, std::int32_t obrToRender) {
  if (!message) throw EAssertionFailed(kNullMessageToDisplay);
  TStringList images;
  TImageListGuard freeImages(images);
  std::string html = RenderResult(message, images, activeOBXPosition, obrToRender);
  WriteReportHTML(html, images, CurrentOBXFacts(message), stream, config, filePath);
}

void THL7HTMLBuilder::BuildHTMLStreamREF(const TRef<IMESSAGE_REF>& message, TStream& stream,
                                         const TRef<IBrannockProcessConfig>& config,
                                         const std::string& filePath,
                                         std::int32_t activeOBXPosition,
                                         std::int32_t obrToRender) {
  if (!message) throw EAssertionFailed(kNullMessageToDisplay);
  TStringList images;
  TImageListGuard freeImages(images);
  std::string html = RenderReferral(message, images, activeOBXPosition, obrToRender);
  WriteReportHTML(html, images, CurrentOBXFacts(message), stream, config, filePath);
}

void THL7HTMLBuilder::WriteReportHTML(std::string& html, TStringList& images,
                                      const THTMLBuilderOBXFacts& obx, TStream& stream,
                                      const TRef<IBrannockProcessConfig>& config,
                                      const std::string& filePath) {
  const std::string folderPath = CutEnd(filePath, 5);
  const std::string folderName = CutEnd(ExtractFileName(filePath), 5);
  for (int i = 0; i < images.Count(); ++i) {
    const std::string name = images[i];
    std::string ext;
    if (ExtractFileExt(name).empty()) {
      if (obx.Count == 1 && obx.Identifier == "RTF")
        ext = ".rtf";
      else if (obx.Count == 1 && obx.Identifier == "XFDF")
        ext = ".xfdf";
      else if (obx.Identifier == "QD_IMAGE")
        ext = ".jpg";
    }
    TStream* content = ImageRequest(name, images);
    if ((!content && ext != ".rtf" && ext != ".xfdf") || folderPath.empty()) continue;
    const std::string baseName = SideFileBaseName(name);
    if (!IsPlainItemName(baseName)) {
      LogBuilderLine(kRefusedItemName, name);
      continue;
    }
    const bool rtfText = obx.ValueType == "FT" && ext == ".rtf";
    // A file due without its bytes is not written: an empty file would pass for the document.
    if (!rtfText && !content) {
      LogBuilderLine(kMissingItemContent, name);
      continue;
    }
    std::filesystem::create_directories(folderPath);
    const std::string fileName =
        obx.ValueType == "ED" && ext == ".xfdf" ? folderName + ext : baseName + ext;
    const std::string path = WriteNumberedSideFile(
        folderPath, fileName, rtfText ? obx.Text : WholeStreamBytes(*content), config);
    html = ReplaceAll(html, name, folderName + "/" + ExtractFileName(path));
    RewriteDocumentPanels(html, name, "application/rtf");
  }
  WriteTextToStream(stream, html);
}

void THL7HTMLBuilder::BuildMHTMLStream(const TRef<IMESSAGE_ORX>& message, TStream& stream,
                                       const std::string& filePath, std::int32_t obrToRender) {
  WriteResultMHTML(message, stream, nullptr, filePath, obrToRender);
}

void THL7HTMLBuilder::WriteResultMHTML(const TRef<IMESSAGE_ORX>& message, TStream& stream,
                                       const TRef<IBrannockProcessConfig>& config,
                                       const std::string& filePath, std::int32_t obrToRender) {
  if (!message) throw EAssertionFailed(kNullMessageToDisplay);
  TStringList images;
  TImageListGuard freeImages(images);
  std::string html = RenderResult(message, images, -1, obrToRender);
  WriteReportMHTML(html, images, CurrentOBXFacts(message), stream, config, filePath);
}

void THL7HTMLBuilder::BuildMHTMLStreamREF(const TRef<IMESSAGE_REF>& message, TStream& stream,
                                          const std::string& filePath,
                                          std::int32_t obrToRender) {
  WriteReferralMHTML(message, stream, nullptr, filePath, obrToRender);
}

void THL7HTMLBuilder::WriteReferralMHTML(const TRef<IMESSAGE_REF>& message, TStream& stream,
                                         const TRef<IBrannockProcessConfig>& config,
                                         const std::string& filePath,
                                         std::int32_t obrToRender) {
  if (!message) throw EAssertionFailed(kNullMessageToDisplay);
  TStringList images;
  TImageListGuard freeImages(images);
  std::string html = RenderReferral(message, images, -1, obrToRender);
  WriteReportMHTML(html, images, CurrentOBXFacts(message), stream, config, filePath);
}

void THL7HTMLBuilder::WriteReportMHTML(std::string& html, TStringList& images,
                                       const THTMLBuilderOBXFacts& obx, TStream& stream,
                                       const TRef<IBrannockProcessConfig>& config,
                                       const std::string& filePath) {
  const bool oneTextOBX = obx.Count == 1 && obx.ValueType == "FT";
  if (images.Count() == 1)
    RewriteDocumentPanels(html, images[0], oneTextOBX ? "text/plain" : "application/rtf");
  TMHTMLWriter writer;
  for (int i = 0; i < images.Count(); ++i) {
    const std::string name = images[i];
    if (HoldsHeaderBreak(name)) {
      LogBuilderLine(kRefusedPartName, name);
      continue;
    }
    TStream* content = ImageRequest(name, images);
    if (!content) {
      if (oneTextOBX && obx.Identifier == "RTF")
        writer.AddPart("text/plain", name, EncodeText(obx.Text, teANSI), true);
      continue;
    }
    std::string contentType = "image/jpeg";
    const std::string bytes = WholeStreamBytes(*content);
    if (ExtractFileExt(name) == ".pdf") {
      contentType = "application/pdf";
    } else if (HTMLBuilderContains(html, kRTFPanelMark)) {
      contentType = "application/rtf";
    } else if (HTMLBuilderContains(html, kXFDFSaved)) {
      contentType = "application/vnd.adobe.xfdf";
      if (!filePath.empty())
        WriteNumberedSideFile(ExtractFilePath(filePath),
                              CutEnd(ExtractFileName(filePath), 4) + ".xfdf", bytes, config);
    }
    writer.AddPart(contentType, name, bytes);
  }
  writer.SetHTML(html);
  writer.Write(stream);
}

void THL7HTMLBuilder::BuildMHTMLStream(THL7ComboBase& combo, TStream& stream,
                                       const TRef<IBrannockProcessConfig>& config,
                                       const std::string& filePath, std::int32_t obrToRender) {
  if (WriteIfDocument(combo, config, [&](const TRenderedDocument& document) {
        WriteMDMDocumentMHTML(document, stream, config, filePath);
      }))
    return;
  if (const TRef<IMESSAGE_REF> referral = ReferralOfCombo(combo)) {
    WriteReferralMHTML(referral, stream, config, filePath, obrToRender);
    return;
  }
  WriteResultMHTML(TdmORXHandler::SingleMessageAsORX(combo.HL7Decoder()), stream, config,
                   filePath, obrToRender);
}

void THL7HTMLBuilder::BuildHTMLStream(THL7ComboBase& combo, TStream& stream,
                                      const TRef<IBrannockProcessConfig>& config,
                                      const std::string& filePath,
                                      std::int32_t activeOBXPosition, std::int32_t obrToRender) {
  if (WriteIfDocument(combo, config, [&](const TRenderedDocument& document) {
        WriteMDMDocumentHTML(document, stream, config, filePath);
      }))
    return;
  if (const TRef<IMESSAGE_REF> referral = ReferralOfCombo(combo)) {
    BuildHTMLStreamREF(referral, stream, config, filePath, activeOBXPosition, obrToRender);
    return;
  }
  BuildHTMLStream(TdmORXHandler::SingleMessageAsORX(combo.HL7Decoder()), stream, config,
                  filePath, activeOBXPosition, obrToRender);
}

void THL7HTMLBuilder::WriteMDMDocumentHTML(const TRenderedDocument& document, TStream& stream,
                                           const TRef<IBrannockProcessConfig>& config,
                                           const std::string& filePath) {
  if (!config) throw EAssertionFailed("Assertion failure");
  HALYARD_ASSERT(document.Images, "Assertion failure");
  TStringList& images = *document.Images;
  std::string html = document.HTML;
  const TRef<IServerParameters> server = FrameworkConfig()->ServerParameters();
  const TRef<IScanReportsConfig> scanReports = config->ScanReportsConfig();
  if (server->GetInlineHTMLImages()) {
    TRef<THTMLImageInjector> injector = MakeRef<THTMLImageInjector>();
    injector->Load(html, images);
    html = injector->InjectImages();
  }
  if (scanReports->GetHTMLEmbedCDAPDFAttachments()) {
    TRef<THTMLHrefPayloadInjector> injector = MakeRef<THTMLHrefPayloadInjector>();
    injector->Load(html, images);
    html = injector->InjectPayloads();
  }
  const std::string folderPath = CutEnd(filePath, 5);
  const std::string folderName = CutEnd(ExtractFileName(filePath), 5);
  for (int i = 0; i < images.Count(); ++i) {
    const std::string name = images[i];
    const bool separateImage = !server->GetInlineHTMLImages() && IsImageFileName(name);
    const bool separatePayload =
        !scanReports->GetHTMLEmbedCDAPDFAttachments() && IsPayloadFileName(name);
    if (!separateImage && !separatePayload) continue;
    TStream* content = ImageRequest(name, images);
    if (!content || folderPath.empty()) continue;
    const std::string baseName = SideFileBaseName(name);
    if (!IsPlainItemName(baseName)) {
      LogBuilderLine(kRefusedItemName, name);
      continue;
    }
    std::filesystem::create_directories(folderPath);
    const std::string path =
        WriteNumberedSideFile(folderPath, baseName, WholeStreamBytes(*content), config);
    html = ReplaceAll(html, name, folderName + "/" + ExtractFileName(path));
  }
  WriteTextToStream(stream, html);
}

void THL7HTMLBuilder::WriteMDMDocumentMHTML(const TRenderedDocument& document, TStream& stream,
                                            const TRef<IBrannockProcessConfig>& config,
                                            const std::string& filePath) {
  if (!config) throw EAssertionFailed("Assertion failure");
  HALYARD_ASSERT(document.Images, "Assertion failure");
  TStringList& images = *document.Images;
  std::string html = document.HTML;
  TMHTMLWriter writer;
  for (int i = 0; i < images.Count(); ++i) {
    const std::string name = images[i];
    const std::string ext = Trim(ExtractFileExt(name));
    if (ext.size() < 2) continue;
    if (HoldsHeaderBreak(name)) {
      LogBuilderLine(kRefusedPartName, name);
      continue;
    }
    TStream* content = ImageRequest(name, images);
    if (!content) continue;
    const std::string type = ext.substr(1);
    if (!SameText(type, "PDF")) {
      writer.AddPart(SameText(type, "jpg") ? "image/jpeg" : "image/" + LowerCase(type), name,
                     WholeStreamBytes(*content));
      continue;
    }
    // Without a target path there is no folder to put the document in: it goes into the file.
    if (filePath.empty()) {
      writer.AddPart("application/pdf", name, WholeStreamBytes(*content));
      continue;
    }
    const std::string baseName = SideFileBaseName(name);
    if (!IsPlainItemName(baseName)) {
      LogBuilderLine(kRefusedItemName, name);
      continue;
    }
    const std::string folder = MakeUniqueDirectory(CutEnd(filePath, 5));
    const std::string path =
        WriteNumberedSideFile(folder, baseName, WholeStreamBytes(*content), config);
    html = ReplaceAll(html, name, path);
  }
  writer.SetHTML(html);
  writer.Write(stream);
}

}  // namespace halyard
