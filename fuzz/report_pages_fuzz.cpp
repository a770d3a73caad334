// Fuzzed result messages through the shared result report adapter, and fuzzed referrals (a text
// that starts with its RF1) through the referral report adapter, for the screen, the printer
// and the web, with fuzzed display choices. The program's exceptions are answers; from a text
// that is valid UTF-8 every page that comes back is well-formed XHTML and carries no script
// element (bytes that are no UTF-8 pass through the text conversion as they are).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "HandlerFuzzSupport.h"
#include "PKI/RegisterPKI.h"
#include "PageFuzzSupport.h"
#include "XML/LibxmlDocument.h"
#include "core/Utf8.h"
#include "hl7client/handlers/DORXHandler.h"
#include "hl7client/handlers/DREFHandler.h"
#include "html/generators/ebHTMLORXAdapter.h"
#include "html/generators/ebHTMLREFAdapter.h"
#include "html/xhtml/UCreateHTML.h"
#include "platform/TempFiles.h"

using namespace halyard;

namespace {

constexpr const char* kReportPagesMSH =
    "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r";
constexpr const char* kReportPagesREFMSH =
    "MSH|^~\\&|GP|GPFAC|SPEC|SPECFAC|20260101120000||REF^I12|REF0001|P|2.3.1\r";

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

// The display choices of one run, read from the end of the input.
struct TReportPagesChoices {
  TMediaType Medium = TMediaType::mtScreen;
  bool ForWeb = false;
  bool ShowHeader = false;
  bool ShowRPLinkAsText = false;
  bool ClinicalFirst = false;
  std::string ActiveTypes;
};

TReportPagesChoices ConsumeReportPagesChoices(FuzzedDataProvider& input) {
  TReportPagesChoices choices;
  choices.Medium = static_cast<TMediaType>(input.ConsumeIntegralInRange<int>(0, 2));
  choices.ForWeb = input.ConsumeBool();
  choices.ShowHeader = input.ConsumeBool();
  choices.ShowRPLinkAsText = input.ConsumeBool();
  choices.ClinicalFirst = input.ConsumeBool();
  choices.ActiveTypes = input.ConsumeBool() ? "1" : "";
  return choices;
}

void ApplyReportPagesChoices(const TRef<IHTMLDisplayParams>& params,
                             const TReportPagesChoices& choices) {
  params->SetShowRPLinkAsText(choices.ShowRPLinkAsText);
  params->SetClinicalInfoBeforeUniversalServiceID(choices.ClinicalFirst);
}

void FuzzResultPage(const std::string& segments, const TReportPagesChoices& choices) {
  const bool checkPage = Utf8IsValid(segments);
  TRef<TdmORXHandler> handler = fuzz::LoadedHandler<TdmORXHandler>(kReportPagesMSH + segments);
  if (!handler) return;
  fuzz::Guarded([&] {
    TRef<IMESSAGE_ORX> orx = handler->ORX(0, 0, 0);
    TdmHTMLORXReportAdapter& adapter = AcquireORXReportAdapter(orx);
    std::string page;
    fuzz::Guarded([&] {
      const TRef<IHTMLDisplayParams> params = adapter.GetDisplayParams();
      adapter.SetActiveDisplayTypes(choices.ActiveTypes);
      ApplyReportPagesChoices(params, choices);
      // The display kinds are built again for each message.
      params->GetDisplaySegmentTypeListContainer()->SetRequiresBuilding(true);
      page = adapter.RenderHTML(nullptr, choices.Medium, choices.ShowHeader, choices.ForWeb,
                                false, "fuzz");
    });
    ReleaseORXReportAdapter();
    if (checkPage && !page.empty()) TrapUnlessSafeXHTML(page);
  });
}

// The referral's groups: all, or the first or the second alone.
void FuzzReferralPage(const std::string& segments, const TReportPagesChoices& choices,
                      int groupToRender) {
  const bool checkPage = Utf8IsValid(segments);
  TRef<TdmREFHandler> handler =
      fuzz::LoadedHandler<TdmREFHandler>(kReportPagesREFMSH + segments);
  if (!handler) return;
  fuzz::Guarded([&] {
    TdmHTMLREFReportAdapter& adapter = AcquireREFReportAdapter();
    std::string page;
    fuzz::Guarded([&] {
      const TRef<IHTMLDisplayParams> params = adapter.GetDisplayParams();
      adapter.SetActiveDisplayTypes(choices.ActiveTypes);
      ApplyReportPagesChoices(params, choices);
      params->SetForWeb(choices.ForWeb);
      params->SetREFOBRToRender(groupToRender);
      page = adapter.RenderHTML(handler->GetREF(), nullptr, choices.Medium, choices.ShowHeader);
    });
    ReleaseREFReportAdapter();
    if (checkPage && !page.empty()) TrapUnlessSafeXHTML(page);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (StartReportPagesFramework(), true);
  (void)started;
  constexpr std::string_view kReferralStart = "RF1|";
  const bool referral =
      size >= kReferralStart.size() &&
      std::string_view(reinterpret_cast<const char*>(data), kReferralStart.size()) ==
          kReferralStart;
  FuzzedDataProvider input(data, size);
  const TReportPagesChoices choices = ConsumeReportPagesChoices(input);
  if (!referral) {
    FuzzResultPage(input.ConsumeRemainingBytesAsString(), choices);
    return 0;
  }
  const int groupToRender = input.ConsumeIntegralInRange<int>(-1, 1);
  FuzzReferralPage(input.ConsumeRemainingBytesAsString(), choices, groupToRender);
  return 0;
}
