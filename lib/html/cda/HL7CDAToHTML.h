// CDA documents carried in OBX values rendered as clean XHTML: a package's CDA_ROOT.XML through
// the chosen published style sheet with its images and PDFs handed back, or any CDA bytes through
// the Agency style sheet with the package's images inlined and the program's post-transform.
// A signed package's page carries one line above the document saying whether its signature held.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigEnumsGen.h"
#include "core/Streams.h"
#include "core/ebInterface.h"
#include "html/cda/UCDAPackage.h"

namespace halyard {

class IHL7ED;
class IMESSAGE_MDM;
class IOBX;

// The published style sheets are not shipped: they are read from the sub-folder "CDA" of the
// program's data folder under these names. Missing ones are replaced by a small built-in style
// sheet (title, sections, narrative blocks, tables), with one log line naming the file.
inline constexpr const char* kCDAStyleSheetFolder = "CDA";
inline constexpr const char* kNehtaCDAStyleSheetFile = "nehta-generic-1.2.8.xsl";
inline constexpr const char* kHL7OrgCDAStyleSheetFile = "hl7-cda-3.0.xsl";
inline constexpr const char* kAgencyCDAStyleSheetFile = "adha-cda-1.3.0.xsl";
inline constexpr const char* kUnableToConvertCDA =
    "<html><body>Unable to convert CDA to HTML</body></html>";

// A file of a package handed back by name (its name inside the package, without folder).
struct TCDAPackageFile {
  std::string Name;
  std::unique_ptr<TMemoryStream> Content;
};
using TCDAPackageFiles = std::vector<TCDAPackageFile>;

// The sub-folder the published style sheets are read from, made and trusted for reading on first
// use: only it, so that no style sheet reads the settings beside it.
std::string CDAStyleSheetFolder();

// The package in an ED OBX (type "application", subtype "zip", Base64) rendered with the chosen
// style sheet; its images and PDFs are appended to `attachments`. Raises EHL7ParserException
// "Expected ED content not found" / "Expected ED Zip content not found", ECDAPackageError
// (damaged, beyond the limits, "CDA_ROOT.XML not found in package") and ElibxmlError; nothing is
// handed back then.
std::string CDAPackageOBXToHTML(const TRef<IOBX>& obx, TCDAPackageFiles& attachments,
                                TScanReportCDAStyleSheet styleSheet,
                                const TCDASignerCheck& signerCheck = CheckSignerWithProcessPKI);
// CDAPackageOBXToHTML of the document OBX of a document message (its OBX at OBXIndex).
std::string CDAPackageMDMToHTML(const TRef<IMESSAGE_MDM>& message, TCDAPackageFiles& attachments,
                                TScanReportCDAStyleSheet styleSheet,
                                const TCDASignerCheck& signerCheck = CheckSignerWithProcessPKI);
// The named entry rendered with the chosen style sheet and cleaned up. Raises EQDException
// "There was no message content in <entry>" for an empty or missing entry.
std::string ProcessCDARootXML(const std::string& entryName, TMemoryStream& package,
                              TScanReportCDAStyleSheet styleSheet);
// The value's bytes through CDABytesToHTML.
std::string OBXCDAToHTML(const TRef<IHL7ED>& value, bool contentOnly,
                         const TCDASignerCheck& signerCheck = CheckSignerWithProcessPKI);
// A package (zip bytes) or a bare CDA document rendered with the Agency style sheet, the
// package's images inlined; fewer than four bytes give kUnableToConvertCDA.
std::string CDABytesToHTML(const std::vector<std::uint8_t>& bytes, bool contentOnly,
                           const TCDASignerCheck& signerCheck = CheckSignerWithProcessPKI);
// The post-transform: with `contentOnly` an html/body page of the "CONTENT" divisions, else the
// whole page; `pre` text as runs between `br`, class "generictd" as "NewVal". The input comes back
// unchanged when the transform fails.
std::string FinishCDAHTML(const std::string& xhtml, bool contentOnly);
// True for "png", "jpg", "jpeg", "bmp", "gif" and "pdf", compared exactly.
bool IsCDAFileExtension(std::string_view text);

}  // namespace halyard
