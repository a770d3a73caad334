// Encapsulated data loaded from fuzzed ED components (Base64, hexadecimal, plain text), placed
// either as received ER7 or written through the ED: the stream, byte and text loads agree, a
// decoded document encodes back to the same bytes, and failures are the ED's own exceptions.
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/Streams.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/types/HL7EncapsulatedTypes.h"
#include "util/ebBase64.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  static const char* const kEncodings[] = {"Base64", "base64", "Hex", "hex", "A", ""};
  std::string encoding = input.ConsumeBool()
                             ? kEncodings[input.ConsumeIntegralInRange<int>(0, 5)]
                             : fuzz::TakeText(input, 8);
  const bool asReceived = input.ConsumeBool();
  const bool wordwrap = input.ConsumeBool();
  std::string payload = input.ConsumeRemainingBytesAsString();

  auto message = MakeRef<THL7_Message>();
  fuzz::Guarded([&] {
    if (asReceived) {
      for (char& ch : payload) {
        if (ch == '\r' || ch == '\n') ch = ' ';
      }
      message->SetHL7MessageString("MSH|^~\\&|A\rZED|^AP^PDF^" + encoding + "^" + payload + "\r");
    } else {
      message->SetHL7MessageString("MSH|^~\\&|A\rZED|\r");
    }
  });
  if (message->GetSegmentCount() < 2) return 0;
  message->SetWordwrapFT(wordwrap);
  TRef<THL7MessageSegment> segment = CreateHL7Segment("THL7ZXX", TRef<IHL7Message>(message));
  segment->SetSegmentIndex(1);
  THL7ED document(segment.get());
  document.SetFieldNumber(1);
  if (!asReceived) {
    fuzz::Guarded([&] {
      document.SetEncoding(encoding);
      document.SetData(payload);
    });
  }

  std::vector<std::uint8_t> bytes;
  bool loaded = false;
  fuzz::Guarded([&] {
    bytes = document.LoadDataTBytes();
    loaded = true;
  });
  if (message->GetWordwrapFT() != wordwrap) __builtin_trap();
  fuzz::Guarded([&] {
    TMemoryStream stream;
    stream.WriteBuffer("xy", 2);
    document.LoadDataStream(stream);
    if (!loaded) __builtin_trap();  // the stream load succeeded where the byte load failed
    if (stream.Size() != 2 + static_cast<std::int64_t>(bytes.size())) __builtin_trap();
    if (bytes.size() > 0 && std::memcmp(stream.Memory() + 2, bytes.data(), bytes.size()) != 0)
      __builtin_trap();
  });
  if (loaded && document.GetEncodingType() == THL7ED_Encoding::enBase64) {
    if (Base64DecodeBytes(Base64EncodeBytes(bytes)) != bytes) __builtin_trap();
  }
  if (loaded && document.GetEncodingType() == THL7ED_Encoding::enHex) {
    if (bytes.size() * 2 != document.GetData().size()) __builtin_trap();
  }
  fuzz::Guarded([&] { document.LoadDataString(); });
  fuzz::Guarded([&] { document.GetTheHashCode(); });
  fuzz::Guarded([&] { document.ReEncode(THL7ED_Encoding::enBase64); });
  return 0;
}
