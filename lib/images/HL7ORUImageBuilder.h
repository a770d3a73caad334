// The image builder: a received message drawn as a bitmap, a JPEG within a size, A4 pages, a
// multi-page or fax TIFF of those pages, or an A4 PDF (an RTF report converted straight from its
// RTF, an HTML display drawn from its HTML, a document's PDF attachments merged behind it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "html/seams/HTMLPageRendererIntf.h"
#include "images/HL7ImageBuilderIntf.h"
#include "images/HL7ViewBuilder.h"

namespace halyard {

class IMESSAGE_ORM;
class IMESSAGE_ORX;
class IMESSAGE_REF;
class TStream;
class TStringList;

inline constexpr const char* kNoPageRenderer = "HTML page renderer not available";
inline constexpr const char* kNoPDFPageWriter = "PDF page writer not available";
inline constexpr const char* kNoPagesToWrite = "No pages to write";
inline constexpr const char* kMDMWithPDFsToTiff =
    "Unable to convert MDM with PDF attachments to Tiff";
inline constexpr const char* kNilPDFStream = "Nil PDF Stream";
// The folder of the base directory the pages of a PDF go to as pictures, for looking at them.
inline constexpr const char* kPageLogFolder = "LOG";
// The display kind of an OBX that is not a display segment.
inline constexpr const char* kAtomicDisplayKind = "ATOMIC";
// The bitmap of a report: this wide, at most this tall.
inline constexpr std::int32_t kReportBitmapWidth = 600;
inline constexpr std::int32_t kReportBitmapMaxHeight = 4000;
// Pages of a fax TIFF are drawn A4-wide at its 200 dots per inch; pages of an ordinary TIFF at
// their own width, but never wider than A4 at 300 dots per inch.
inline constexpr std::int32_t kFaxPageWidth = 1654;
inline constexpr std::int32_t kTiffMaxPageWidth = 2480;

// What the PDF route of a result found in the OBX of its current order group: one display kind
// per OBX (the identifier of a display OBX, "ATOMIC" for others, none after the scan stopped),
// whether the RTF route is taken, and the RTF bytes of the last RTF display OBX scanned.
struct TResultDisplayScan {
  std::vector<std::string> Kinds;
  bool UseRTF = false;
  bool HasRTF = false;
  std::string RTF;
};

// The display kinds of the current order group and the RTF choice for `activeDisplay`.
TResultDisplayScan ScanResultDisplays(const TRef<IMESSAGE_ORX>& message,
                                      std::int32_t activeDisplay);

// Document (MDM) messages are drawn from the CDA package of their document OBX, whether they come
// in a message container or through their access.
class TORUImageBuilder : public THL7ViewBuilderBase, public virtual IORUMessageImage {
 public:
  TORUImageBuilder() = default;

  // ---- bitmaps, 600 pixels wide and at most 4000 tall
  THTMLBitmap BuildBitMapImage(const std::string& message) override;
  THTMLBitmap BuildBitMapImage(const TRef<IMESSAGE_ORX>& message,
                               std::int32_t obrToRender) override;
  THTMLBitmap BuildBitMapImageREF(const TRef<IMESSAGE_REF>& message, std::int32_t obrToRender);
  THTMLBitmap BuildBitMapImageMDM(const TRef<IMESSAGE_MDM>& message,
                                  TScanReportCDAStyleSheet styleSheet) override;
  // The bitmap in the Windows bitmap format.
  void BuildBitMapStream(const std::string& message, TStream& stream) override;
  void BuildBitMapStream(const TRef<IMESSAGE_ORX>& message, TStream& stream) override;
  void BuildBitMapStreamREF(const TRef<IMESSAGE_REF>& message, TStream& stream,
                            std::int32_t obrToRender);
  void BuildBitMapStreamMDM(const TRef<IMESSAGE_MDM>& message, TStream& stream,
                            TScanReportCDAStyleSheet styleSheet) override;

  // ---- JPEG within a size, described by the message
  void BuildJPEGStream(const TRef<IMESSAGE_ORX>& message, TStream& stream,
                       std::int32_t maxImageSize) override;
  void BuildJPEGStream(THL7ComboBase& combo, TStream& stream, std::int32_t maxImageSize,
                       TScanReportCDAStyleSheet styleSheet, std::int32_t obrToRender) override;

  // ---- A4 pages
  // The result's pages; `showRPLinkAsText` with a URI reference in the message puts the report
  // on pages scaled as one (the single-page rule of the pagination).
  void BuildMetafilePagedPrinter(const TRef<IMESSAGE_ORX>& message, TLinkMetafilePrinter& printer,
                                 bool showRPLinkAsText, std::int32_t activeOBXPosition,
                                 std::int32_t obrToRender, bool forPDFOutput);
  void BuildMetafilePagedPrinterREF(const TRef<IMESSAGE_REF>& message,
                                    TLinkMetafilePrinter& printer, bool showRPLinkAsText,
                                    std::int32_t activeOBXPosition, std::int32_t obrToRender,
                                    bool forPDFOutput);
  // A rendered document's pages with its image list; an empty document leaves the printer as
  // it was.
  void BuildMetafilePagedPrinterMDM(const std::string& html, TLinkMetafilePrinter& printer,
                                    TStringList& images);
  void BuildMetafilePagedPrinterForHTML(const std::string& html,
                                        TLinkMetafilePrinter& printer) override;
  // The order's request form, full page for PDF, barcodes embedded, no buttons.
  void BuildMetafilePagedPrinterORM(const TRef<IMESSAGE_ORM>& order,
                                    TMetafilePrinterA4& printer) override;

  // ---- TIFF
  void BuildTiffStream(THL7ComboBase& combo, TStream& stream, std::int32_t maxImageSize,
                       TScanReportCDAStyleSheet styleSheet, std::int32_t obrToRender) override;
  void BuildTiffStream(const TRef<IMESSAGE_ORX>& message, TStream& stream,
                       std::int32_t obrToRender);
  void BuildTiffStream(const TRef<IMESSAGE_REF>& message, TStream& stream,
                       std::int32_t obrToRender);
  void BuildTiffStreamMDM(const TRef<IMESSAGE_MDM>& message, TStream& stream,
                          TScanReportCDAStyleSheet styleSheet);
  void BuildFaxTIFFStream(const TRef<IMESSAGE_ORX>& message, TStream& stream);
  // The printer's pages as one multi-page TIFF, or as a fax TIFF.
  void TiffGeneration(const TLinkMetafilePrinter& printer, TStream& stream);
  void FaxTiffGeneration(const TLinkMetafilePrinter& printer, TStream& stream);

  // ---- PDF
  void BuildPDFStream(const TRef<IMESSAGE_ORX>& message, TStream& stream,
                      TPDFConformanceProfile profile, std::int32_t activeDisplay,
                      std::int32_t obrToRender) override;
  void BuildPDFStream(THL7ComboBase& combo, TStream& stream, TPDFConformanceProfile profile,
                      TScanReportCDAStyleSheet styleSheet, std::int32_t activeDisplay,
                      std::int32_t obrToRender) override;
  void BuildPDFStreamMDM(const TRef<IMESSAGE_MDM>& message, TStream& stream,
                         TPDFConformanceProfile profile,
                         TScanReportCDAStyleSheet styleSheet) override;
  void BuildPDFStreamORM(const TRef<IMESSAGE_ORM>& message, TStream& stream,
                         TPDFConformanceProfile profile) override;
  void BuildPDFStreamREF(const TRef<IMESSAGE_REF>& message, TStream& stream,
                         TPDFConformanceProfile profile, std::int32_t activeDisplay,
                         std::int32_t obrToRender) override;
  // The printer's pages as an A4 PDF with link areas for the "https" addresses and the
  // document information of the profile; raises kNoPagesToWrite for an empty printer.
  void PDFGeneration(const TLinkMetafilePrinter& printer, TStream& stream,
                     TPDFConformanceProfile profile) override;
  // A rendered document as PDF: its pages, then each PDF of its image list (by name, in list
  // order) merged behind them; an attachment that cannot be read is skipped with a log line.
  void WriteDocumentTiff(const std::string& html, TStringList& images, TStream& stream);
  void WriteDocumentPDF(const std::string& html, TStringList& images, TStream& stream,
                        TPDFConformanceProfile profile);

  // ---- RTF
  void RTF2PDF(const std::string& rtfData, const std::string& pdfName,
               TPDFConformanceProfile profile) override;
  void RTF2PDF(const std::vector<std::uint8_t>& rtfData, const std::string& pdfName,
               TPDFConformanceProfile profile) override;
  void RTF2PDF(const std::vector<std::uint8_t>& rtfData, TStream& stream,
               TPDFConformanceProfile profile);

 protected:
  // The image list's bytes for drawing: names ignoring case, "hl7://" names from the server
  // image cache, a name missing from the list no image.
  THTMLImageSource DrawingImages(TStringList& images);

 private:
  THTMLBitmap DrawBitmap(const std::string& html, TStringList& images);
  void PaginateInto(const std::string& html, TStringList& images, bool singlePage,
                    TLinkMetafilePrinter& printer);
  void RenderResultPages(const TRef<IMESSAGE_ORX>& message, TLinkMetafilePrinter& printer,
                         const TReportRenderChoice& choice);
};

// The picture as a Windows bitmap file (24 bits per pixel, bottom-up rows).
std::string EncodeWindowsBitmap(const THTMLBitmap& bitmap);

}  // namespace halyard
