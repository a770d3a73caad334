// Renderers for the report-scanning tests: each call is recorded as a short text and written as
// that text ("pdf a=<display> g=<obr>", "html …", "tiff g=…"), so a test sees which renderer
// made a file and with which positions; pictures are real JPEGs with a chosen comment. And a
// scanning configuration whose target format is not folded into PDF.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "config/ScanReportsConfig.h"
#include "core/Streams.h"
#include "core/ebFrame.h"
#include "images/HL7HTMLBuilder.h"
#include "images/HL7ImageBuilderIntf.h"
#include "images/ResultImageOutput.h"
#include "platform/AtomicFile.h"

namespace halyard {

// Test doubles that let a test read from a file which renderer produced it. A recording builder
// puts a short text in its Calls list and writes the same text as the output, through this helper
// for streams, so the call list and the file bytes can be compared with one expected string. The
// picture call is the exception: it records text but writes a real JPEG, because scanning reads
// the picture's description back. The configuration double returns whatever format the test last
// assigned. Builder overloads with empty bodies leave no trace in either place.
inline void BrannockScanningWrite(TStream& stream, const std::string& text) {
  stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

class TBrannockScanningImages : public TebInterfacedObject, public virtual IORUMessageImage {
 public:
  // Grows in call order and is not reset here; a test that runs several scans clears it between
  // them to compare one scan at a time.
  std::vector<std::string> Calls;
  // The comment of the JPEG a picture call writes.
  std::string PictureComment;
  // Called while a report is drawn as a PDF (before its bytes exist).
  std::function<void()> WhileDrawing;

  // The bitmap calls return an empty bitmap and record nothing, so they can't account for an
  // expected entry in Calls.
  THTMLBitmap BuildBitMapImage(const std::string&) override { return {}; }
  THTMLBitmap BuildBitMapImage(const TRef<IMESSAGE_ORX>&, std::int32_t) override { return {}; }
  THTMLBitmap BuildBitMapImageMDM(const TRef<IMESSAGE_MDM>&, TScanReportCDAStyleSheet) override {
    return {};
  }
  void BuildBitMapStream(const std::string&, TStream&) override {}
  void BuildBitMapStream(const TRef<IMESSAGE_ORX>&, TStream&) override {}
  void BuildBitMapStreamMDM(const TRef<IMESSAGE_MDM>&, TStream&,
                            TScanReportCDAStyleSheet) override {}
  void BuildJPEGStream(const TRef<IMESSAGE_ORX>&, TStream&, std::int32_t) override {}
  void BuildJPEGStream(THL7ComboBase&, TStream&, std::int32_t, TScanReportCDAStyleSheet,
                       std::int32_t) override {}
  void BuildPDFStream(const TRef<IMESSAGE_ORX>&, TStream&, TPDFConformanceProfile, std::int32_t,
                      std::int32_t) override {}
  // Only the two positions are recorded; the profile and style sheet are ignored. Display 1 of
  // battery 0 gives "pdf a=1 g=0", and -1 for both gives "pdf a=-1 g=-1".
  void BuildPDFStream(THL7ComboBase&, TStream& stream, TPDFConformanceProfile,
                      TScanReportCDAStyleSheet, std::int32_t activeDisplay,
                      std::int32_t obrToRender) override {
    // The hook runs before Record, so a hook that throws leaves neither a call entry nor bytes in
    // the stream. An unset hook is skipped, as calling an empty std::function would throw.
    if (WhileDrawing) WhileDrawing();
    Record("pdf a=" + std::to_string(activeDisplay) + " g=" + std::to_string(obrToRender), stream);
  }
  void BuildPDFStreamMDM(const TRef<IMESSAGE_MDM>&, TStream&, TPDFConformanceProfile,
                         TScanReportCDAStyleSheet) override {}
  void BuildPDFStreamORM(const TRef<IMESSAGE_ORM>&, TStream&, TPDFConformanceProfile) override {}
  void BuildPDFStreamREF(const TRef<IMESSAGE_REF>&, TStream&, TPDFConformanceProfile,
                         std::int32_t, std::int32_t) override {}
  void BuildTiffStream(THL7ComboBase&, TStream& stream, std::int32_t maxImageSize,
                       TScanReportCDAStyleSheet, std::int32_t obrToRender) override {
    Calls.push_back("tiff max=" + std::to_string(maxImageSize) +
                    " g=" + std::to_string(obrToRender));
    // One pixel is enough for a 1 by 1 picture; the tests care about the comment, not the image.
    const std::uint32_t pixel = 0xFF808080;
    BrannockScanningWrite(stream, EncodeJPEG({1, 1, &pixel}, 90, PictureComment));
  }
  // Leaves the printer untouched. HTML printed to PDF therefore shows up as two entries, "pages
  // <html>" from here and then "pdf of pages" from PDFGeneration.
  void BuildMetafilePagedPrinterForHTML(const std::string& html, TLinkMetafilePrinter&) override {
    Calls.push_back("pages " + html);
  }
  void BuildMetafilePagedPrinterORM(const TRef<IMESSAGE_ORM>&, TMetafilePrinterA4&) override {}
  void PDFGeneration(const TLinkMetafilePrinter&, TStream& stream,
                     TPDFConformanceProfile) override {
    Record("pdf of pages", stream);
  }
  // Each writes its call's text to the file, as the builder writes the PDF there.
  void RTF2PDF(const std::string& rtf, const std::string& pdfName,
               TPDFConformanceProfile) override {
    WriteFileCall("rtf text " + rtf, pdfName);
  }
  void RTF2PDF(const std::vector<std::uint8_t>& rtf, const std::string& pdfName,
               TPDFConformanceProfile) override {
    // The "bytes" prefix tells this overload from the "text" one. The string is built from the
    // iterator range, so zero bytes in the RTF are kept.
    WriteFileCall("rtf bytes " + std::string(rtf.begin(), rtf.end()), pdfName);
  }
  // The target names handed to the RTF2PDF overloads, in call order.
  std::vector<std::string> Written;

 private:
  void Record(const std::string& call, TStream& stream) {
    Calls.push_back(call);
    BrannockScanningWrite(stream, call);
  }
  // Takes a file name where Record takes a stream, because the RTF calls create their output file
  // themselves.
  void WriteFileCall(const std::string& call, const std::string& pdfName) {
    Calls.push_back(call);
    Written.push_back(pdfName);
    WriteFileAtomically(pdfName, call);
  }
};

class TBrannockScanningHTML : public TebInterfacedObject, public virtual IHL7HTMLBuilder {
 public:
  std::vector<std::string> Calls;

  void BuildMHTMLStream(const TRef<IMESSAGE_ORX>&, TStream&, const std::string&,
                        std::int32_t) override {}
  // Records the battery position alone, as this call has no display position to report: "mhtml
  // g=0".
  void BuildMHTMLStream(THL7ComboBase&, TStream& stream, const TRef<IBrannockProcessConfig>&,
                        const std::string&, std::int32_t obrToRender) override {
    Record("mhtml g=" + std::to_string(obrToRender), stream);
  }
  // Writes both positions, in the same a= and g= form as the PDF call of the image builder, so
  // that expectations read alike.
  void BuildHTMLStream(THL7ComboBase&, TStream& stream, const TRef<IBrannockProcessConfig>&,
                       const std::string&, std::int32_t activeOBXPosition,
                       std::int32_t obrToRender) override {
    Record("html a=" + std::to_string(activeOBXPosition) + " g=" + std::to_string(obrToRender),
           stream);
  }
  void BuildHTMLStream(const TRef<IMESSAGE_ORX>&, TStream&, const TRef<IBrannockProcessConfig>&,
                       const std::string&, std::int32_t, std::int32_t) override {}
  void BuildHTMLStreamREF(const TRef<IMESSAGE_REF>&, TStream&,
                          const TRef<IBrannockProcessConfig>&, const std::string&, std::int32_t,
                          std::int32_t) override {}

 private:
  void Record(const std::string& call, TStream& stream) {
    Calls.push_back(call);
    BrannockScanningWrite(stream, call);
  }
};

// The stored scanning settings with the target format the test names, image formats included.
class TBrannockScanningConfig : public TScanReportsConfig {
 public:
  TBrannockScanningConfig() : TScanReportsConfig(Framework()) {}
  // Reads Format at each call, so a test can change the format between scans without building a
  // new configuration.
  TScanReportTargetFormat GetTargetFormat() override { return Format; }
  TScanReportTargetFormat Format = TScanReportTargetFormat::tfPDF;
};

}  // namespace halyard
