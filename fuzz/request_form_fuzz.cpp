// Fuzzed order messages through the pathology request form in every print type, display type and
// paging choice, barcodes embedded or named. The program's exceptions are answers; otherwise each
// page that comes back is well-formed XHTML, and pages continued on stationery carry their count.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "PKI/RegisterPKI.h"
#include "PageFuzzSupport.h"
#include "XML/LibxmlDocument.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7client/handlers/ORMHandler.h"
#include "html/generators/ebhtmlORM.h"
#include "html/xhtml/UCreateHTML.h"

using namespace halyard;

namespace {

constexpr const char* kRequestFormFuzzMSH =
    "MSH|^~\\&|GP|CLINIC|LAB|HOMEAF|20260101120000||ORM^O01|CTL1|P|2.3.1\r";
constexpr const char* kRequestFormFuzzBreak = "<div class=\"pagebreak\"></div>";

void StartRequestFormFramework() {
  StartPageTestFramework();
  RegisterPKI();
  SetMessageKeyHashFunction([](const TRef<IMESSAGE_ORM>& orm) {
    return orm->ORCCount() > 0 ? orm->ORC()->getPlacer_Group_Number()->GetEntityIdentifier()
                               : std::string();
  });
}

// Traps unless `page` reads as XHTML.
void TrapUnlessXHTML(const std::string& page) {
  TRef<TLibXMLDoc> doc = MakeRef<TLibXMLDoc>();
  try {
    doc->LoadFromXHTMLString(page);
  } catch (const Exception& error) {
    // Set when reproducing a finding: the page and what the parser said.
    if (std::getenv("REQUEST_FORM_SHOW"))
      std::fprintf(stderr, "%s\n%s\n", page.c_str(), error.Message().c_str());
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (StartRequestFormFramework(), true);
  (void)started;
  FuzzedDataProvider input(data, size);
  const char* displays[] = {"", "PDF", "IMAGE", "ATOMIC"};
  TRef<IORMDisplayParams> params = MakeRef<TORMDisplayParams>();
  params->SetPrintType(static_cast<TPathStylesheetType>(input.ConsumeIntegralInRange<int>(0, 4)));
  params->SetShowButtons(input.ConsumeBool());
  params->SetActiveDisplayTypes(displays[input.ConsumeIntegralInRange<int>(0, 3)]);
  params->SetUsePrePrintMultiple(input.ConsumeBool());
  params->SetEmbedBarcodeImages(input.ConsumeBool());
  const std::string segments = input.ConsumeRemainingBytesAsString();
  std::string html;
  fuzz::Guarded([&] {
    TRef<IORMAccess> access = CreateORMHandlerAccess(kRequestFormFuzzMSH + segments);
    TRef<TebHTMLGenerationForORM> generator = MakeRef<TebHTMLGenerationForORM>();
    generator->SetORM(access->ORM());
    html = generator->RenderHTML(params);
    if (generator->GetORM()) __builtin_trap();
  });
  if (html.empty()) return 0;
  if (params->GetUsePrePrintMultiple() && html.find("###TOTALPAGES###") != std::string::npos)
    __builtin_trap();
  const std::string pageBreak = kRequestFormFuzzBreak;
  std::size_t start = 0;
  for (std::size_t at = html.find(pageBreak); at != std::string::npos;
       at = html.find(pageBreak, start)) {
    TrapUnlessXHTML(html.substr(start, at - start));
    start = at + pageBreak.size();
  }
  TrapUnlessXHTML(html.substr(start));
  return 0;
}
