// Fuzzed replies and results through the message container's class operations (the reply check
// in both forms, file parameters, result identifiers) and through its non-raising load in each
// encoding, followed by the OBX sort. The check without raising never raises; a failed load
// leaves an empty container; a loaded message reads back the same after a second load.
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/RegisterHL7.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool registered = (RegisterHL7(), true);
  (void)registered;
  FuzzedDataProvider input(data, size);
  const int given = input.ConsumeIntegralInRange<int>(0, 6);
  const bool individual = input.ConsumeBool();
  const std::string text = input.ConsumeRemainingBytesAsString();

  try {
    THL7ComboBase::CheckAck(text);
  } catch (...) {
    __builtin_trap();
  }
  fuzz::Guarded([&] { THL7ComboBase::CheckHL7MessageForErrors(text); });
  fuzz::Guarded([&] {
    std::string fileName, date, type, event, batchNumber;
    THL7ComboBase::GetParamsFromHL7Message(text, fileName, date, type, event, batchNumber);
  });
  fuzz::Guarded([&] {
    TRef<IHL7EI> messageID;
    std::string providerID, senderXCNID;
    THL7ComboBase::GetIDsFromORU(text, messageID, providerID, senderXCNID);
    if (messageID) (void)messageID->GetEntityIdentifier();
  });

  THL7Encoding encoding;
  if (given < 6) encoding = static_cast<TTextEncoding>(given);
  THL7ComboBase combo;
  THL7ParseFailureReason reason{};
  bool loaded = false;
  bool raised = true;
  fuzz::Guarded([&] {
    loaded = combo.TryLoadFromHL7EncodedData(reason, text, encoding);
    raised = false;
  });
  if (!loaded) {
    if (combo.HL7Decoder().Count() != 0 || !combo.AsString().empty()) __builtin_trap();
    return 0;
  }
  (void)raised;
  const std::string once = combo.AsString();
  fuzz::Guarded([&] {
    THL7ComboBase again;
    again.LoadFromString(once);
    if (again.AsString() != once) __builtin_trap();
  });
  fuzz::Guarded([&] { (void)combo.MessageFileName(); });
  fuzz::Guarded([&] { (void)combo.MessageControlID(); });
  fuzz::Guarded([&] {
    THL7MsgTranslator& decoder = combo.HL7Decoder();
    decoder.SetIndividualMessages(individual);
    if (individual && decoder.MessageCount() > 0) decoder.SetMessageIndex(decoder.MessageCount() - 1);
    const int before = decoder.Count();
    combo.SortCurrentlyVisibleOBXSegmentsOnSubID(0);
    if (decoder.Count() != before) __builtin_trap();
  });
  fuzz::Guarded([&] { combo.CheckForErrors(); });
  return 0;
}
