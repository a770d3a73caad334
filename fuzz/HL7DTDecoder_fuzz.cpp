// Data-type decoders and text conversions on outside text: each decoder type takes the text,
// its items are read, displayed and compared, and the text it gives back reads back to itself;
// the single-value conversions settle after one round. Taking and giving back text never
// raises; reading a component may raise the formatted-text exceptions of a bad escape.
#include <cstdint>
#include <functional>
#include <string>

#include "FuzzSupport.h"
#include "core/Utf8.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "support/TestFramework.h"

using namespace halyard;

namespace {

// Reading text with escapes drops raw C0 controls and mends ill-formed UTF-8, while writing
// keeps a control raw (a "\X01\" escape reads as U+0001 and is written back as that byte), so
// text or a first result holding C0 controls other than CR and LF, or ill-formed UTF-8, only
// settles after more than one round; the properties skip it.
bool SettlesInOneRound(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 && c != '\r' && c != '\n') return false;
  return Utf8IsValid(text);
}

// The decoder's text read back through a second decoder of the same type gives itself.
template <class Decoder>
void CheckSettles(const std::string& text) {
  auto decoder = MakeRef<Decoder>();
  decoder->SetasText(text);
  const std::string first = decoder->GetasText();
  // A first field that is the carrier's own name reads back as the prefix the text may carry.
  if (!SettlesInOneRound(text) || !SettlesInOneRound(first) ||
      first.starts_with(decoder->SegmentName() + "|"))
    return;
  auto again = MakeRef<Decoder>();
  again->SetasText(first);
  if (again->GetasText() != first) __builtin_trap();
}

// Reads every item the way lists and editors do.
template <class Decoder>
void Walk(Decoder& decoder) {
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t index = 0; index < count && index < 16; ++index) {
    fuzz::Guarded([&] { decoder.DisplayString(index); });
    if (index > 0) fuzz::Guarded([&] { decoder.CompareWith(index - 1, index, index % 2); });
  }
  fuzz::Guarded([&] { decoder.Delete_Invalid_Items(); });
  decoder.GetasText();
}

// XToText(TextToX(text)) is stable from its first result on.
void CheckConversion(const std::function<std::string(const std::string&)>& roundTrip,
                     const std::string& text) {
  std::string first;
  bool read = false;
  fuzz::Guarded([&] {
    first = roundTrip(text);
    read = true;
  });
  if (read && SettlesInOneRound(text) && SettlesInOneRound(first) && roundTrip(first) != first)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TTestServices services;
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  StartTestFramework(services);
  RegisterHL7();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int kind = input.ConsumeIntegralInRange<int>(0, 9);
  const std::string text = input.ConsumeRemainingBytesAsString();
  // Text with a line break would split the carrier segment: the decoders refuse it.
  if (text.find_first_of("\r\n") != std::string::npos) {
    fuzz::Guarded([&] { MakeRef<TCEDecoder>(text); });
    return 0;
  }

  switch (kind) {
    case 0: {
      auto decoder = MakeRef<TXCNDecoder>(text);
      Walk(*decoder);
      CheckSettles<TXCNDecoder>(text);
      CheckConversion([](const std::string& t) { return XCNToText(TextToXCN(t)); }, text);
      break;
    }
    case 1: {
      auto decoder = MakeRef<TXADDecoder>();
      decoder->SetasText(text);
      fuzz::Guarded([&] { decoder->GetSpecificItem(TXADType::xadHome); });
      Walk(*decoder);
      CheckSettles<TXADDecoder>(text);
      CheckConversion([](const std::string& t) { return XADToText(TextToXAD(t)); }, text);
      break;
    }
    case 2: {
      auto decoder = MakeRef<TXPNDecoder>();
      decoder->SetasText(text);
      fuzz::Guarded([&] { decoder->GetSpecificItem(TXPNType::xpnLegal); });
      Walk(*decoder);
      CheckSettles<TXPNDecoder>(text);
      break;
    }
    case 3: {
      auto decoder = MakeRef<TCEDecoder>(text);
      fuzz::Guarded([&] { decoder->GetCEByID(text.substr(0, 8)); });
      const std::int32_t count = decoder->GetCount();
      for (std::int32_t index = 0; index < count && index < 16; ++index)
        fuzz::Guarded([&] { decoder->DisplayString(index); });
      CheckSettles<TCEDecoder>(text);
      CheckConversion([](const std::string& t) { return CEToText(TextToCE(t)); }, text);
      break;
    }
    case 4: {
      auto decoder = MakeRef<TXTNDecoder>();
      decoder->SetasText(text);
      fuzz::Guarded([&] { decoder->ItemExists(TXTNType::xtHomePhone); });
      fuzz::Guarded([&] { decoder->Delete(TXTNType::xtWorkPhone); });
      Walk(*decoder);
      CheckSettles<TXTNDecoder>(text);
      break;
    }
    case 5: {
      auto decoder = MakeRef<TCXDecoder>();
      decoder->SetasText(text);
      std::string number;
      TCXType idType = TCXType::cxNone;
      fuzz::Guarded([&] { decoder->GetProviderID(number, idType); });
      fuzz::Guarded([&] { decoder->FindCompatibleItem(TCXType::cxMedicare); });
      Walk(*decoder);
      CheckSettles<TCXDecoder>(text);
      CheckConversion([](const std::string& t) { return CXToText(TextToCX(t)); }, text);
      break;
    }
    case 6: {
      auto decoder = MakeRef<THDDecoder>(text);
      Walk(*decoder);
      CheckSettles<THDDecoder>(text);
      CheckConversion([](const std::string& t) { return HDToText(TextToHD(t)); }, text);
      break;
    }
    case 7: {
      CheckSettles<THL7RPDecoder>(text);
      CheckConversion([](const std::string& t) { return RPToText(TextToRP(t)); }, text);
      break;
    }
    case 8: {
      auto decoder = MakeRef<TEIDecoder>(text);
      Walk(*decoder);
      CheckSettles<TEIDecoder>(text);
      CheckConversion([](const std::string& t) { return TEIToText().EIToText(TextToEI(t)); },
                      text);
      break;
    }
    default: {
      CheckSettles<TSNDecoder>(text);
      CheckConversion(
          [](const std::string& t) {
            TSNToText converter;
            return SNToText(converter.TextToSN(t));
          },
          text);
      break;
    }
  }
  return 0;
}
