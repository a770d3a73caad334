// The letter-style print of a result: the result page as the body, a header and a footer drawn
// on every page from the report templates, one copy per provider named on each of its pages,
// printed to the current printer or shown in the print preview.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/StringList.h"
#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "print/ReportPlaceholders.h"
#include "print/ebPrinterManager.h"
#include "print_ui/ReportPages.h"

class QWidget;

namespace halyard {

class IHL7XCN;
class IHL7XCNList;
class IMESSAGE_ORX;
class IMESSAGE_REF;
class TLinkMetafilePrinter;

// Where a finished copy goes: a PDF file of its pages and a job title. The default sends it to
// the current CUPS printer; raises when it cannot be printed.
using TReportPrintOutput =
    std::function<void(const std::string& pdfFile, const std::string& title)>;
// Null goes back to the current CUPS printer.
void SetReportPrintOutput(TReportPrintOutput output);

inline constexpr double kProfessionalPrintScale = 1.25;

class TdmProfessionalPrint : public IReportProducer {
 public:
  TdmProfessionalPrint();
  ~TdmProfessionalPrint() override;
  TdmProfessionalPrint(const TdmProfessionalPrint&) = delete;
  TdmProfessionalPrint& operator=(const TdmProfessionalPrint&) = delete;

  // A different message clears the print state first.
  void SetORX(const TRef<IMESSAGE_ORX>& orx) override;
  const TRef<IMESSAGE_ORX>& ORX() const { return FState.ORX; }
  // Stored with its ID number cleaned (FixXCNID); raises "XCN is not assigned" for null.
  void SetCurrentXCN(const TRef<IHL7XCN>& xcn) override;
  const TRef<IHL7XCN>& CurrentXCN() const { return FState.CurrentXCN; }
  void SetXCNList(const TRef<IHL7XCNList>& list) override { FState.XCNList = list; }
  void SetIsREF(bool value) override { IsREF = value; }
  void Clear();

  bool IsREF = false;
  // Points; the body's size where its style sheets set none, and the base of their relative ones.
  int DefaultFontSize = 8;
  bool PrintHeaderColour = false;
  // The body's backgrounds are printed; its text is printed black (a monochrome printer).
  bool PrintBodyBackgrounds = true;
  bool PrintMonochromeBlack = false;
  TReportPageLayout PageLayout;
  TPaperSize PaperSize() const { return FState.PaperSize; }
  TReportPrintState& State() { return FState; }
  TReportPageTemplates& Templates() { return FTemplates; }

  // Folders under the base folder, made when asked for.
  static std::string TargetFolderForTemplates();
  static std::string TargetFolderForPushedFiles();

  // Pushed template files replace the local ones (each old one kept as ".BAK"), then the local
  // files are loaded.
  void AcceptPushedFiles() override;
  void LoadTemplatesFromFiles() override;
  void LoadTemplatesFromVirtualFiles() override;
  void SaveTemplatesToFiles() override;
  void DeleteLocalTemplateFiles() override;

  std::string GenerateBody();
  // The body as it is laid out for print: the default font size, links without underline, and
  // the backgrounds and text colour the printer's colour mode allows.
  std::string PrintedBody();
  // The expanded header; without PrintHeaderColour its backgrounds are left out.
  std::string GenerateHeader();
  std::string GenerateFooter();

  // The ordering provider's copy and, with `printAll`, one per copies-to entry with an ID number.
  void PrintReport(TReportSetup& setup, QWidget* parent, bool printAll) override;
  // One copy for the current provider: printed, or shown in the preview.
  void PrintForSelectedXCN(TReportSetup& setup, QWidget* parent, bool setPaperUsingReport,
                           bool preview) override;
  void PrintPreview(QWidget* parent);
  // The copy's pages for a document builder: A4 with the report's own margins for documents
  // (top 7.6, sides 0.1, bottom 1.7 cm), body font size 8, no header backgrounds, print scale
  // 1.25, the ordering provider's copy unless a provider is set.
  void BuildMetafilePagedPrinter(TLinkMetafilePrinter& printer, QWidget* parent);

  // The laid-out pages of the held message's body at the current layout, the bands bound to
  // this print's templates. Raises "Nothing to print" without a message.
  std::unique_ptr<TReportPages> BuildPages();
  // The referral a referral-link result points at; raises EHL7FailedMethod "Failed to Retrieve
  // REF Message" when the server does not give it.
  TRef<IMESSAGE_REF> RetrieveREFMessage(const TRef<IMESSAGE_ORX>& orx);
  // Pages `fromPage` to `toPage` (from 1) as one job on the print output; `pageEvent` is asked
  // before each page (0 first) and true stops the print, which then sends nothing (false).
  bool PrintPages(const TReportPages& pages, std::int32_t fromPage, std::int32_t toPage,
                  const std::function<bool(std::int32_t page)>& pageEvent = nullptr);

 private:
  void RequireMessage() const;
  void UseDefaultProvider();
  THTMLImageSource BodyImages();

  TReportPrintState FState;
  TReportPageTemplates FTemplates{FState};
  TStringList FImages;
  TRef<IInterface> FReferralAccess;
};

}  // namespace halyard
