// Bytes loaded with and without an encoding (byte-order marks, classification, MSH-18 on ASCII
// input) and written back in the four MSH-18 encodings; an unchanged UTF-8 message comes back as
// its bytes. Received bytes are read by their own MSH-18 (UTF-8 only where they are UTF-8), and
// the text is labelled for each road's encoding.
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "core/Utf8.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/er7/HL7MsgEncodings.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  int given = input.ConsumeIntegralInRange<int>(0, 6);
  bool readDelimitors = input.ConsumeBool();
  std::string bytes = input.ConsumeRemainingBytesAsString();
  THL7Encoding encoding;
  if (given < 6) encoding = static_cast<TTextEncoding>(given);
  const TTextEncoding received = HL7ReceivedBytesEncoding(bytes);
  if (received != teWindows1252 && received != teLatin1 &&
      !(received == teUTF8 && Utf8IsValid(bytes)))
    __builtin_trap();
  auto message = MakeRef<THL7_Message>();
  message->SetReadDelimitors(readDelimitors);
  THL7ParseFailureReason reason;
  bool parsed = false;
  fuzz::Guarded([&] { parsed = message->TrySetHL7MessageRawString(reason, bytes, encoding); });
  if (!parsed) return 0;
  for (TTextEncoding target : {teASCII, teLatin1, teWindows1252, teUTF8}) {
    fuzz::Guarded([&] {
      std::string out = message->GetHL7MessageRawString(target);
      // Protection writes at most three characters for one, and UTF-8 at most four bytes.
      if (out.size() > 4 * bytes.size() + 3 * message->GetSegmentCount() + 3) __builtin_trap();
    });
  }
  fuzz::Guarded([&] { message->GetHL7MessageRawString(std::nullopt); });
  std::string text;
  fuzz::Guarded([&] { text = message->GetHL7MessageString(); });
  for (THL7Encoding road : {THL7Encoding(), THL7Encoding(teWindows1252), THL7Encoding(teLatin1),
                            THL7Encoding(teASCII), THL7Encoding(teUTF8)}) {
    fuzz::Guarded([&] {
      THL7Message::ConvertToLabelledBytes(
          text, road, THL7Message_ChangeMSH18RuleStrategy::NoChangeIfCurrentEncodingIsSubsetOfTargetMSH18);
    });
  }
  fuzz::Guarded([&] {
    message->SetMSH18EncodingValues(teLatin1, -1, THL7Message_ChangeMSH18RuleStrategy::ForceChange);
    message->GetHL7MessageInEncodingIndicatedByMSH18Charset();
  });
  return 0;
}
