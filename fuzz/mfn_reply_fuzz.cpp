// Fuzzed replies to a master-file update through the update builder's reply check: only the
// program's exceptions may come out, and the check decides as the first failing segment says
// (an ERR raises from the ERR, an MFA whose MFA-4.1 is not exactly "S" raises EHL7FailedMethod
// with the prefix and the separator, anything else passes).
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "core/StrCase.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMFAGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/masterfiles/HL7MFNCreate.h"
#include "util/ebCommon.h"

using namespace halyard;

namespace {

enum class TExpected { Pass, FromERR, FailedMFA };

// The verdict the check must reach, found by a walk of its own.
TExpected Expected(TMFNCreate& reply) {
  THL7MsgTranslator& decoder = reply.HL7Decoder();
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = decoder.GetSegmentName(index);
    // Segment names are compared as the container's own check compares them: without case.
    if (SameText(name, "ERR")) return TExpected::FromERR;
    if (!SameText(name, "MFA")) continue;
    TRef<IMFA> mfa = Supports<IMFA>(decoder.GetSegment(index));
    if (!mfa || mfa->GetError_Return_Code()->GetIdentifier() != "S") return TExpected::FailedMFA;
  }
  return TExpected::Pass;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool registered = (RegisterHL7(), true);
  (void)registered;
  FuzzedDataProvider input(data, size);
  const std::string text = input.ConsumeRemainingBytesAsString();

  TMFNCreate reply;
  bool loaded = false;
  fuzz::Guarded([&] {
    reply.LoadFromString(text);
    loaded = true;
  });
  if (!loaded) return 0;
  TExpected expected = TExpected::Pass;
  bool walked = false;
  // A field with bad escapes raises the HL7 layer's own error in either walk.
  fuzz::Guarded([&] {
    expected = Expected(reply);
    walked = true;
  });
  try {
    reply.CheckForErrors();
    if (walked && expected != TExpected::Pass) {
      std::fprintf(stderr, "a failing reply passed\n");
      __builtin_trap();
    }
  } catch (const EHL7FailedMethod& e) {
    if (walked && expected != TExpected::FailedMFA) __builtin_trap();
    if (e.Message().rfind(" : ", 0) != 0) __builtin_trap();
  } catch (const EHL7Exception&) {
    if (walked && expected == TExpected::Pass) __builtin_trap();
  } catch (const Exception&) {
  }
  return 0;
}
