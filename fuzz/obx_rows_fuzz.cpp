// Fuzzed OBX groups under a fixed result header, each row rendered through the renderer table
// (and a follow-up marker through the follow-up renderer) into one table: the program's
// exceptions are answers, and the table written out is always well-formed XML.
#include <string>

#include "HandlerFuzzSupport.h"
#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"
#include "config/RegisterConfig.h"
#include "core/SysUtils.h"
#include "hl7/IOBXGen.h"
#include "hl7client/DORXHandler.h"
#include "html/RegisterHTML.h"
#include "html/ebhtmlOBX.h"
#include "util/ebString.h"

using namespace halyard;

namespace {

constexpr const char* kRowsHeader =
    "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r"
    "PID|1||P1^^^AUTH||FIRST^PATIENT\r"
    "OBR|1||F11|ELEC^Electrolytes^L|||20260101\r";

void RenderRows(const TRef<IOBXSequence>& sequence, const TRef<IHTMLDisplayParams>& params,
                TXMLNode* table) {
  const std::int32_t count = fuzz::Bounded(sequence->GetOBXCount());
  for (std::int32_t index = 0; index < count;) {
    sequence->SetOBXIndex(index);
    TRef<IOBX> obx = sequence->GetOBX();
    std::int32_t next = index + 1;
    fuzz::Guarded([&] {
      if (Trim(obx->ValueAsString()) == kFollowupArchetypeID) {
        std::int32_t groupEnd = index;
        MakeRef<TFollowupRenderer>()->RenderHTML(table, sequence, params, groupEnd);
        if (groupEnd <= index) __builtin_trap();
        next = groupEnd;
        return;
      }
      params->GetOBXProperties()->SetOBXIndex(index);
      TRef<IHtmlOBXLine> line = CreateOBXLineRendererForKey(obx->GetValue_Type(), sequence);
      std::int32_t obxIndex = index;
      line->RenderHTML(table, params, obxIndex, nullptr);
      if (auto* base = dynamic_cast<TebOBXHtmlLine*>(line.get())) {
        base->AddRow(table, params);
        base->LabelClasses(params);
        base->DateObservationIfNotSameAsOBRReported(params);
      }
      line->IsAbnormal();
      line->IsModified();
    });
    index = next;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (RegisterXML(), RegisterConfig(), RegisterHTML(),
                         fuzz::StartSecurityFuzzFramework(), true);
  (void)started;
  FuzzedDataProvider input(data, size);
  const bool pathology = input.ConsumeBool();
  const std::string observations = input.ConsumeRemainingBytesAsString();
  TRef<TdmORXHandler> handler = MakeRef<TdmORXHandler>();
  bool loaded = false;
  fuzz::Guarded([&] {
    handler->ProcessMessage(kRowsHeader + observations);
    loaded = true;
  });
  if (!loaded || handler->MessageCount() == 0) return 0;
  TRef<IHTMLDisplayParams> params = MakeRef<THtmlDisplayParams>();
  params->SetIsPathology(pathology);
  TXMLDoc page("table");
  fuzz::Guarded([&] {
    TRef<IOBXSequence> sequence = Supports<IOBXSequence>(handler->ORX(0, 0, 0));
    if (sequence) RenderRows(sequence, params, page.Root());
  });
  // The pages declare the XHTML entities; the plain parser knows only the five of XML.
  const std::string text = ReplaceAll(page.WriteToString(), "&nbsp;", "&#160;");
  TXMLDoc reread;
  try {
    reread.ReadFromString(text);
  } catch (const Exception&) {
    __builtin_trap();
  }
  return 0;
}
