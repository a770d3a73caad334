// Pictures, pages, TIFF and PDF of a received message. The HTML is drawn by the installed page
// renderer (safe on any thread, so no hand-over to the main thread is needed) and written as PDF
// by the installed page writer; JPEG, TIFF and the PDF finishing are this library's.
#include "images/HL7ORUImageBuilder.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "config/ConfigObjects.h"
#include "config/HTMLConfig.h"
#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/ebFrame.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7client/handlers/DORXHandler.h"
#include "hl7client/handlers/DREFHandler.h"
#include "html/generators/ebhtmlORM.h"
#include "html/seams/HTMLPDFWriterIntf.h"
#include "html/style/UHTMLDisplayParams.h"
#include "html/xhtml/UFrameworkHTMLLinkEvaluator.h"
#include "images/ResultImageOutput.h"
#include "images/ResultPDFOutput.h"
#include "platform/AtomicFile.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// Upper bound on one WriteBuffer call: 1,048,576 bytes. WriteBytes cuts longer output into pieces
// of this size.
constexpr std::size_t kBuilderCopyBlock = 1 << 20;
constexpr int kPageLogQuality = 90;

// Looks the renderer up on each call, so one installed or removed between two drawings takes
// effect at once. Drawing without a renderer raises here, which spares the callers a null test.
TRef<IHTMLPageRenderer> RequirePageRenderer() {
  TRef<IHTMLPageRenderer> renderer = HTMLPageRenderer();
  if (!renderer) throw Exception(kNoPageRenderer);
  return renderer;
}

// Takes the finished test rather than the message, so the text entry can check for an empty string
// and the typed entries for a null reference with the same exception.
void RequireMessage(bool present) {
  if (!present) throw EAssertionFailed(kNullMessageToDisplay);
}

// Steps through the bytes block by block. With 2,500,000 bytes the writes are 1,048,576, 1,048,576
// and 402,848 bytes long; an empty string writes nothing.
void WriteBytes(TStream& stream, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size(); at += kBuilderCopyBlock)
    stream.WriteBuffer(bytes.data() + at, static_cast<std::int64_t>(
                                              std::min(kBuilderCopyBlock, bytes.size() - at)));
}

// Reads the whole stream wherever its position stood, and leaves the position moved. A caller that
// shares the stream with others has to save and restore the position itself, as DrawingImages
// does. A negative size counts as empty.
std::string StreamBytesFromStart(TStream& stream) {
  std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(stream.Size(), 0)), '\0');
  stream.SetPosition(0);
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  return bytes;
}

// Copies the strings in list order. It serves image lists and also the display precedence list in
// BuildPDFStream, since nothing in it looks at the attached objects.
std::vector<std::string> ImageListNames(const TStringList& images) {
  std::vector<std::string> names;
  for (int i = 0; i < images.Count(); ++i) names.push_back(images[i]);
  return names;
}

// The result points into the bitmap's own pixel storage, so the bitmap must stay alive and
// unchanged for as long as the result is in use.
TImagePixels PixelsOf(const THTMLBitmap& bitmap) {
  return {bitmap.Width, bitmap.Height, bitmap.Pixels.data()};
}

// Ignores case, so "Scan.PDF" matches. The length test comes first because size() - 4 would wrap
// round for a shorter name such as "pdf".
bool EndsWithPDF(const std::string& name) {
  const std::string lower = LowerCase(name);
  return lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".pdf") == 0;
}

// The first value of an OBX as a type that answers `T`, or null.
template <typename T>
TRef<T> FirstOBXValue(const TRef<IOBX>& obx) {
  // A missing OBX and one without values both give null, and so does a first value of another
  // type. Later repetitions of the value are not looked at.
  if (!obx || obx->GetObservation_Value_Count() == 0) return nullptr;
  return Supports<T>(obx->GetObservation_Value(0));
}

// Null from FirstOBXValue becomes empty text, so callers can't tell a missing value from an empty
// one.
std::string EDText(const TRef<IOBX>& obx) {
  const TRef<IHL7ED> value = FirstOBXValue<IHL7ED>(obx);
  return value ? value->LoadDataString() : std::string();
}

std::string FTText(const TRef<IOBX>& obx) {
  const TRef<IHL7SimpleTypes> value = FirstOBXValue<IHL7SimpleTypes>(obx);
  return value ? value->GetSimpleTypeValue(false) : std::string();
}

// The HTML an HTML display OBX carries: the decoded data of an ED, the text of an FT.
std::string HTMLOfDisplayOBX(const TRef<IOBX>& obx) {
  // The value type must match in exact case. Every other type, like a missing OBX, gives empty
  // HTML rather than an exception.
  if (!obx) return {};
  const std::string type = obx->GetValue_Type();
  if (type == "ED") return EDText(obx);
  if (type == "FT") return FTText(obx);
  return {};
}

// The index is an OBX position. The list can be shorter than the number of OBX, because
// ScanResultDisplays may stop early, so the range is checked here: index 3 of a list of 3 raises.
const std::string& DisplayKindAt(const std::vector<std::string>& kinds, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= kinds.size())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return kinds[static_cast<std::size_t>(index)];
}

// The first segment named `name` of the container, as `T`.
template <typename T>
TRef<T> FirstSegmentOf(THL7MsgTranslator& decoder, const std::string& name) {
  // A segment with the right name that can't be had as `T` does not end the search; the loop goes
  // on to the next one with that name.
  for (std::int32_t index = 0; index < decoder.GetCount(); ++index) {
    TRef<T> segment;
    if (decoder.GetSegmentName(index) == name && decoder.RetrieveSegment<T>(index, segment) &&
        segment)
      return segment;
  }
  return nullptr;
}

// A document's description: its patient and the text of its document OBX (the first ED).
std::string DocumentDescriptionOfCombo(THL7ComboBase& combo) {
  // The search ends at the first ED even if that OBX has no identifier. The service text is then
  // empty and the description rests on the MSH and PID segments.
  THL7MsgTranslator& decoder = combo.HL7Decoder();
  std::string service;
  for (std::int32_t index = 0; index < decoder.GetCount(); ++index) {
    TRef<IOBX> obx;
    if (decoder.GetSegmentName(index) == "OBX" && decoder.RetrieveSegment<IOBX>(index, obx) &&
        obx && SameText(obx->GetValue_Type(), "ED")) {
      if (const TRef<IHL7CE> code = obx->GetObservation_Identifier()) service = code->GetText();
      break;
    }
  }
  return ResultImageDescription(FirstSegmentOf<IMSH>(decoder, "MSH"),
                                FirstSegmentOf<IPID>(decoder, "PID"), service);
}

// Builds a new access from the combo's text, so each call parses the message again. Callers that
// need the referral twice keep the returned reference.
TRef<IMESSAGE_REF> ReferralOf(THL7ComboBase& combo) {
  return CreateREFAccess(combo.AsString())->GetREF();
}

TRef<IMESSAGE_ORX> ResultOf(THL7ComboBase& combo) {
  return TdmORXHandler::SingleMessageAsORX(combo.HL7Decoder());
}

// Whole or not at all: a reader, or a write that fails or is killed, never sees part of it.
void WriteFileBytes(const std::string& path, const std::string& bytes) {
  WriteFileAtomically(path, bytes);
}

// Common gate of the TIFF, fax and PDF routes. It also catches the printer that
// BuildMetafilePagedPrinterMDM left untouched for an empty document, and it runs before anything
// is written to the output stream.
TRef<IHTMLPagedDocument> PrinterPagesOrRaise(const TLinkMetafilePrinter& printer) {
  const TRef<IHTMLPagedDocument>& pages = printer.Pages();
  if (!pages || pages->PageCount() == 0) throw Exception(kNoPagesToWrite);
  return pages;
}

// Each page drawn `width` pixels wide into `page`, which holds the pixels until the next page.
TTiffPageSource PageDrawer(const TRef<IHTMLPagedDocument>& pages, std::int32_t width,
                           THTMLBitmap& page) {
  // The pages are captured by value, which keeps them alive, but the bitmap is captured by
  // reference and must outlive the returned source. Each call overwrites it, so the consumer has
  // to finish with one page before it asks for the next.
  return [pages, width, &page](std::int32_t index) {
    page = pages->RenderPage(index, width);
    return PixelsOf(page);
  };
}

// Every page as a JPEG picture "<index from 0>.jpg" in the folder "LOG" of the base directory,
// for looking at what went into a PDF.
void LogPagePictures(IHTMLPagedDocument& pages) {
  // The names restart at 0.jpg for each PDF, so a new run replaces the pictures of the one before.
  // After a shorter document the higher numbers of an earlier, longer one are still in the folder.
  const std::string folder = JoinPath(Framework()->Base_Directory(), kPageLogFolder);
  std::filesystem::create_directories(folder);
  const std::int32_t width = std::min(pages.Setup().PageWidth, kTiffMaxPageWidth);
  for (std::int32_t index = 0; index < pages.PageCount(); ++index) {
    const THTMLBitmap page = pages.RenderPage(index, width);
    WriteFileBytes(JoinPath(folder, std::to_string(index) + ".jpg"),
                   EncodeJPEG(PixelsOf(page), kPageLogQuality, std::string()));
  }
}

// Lowest byte first: 54 in 4 bytes becomes 36 00 00 00 in hexadecimal, and 24 in 2 bytes becomes
// 18 00. Higher bytes that don't fit are dropped. The count must not exceed 4, the width of the
// value.
void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string EncodeWindowsBitmap(const THTMLBitmap& bitmap) {
  // Negative sizes are taken as 0. The 64-bit type keeps width * height from overflowing when both
  // are large 32-bit numbers.
  const std::int64_t width = std::max(bitmap.Width, 0);
  const std::int64_t height = std::max(bitmap.Height, 0);
  // The copy loop below reads width * height pixels without further checks, so a shorter pixel
  // list has to be refused here. A longer one is accepted and its surplus ignored.
  if (static_cast<std::int64_t>(bitmap.Pixels.size()) < width * height)
    throw Exception("Bitmap without its pixels");
  // Rows of a Windows bitmap are padded to a multiple of 4 bytes. A width of 5 needs 15 bytes and
  // gets (15 + 3) / 4 * 4 = 16; a width of 600 needs 1800 and gets no padding.
  const std::int64_t rowBytes = (width * 3 + 3) / 4 * 4;
  const std::int64_t imageBytes = rowBytes * height;
  // Done before the reserve, so the size is looked at before memory for the whole picture is asked
  // for.
  CheckDocumentRasterSize(width, height);
  std::string out;
  out.reserve(static_cast<std::size_t>(54 + imageBytes));
  // The file header takes 14 bytes and the information header 40, together the 54 that appear in
  // the file size and as the offset of the pixels. The field order and widths are fixed by the
  // format.
  out += "BM";
  PutLittleEndian(out, static_cast<std::uint32_t>(54 + imageBytes), 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 54, 4);
  PutLittleEndian(out, 40, 4);
  PutLittleEndian(out, static_cast<std::uint32_t>(width), 4);
  // A positive height tells readers that the bottom row comes first, which the row loop below must
  // match; otherwise the picture would appear upside down.
  PutLittleEndian(out, static_cast<std::uint32_t>(height), 4);
  // One colour plane, then 24 bits per pixel; the 0 that follows means uncompressed.
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, 24, 2);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, static_cast<std::uint32_t>(imageBytes), 4);
  // The format wants pixels per metre: 96 / 0.0254 is about 3780. It is written once for each
  // direction.
  PutLittleEndian(out, 3780, 4);  // 96 dots per inch
  PutLittleEndian(out, 3780, 4);
  // No palette: both the number of colours used and the number of important ones are 0.
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 0, 4);
  const std::string padding(static_cast<std::size_t>(rowBytes - width * 3), '\0');
  for (std::int64_t row = height - 1; row >= 0; --row) {
    const std::uint32_t* pixels = bitmap.Pixels.data() + row * width;
    for (std::int64_t x = 0; x < width; ++x) {
      // The format stores blue, green, red, and the low byte of a pixel is taken as blue. A pixel
      // of 0x00FF8000 is written as 00 80 FF; the top byte is dropped.
      out += static_cast<char>(pixels[x] & 0xFF);
      out += static_cast<char>((pixels[x] >> 8) & 0xFF);
      out += static_cast<char>((pixels[x] >> 16) & 0xFF);
    }
    out += padding;
  }
  return out;
}

TResultDisplayScan ScanResultDisplays(const TRef<IMESSAGE_ORX>& message,
                                      std::int32_t activeDisplay) {
  TResultDisplayScan scan;
  // Without an OBR the facility stays null, and the display codes are then judged without it.
  const TRef<IOBR> obr = message->GetOBRCount() > 0 ? message->GetOBR() : nullptr;
  const TRef<IHL7HD> facility = obr ? TRef<IHL7HD>(obr->GetFiller_Order_No()) : nullptr;
  const std::int32_t count = message->GetOBXCount();
  for (std::int32_t index = 0; index < count; ++index) {
    // OBX are read through the message's current index, so the scan moves it and leaves it on the
    // last OBX looked at. Whoever reads an OBX afterwards has to set the index again, as
    // BuildPDFStream does.
    message->SetOBXIndex(index);
    const TRef<IOBX> obx = message->GetOBX();
    const TRef<IHL7CE> code = obx ? obx->GetObservation_Identifier() : nullptr;
    if (!code || !IsDisplayObservationCode(code, facility)) {
      // Even an OBX that is no display adds an entry, which keeps positions in Kinds equal to OBX
      // positions. DisplayKindAt depends on that.
      scan.Kinds.emplace_back(kAtomicDisplayKind);
      continue;
    }
    const std::string identifier = code->GetIdentifier();
    scan.Kinds.push_back(identifier);
    if (!SameText(identifier, "RTF")) continue;
    // RTF is chosen when this OBX is the active display or the only OBX. With activeDisplay -1 and
    // three OBX, for example, the flag stays false here although the RTF is still collected, so
    // that the precedence rule can choose it later.
    if (activeDisplay == index || count == 1) scan.UseRTF = true;
    const std::string type = obx->GetValue_Type();
    if (type == "ED") {
      // An ED already yields the document's bytes, while FT yields text that has to be encoded
      // first. Both end up as bytes in the same field, ready for the converter.
      scan.RTF = EDText(obx);
    } else if (type == "FT") {
      scan.RTF = EncodeText(FTText(obx), teANSI);
    } else {
      // An RTF display of another value type carries nothing to convert: the scan ends here.
      scan.UseRTF = false;
      break;
    }
    scan.HasRTF = true;
  }
  return scan;
}

THTMLImageSource TORUImageBuilder::DrawingImages(TStringList& images) {
  // The list's bytes are copied: the pages may outlive the list.
  auto bytesByName = std::make_shared<std::map<std::string, std::string>>();
  // Entries without a stream are left out, so their names count as missing when drawn. If two
  // names differ only in case, emplace keeps the first.
  for (int i = 0; i < images.Count(); ++i)
    if (auto* stream = static_cast<TStream*>(images.Objects(i))) {
      // The streams still belong to the list and may be read again, so each gets its position back
      // after the copy.
      const std::int64_t position = stream->Position();
      bytesByName->emplace(LowerCase(images[i]), StreamBytesFromStart(*stream));
      stream->SetPosition(position);
    }
  // The source shares ownership of the copied bytes but holds only a plain pointer to this
  // builder, so the builder must still exist whenever the source is called.
  return [this, bytesByName](const std::string& name, std::string& bytes) {
    const std::string prefix = kServerImagePrefix;
    // The prefix test is case-sensitive and decides for good: a prefixed name that the server
    // cache lacks is reported as missing and not looked up in the list.
    if (name.compare(0, prefix.size(), prefix) == 0) {
      TStream* stream = LoadServerImage(name);
      if (!stream) return false;
      // The stream is borrowed: it is not deleted here and its position is put back.
      const std::int64_t position = stream->Position();
      bytes = StreamBytesFromStart(*stream);
      stream->SetPosition(position);
      return true;
    }
    const auto found = bytesByName->find(LowerCase(name));
    if (found == bytesByName->end()) return false;
    bytes = found->second;
    return true;
  };
}

// Last step of the bitmap routes, shared by results, referrals and documents. The images must
// already be in the list, because their bytes are copied when the source is made.
THTMLBitmap TORUImageBuilder::DrawBitmap(const std::string& html, TStringList& images) {
  return RequirePageRenderer()->RenderAsBitmap(html, kReportBitmapWidth, kReportBitmapMaxHeight,
                                               DrawingImages(images));
}

// The page routes all end here: the HTML is split into pages and these are handed to the printer,
// from which the TIFF and PDF methods later take them.
void TORUImageBuilder::PaginateInto(const std::string& html, TStringList& images,
                                    bool singlePage, TLinkMetafilePrinter& printer) {
  THTMLPageOptions options;
  options.SinglePage = singlePage;
  options.Images = DrawingImages(images);
  printer.SetPages(RequirePageRenderer()->Paginate(html, options));
}

// ---- bitmaps

THTMLBitmap TORUImageBuilder::BuildBitMapImage(const std::string& message) {
  RequireMessage(!message.empty());
  // The handler stays in scope until the picture has been drawn, so the message taken from it is
  // used while its access is still alive.
  TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
  access->ProcessMessage(message);
  return BuildBitMapImage(access->ORX(0, 0, 0), -1);
}

THTMLBitmap TORUImageBuilder::BuildBitMapImage(const TRef<IMESSAGE_ORX>& message,
                                               std::int32_t obrToRender) {
  RequireMessage(message != nullptr);
  TStringList images;
  // Declared after the list, so it is destroyed first and the list still exists when it runs, also
  // when rendering or drawing raises.
  TImageListGuard freeImages(images);
  // The braces hold the active OBX position, -1 here, and the order group; the remaining members
  // keep their defaults. Rendering has to come before drawing because it is given the list whose
  // images DrawBitmap then copies.
  const std::string html = RenderResultReport(message, images, {-1, obrToRender});
  return DrawBitmap(html, images);
}

THTMLBitmap TORUImageBuilder::BuildBitMapImageREF(const TRef<IMESSAGE_REF>& message,
                                                  std::int32_t obrToRender) {
  RequireMessage(message != nullptr);
  TStringList images;
  TImageListGuard freeImages(images);
  const std::string html = RenderReferralReport(message, images, {-1, obrToRender});
  return DrawBitmap(html, images);
}

THTMLBitmap TORUImageBuilder::BuildBitMapImageMDM(const TRef<IMESSAGE_MDM>& message,
                                                  TScanReportCDAStyleSheet styleSheet) {
  RequireMessage(message != nullptr);
  TStringList images;
  TImageListGuard freeImages(images);
  const std::string html = RenderDocumentOfMDM(message, styleSheet, images);
  return DrawBitmap(html, images);
}

void TORUImageBuilder::BuildBitMapStream(const std::string& message, TStream& stream) {
  // The picture is drawn and encoded completely before the first write, so an exception in either
  // step leaves the stream as it was.
  WriteBytes(stream, EncodeWindowsBitmap(BuildBitMapImage(message)));
}

void TORUImageBuilder::BuildBitMapStream(const TRef<IMESSAGE_ORX>& message, TStream& stream) {
  WriteBytes(stream, EncodeWindowsBitmap(BuildBitMapImage(message, -1)));
}

void TORUImageBuilder::BuildBitMapStreamREF(const TRef<IMESSAGE_REF>& message, TStream& stream,
                                            std::int32_t obrToRender) {
  WriteBytes(stream, EncodeWindowsBitmap(BuildBitMapImageREF(message, obrToRender)));
}

void TORUImageBuilder::BuildBitMapStreamMDM(const TRef<IMESSAGE_MDM>& message, TStream& stream,
                                            TScanReportCDAStyleSheet styleSheet) {
  WriteBytes(stream, EncodeWindowsBitmap(BuildBitMapImageMDM(message, styleSheet)));
}

// ---- JPEG

void TORUImageBuilder::BuildJPEGStream(const TRef<IMESSAGE_ORX>& message, TStream& stream,
                                       std::int32_t maxImageSize) {
  const THTMLBitmap bitmap = BuildBitMapImage(message, -1);
  WriteJPEGWithinSize(PixelsOf(bitmap), maxImageSize, stream,
                      ResultImageDescription(message, TImageServiceSource::OBR));
}

void TORUImageBuilder::BuildJPEGStream(THL7ComboBase& combo, TStream& stream,
                                       std::int32_t maxImageSize,
                                       TScanReportCDAStyleSheet styleSheet,
                                       std::int32_t obrToRender) {
  // Any kind other than a referral or a document is treated as a result. The PDF route passes true
  // instead and has a case of its own for orders.
  switch (ViewMessageKind(combo, false)) {
    case TViewMessageKind::vmkReferral: {
      // Kept in a variable because it is needed twice, for the picture and for the description,
      // and each ReferralOf call would parse the message again.
      const TRef<IMESSAGE_REF> referral = ReferralOf(combo);
      const THTMLBitmap bitmap = BuildBitMapImageREF(referral, obrToRender);
      WriteJPEGWithinSize(
          PixelsOf(bitmap), maxImageSize, stream,
          ResultImageDescription(Supports<IMESSAGE_ORX>(referral), TImageServiceSource::OBR));
      return;
    }
    case TViewMessageKind::vmkDocument: {
      // Declared outside the inner block so that the picture outlives the image list, which is
      // released before the JPEG is compressed.
      THTMLBitmap bitmap;
      {
        TStringList images;
        TImageListGuard freeImages(images);
        const std::string html = RenderDocumentOfCombo(combo, styleSheet, images);
        bitmap = DrawBitmap(html, images);
      }
      WriteJPEGWithinSize(PixelsOf(bitmap), maxImageSize, stream,
                          DocumentDescriptionOfCombo(combo));
      return;
    }
    default: {
      const TRef<IMESSAGE_ORX> result = ResultOf(combo);
      // The overload called next has no order group parameter and draws with -1, so the group is
      // selected on the message itself. The description is taken from the same message afterwards.
      if (obrToRender != -1) result->SetOBRIndex(obrToRender);
      BuildJPEGStream(result, stream, maxImageSize);
      return;
    }
  }
}

// ---- pages

void TORUImageBuilder::RenderResultPages(const TRef<IMESSAGE_ORX>& message,
                                         TLinkMetafilePrinter& printer,
                                         const TReportRenderChoice& choice) {
  RequireMessage(message != nullptr);
  TStringList images;
  TImageListGuard freeImages(images);
  const std::string html = RenderResultReport(message, images, choice);
  // Both conditions are needed. Without showRPLinkAsText the message isn't searched for a URI
  // reference at all, and the report is paginated normally.
  const bool singlePage =
      choice.ShowRPLinkAsText && HasURIReference(Supports<IOBXSequence>(message));
  PaginateInto(html, images, singlePage, printer);
}

void TORUImageBuilder::BuildMetafilePagedPrinter(const TRef<IMESSAGE_ORX>& message,
                                                 TLinkMetafilePrinter& printer,
                                                 bool showRPLinkAsText,
                                                 std::int32_t activeOBXPosition,
                                                 std::int32_t obrToRender, bool forPDFOutput) {
  // The braces fill the choice by position, so the order of these four values must follow the
  // member order of TReportRenderChoice.
  RenderResultPages(message, printer,
                    {activeOBXPosition, obrToRender, showRPLinkAsText, forPDFOutput});
}

void TORUImageBuilder::BuildMetafilePagedPrinterREF(const TRef<IMESSAGE_REF>& message,
                                                    TLinkMetafilePrinter& printer,
                                                    bool showRPLinkAsText,
                                                    std::int32_t activeOBXPosition,
                                                    std::int32_t obrToRender,
                                                    bool forPDFOutput) {
  RequireMessage(message != nullptr);
  TStringList images;
  TImageListGuard freeImages(images);
  // Same steps as RenderResultPages, but with the referral's own report; the single-page rule is
  // applied in the same way.
  const std::string html = RenderReferralReport(
      message, images, {activeOBXPosition, obrToRender, showRPLinkAsText, forPDFOutput});
  const bool singlePage = showRPLinkAsText && HasURIReference(Supports<IOBXSequence>(message));
  PaginateInto(html, images, singlePage, printer);
}

void TORUImageBuilder::BuildMetafilePagedPrinterMDM(const std::string& html,
                                                    TLinkMetafilePrinter& printer,
                                                    TStringList& images) {
  // Nothing is raised here. If the printer has no pages from elsewhere, TiffGeneration or
  // PDFGeneration raises kNoPagesToWrite later.
  if (html.empty()) return;
  PaginateInto(html, images, false, printer);
}

void TORUImageBuilder::BuildMetafilePagedPrinterForHTML(const std::string& html,
                                                        TLinkMetafilePrinter& printer) {
  // The list stays empty, so only names with the server prefix can be answered with a picture.
  // Unlike the document variant, empty HTML is still handed to the paginator.
  TStringList images;
  TImageListGuard freeImages(images);
  PaginateInto(html, images, false, printer);
}

void TORUImageBuilder::BuildMetafilePagedPrinterORM(const TRef<IMESSAGE_ORM>& order,
                                                    TMetafilePrinterA4& printer) {
  RequireMessage(order != nullptr);
  const TRef<TebHTMLGenerationForORM> generator = MakeRef<TebHTMLGenerationForORM>();
  generator->SetORM(order);
  const TRef<IORMDisplayParams> params = MakeRef<TORMDisplayParams>();
  // Barcodes are embedded in the HTML because the image list passed to the paginator below is
  // empty and could not supply them.
  params->SetEmbedBarcodeImages(true);
  params->SetPrintType(QDPrintFullPageToPDF);
  params->SetShowButtons(false);
  const std::string html = generator->RenderHTML(params);
  TStringList images;
  TImageListGuard freeImages(images);
  PaginateInto(html, images, false, printer);
}

// ---- TIFF

void TORUImageBuilder::TiffGeneration(const TLinkMetafilePrinter& printer, TStream& stream) {
  const TRef<IHTMLPagedDocument> pages = PrinterPagesOrRaise(printer);
  // PageDrawer refers to this variable, so it must live until the TIFF has been written
  // completely.
  THTMLBitmap page;
  // The qualifier is needed because the member functions of the same name hide the free one. A
  // page 1800 wide is drawn at 1800, one 3000 wide at the limit of 2480.
  halyard::BuildTiffStream(
      pages->PageCount(),
      PageDrawer(pages, std::min(pages->Setup().PageWidth, kTiffMaxPageWidth), page), stream);
}

void TORUImageBuilder::FaxTiffGeneration(const TLinkMetafilePrinter& printer, TStream& stream) {
  const TRef<IHTMLPagedDocument> pages = PrinterPagesOrRaise(printer);
  THTMLBitmap page;
  // Fax pages are drawn at one fixed width, whatever width the page setup gives.
  halyard::BuildFaxTIFFStream(pages->PageCount(), PageDrawer(pages, kFaxPageWidth, page), stream);
}

void TORUImageBuilder::BuildTiffStream(THL7ComboBase& combo, TStream& stream, std::int32_t,
                                       TScanReportCDAStyleSheet styleSheet,
                                       std::int32_t obrToRender) {
  switch (ViewMessageKind(combo, false)) {
    case TViewMessageKind::vmkReferral:
      // The type of the returned reference selects the overload: a referral goes to the
      // IMESSAGE_REF variant here, a result to the IMESSAGE_ORX one below.
      BuildTiffStream(ReferralOf(combo), stream, obrToRender);
      return;
    case TViewMessageKind::vmkDocument: {
      TStringList images;
      TImageListGuard freeImages(images);
      const std::string html = RenderDocumentOfCombo(combo, styleSheet, images);
      WriteDocumentTiff(html, images, stream);
      return;
    }
    default:
      BuildTiffStream(ResultOf(combo), stream, obrToRender);
      return;
  }
}

void TORUImageBuilder::BuildTiffStream(const TRef<IMESSAGE_ORX>& message, TStream& stream,
                                       std::int32_t obrToRender) {
  TMetafilePrinterA4 printer;
  // Passing true for showRPLinkAsText allows the single-page rule. The OBX position is 0, while
  // the fax route passes -1.
  BuildMetafilePagedPrinter(message, printer, true, 0, obrToRender, false);
  TiffGeneration(printer, stream);
}

void TORUImageBuilder::BuildTiffStream(const TRef<IMESSAGE_REF>& message, TStream& stream,
                                       std::int32_t obrToRender) {
  TMetafilePrinterA4 printer;
  BuildMetafilePagedPrinterREF(message, printer, true, 0, obrToRender, false);
  TiffGeneration(printer, stream);
}

void TORUImageBuilder::BuildTiffStreamMDM(const TRef<IMESSAGE_MDM>& message, TStream& stream,
                                          TScanReportCDAStyleSheet styleSheet) {
  RequireMessage(message != nullptr);
  TStringList images;
  TImageListGuard freeImages(images);
  const std::string html = RenderDocumentOfMDM(message, styleSheet, images);
  WriteDocumentTiff(html, images, stream);
}

void TORUImageBuilder::WriteDocumentTiff(const std::string& html, TStringList& images,
                                         TStream& stream) {
  // Checked before any page is drawn, so nothing reaches the stream. The PDF route merges such
  // attachments instead.
  if (ArePDFsPresent(ImageListNames(images))) throw Exception(kMDMWithPDFsToTiff);
  TMetafilePrinterA4 printer;
  BuildMetafilePagedPrinterMDM(html, printer, images);
  TiffGeneration(printer, stream);
}

void TORUImageBuilder::BuildFaxTIFFStream(const TRef<IMESSAGE_ORX>& message, TStream& stream) {
  TMetafilePrinterA4 printer;
  // With false for showRPLinkAsText a fax is never put on a single page. Both positions are -1, so
  // no OBX or order group is picked out.
  BuildMetafilePagedPrinter(message, printer, false, -1, -1, false);
  FaxTiffGeneration(printer, stream);
}

// ---- PDF

void TORUImageBuilder::BuildPDFStream(THL7ComboBase& combo, TStream& stream,
                                      TPDFConformanceProfile profile,
                                      TScanReportCDAStyleSheet styleSheet,
                                      std::int32_t activeDisplay, std::int32_t obrToRender) {
  switch (ViewMessageKind(combo, true)) {
    case TViewMessageKind::vmkReferral:
      BuildPDFStreamREF(ReferralOf(combo), stream, profile, activeDisplay, obrToRender);
      return;
    case TViewMessageKind::vmkDocument: {
      // The list has to live until WriteDocumentPDF returns, since the attachments are read from
      // it after the HTML has been rendered.
      TStringList images;
      TImageListGuard freeImages(images);
      const std::string html = RenderDocumentOfCombo(combo, styleSheet, images);
      WriteDocumentPDF(html, images, stream, profile);
      return;
    }
    case TViewMessageKind::vmkOrder: {
      const TRef<IORMAccess> access = CreateORMAccess(combo.AsString());
      // If the access has no current order yet, its message 0 is selected. An order still missing
      // after that is refused by the check in BuildMetafilePagedPrinterORM.
      if (!access->ORM()) access->SetMessageIndex(0);
      BuildPDFStreamORM(access->ORM(), stream, profile);
      return;
    }
    default:
      BuildPDFStream(ResultOf(combo), stream, profile, activeDisplay, obrToRender);
      return;
  }
}

void TORUImageBuilder::BuildPDFStream(const TRef<IMESSAGE_ORX>& message, TStream& stream,
                                      TPDFConformanceProfile profile,
                                      std::int32_t activeDisplay, std::int32_t obrToRender) {
  RequireMessage(message != nullptr);
  // Must come before the scan, which looks at the OBX of the current order group. A negative value
  // keeps the group that is already selected.
  if (obrToRender >= 0) message->SetOBRIndex(obrToRender);
  TResultDisplayScan scan = ScanResultDisplays(message, activeDisplay);
  // An explicitly requested display wins: the configured precedence is consulted only for -1, and
  // only if it is switched on and both it and the list of kinds have entries.
  if (activeDisplay == -1) {
    const TRef<IHTMLConfig> config = FrameworkConfig()->HTMLConfig();
    if (config->GetUseDisplaySegmentTypePrecedence()) {
      TStringList precedence;
      config->LoadDisplaySegmentTypePrecedence(precedence, false);
      if (precedence.Count() > 0 && !scan.Kinds.empty())
        ChooseDisplayByPrecedence(ImageListNames(precedence), scan.Kinds, scan.UseRTF);
    }
  }
  // Only an RTF display that carried its RTF is converted; the report is drawn otherwise.
  if (scan.UseRTF && scan.HasRTF) {
    // The converter writes the PDF itself, so the page printer and PDFGeneration play no part on
    // this route.
    halyard::RTF2PDF(scan.RTF, stream);
    return;
  }
  TMetafilePrinterA4 printer;
  // The sign test comes first because DisplayKindAt raises for a negative index. An index past the
  // scanned kinds does raise: 5 with three kinds, for example.
  if (activeDisplay >= 0 && DisplayKindAt(scan.Kinds, activeDisplay) == "HTML") {
    // The scan moved the OBX index, so the requested display has to be selected again before it is
    // read.
    message->SetOBXIndex(activeDisplay);
    BuildMetafilePagedPrinterForHTML(HTMLOfDisplayOBX(message->GetOBX()), printer);
  } else if (const TRef<IMESSAGE_REF> referral = Supports<IMESSAGE_REF>(message)) {
    // Referrals get here because BuildPDFStreamREF passes them on through their result interface;
    // they still need the referral report.
    BuildMetafilePagedPrinterREF(referral, printer, true, activeDisplay, obrToRender, true);
  } else {
    BuildMetafilePagedPrinter(message, printer, true, activeDisplay, obrToRender, true);
  }
  PDFGeneration(printer, stream, profile);
}

void TORUImageBuilder::BuildPDFStreamREF(const TRef<IMESSAGE_REF>& message, TStream& stream,
                                         TPDFConformanceProfile profile, std::int32_t,
                                         std::int32_t obrToRender) {
  RequireMessage(message != nullptr);
  // The selection is made on the message, which is why the call below can pass -1 as the order
  // group. The -1 for the display lets the configured precedence decide.
  if (obrToRender >= 0) message->SetHistoryIndex(obrToRender);
  BuildPDFStream(Supports<IMESSAGE_ORX>(message), stream, profile, -1, -1);
}

void TORUImageBuilder::BuildPDFStreamMDM(const TRef<IMESSAGE_MDM>& message, TStream& stream,
                                         TPDFConformanceProfile profile,
                                         TScanReportCDAStyleSheet styleSheet) {
  RequireMessage(message != nullptr);
  TStringList images;
  TImageListGuard freeImages(images);
  const std::string html = RenderDocumentOfMDM(message, styleSheet, images);
  WriteDocumentPDF(html, images, stream, profile);
}

void TORUImageBuilder::BuildPDFStreamORM(const TRef<IMESSAGE_ORM>& message, TStream& stream,
                                         TPDFConformanceProfile profile) {
  TMetafilePrinterA4 printer;
  BuildMetafilePagedPrinterORM(message, printer);
  PDFGeneration(printer, stream, profile);
}

void TORUImageBuilder::PDFGeneration(const TLinkMetafilePrinter& printer, TStream& stream,
                                     TPDFConformanceProfile profile) {
  // The engine name affects only which links are kept further down; the pages are written by the
  // installed writer in either case.
  const std::string engine = PDFEngineSetting();
  const TRef<IHTMLPagedDocument> pages = PrinterPagesOrRaise(printer);
  const TRef<IHTMLPDFWriter> writer = HTMLPDFWriter();
  if (!writer) throw Exception(kNoPDFPageWriter);
  const TPDFDocumentInfo info = PDFDocumentInfoFor(profile);
  THTMLPDFOptions options;
  options.Title = info.Title;
  options.Creator = info.Creator;
  options.PDFA1b = info.PDFA1b;
  // Runs before the writer, so the pictures are there even if writing the PDF fails.
  if (PDFLogPagesSetting()) LogPagePictures(*pages);
  const THTMLPDFPages written = writer->WritePagesAsPDF(*pages, options);
  // The llPDF engine took only full "https://" addresses; every "https" one is taken otherwise.
  std::vector<TPDFLinkArea> links;
  for (const TPDFLinkArea& link : written.Links)
    if (engine != "llPDF" || LowerCase(link.Url).rfind("https://", 0) == 0)
      links.push_back(link);
  // The finished PDF exists in memory before the first byte is written, so a failure in finishing
  // leaves the stream untouched.
  WriteBytes(stream, FinishResultPDF(written.Pdf, links, info));
}

void TORUImageBuilder::WriteDocumentPDF(const std::string& html, TStringList& images,
                                        TStream& stream, TPDFConformanceProfile profile) {
  const bool hasPDFs = ArePDFsPresent(ImageListNames(images));
  TMetafilePrinterA4 printer;
  BuildMetafilePagedPrinterMDM(html, printer, images);
  if (!hasPDFs) {
    PDFGeneration(printer, stream, profile);
    return;
  }
  // Collected before the report is written, so a PDF entry without a stream raises early. Entries
  // with other names are skipped before that test, so they may lack a stream.
  std::vector<TPDFAttachment> attachments;
  for (int i = 0; i < images.Count(); ++i) {
    if (!EndsWithPDF(images[i])) continue;
    auto* content = static_cast<TStream*>(images.Objects(i));
    if (!content) throw EAssertionFailed(kNilPDFStream);
    attachments.push_back({images[i], StreamBytesFromStart(*content)});
  }
  // The merge needs the report as complete bytes, so it goes to memory first and only the merged
  // document is written to the caller's stream.
  TMemoryStream report;
  PDFGeneration(printer, report, profile);
  MergePDFAttachments(StreamBytesFromStart(report), attachments, stream);
}

// ---- RTF

void TORUImageBuilder::RTF2PDF(const std::string& rtfData, const std::string& pdfName,
                               TPDFConformanceProfile profile) {
  // The text is turned into ANSI bytes and passed to the byte overload, which in turn uses the
  // stream overload; the file and stream variants thus share one conversion.
  const std::string bytes = EncodeText(rtfData, teANSI);
  RTF2PDF(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), pdfName, profile);
}

void TORUImageBuilder::RTF2PDF(const std::vector<std::uint8_t>& rtfData,
                               const std::string& pdfName, TPDFConformanceProfile profile) {
  // The conversion finishes in memory before the file is touched, so a failed one leaves an
  // existing file of that name as it was.
  TMemoryStream pdf;
  RTF2PDF(rtfData, pdf, profile);
  WriteFileBytes(pdfName, StreamBytesFromStart(pdf));
}

void TORUImageBuilder::RTF2PDF(const std::vector<std::uint8_t>& rtfData, TStream& stream,
                               TPDFConformanceProfile) {
  // The view refers to the vector's bytes without copying them, so the vector must stay unchanged
  // during the call. The qualifier reaches the free function behind the members of the same name.
  halyard::RTF2PDF(
      std::string_view(reinterpret_cast<const char*>(rtfData.data()), rtfData.size()), stream);
}

}  // namespace halyard
