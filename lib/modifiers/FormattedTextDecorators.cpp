// The formatted-text and character decorators.
#include "modifiers/FormattedTextDecorators.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/ServerParameters.h"
#include "convert/HL7RTFConvertBinaryToAscii.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Utf8.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/er7/HL7FTConverter.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7EncapsulatedTypes.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7client/HL7Combo.h"
#include "html/UOBXValueDisplay.h"
#include "modifiers/DecoratorClasses.h"
#include "util/UnicodeCharMap.h"

namespace halyard {

namespace {

// Longer FT values than this are wrapped.
constexpr std::size_t kFTWrapThreshold = 100;

TRef<IOBX> TextOBXAt(THL7MsgTranslator& translator, std::int32_t index) {
  return translator.GetSegmentName(index) == "OBX" ? Supports<IOBX>(translator.GetSegment(index))
                                                   : nullptr;
}

TRef<IHL7SimpleTypes> FirstSimpleValue(const TRef<IOBX>& obx) {
  return obx->GetObservation_Value_Count() == 0
             ? nullptr
             : Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
}

// OBX-3 identifier or coding system "PIT", "RTF" or "HTML".
bool IsTextDisplayObservation(const TRef<IOBX>& obx) {
  TRef<IHL7CE> code = obx->GetObservation_Identifier();
  for (const std::string& part : {code->GetIdentifier(), code->GetNameOfCodingSystem()})
    if (part == "PIT" || part == "RTF" || part == "HTML") return true;
  return false;
}

// An FT OBX that is no PIT, RTF or HTML display, and its first value.
TRef<IHL7SimpleTypes> FTReportValue(THL7MsgTranslator& translator, std::int32_t index) {
  TRef<IOBX> obx = TextOBXAt(translator, index);
  if (!obx || obx->GetValue_Type() != "FT" || IsTextDisplayObservation(obx)) return nullptr;
  return FirstSimpleValue(obx);
}

// The character set an MSH-18 value names for substitution, or none: "UNICODE UTF-8" exactly,
// and every name not listed, leave the message as it is.
bool SubstitutionTarget(const std::string& charset, TTransliterationTarget& target) {
  if (charset == "UNICODE UTF-8") return false;
  if (charset.empty() || SameText(charset, "ASCII")) {
    target = ttASCII;
  } else if (SameText(charset, "8859/1")) {
    target = ttISO8859_1;
  } else if (SameText(charset, "Windows-1252")) {
    target = ttWindows1252;
  } else {
    return false;
  }
  return true;
}

// The written form of one UTF-8 sequence, kept for the next time the same bytes come: the text
// mostly repeats a few characters beyond ASCII.
constexpr std::size_t kSubstitutionFormSize = 32;
struct TSubstitutionForm {
  // The sequence's bytes, the first lowest; 0 for a free slot (no sequence beyond ASCII
  // packs to 0).
  std::uint32_t Key = 0;
  std::uint8_t Length = 0;
  bool ASCII = true;
  char Text[kSubstitutionFormSize];
};
constexpr std::size_t kSubstitutionFormBits = 6;

// The byte count of the well-formed sequence `lead` can start, or 0 for a byte that starts none.
inline std::size_t SubstitutionSequenceLength(unsigned char lead) {
  if (lead < 0xC2 || lead > 0xF4) return 0;
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
}

// Copies the ASCII bytes `from` starts with to `to` and returns their number. Reads no further
// than `size` bytes; writes up to sixteen bytes past the run.
inline std::size_t CopyLeadingASCII(const char* from, std::size_t size, char* to) {
  std::size_t length = 0;
#if defined(__SSE2__)
  for (; length + 16 <= size; length += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + length));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + length), block);
    if (const int high = _mm_movemask_epi8(block); high != 0)
      return length + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(high)));
  }
#else
  for (; length + 8 <= size; length += 8) {
    std::uint64_t word;
    std::memcpy(&word, from + length, sizeof word);
    std::memcpy(to + length, &word, sizeof word);
    if (const std::uint64_t high = word & 0x8080808080808080ull; high != 0) {
      const std::uint64_t first = std::endian::native == std::endian::little
                                      ? std::uint64_t{std::countr_zero(high)}
                                      : std::uint64_t{std::countl_zero(high)};
      return length + first / 8;
    }
  }
#endif
  for (; length < size && static_cast<unsigned char>(from[length]) < 0x80; ++length)
    to[length] = from[length];
  return length;
}

}  // namespace

std::string SubstituteCharactersInER7(std::string_view text, TTransliterationTarget target,
                                      bool& allASCII) {
  // MSH-1 and MSH-2: the field separator, then component, repetition, escape, sub-component.
  std::string delimiters = "|^~\\&";
  if (text.size() >= 8 && text.starts_with("MSH")) delimiters = std::string(text.substr(3, 5));
  const char escape = delimiters[3];
  // The escape letter of each delimiter, in the order of MSH-1 and MSH-2.
  static constexpr std::string_view kEscapeLetters = "FSRET";
  std::string replacement;
  std::string written;
  // The written form of the character at `start`, decoded up to `pos`: its look-alike, each
  // delimiter in it as its escape and each carriage return dropped, or its own bytes.
  auto writtenFormOf = [&](char32_t character, std::size_t start, std::size_t pos) {
    written.clear();
    if (character >= 0x80 && TryGetTransliteration(target, character, replacement)) {
      for (char c : replacement) {
        const std::size_t delimiter = delimiters.find(c);
        if (delimiter == std::string::npos && c != '\r') {
          written += c;
        } else if (delimiter != std::string::npos) {
          written += escape;
          written += kEscapeLetters[delimiter];
          written += escape;
        }
      }
    } else {
      written.assign(text.substr(start, pos - start));
    }
  };
  std::array<TSubstitutionForm, std::size_t{1} << kSubstitutionFormBits> forms{};
  // Kept in locals: the writes through `buffer` could otherwise change them for the compiler.
  bool ascii = true;
  // Written through a pointer into room made ahead: the rest of the text, a kept form and the
  // sixteen bytes an ASCII block may write past its run.
  constexpr std::size_t kSlack = kSubstitutionFormSize + 16;
  std::string out(text.size() + kSlack, '\0');
  char* buffer = out.data();
  std::size_t used = 0;
  const auto makeRoom = [&](std::size_t needed) {
    if (used + needed <= out.size()) return;
    out.resize(std::max(out.size() * 2, used + needed));
    buffer = out.data();
  };
  const char* const data = text.data();
  for (std::size_t pos = 0; pos < text.size();) {
    makeRoom(text.size() - pos + kSlack);
    // Runs of ASCII are copied whole: only the other characters can need a look-alike.
    const std::size_t run = CopyLeadingASCII(data + pos, text.size() - pos, buffer + used);
    pos += run;
    used += run;
    if (pos == text.size()) break;
    const std::size_t length = SubstitutionSequenceLength(static_cast<unsigned char>(data[pos]));
    std::uint32_t key = 0;
    TSubstitutionForm* form = nullptr;
    if (length != 0 && pos + length <= text.size()) {
      if (std::endian::native == std::endian::little && pos + 4 <= text.size()) {
        std::memcpy(&key, data + pos, sizeof key);
        if (length < 4) key &= (std::uint32_t{1} << (8 * length)) - 1;
      } else {
        for (std::size_t at = 0; at < length; ++at)
          key |= std::uint32_t{static_cast<unsigned char>(data[pos + at])} << (8 * at);
      }
      form = &forms[(key * 2654435761u) >> (32 - kSubstitutionFormBits)];
      if (form->Key == key) {
        std::memcpy(buffer + used, form->Text, kSubstitutionFormSize);
        used += form->Length;
        ascii = ascii && form->ASCII;
        pos += length;
        continue;
      }
    }
    const std::size_t start = pos;
    bool valid = false;
    const char32_t character = Utf8DecodeNext(text, pos, &valid);
    writtenFormOf(character, start, pos);
    const bool writtenASCII = LeadingASCIILength(written) == written.size();
    ascii = ascii && writtenASCII;
    makeRoom(written.size());
    std::memcpy(buffer + used, written.data(), written.size());
    used += written.size();
    // Only a well-formed sequence is known by its bytes alone.
    if (form && valid && pos - start == length && written.size() <= kSubstitutionFormSize) {
      form->Key = key;
      form->Length = static_cast<std::uint8_t>(written.size());
      form->ASCII = writtenASCII;
      std::memcpy(form->Text, written.data(), written.size());
    }
  }
  out.resize(used);
  allASCII = ascii;
  return out;
}

void TStripNonFTBoldCodes::VisitSegment(THL7MsgTranslator& translator, std::int32_t index) {
  TRef<IOBX> obx = TextOBXAt(translator, index);
  if (!obx || obx->GetObservation_Value_Count() == 0) return;
  const std::string type = obx->GetValue_Type();
  if (type == "CE") {
    if (TRef<IHL7CE> ce = Supports<IHL7CE>(obx->GetObservation_Value(0)))
      ce->SetText(RemoveFTMarkerChars(ce->GetText()));
  } else if (type == "TS" || type == "ST") {
    if (TRef<IHL7SimpleTypes> value = FirstSimpleValue(obx))
      value->SetSimpleTypeValue(RemoveFTMarkerChars(value->GetSimpleTypeValue(false)));
  }
}

void TBalanceBoldCodes::VisitSegment(THL7MsgTranslator& translator, std::int32_t index) {
  if (TRef<IHL7SimpleTypes> value = FTReportValue(translator, index))
    value->SetSimpleTypeValue(BalanceBoldCodes(value->GetSimpleTypeValue(false)));
}

void TLineWrapFTFields::VisitSegment(THL7MsgTranslator& translator, std::int32_t index) {
  TRef<IHL7SimpleTypes> value = FTReportValue(translator, index);
  if (!value) return;
  // Most text is wrapped where it lies in the message.
  if (auto* ft = dynamic_cast<THL7FT*>(value.get()); ft && ft->WordwrapPlainText(kFTWrapThreshold))
    return;
  // Each UTF-16 unit takes at most three bytes (four for a pair): longer text needs no count.
  const std::string text = value->GetSimpleTypeValue(false);
  if (text.size() <= 3 * kFTWrapThreshold && Utf16Length(text) <= kFTWrapThreshold) return;
  value->SetSimpleTypeValue(value->GetSimpleTypeValue(true));
}

std::string TCompensateForFTEscaping::ModifyMessage(THL7MsgTranslator*& translator,
                                                    bool singleMessageOnly) {
  FFacility = nullptr;
  FSeenMSH = false;
  return TInPlaceOBXDecorator::ModifyMessage(translator, singleMessageOnly);
}

void TCompensateForFTEscaping::VisitSegment(THL7MsgTranslator& translator, std::int32_t index) {
  if (translator.GetSegmentName(index) == "MSH") {
    TRef<IMSH> msh = Supports<IMSH>(translator.GetSegment(index));
    FFacility = msh ? msh->GetSending_Facility() : nullptr;
    FSeenMSH = true;
    return;
  }
  TRef<IOBX> obx = TextOBXAt(translator, index);
  if (!FSeenMSH || !obx || obx->GetObservation_Value_Count() == 0) return;
  if (IsDisplayObservationCode(obx->GetObservation_Identifier(), FFacility)) return;
  const std::string type = obx->GetValue_Type();
  if (type != "FT" && type != "CF") return;
  const std::string text = TOBXValueDisplay(obx).GetDisplayText();
  if (type == "FT") {
    if (TRef<IHL7SimpleTypes> value = FirstSimpleValue(obx)) value->SetSimpleTypeValue(text);
  } else if (TRef<IHL7CF> cf = Supports<IHL7CF>(obx->GetObservation_Value(0))) {
    cf->SetFormattedText(text);
  }
}

void TConvertAnd::VisitSegment(THL7MsgTranslator& translator, std::int32_t index) {
  TRef<IOBX> obx = TextOBXAt(translator, index);
  if (!obx || obx->GetValue_Type() != "FT") return;
  TRef<IHL7CE> code = obx->GetObservation_Identifier();
  if (code->GetNameOfCodingSystem() == "PIT" || code->GetIdentifier() == "PIT") return;
  TRef<IHL7SimpleTypes> value = FirstSimpleValue(obx);
  if (!value) return;
  const std::string text = value->GetSimpleTypeValue(false);
  if (text.find('&') == std::string::npos) return;
  std::string spelt;
  spelt.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '&')
      spelt += "and";
    else
      spelt += c;
  }
  value->SetSimpleTypeValue(spelt);
}

std::string THL7RTFConvertBinaryToASCIIHex::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  HALYARD_ASSERT(translator, kNoTranslatorToRebuild);
  if (!FrameworkConfig()->ServerParameters()->GetDisplaySegment_RTFConvertBinaryToAsciiHex())
    return {};
  THL7RTFToAsciiHexConverter().Convert(*translator);
  return {};
}

void TSubstituteCharactersIncompatibleWithMSH18Charset::DoProcessIndividualMessage(
    THL7MsgTranslator*& translator) {
  THL7MsgTranslator& source = *translator;
  std::string charset;
  if (source.GetCount() > 0 && source.GetSegmentName(0) == "MSH")
    if (TRef<IMSH> msh = Supports<IMSH>(source.GetSegment(0)))
      if (msh->Character_Set_count() > 0) charset = msh->GetCharacter_Set(0);
  TTransliterationTarget target = ttASCII;
  if (!SubstitutionTarget(charset, target)) {
    CopyCurrentMessage(source);
    return;
  }
  const std::string text = source.ExtractCurrentMessage();
  THL7Combo scratch;
  bool allASCII = true;
  std::string substituted = SubstituteCharactersInER7(text, target, allASCII);
  // Every one of the sets holds ASCII, so text that is all ASCII passes through unchanged.
  if (!allASCII) substituted = RoundTripThroughCharset(target, substituted);
  scratch.LoadFromString(std::move(substituted));
  CopyCurrentMessage(scratch.HL7Decoder());
}

void RegisterFormattedTextDecorators() {
  RegisterDecoratorClass<TStripNonFTBoldCodes>("TStripNonFTBoldCodes");
  RegisterDecoratorClass<TBalanceBoldCodes>("TBalanceBoldCodes");
  RegisterDecoratorClass<TLineWrapFTFields>("TLineWrapFTFields");
  RegisterDecoratorClass<TCompensateForFTEscaping>("TCompensateForFTEscaping");
  RegisterDecoratorClass<TConvertAnd>("TConvertAnd");
  RegisterDecoratorClass<THL7RTFConvertBinaryToASCIIHex>("THL7RTFConvertBinaryToASCIIHex");
  RegisterDecoratorClass<TSubstituteCharactersIncompatibleWithMSH18Charset>(
      "TSubstituteCharactersIncompatibleWithMSH18Charset");
}

}  // namespace halyard
