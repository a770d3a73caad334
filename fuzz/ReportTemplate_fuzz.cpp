// Report header and footer templates from fuzzed text, expanded through the report's tag table
// over a fixed result with copies-to providers: any tag, parameter or unclosed tag either expands
// or raises the template error, never more.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "XML/RegisterXML.h"
#include "config/RegisterConfig.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/IOBRGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7client/handlers/DORXHandler.h"
#include "html/RegisterHTML.h"
#include "print/ReportPlaceholders.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"

using namespace halyard;

namespace {

constexpr const char* kFuzzReportResult =
    "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r"
    "PID|1||P1^^^AUTH^MR~2951234561^^^AUSHIC^MC||O'BRIEN-SMITH^JANE^^^MRS||19800101|F|||"
    "1 Long Road^Unit 2^Townsville^QLD^4810||0740000000^PRN^PH\r"
    "OBR|1|PL1^GP|F11^Kestle Path^2184^ISO|ELEC^Electrolytes^L|||20260101||||||||"
    "|2540617F^ORDERING^OLIVE^^^DR||||LN=L55||20260102|||F|||"
    "A1^COPY^ALICE^^^DR~^NOID^NED~2540617F^ORDERING^OLIVE||||||||||||\r"
    "OBX|1|NM|NA^Sodium||140|mmol/L|135-145||||F\r";

TRef<IORXAccess> gAccess;
TRef<IMESSAGE_ORX> gResult;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TTestServices services;
  services.GlobalStorage = MakeRef<TFakeStorage>();
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  services.Log = MakeRef<TLinesLog>();
  services.BaseDirectory = fuzz::ScratchFolder("report_template");
  RegisterXML();
  RegisterConfig();
  RegisterHL7();
  RegisterHTML();
  StartTestFramework(services);
  gAccess = MakeRef<TdmORXHandler>();
  gAccess->ProcessMessage(kFuzzReportResult);
  gResult = gAccess->ORX(0, 0, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16384) return 0;
  TReportPrintState state;
  state.ORX = gResult;
  state.CurrentXCN = FixXCNID(gResult->GetOBR()->GetResult_Copies_To(0));
  state.PageNumber = 2;
  state.PageCount = 3;
  TReportPageTemplates templates(state);
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The fuzzed text stands for the header; the style sheets it may pull in stay built in.
  templates.SetTemplate(TReportTemplate::Header, text);
  templates.SetTemplate(TReportTemplate::Footer, text);
  fuzz::Guarded([&] {
    const std::string header = templates.Content(TReportTemplate::Header);
    // The same template over the same state expands to the same text (the print time aside,
    // which can tick between the two).
    const bool plain = text.find("<#") == std::string::npos;
    if (plain && header != templates.Content(TReportTemplate::Footer)) std::abort();
  });
  return 0;
}
