// The drug page: a drug-database display kept in a results store, drawn in its current view by
// the drug-database renderers, with the links of those views turned into requests to the display;
// a consumer medicine information document in PDF form is written to the program's temporary
// folder and opened outside the program.
#pragma once

#include <functional>
#include <string>

#include "html/pages/UHTMLPage.h"
#include "html/seams/MIMSRenderersIntf.h"
#include "html/seams/MimsDisplayDataIntf.h"

namespace halyard {

// The messages of the "open_cmi" action.
inline constexpr const char* kInvalidCMICode = "Invalid CMI code";
inline constexpr const char* kUnableToRetrieveCMI = "Unable to retrieve CMI.";
inline constexpr const char* kCouldNotOpenCMIPDF = "Could not open CMI PDF: ";
inline constexpr const char* kApplicationNotFound = "Application not found";
inline constexpr const char* kCMIApplicationNotFound =
    "Could not open CMI: Application not found. PDF viewing software may not be installed or "
    "working correctly.";
inline constexpr const char* kNotACMIPDF = "The CMI document is not a PDF document.";

// Hands a document file to the program the desktop associates with it.
using TDocumentOpener = std::function<void(const std::string& path)>;

class TMIMSHTMLPage : public THTMLPage {
 public:
  TMIMSHTMLPage(TRef<IMimsDisplayData> displayData,
                TRef<IMedicationHTMLAdapter> medicationHTMLAdapter);
  ~TMIMSHTMLPage() override;

  // The current view; the client size is not used.
  std::string GetHTML(int clientWidth, int clientHeight) override;
  // The same as the screen.
  std::string GetPrintHTML(const std::string& printingParams) override;
  // "full", "brief", "cmi" and "open_cmi" (any case); the base page's actions are not this
  // page's. A PDF document is opened without a refresh; a code other than letters, digits, "-"
  // and "_" is refused.
  void HandleLink(const TRef<IHTMLPageEvent>& event, bool& handled) override;
  // The display as display data (EInvalidCast when it is none).
  TRef<IDisplayData> GetDisplayData() override;

  // The opener of fetched documents: ShellOpen unless replaced.
  void SetDocumentOpener(TDocumentOpener opener) { FOpener = std::move(opener); }

 private:
  std::string RenderPage();
  std::string CMIDocumentLocation();
  void OpenCMIDocument(const std::string& cmiCode);

  TRef<IHTMLForMIMSReport> FFullContent;
  TRef<IHTMLForMIMSAbbreviated> FAbbreviatedContent;
  TRef<IHTMLForMIMSCMIList> FCMIListContent;
  TRef<IHTMLForMIMSCMI> FCMIContent;
  TRef<IMedicationHTMLAdapter> FMedicationHTMLAdapter;
  TRef<IMimsDisplayData> FMIMSDisplayData;
  TDocumentOpener FOpener;
};

}  // namespace halyard
