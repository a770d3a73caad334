// The PDF side of a rendered report: link areas and document information put into the pages the
// engine wrote, PDF attachments merged behind the report, and the RTF route to PDF.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "hl7/HL7EnumsGen.h"
#include "images/PDFDocuments.h"

namespace halyard {

class IebLog;
class TStream;

// True for the addresses that become link areas: those that begin with "https", in any case.
bool IsPDFLinkURL(std::string_view url);

// `pdf` with a URI link annotation for every area whose address IsPDFLinkURL (areas on pages the
// document lacks are left out) and `info` as its document information (FinishPDFDocument).
std::string FinishResultPDF(const std::string& pdf, const std::vector<TPDFLinkArea>& links,
                            const TPDFDocumentInfo& info);

// Writes into `stream`, from its position, the report's pages followed by the pages of each
// attachment in order. An attachment that cannot be read as a PDF is skipped with an error
// line in `log` (the framework's log when null) and the rest are still merged; the report must
// be readable. Returns the names of the attachments skipped.
std::vector<std::string> MergePDFAttachments(const std::string& report,
                                             const std::vector<TPDFAttachment>& attachments,
                                             TStream& stream, IebLog* log = nullptr);

// How merged documents are put together: the report's pages, then each attachment's, as one
// document (every input already read in full). Null goes back to joining them in memory; the
// print layer installs its merge groups.
using TPDFMergeRoute =
    std::function<std::string(const std::string& report, const std::vector<std::string>& others)>;
void SetPDFMergeRoute(TPDFMergeRoute route);

// The document information for a conformance profile. PDF/A level A needs tagged PDF, which the
// page writer cannot write: that profile gives PDF/A-1b, says so in the keywords ("PDF/A-1b;
// level A asked, tagged PDF not written") and logs it as an error line in `log` (the framework's
// log when null).
TPDFDocumentInfo PDFDocumentInfoFor(TPDFConformanceProfile profile, IebLog* log = nullptr);

// The PDF engine named by "Engine" of section "PDFGeneration" in the global settings, read under
// the storage lock: "llPDF" for that text in any case, "wPDF" for any other (empty included).
// Both names use the one page writer; each stored text is logged once per process, at level
// llInfo in `log` (the framework's log when null).
std::string PDFEngineSetting(IebLog* log = nullptr);

// "LogEMF" of section "PDFGeneration" (false by default), read under the storage lock: every
// page written as PDF is also saved as a picture in the log folder.
bool PDFLogPagesSetting();

// True when a name of the list, lower-cased, ends with ".pdf".
bool ArePDFsPresent(const std::vector<std::string>& names);

// For each precedence entry in order, and within it each display kind in order, the first entry
// equal to a kind (ignoring case) decides: `useRTF` becomes whether that kind is "RTF". With no
// match `useRTF` stays as it was.
void ChooseDisplayByPrecedence(const std::vector<std::string>& precedence,
                               const std::vector<std::string>& kinds, bool& useRTF);

// Turns an RTF document into an A4 PDF.
class IRTFToPDF : public virtual IInterface {
 public:
  virtual void RenderPDF(std::string_view rtf, TStream& stream) = 0;
};

// Installs the converter (null removes it).
void SetRTFToPDF(TRef<IRTFToPDF> converter);
// The installed converter; without one, the RTF layout engine's PDF output once the RTF layer
// has installed its engine (RegisterRTFUI()); otherwise null.
TRef<IRTFToPDF> RTFToPDF();

// Writes the RTF document as PDF into `stream` from its position; raises "RTF to PDF conversion
// not available", writing nothing, when there is no converter. A failed conversion writes
// nothing either.
void RTF2PDF(std::string_view rtf, TStream& stream);

}  // namespace halyard
