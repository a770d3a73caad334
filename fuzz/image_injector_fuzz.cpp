// A fuzzed page and fuzzed OBX segments through the OBX image injector and the href payload
// injector: every rewrite of a page that loaded gives a page the light XML reader reads again,
// and only the program's exceptions come out.
#include <string>

#include "HandlerFuzzSupport.h"
#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"
#include "core/Streams.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7client/handlers/DORXHandler.h"
#include "html/RegisterHTML.h"
#include "html/xhtml/UHTMLHrefPayloadInjector.h"
#include "html/xhtml/UHTMLImageInjector.h"

using namespace halyard;

namespace {

// Traps only when the light XML reader refuses the page; an exception of another kind passes
// through to the caller's guard.
void CheckReadsAgain(const std::string& page) {
  TXMLDoc doc;
  try {
    doc.ReadFromString(page);
  } catch (const EXMLParseError&) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The comma expression runs the three start-up calls in order, once per process, at the first
  // input.
  static bool started = (fuzz::StartSecurityFuzzFramework(), RegisterXML(), RegisterHTML(), true);
  (void)started;
  FuzzedDataProvider input(data, size);
  // Each line becomes one OBX segment of a result.
  std::string message =
      "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r"
      "PID|1||P1^^^AUTH||FIRST^PATIENT\rOBR|1||F11|DOC^Documents^L|||20260101\r";
  // The order of the reads fixes the input's layout: count, segments, set ID, and the page last
  // because it takes all remaining bytes.
  const int obxCount = input.ConsumeIntegralInRange(0, 6);
  for (int index = 0; index < obxCount; ++index)
    message += "OBX|" + fuzz::TakeText(input, 512) + "\r";
  const std::string setID = fuzz::TakeText(input, 8);
  const std::string html = input.ConsumeRemainingBytesAsString();

  TMemoryStream image;
  image.WriteBuffer("\x89PNG", 4);
  TStringList list;
  // Two names share one stream and the third has no object, so the injectors also meet a listed
  // name without an image.
  list.AddObject("a.png", &image);
  list.AddObject("r.pdf", &image);
  list.AddObject("n.gif", nullptr);

  THL7ComboBase combo;
  // Loaded under a separate guard from the handler's, so a text that one refuses still reaches the
  // other.
  fuzz::Guarded([&] { combo.LoadFromString(message); });
  TRef<TdmORXHandler> handler = MakeRef<TdmORXHandler>();
  fuzz::Guarded([&] { handler->ProcessMessage(message); });

  TRef<THTMLImageInjector> injector = MakeRef<THTMLImageInjector>();
  bool loaded = false;
  fuzz::Guarded([&] {
    injector->Load(html, list);
    // Reached only when Load has not raised; otherwise the flag stays false and no rewrite is
    // tried.
    loaded = true;
  });
  if (loaded) {
    // Each rewrite has its own guard, so one that raises doesn't keep the later ones from running
    // on the same injector.
    fuzz::Guarded([&] { CheckReadsAgain(injector->InjectImages()); });
    fuzz::Guarded([&] {
      CheckReadsAgain(injector->InjectOBXImages(Supports<IOBXSequence>(handler->ORX(0, 0, 0))));
    });
    fuzz::Guarded([&] { CheckReadsAgain(injector->InjectOBXImages(combo)); });
    // The name holds an ampersand, a less-than sign and a quote: put into the page unescaped, it
    // would make the page unreadable and trap.
    fuzz::Guarded([&] { CheckReadsAgain(injector->OBXLinkToImageNames(setID, "x&<\".png")); });
    fuzz::Guarded([&] { CheckReadsAgain(injector->UpdateFilenames(setID, "y.png")); });
  }
  TRef<THTMLHrefPayloadInjector> payloads = MakeRef<THTMLHrefPayloadInjector>();
  // One guard covers load and rewrites, so a failed load skips both checks without a flag.
  fuzz::Guarded([&] {
    payloads->Load(html, list);
    CheckReadsAgain(payloads->InjectPayloads());
    CheckReadsAgain(payloads->UpdateHrefFilename(setID, "z.pdf"));
  });
  return 0;
}
