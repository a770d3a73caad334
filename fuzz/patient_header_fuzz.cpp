// Fuzzed patient, visit and order segments under a fixed message header, written in every header
// layout with fuzzed display options: the program's exceptions are answers, and the header
// written out is always well-formed XML.
#include <string>

#include "HandlerFuzzSupport.h"
#include "PageFuzzSupport.h"
#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"
#include "config/RegisterConfig.h"
#include "hl7/IOBRGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7client/handlers/DORXHandler.h"
#include "html/RegisterHTML.h"
#include "html/generators/ebhtmlPatientHeader.h"
#include "support/FakeStorage.h"
#include "util/ebString.h"

using namespace halyard;

namespace {

// Feeds one message to the result handler: this constant MSH segment, whose closing \r makes the
// fuzzed bytes start a segment of their own. The handler's first patient, order and visit go to
// one header generator, which appends its layouts one after another to a single div. That shared
// document is reread once at the end, so markup left by a layout that raised is checked too.
constexpr const char* kHeaderMessageStart =
    "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (StartPageTestFramework(), true);
  (void)started;
  FuzzedDataProvider input(data, size);
  // Integers come off the end of the input, so the last byte holds the switches and the segments
  // are what precedes it. A value of 21 (16 + 4 + 1) sets patient identification, web online and
  // web.
  const std::uint8_t options = input.ConsumeIntegral<std::uint8_t>();
  const std::string segments = input.ConsumeRemainingBytesAsString();
  TRef<TdmORXHandler> handler = fuzz::LoadedHandler<TdmORXHandler>(kHeaderMessageStart + segments);
  if (!handler) return 0;
  TRef<IHTMLDisplayParams> params = MakeRef<THtmlDisplayParams>();
  params->SetForWeb(options & 1);
  params->SetForPrinter(options & 2);
  params->SetForWebOnline(options & 4);
  params->SetDisplayPlacerNumber(options & 8);
  params->SetDisplayPatientIdentification(options & 16);
  params->SetPatientIdentification("Medicare Number");
  params->SetForBestPractice(options & 32);
  params->SetForMedicalDirector(options & 64);
  TXMLDoc page("div");
  fuzz::Guarded([&] {
    TRef<IMESSAGE_ORX> orx = handler->ORX(0, 0, 0);
    // Leaving here still reaches the reread below, with an empty div. PV1 is passed on unchecked.
    if (!orx || !orx->GetPID() || !orx->GetOBR()) return;
    TRef<IHTMLforPatientHeader> header =
        CreatePatientHeader(orx->GetPID(), orx->GetOBR(), orx->GetPV1());
    for (TebReportHeaderType type :
         {TebReportHeaderType::rhSimpleReport, TebReportHeaderType::rhSingleReport,
          TebReportHeaderType::rhMultireport, TebReportHeaderType::rhMultiNHSReport}) {
      header->SetHeaderType(type);
      // Guarded per layout, so a raise in one does not keep the later ones from running.
      fuzz::Guarded([&] { header->GenerateHTML(page.Root(), params); });
    }
  });
  fuzz::TrapUnlessPageRereads(page);
  return 0;
}
