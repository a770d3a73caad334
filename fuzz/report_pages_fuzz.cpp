// Fuzzed result messages through the shared result report adapter for the screen, the printer
// and the web, with fuzzed display choices. The program's exceptions are answers; from a text
// that is valid UTF-8 every page that comes back is well-formed XHTML and carries no script
// element (bytes that are no UTF-8 pass through the text conversion as they are).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "HandlerFuzzSupport.h"
#include "PKI/RegisterPKI.h"
#include "PageFuzzSupport.h"
#include "XML/LibxmlDocument.h"
#include "core/Utf8.h"
#include "hl7client/DORXHandler.h"
#include "html/UCreateHTML.h"
#include "html/ebHTMLORXAdapter.h"
#include "platform/TempFiles.h"

using namespace halyard;

namespace {

constexpr const char* kReportPagesMSH =
    "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r";

void StartReportPagesFramework() {
  StartPageTestFramework();
  RegisterPKI();
  static const std::string base = GetSystemTempDirectory() + "/halyard-report-pages-fuzz";
  RegisterTempBaseDirectoryFunction([] { return base; });
}

// Traps unless `page` reads as XHTML without a script element; a web fragment is read with the
// document type so that its entities resolve.
void TrapUnlessSafeXHTML(const std::string& page) {
  if (page.empty()) __builtin_trap();
  const bool fragment = page.rfind("<?xml", 0) != 0 && page.rfind("<!DOCTYPE", 0) != 0;
  TRef<TLibXMLDoc> doc = MakeRef<TLibXMLDoc>();
  try {
    doc->LoadFromXHTMLString(
        fragment ? "<!DOCTYPE " + std::string(kXHTMLStrictDocType) + ">" + page : page);
  } catch (const Exception& error) {
    // Set when reproducing a finding: the page and what the parser said.
    if (std::getenv("REPORT_PAGES_SHOW")) std::fprintf(stderr, "%s\n%s\n", page.c_str(),
                                                       error.Message().c_str());
    __builtin_trap();
  }
  TRef<ILibxmlNodeList> scripts =
      MakeRef<TLibxmlXpath>(TRef<ILibxmlDocument>(doc))->EvalNodes("//*[local-name()='script']");
  if (scripts && scripts->GetCount() > 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (StartReportPagesFramework(), true);
  (void)started;
  FuzzedDataProvider input(data, size);
  const auto medium = static_cast<TMediaType>(input.ConsumeIntegralInRange<int>(0, 2));
  const bool forWeb = input.ConsumeBool();
  const bool showHeader = input.ConsumeBool();
  const bool showRPLinkAsText = input.ConsumeBool();
  const bool clinicalFirst = input.ConsumeBool();
  const std::string activeTypes = input.ConsumeBool() ? "1" : "";
  const std::string segments = input.ConsumeRemainingBytesAsString();
  const bool checkPage = Utf8IsValid(segments);
  TRef<TdmORXHandler> handler = fuzz::LoadedHandler<TdmORXHandler>(kReportPagesMSH + segments);
  if (!handler) return 0;
  fuzz::Guarded([&] {
    TRef<IMESSAGE_ORX> orx = handler->ORX(0, 0, 0);
    TdmHTMLORXReportAdapter& adapter = AcquireORXReportAdapter(orx);
    std::string page;
    fuzz::Guarded([&] {
      const TRef<IHTMLDisplayParams> params = adapter.GetDisplayParams();
      adapter.SetActiveDisplayTypes(activeTypes);
      params->SetShowRPLinkAsText(showRPLinkAsText);
      params->SetClinicalInfoBeforeUniversalServiceID(clinicalFirst);
      // The display kinds are built again for each message.
      params->GetDisplaySegmentTypeListContainer()->SetRequiresBuilding(true);
      page = adapter.RenderHTML(nullptr, medium, showHeader, forWeb, false, "fuzz");
    });
    ReleaseORXReportAdapter();
    if (checkPage && !page.empty()) TrapUnlessSafeXHTML(page);
  });
  return 0;
}
