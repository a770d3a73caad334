// Report scanning: each battery of a result (or a whole document) written as a document file the
// practice system imports like a scanned letter, from the best content the sender supplied (a
// PDF, an HTML or RTF display, a PIT display) or else rendered from the results; each file is
// registered and the message acknowledged.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

// libjpeg's header needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <tiffio.h>

#include "brannock/BrannockSupport.h"
#include "brannock/HL7BrannockProcessMessage.h"
#include "config/ConfigObjects.h"
#include "config/ScanReportsConfig.h"
#include "convert/DisplayImageBuilder.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/util/HL7UtilFiles.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7/util/HL7UtilValues.h"
#include "images/HL7HTMLBuilder.h"
#include "images/HL7ImageBuilderIntf.h"
#include "platform/Paths.h"
#include "routing/TolvaneACKManager.h"
#include "rtf/RTFWriter.h"
#include "util/ebBase64.h"
#include "util/ebString.h"

namespace halyard {
namespace {

// Turns one message into report files and acknowledges it. SaveImageForScanning gathers the
// settings into a TScanningRun, then either draws an MDM message as one file or calls Battery once
// per OBR. For HTML and PDF targets, Battery walks the OBX rows with EachBatteryOBX for content
// the sender supplied and falls back to rendering; the other targets are rendered straight away.
// The data ends in Write, except for RTF turned into PDF, and the path that comes back is the one
// monitored, listed and used for the acknowledgement.
constexpr const char* kScanningSegmentUsed = "Segment used for Report Scanning";
constexpr const char* kScanningRendered =
    "Content saved depends on available segments. Should be ATOMIC if available.";

const char* TargetFormatName(TScanReportTargetFormat format) {
  switch (format) {
    case TScanReportTargetFormat::tfJPG: return "JPG";
    case TScanReportTargetFormat::tfScannedImage: return "ScannedImage";
    case TScanReportTargetFormat::tfPDF: return "PDF";
    case TScanReportTargetFormat::tfHTML: return "HTML";
    case TScanReportTargetFormat::tfMHTML: return "MHTML";
    case TScanReportTargetFormat::tfTiff: return "Tiff";
  }
  return "";
}

// Decides two things in SaveImageForScanning: that an MDM message is drawn with RenderPicture, and
// that the acknowledgement takes its ID from the written picture. A new picture format must be
// added here as well as in Battery, or an MDM in that format would be drawn as HTML and
// acknowledged by its control ID.
bool IsImageTarget(TScanReportTargetFormat format) {
  return format == TScanReportTargetFormat::tfJPG ||
         format == TScanReportTargetFormat::tfScannedImage ||
         format == TScanReportTargetFormat::tfTiff;
}

// Does nothing when there is no framework or no status manager, so a scan can also run where no
// status is displayed.
void ShowScanningGlyph(const char* text) {
  const TRef<IFramework> framework = Framework();
  if (!framework) return;
  if (const TRef<IStatusManager> status = framework->StatusManager())
    status->SetStatusGylph(text, 10, 0);
}

// The length comes from Size, so zero bytes inside a PDF or a picture are kept. Reading the buffer
// as a C string would cut the report at the first of them.
std::string StreamText(TMemoryStream& stream) {
  return std::string(stream.Memory(), static_cast<std::size_t>(stream.Size()));
}

// The count is checked before value 0 is read. Null stands both for an OBX without values and for
// a first value that is not ED, so one null test covers both; further values are not looked at.
TRef<IHL7ED> FirstED(const TRef<IOBX>& obx) {
  if (obx->GetObservation_Value_Count() == 0) return nullptr;
  return Supports<IHL7ED>(obx->GetObservation_Value(0));
}

// The ED data Base64-decoded whatever encoding it declares, as bytes.
std::string DecodedEDBytes(const TRef<IOBX>& obx) {
  const TRef<IHL7ED> ed = FirstED(obx);
  if (!ed) return {};
  const std::vector<std::uint8_t> bytes = Base64DecodeToBytes(ed->GetData());
  return std::string(bytes.begin(), bytes.end());
}

// The HTML of an ED "HTML" (Base64-decoded as text when so encoded) or an FT "HTML".
std::string DisplayHTML(const TRef<IOBX>& obx) {
  if (obx->GetValue_Type() == "FT") return BrannockOBXText(obx);
  const TRef<IHL7ED> ed = FirstED(obx);
  if (!ed) return {};
  if (ed->GetEncodingType() == THL7ED_Encoding::enBase64)
    return Base64DecodeToString(ed->GetData());
  return ed->GetData();
}

// Calls `visit` with each OBX of the battery whose segments start at `first` and the OBX's
// position in it (from 0), until the next OBR or until `visit` answers true; whether it did.
template <class TVisit>
bool EachBatteryOBX(THL7MsgTranslator& rows, std::int32_t first, TVisit&& visit) {
  std::int32_t position = -1;
  // `first` has to be the index after the battery's own OBR. Starting on the OBR itself would end
  // the loop at once, as if the battery were empty.
  for (std::int32_t index = first; index < rows.GetCount(); ++index) {
    const std::string name = rows.GetSegmentName(index);
    if (name == "OBR") break;
    if (name != "OBX") continue;
    const TRef<IOBX> obx = Supports<IOBX>(rows.GetSegment(index));
    // The position goes up only for a row that gives an IOBX; other segments use none. For OBX,
    // NTE, OBX the visitor sees positions 0 and 1, and these are the numbers later handed to the
    // builders as the OBX to draw.
    if (obx && visit(obx, ++position)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// The description a written picture carries

struct TJPEGCommentTrap {
  // Manager must stay the first member: libjpeg knows only the address of the jpeg_error_mgr, and
  // JPEGCommentErrorExit casts that address back to the whole trap to reach Jump.
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
};

// libjpeg does not expect error_exit to return, and its standard handler ends the process. Jumping
// back to JPEGComment turns a damaged picture into a missing comment instead.
void JPEGCommentErrorExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<TJPEGCommentTrap*>(info->err)->Jump, 1);
}

// The first comment of a JPEG file; "" when it has none or is no JPEG.
std::string JPEGComment(const std::string& bytes) {
  jpeg_decompress_struct info{};
  TJPEGCommentTrap trap{};
  info.err = jpeg_std_error(&trap.Manager);
  trap.Manager.error_exit = JPEGCommentErrorExit;
  std::string comment;
  // setjmp gives 0 on the way in and 1 after a libjpeg error. Both ways go on to
  // jpeg_destroy_decompress, so the decoder's memory is released whether or not the header could
  // be read.
  if (setjmp(trap.Jump) == 0) {
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    // Has to come before jpeg_read_header, because libjpeg drops comment markers it was not told
    // to keep. The limit 0xFFFF is enough for a marker of full length, so the text is not cut.
    jpeg_save_markers(&info, JPEG_COM, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
      if (marker->marker != JPEG_COM) continue;
      // Marker data has no closing zero, so the length must be given. The bytes are copied because
      // the marker list belongs to the decoder and goes when it is destroyed.
      comment.assign(reinterpret_cast<const char*>(marker->data), marker->data_length);
      break;
    }
  }
  jpeg_destroy_decompress(&info);
  return comment;
}

// The image description of a TIFF file's first frame; "" when it has none or is no TIFF.
std::string TIFFDescription(const std::string& fileName) {
  // These handlers are set for the whole process, not for one file. Without them libtiff would
  // report a file that is no TIFF through its own handlers, although here that is an ordinary case
  // answered with "".
  TIFFSetErrorHandler(nullptr);
  TIFFSetWarningHandler(nullptr);
  TIFF* tiff = TIFFOpen(fileName.c_str(), "r");
  if (tiff == nullptr) return {};
  // libtiff lends this pointer from the open file, so the text is copied into a string before
  // TIFFClose.
  const char* description = nullptr;
  std::string text;
  if (TIFFGetField(tiff, TIFFTAG_IMAGEDESCRIPTION, &description) == 1 && description)
    text = description;
  TIFFClose(tiff);
  return text;
}

std::string PictureDescription(const std::string& fileName) {
  const std::vector<std::uint8_t> bytes = LoadFileToBytes(fileName);
  const std::string content(bytes.begin(), bytes.end());
  // The kind of picture is read from its first bytes, not from the file's extension: FF D8 opens a
  // JPEG. The size test comes first so that a file of two bytes or fewer is not indexed and goes
  // to the TIFF reader, which answers "" if it cannot open it.
  if (content.size() > 2 && static_cast<unsigned char>(content[0]) == 0xFF &&
      static_cast<unsigned char>(content[1]) == 0xD8)
    return JPEGComment(content);
  return TIFFDescription(fileName);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The battery tests

bool TBrannockProcess::OBRBatteryIsPDFOnly(THL7ComboBase& combo,
                                           std::int32_t firstSegmentAfterOBR) {
  const TRef<IInterface> trace = Trace("OBRBatteryIsPDFOnly");
  TRef<IOBX> only;
  // The visitor stops at position 1, so `second` means that there are at least two OBX. With one
  // OBX the walk runs out, `second` is false and `only` holds that OBX; with none, `only` stays
  // null and the answer is false.
  const bool second = EachBatteryOBX(combo.HL7Decoder(), firstSegmentAfterOBR,
                                     [&only](const TRef<IOBX>& obx, std::int32_t position) {
                                       only = obx;
                                       return position > 0;
                                     });
  if (!only || second) return false;
  const TRef<IHL7CE> code = only->GetObservation_Identifier();
  // A lone PDF whose alternate identifier is "PDF Attachment" does not count, so PDFBattery does
  // not insist on an ED value for it.
  return code->GetIdentifier() == "PDF" && code->GetAlternateIdentifier() != "PDF Attachment";
}

bool TBrannockProcess::OBRBatteryContainsImages(THL7ComboBase& combo,
                                                std::int32_t firstSegmentAfterOBR) {
  const TRef<IInterface> trace = Trace("OBRBatteryContainsImages");
  // One ED whose first value has the main type IM or image, in upper or lower case, is enough.
  // HTMLBattery and PDFBattery then pass over RTF and PIT content and, if nothing else is found,
  // render with -1 for both OBX and OBR.
  return EachBatteryOBX(combo.HL7Decoder(), firstSegmentAfterOBR,
                        [](const TRef<IOBX>& obx, std::int32_t) {
                          if (obx->GetValue_Type() != "ED") return false;
                          const TRef<IHL7ED> ed = FirstED(obx);
                          return ed && (SameText(ed->GetMainTypeData(), "IM") ||
                                        SameText(ed->GetMainTypeData(), "image"));
                        });
}

bool TBrannockProcess::OBRBatteryHasAtomicResults(THL7ComboBase& combo,
                                                  std::int32_t firstSegmentAfterOBR) {
  THL7MsgTranslator& rows = combo.HL7Decoder();
  TRef<IHL7HD> facility;
  TRef<IMSH> msh;
  // The display-code test takes the sending facility into account. In a message without an MSH it
  // stays null and the codes are tested without it.
  if (rows.FirstOfSegmentType<IMSH>("MSH", msh)) facility = msh->GetSending_Facility();
  return EachBatteryOBX(rows, firstSegmentAfterOBR,
                        [&facility](const TRef<IOBX>& obx, std::int32_t) {
                          // The walk stops at the first OBX that is not a display code. A battery
                          // with one display OBX and one ordinary result answers true; one with
                          // display OBX alone, or with none, answers false.
                          return !IsDisplayObservationCode(obx->GetObservation_Identifier(),
                                                           facility);
                        });
}

void TBrannockProcess::ReadImageAndAddAck(THL7ComboBase& ack, const std::string& fileName,
                                          const std::string& triggerEvent,
                                          const TRef<IMSH>& msh) {
  const TRef<IInterface> trace = Trace("ReadImageAndAddAck");
  const std::string description = PictureDescription(fileName);
  // The message ID is the part of the picture's description before "=": a description of
  // "A17=report" acknowledges A17. A picture without a description is acknowledged under its file
  // name less the extension.
  const std::string messageID = description.empty() ? ChangeFileExt(fileName, "")
                                                    : TextBeforeChar('=', description);
  AddAcceptAck(ack, messageID, triggerEvent, msh);
}

TRef<IHL7HTMLBuilder> TBrannockProcess::GetHtmlBuilder() {
  // Made on first use and then kept. Setting a null builder therefore does not switch HTML off:
  // the next call makes a new one.
  if (!FHtmlBuilder) FHtmlBuilder = MakeRef<THL7HTMLBuilder>();
  return FHtmlBuilder;
}

void TBrannockProcess::SetHtmlBuilder(const TRef<IHL7HTMLBuilder>& value) {
  FHtmlBuilder = value;
}

void TBrannockProcess::SetImageBuilder(const TRef<IORUMessageImage>& value) {
  FImageBuilder = value;
}

TRef<IORUMessageImage> TBrannockProcess::ImageBuilder() {
  // The shared builder is only a fallback and is not stored, so a builder set later through
  // SetImageBuilder is used from the next call on.
  return FImageBuilder ? FImageBuilder : DisplayImageBuilder();
}

// ---------------------------------------------------------------------------------------------
// The files

namespace {

// One scanning run over a message: where files go and how they are written.
struct TScanningRun {
  // SaveImageForScanning fills this struct by position, so the order of the fields must match its
  // initialiser list. Process and Combo are references, so a run must not outlive the call that
  // made it.
  TBrannockProcess& Process;
  THL7ComboBase& Combo;
  TRef<IBrannockProcessConfig> Config;
  std::string Folder;
  TScanReportTargetFormat Format;
  TScanReportCDAStyleSheet StyleSheet;
  std::int32_t MaxImageSize;
  TPDFConformanceProfile Profile;
  bool PreferAtomic;
  TRef<IebLog> Log;

  void Note(const std::string& value) const {
    if (Log) Log->SendString(2, kScanningSegmentUsed, value);
  }
  // A name free in the folder now, for `name` with `extension` (empty: its own). Nothing is
  // made under it: a report has its name only once it is written whole (Write).
  std::string FreeName(const std::string& name, const std::string& extension = "") const {
    // The extension is exchanged before the search, so it is the final name that is tested. From
    // "smith.html" with ".pdf" a free form of "smith.pdf" is looked for, even when the HTML name
    // was free.
    return FreeOutputFileName(
        ExtractFileName(extension.empty() ? name : ChangeFileExt(name, extension)), Folder);
  }
  // Writes the report under `path`, or the next free name when another file took it meanwhile;
  // the file's path.
  std::string Write(const std::string& path, const std::string& data) const {
    // The file may get another name than the one asked for, so callers must go on with the
    // returned path and not with the one they passed in.
    return WriteNewOutputFile(ExtractFileName(path), Folder, data);
  }
  std::string RenderHTML(const std::string& path, std::int32_t obx, std::int32_t obr) {
    TMemoryStream stream;
    // The builder is given the proposed path while the HTML is still only in memory. If drawing
    // throws, Write is not reached and nothing appears in the folder.
    Process.GetHtmlBuilder()->BuildHTMLStream(Combo, stream, Config, path, obx, obr);
    return Write(path, StreamText(stream));
  }
  std::string RenderPDF(const std::string& path, std::int32_t obx, std::int32_t obr) {
    TMemoryStream stream;
    Process.ImageBuilder()->BuildPDFStream(Combo, stream, Profile, StyleSheet, obx, obr);
    return Write(path, StreamText(stream));
  }
  std::string RenderMHTML(const std::string& path, std::int32_t obr) {
    TMemoryStream stream;
    Process.GetHtmlBuilder()->BuildMHTMLStream(Combo, stream, Config, path, obr);
    return Write(path, StreamText(stream));
  }
  std::string RenderPicture(const std::string& path, std::int32_t obr) {
    TMemoryStream stream;
    // The three picture formats all come through this call, and the size limit applies to them
    // alone. What was produced is later told from the bytes by PictureDescription.
    Process.ImageBuilder()->BuildTiffStream(Combo, stream, MaxImageSize, StyleSheet, obr);
    return Write(path, StreamText(stream));
  }
  // HTML printed on A4 pages into a PDF.
  std::string HTMLToPDF(const std::string& path, const std::string& html) {
    const TRef<IORUMessageImage> builder = Process.ImageBuilder();
    TMetafilePrinterA4 printer;
    // The HTML is first laid out as pages in the printer, and PDFGeneration then reads those
    // pages, so the two calls cannot change places.
    builder->BuildMetafilePagedPrinterForHTML(html, printer);
    TMemoryStream stream;
    builder->PDFGeneration(printer, stream, Profile);
    return Write(path, StreamText(stream));
  }

  // One battery, whose segments start at `first`; the OBR is the `obr`th. Gives the file.
  std::string Battery(const std::string& name, std::int32_t first, std::int32_t obr);
  std::string HTMLBattery(const std::string& name, std::int32_t first, std::int32_t obr);
  std::string PDFBattery(const std::string& name, std::int32_t first, std::int32_t obr);
};

std::string TScanningRun::Battery(const std::string& name, std::int32_t first, std::int32_t obr) {
  // The switch has no default; a format outside the cases drops through to the exception below, so
  // no file is written for it.
  switch (Format) {
    case TScanReportTargetFormat::tfHTML:
      return HTMLBattery(name, first, obr);
    case TScanReportTargetFormat::tfPDF:
      return PDFBattery(name, first, obr);
    case TScanReportTargetFormat::tfMHTML: {
      const std::string path = RenderMHTML(name, obr);
      Note(kScanningRendered);
      return path;
    }
    case TScanReportTargetFormat::tfJPG:
    case TScanReportTargetFormat::tfScannedImage:
    case TScanReportTargetFormat::tfTiff: {
      const std::string path = RenderPicture(name, obr);
      Note(kScanningRendered);
      return path;
    }
  }
  throw EQDException("Image Scanning target format \"%s\" is unsupported.",
                     {std::string(TargetFormatName(Format))});
}

// Works in two passes so that HTML wins wherever it stands. With a PDF at position 0 and HTML at
// position 1, the first pass skips the PDF and writes the HTML. Without HTML, the second pass
// takes the first usable OBX in message order, so an RTF at 0 comes before a PDF at 1.
std::string TScanningRun::HTMLBattery(const std::string& name, std::int32_t first,
                                      std::int32_t obr) {
  THL7MsgTranslator& rows = Combo.HL7Decoder();
  std::string result;
  const auto sent = [&](const TRef<IOBX>& obx, std::int32_t) {
    const std::string type = obx->GetValue_Type();
    if (obx->GetObservation_Identifier()->GetIdentifier() != "HTML" ||
        (type != "ED" && type != "FT"))
      return false;
    result = Write(name, DisplayHTML(obx));
    Note(type == "ED" ? "ED HTML Used" : "FT HTML Used");
    return true;
  };
  if (EachBatteryOBX(rows, first, sent)) return result;
  const bool images = Process.OBRBatteryContainsImages(Combo, first);
  // Follows the walk and, if nothing is chosen, ends at the position of the last OBX, which is
  // then rendered: 2 for a battery of three. It stays -1 when the battery has no OBX.
  std::int32_t last = -1;
  const auto best = [&](const TRef<IOBX>& obx, std::int32_t position) {
    last = position;
    const std::string type = obx->GetValue_Type();
    const TRef<IHL7CE> code = obx->GetObservation_Identifier();
    const std::string identifier = code->GetIdentifier();
    if (type == "ED" && identifier == "PDF") {
      // The sender's bytes are not HTML, so the file takes a .pdf name of its own instead of the
      // .html name that was passed in.
      result = Write(FreeName(name, ".pdf"), DecodedEDBytes(obx));
      Note("ED PDF Used");
      return true;
    }
    // Stands after the PDF test on purpose: a supplied PDF is still used in a battery with images,
    // while RTF and PIT displays are left for the rendering below.
    if (images) return false;
    if (type == "ED" && identifier == "RTF") {
      result = Write(FreeName(name, ".rtf"), DecodedEDBytes(obx));
      Note("ED RTF Used");
      return true;
    }
    if (type == "FT" && identifier == "RTF") {
      result = Write(FreeName(name, ".rtf"), ConvertFTToRTF(BrannockOBXText(obx)));
      Note("FT RTF Used");
      return true;
    }
    if (!IsPITCode(code)) return false;
    result = RenderHTML(name, position, obr);
    Note("PIT Used");
    return true;
  };
  if (EachBatteryOBX(rows, first, best)) return result;
  // With images the builder gets -1 for both numbers, as for a whole MDM document; otherwise it
  // gets the last OBX and this battery's OBR.
  result = images ? RenderHTML(name, -1, -1) : RenderHTML(name, last, obr);
  Note(kScanningRendered);
  return result;
}

std::string TScanningRun::PDFBattery(const std::string& name, std::int32_t first,
                                     std::int32_t obr) {
  THL7MsgTranslator& rows = Combo.HL7Decoder();
  // Comes before the search for a supplied PDF, so with this preference set, one OBX that is no
  // display code makes the report be rendered even if the sender also sent a PDF.
  if (PreferAtomic && Process.OBRBatteryHasAtomicResults(Combo, first)) {
    const std::string path = RenderPDF(name, -1, -1);
    if (Log) Log->SendString(2, "Preference Atomic for PDF Chosen", kScanningRendered);
    return path;
  }
  // Starts as the proposed name because the RTF branches below do not assign it: RTF2PDF writes
  // straight to `name`. The other branches replace it with the path Write gives back.
  std::string result = name;
  const bool pdfOnly = Process.OBRBatteryIsPDFOnly(Combo, first);
  const auto sendersPDF = [&](const TRef<IOBX>& obx, std::int32_t) {
    // Here the battery's single OBX is coded PDF but is not ED. Throwing keeps it from reaching
    // the second pass, where it would be rendered as if the sender had supplied no document.
    if (pdfOnly && obx->GetValue_Type() != "ED")
      throw EQDException("PDF supplied not stored in an ED segment");
    if (obx->GetValue_Type() != "ED" || obx->GetObservation_Identifier()->GetIdentifier() != "PDF")
      return false;
    result = Write(name, DecodedEDBytes(obx));
    Note("ED PDF Used");
    return true;
  };
  if (EachBatteryOBX(rows, first, sendersPDF)) return result;
  const bool images = Process.OBRBatteryContainsImages(Combo, first);
  std::int32_t last = -1;
  // Reached only when the battery has no ED PDF. The first match in message order wins: with RTF
  // at 0 and HTML at 1 the RTF is converted, but if the battery has images the RTF is passed over
  // and the HTML is printed.
  const auto best = [&](const TRef<IOBX>& obx, std::int32_t position) {
    last = position;
    const std::string type = obx->GetValue_Type();
    const TRef<IHL7CE> code = obx->GetObservation_Identifier();
    const std::string identifier = code->GetIdentifier();
    const bool textual = type == "ED" || type == "FT";
    if (identifier == "HTML" && textual) {
      result = HTMLToPDF(name, DisplayHTML(obx));
      Note(type == "ED" ? "ED HTML Used" : "FT HTML Used");
      return true;
    }
    if (images) return false;
    if (identifier == "RTF" && textual) {
      // The converter writes the file itself, whole (under a name that was free a moment ago).
      if (type == "ED")
        Process.ImageBuilder()->RTF2PDF(Base64DecodeToBytes(FirstED(obx)->GetData()), name,
                                        Profile);
      else
        Process.ImageBuilder()->RTF2PDF(BrannockOBXText(obx), name, Profile);
      Note(type == "ED" ? "ED RTF Used" : "FT RTF Used");
      return true;
    }
    if (!IsPITCode(code)) return false;
    result = RenderPDF(name, position, obr);
    Note("PIT Used");
    return true;
  };
  if (EachBatteryOBX(rows, first, best)) return result;
  result = images ? RenderPDF(name, -1, -1) : RenderPDF(name, last, obr);
  Note(kScanningRendered);
  return result;
}

}  // namespace

std::string TBrannockProcess::SaveImageForScanning(THL7ComboBase& combo, THL7ComboBase& ack,
                                                   const TRef<IBrannockProcessConfig>& config) {
  const TRef<IInterface> trace = Trace("SaveImageForScanning");
  const TRef<IScanReportsConfig> scanning = config->ScanReportsConfig();
  const TRef<IScanReportsConfig> global = FrameworkConfig()->ScanReportsConfig();
  // Folder, format, style sheet and size limit come from the configuration passed in for this
  // message, while the PDF profile and the preference for atomic results come from the framework's
  // configuration.
  TScanningRun run{*this,
                   combo,
                   config,
                   scanning->GetSavePath(),
                   scanning->GetTargetFormat(),
                   scanning->GetCDAStyleSheet(),
                   scanning->GetMaxImageSizeInK(),
                   global->GetPDFConformanceProfile(),
                   global->GetPDFPreferenceAtomic(),
                   FLog};
  // The folder must exist before names are looked for and files written in it.
  ForceDirectories(run.Folder);
  THL7MsgTranslator& rows = combo.HL7Decoder();
  // Segment 0 is read next, so an empty message has to stop here; one that does not start with an
  // MSH stops at the second assertion. Neither leaves a file behind.
  HALYARD_ASSERT(rows.GetCount() > 0, "Assertion failure");
  const TRef<IMSH> msh = Supports<IMSH>(rows.GetSegment(0));
  HALYARD_ASSERT(msh != nullptr, "Assertion failure");
  ShowScanningGlyph("Converting to Image");
  const std::string extension = run.Format == TScanReportTargetFormat::tfHTML    ? "html"
                                : run.Format == TScanReportTargetFormat::tfMHTML ? "mht"
                                                                                 : "pdf";
  if (FLog) FLog->SendString(2, "Report Scanning target format", extension);
  const std::string firstName = FilenameFromPatientName(combo, extension);
  std::string output;
  // Called after a file is written, with its real path. `output` keeps just the latest, so for a
  // message with several batteries the acknowledgement and the return value refer to the last
  // file, while the monitor and WrittenFiles get them all.
  const auto record = [&](const std::string& path) {
    output = path;
    GetACKManager()->AddMessageToMonitor(msh, path, FOriginalMessageType, FOriginalTriggerEvent);
    (FBrannockConfig ? FBrannockConfig : config)->WrittenFiles().Add(path);
  };
  // A report has its name only once it is written whole: one whose drawing fails or is killed
  // leaves no file for the practice system to take.
  if (msh->GetMessage_Type()->GetMessageType() == "MDM") {
    const std::string name = run.FreeName(firstName);
    if (IsImageTarget(run.Format))
      record(run.RenderPicture(name, -1));
    else if (run.Format == TScanReportTargetFormat::tfPDF)
      record(run.RenderPDF(name, -1, -1));
    else if (run.Format == TScanReportTargetFormat::tfMHTML)
      record(run.RenderMHTML(name, -1));
    else
      record(run.RenderHTML(name, -1, -1));
    run.Note("MDM converted to PDF");
  } else {
    // Batteries are numbered from 0. With OBRs at rows 3 and 7, Battery gets first 4 and obr 0,
    // then first 8 and obr 1.
    std::int32_t obr = -1;
    for (std::int32_t index = 0; index < rows.GetCount(); ++index) {
      if (rows.GetSegmentName(index) != "OBR") continue;
      ++obr;
      // The free name is looked up anew for each OBR, after the file before it has been written,
      // so two batteries of one patient do not share a name.
      record(run.Battery(run.FreeName(firstName), index + 1, obr));
    }
  }
  // Runs after the reports are written, for report types other than none and all, and only for the
  // ScannedImage, PDF and Tiff targets; JPG, HTML and MHTML are left out.
  const TScanReportType type = scanning->GetScanReportType();
  if (type != TScanReportType::srtNone && type != TScanReportType::srtAllReports &&
      (run.Format == TScanReportTargetFormat::tfScannedImage ||
       run.Format == TScanReportTargetFormat::tfPDF ||
       run.Format == TScanReportTargetFormat::tfTiff))
    ProcessDisplaySegments(
        combo, (FBrannockConfig ? FBrannockConfig : config)->ScanReportsConfig()->GetSavePath());
  // One acknowledgement is added per message, not per battery. A message without an OBR that is no
  // MDM leaves `output` empty and gets none here.
  if (IsImageTarget(run.Format)) {
    if (!output.empty()) ReadImageAndAddAck(ack, output, msh->GetMessage_Type()->GetTriggerEvent(),
                                            msh);
  } else if (!output.empty() && FileExists(output)) {
    AddAcceptAck(ack, msh->GetMessage_Control_ID(), msh->GetMessage_Type()->GetTriggerEvent(),
                 msh);
  }
  return output;
}

}  // namespace halyard
