// Fuzzed OBX groups (sub-identifiers, archetype markers, display codes, NTE comments) under a
// fixed result header through the observation section: the display kinds built and chosen as a
// page does, then the section written for the screen, the web or the printer, and every OBX as
// result rows. The program's exceptions are answers; the page written out always parses as XML,
// and every walk ends (the fuzzer's time-out).
#include <string>

#include "HandlerFuzzSupport.h"
#include "PageFuzzSupport.h"
#include "XML/XMLLite.h"
#include "hl7client/handlers/DORXHandler.h"
#include "html/obx/ebhtmlOBXSection.h"
#include "html/style/UDisplaySegmentTypes.h"
#include "platform/TempFiles.h"

using namespace halyard;

namespace {

constexpr const char* kSectionHeader =
    "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r"
    "PID|1||P1^^^AUTH||FIRST^PATIENT\r"
    "OBR|1||F11|ELEC^Electrolytes^L|||20260101\r";

// Full HTML copies go to a folder of the fuzzer's own, removed with the display parameters.
void StartSectionFramework() {
  StartPageTestFramework();
  static const std::string base = GetSystemTempDirectory() + "/halyard-section-fuzz";
  RegisterTempBaseDirectoryFunction([] { return base; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (StartSectionFramework(), true);
  (void)started;
  FuzzedDataProvider input(data, size);
  const bool forWeb = input.ConsumeBool();
  const bool forPrinter = input.ConsumeBool();
  const bool showRPLinkAsText = input.ConsumeBool();
  const bool aputs = input.ConsumeBool();
  const bool forPDF = input.ConsumeBool();
  const std::string activeTypes = input.ConsumeBool() ? "1" : "";
  const std::string observations = input.ConsumeRemainingBytesAsString();
  TRef<TdmORXHandler> handler = fuzz::LoadedHandler<TdmORXHandler>(kSectionHeader + observations);
  if (!handler) return 0;
  TXMLDoc page("div");
  {
    TRef<IHTMLDisplayParams> params = MakeRef<THtmlDisplayParams>();
    params->SetForWeb(forWeb);
    params->SetForPrinter(forPrinter);
    params->SetShowRPLinkAsText(showRPLinkAsText);
    params->SetAPUTSDisplay(aputs);
    params->SetForPDFOutput(forPDF);
    fuzz::Guarded([&] {
      TRef<IOBXSequence> sequence = Supports<IOBXSequence>(handler->ORX(0, 0, 0));
      if (!sequence) return;
      const std::int32_t last = sequence->GetOBXCount() - 1;
      TRef<IHtmlForOBX> section = CreateOBXHTMLGenerator();
      fuzz::Guarded([&] {
        BuildDisplaySegmentTypes(sequence, params, 0);
        SelectActiveDisplayTypes(params->GetDisplaySegmentTypeListContainer(), activeTypes);
        section->RenderHTML(page.Root(), sequence, params, last < 0 ? -1 : 0, last, 0);
      });
      fuzz::Guarded([&] { section->RenderCDSHTML(page.Root(), sequence, params); });
    });
  }
  fuzz::TrapUnlessPageRereads(page);
  return 0;
}
