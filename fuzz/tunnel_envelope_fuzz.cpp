// A fuzzed text read as an ER7 message whose envelope parameters are read back, and as an S/MIME
// mail wrapped into an envelope. Only the program's exceptions may come out; a message taken for
// an envelope has a sender, and a wrapped mail is recognised as an S/MIME envelope.
#include <string>

#include "HandlerFuzzSupport.h"
#include "convert/HL7MessageTunneller.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = [] {
    TRef<TFakeStorage> storage = MakeRef<TFakeStorage>();
    storage->WriteString("EMAIL", "TUNNEL_SPECIAL_MAILBOX", "hub@example.org");
    storage->WriteString("EMAIL", "TUNNEL_SPECIAL_PROVIDER", "2540617F");
    fuzz::StartConversionFuzzFramework(storage);
    return true;
  }();
  (void)started;
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::Guarded([&] {
    THL7ComboBase combo;
    combo.LoadFromString(text);
    combo.HL7Decoder().SetIndividualMessages(true);
    const std::int32_t count = fuzz::Bounded(combo.HL7Decoder().MessageCount());
    for (std::int32_t index = 0; index < count; ++index) {
      combo.HL7Decoder().SetMessageIndex(index);
      TRef<ITunnellParams> params;
      const bool tunnelled = IsMessageAlreadyTunneled(combo, params);
      if (!params || (tunnelled && params->GetSenderID().empty())) __builtin_trap();
    }
  });
  TRef<IMIMEReader> reader = MakeRef<TPKIMimeReader>(text);
  (void)reader->ContentDisposition();
  (void)reader->ContentTransferEncoding();
  (void)reader->ContentType();
  (void)reader->MIMEVersion();
  (void)reader->Subject();
  std::string wrapped;
  fuzz::Guarded([&] { wrapped = WrapMIMEMessage(text); });
  if (wrapped.empty()) return 0;
  fuzz::Guarded([&] {
    THL7ComboBase combo;
    combo.LoadFromString(wrapped);
    combo.HL7Decoder().SetIndividualMessages(true);
    combo.HL7Decoder().SetMessageIndex(0);
    TRef<ITunnellParams> params;
    if (!IsMessageAlreadyTunneled(combo, params) || !params->GetIsSMIME() ||
        params->GetEncryptionType() != etPKI)
      __builtin_trap();
  });
  return 0;
}
