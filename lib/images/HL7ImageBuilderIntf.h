// The face of the image builder: a received message drawn as a bitmap, a JPEG within a size, a
// multi-page TIFF or an A4 PDF, for the download client and the message conversions.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "config/ConfigEnumsGen.h"
#include "core/ebInterface.h"
#include "hl7/HL7EnumsGen.h"
#include "html/seams/HTMLPageRendererIntf.h"

namespace halyard {

class IMESSAGE_MDM;
class IMESSAGE_ORM;
class IMESSAGE_ORX;
class IMESSAGE_REF;
class THL7ComboBase;
class TStream;

// A4 pages of a drawn document with the links drawn on each page, filled by the page operations
// and read by the TIFF and PDF writers. Empty until filled.
class TLinkMetafilePrinter {
 public:
  virtual ~TLinkMetafilePrinter() = default;

  void SetPages(TRef<IHTMLPagedDocument> pages) { FPages = std::move(pages); }
  const TRef<IHTMLPagedDocument>& Pages() const { return FPages; }
  std::int32_t PageCount() const { return FPages ? FPages->PageCount() : 0; }
  // The last page's index; -1 when empty.
  std::int32_t LastAvailablePage() const { return PageCount() - 1; }
  bool Portrait() const { return !FPages || !FPages->Setup().Landscape; }
  std::vector<THTMLPageLink> Links(std::int32_t page) const {
    return FPages ? FPages->PageLinks(page) : std::vector<THTMLPageLink>{};
  }

 private:
  TRef<IHTMLPagedDocument> FPages;
};

// The A4 printer the operations make for themselves.
class TMetafilePrinterA4 : public TLinkMetafilePrinter {};

// Drawings come from the installed page renderer (IHTMLPageRenderer); streams are written at
// their position. `obrToRender` -1 keeps the message's order group, 0 or more selects one;
// `activeDisplay` -1 leaves the display segment to the renderer, 0 or more names its OBX.
class IORUMessageImage : public virtual IInterface {
 public:
  // A result given as ER7 text, or as a message, drawn 600 pixels wide.
  virtual THTMLBitmap BuildBitMapImage(const std::string& message) = 0;
  virtual THTMLBitmap BuildBitMapImage(const TRef<IMESSAGE_ORX>& message,
                                       std::int32_t obrToRender) = 0;
  virtual THTMLBitmap BuildBitMapImageMDM(const TRef<IMESSAGE_MDM>& message,
                                          TScanReportCDAStyleSheet styleSheet) = 0;
  virtual void BuildBitMapStream(const std::string& message, TStream& stream) = 0;
  virtual void BuildBitMapStream(const TRef<IMESSAGE_ORX>& message, TStream& stream) = 0;
  virtual void BuildBitMapStreamMDM(const TRef<IMESSAGE_MDM>& message, TStream& stream,
                                    TScanReportCDAStyleSheet styleSheet) = 0;
  // A JPEG of at most `maxImageSize` kilobytes.
  virtual void BuildJPEGStream(const TRef<IMESSAGE_ORX>& message, TStream& stream,
                               std::int32_t maxImageSize) = 0;
  virtual void BuildJPEGStream(THL7ComboBase& combo, TStream& stream, std::int32_t maxImageSize,
                               TScanReportCDAStyleSheet styleSheet,
                               std::int32_t obrToRender) = 0;
  virtual void BuildPDFStream(const TRef<IMESSAGE_ORX>& message, TStream& stream,
                              TPDFConformanceProfile profile, std::int32_t activeDisplay,
                              std::int32_t obrToRender) = 0;
  virtual void BuildPDFStream(THL7ComboBase& combo, TStream& stream,
                              TPDFConformanceProfile profile, TScanReportCDAStyleSheet styleSheet,
                              std::int32_t activeDisplay, std::int32_t obrToRender) = 0;
  virtual void BuildPDFStreamMDM(const TRef<IMESSAGE_MDM>& message, TStream& stream,
                                 TPDFConformanceProfile profile,
                                 TScanReportCDAStyleSheet styleSheet) = 0;
  virtual void BuildPDFStreamORM(const TRef<IMESSAGE_ORM>& message, TStream& stream,
                                 TPDFConformanceProfile profile) = 0;
  virtual void BuildPDFStreamREF(const TRef<IMESSAGE_REF>& message, TStream& stream,
                                 TPDFConformanceProfile profile, std::int32_t activeDisplay,
                                 std::int32_t obrToRender) = 0;
  virtual void BuildTiffStream(THL7ComboBase& combo, TStream& stream, std::int32_t maxImageSize,
                               TScanReportCDAStyleSheet styleSheet,
                               std::int32_t obrToRender) = 0;
  // Pages of a document, of an order's request form; the printer's pages as an A4 PDF.
  virtual void BuildMetafilePagedPrinterForHTML(const std::string& html,
                                                TLinkMetafilePrinter& printer) = 0;
  virtual void BuildMetafilePagedPrinterORM(const TRef<IMESSAGE_ORM>& order,
                                            TMetafilePrinterA4& printer) = 0;
  virtual void PDFGeneration(const TLinkMetafilePrinter& printer, TStream& stream,
                             TPDFConformanceProfile profile) = 0;
  // An RTF document as a PDF file `pdfName`.
  virtual void RTF2PDF(const std::string& rtfData, const std::string& pdfName,
                       TPDFConformanceProfile profile) = 0;
  virtual void RTF2PDF(const std::vector<std::uint8_t>& rtfData, const std::string& pdfName,
                       TPDFConformanceProfile profile) = 0;
};

}  // namespace halyard
