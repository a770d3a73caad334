// The formatted-text and character decorators.
#include "modifiers/FormattedTextDecorators.h"

#include <string_view>
#include <utility>
#include <vector>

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

// The ER7 text with each character the target lacks replaced by its look-alike; a look-alike
// character that is one of the message's delimiters is written as its escape, as a value written
// back through its field would be.
std::string SubstituteInER7(std::string_view text, TTransliterationTarget target) {
  // MSH-1 and MSH-2: the field separator, then component, repetition, escape, sub-component.
  std::string delimiters = "|^~\\&";
  if (text.size() >= 8 && text.starts_with("MSH")) delimiters = std::string(text.substr(3, 5));
  const char escape = delimiters[3];
  // The escape letter of each delimiter, in the order of MSH-1 and MSH-2.
  static constexpr std::string_view kEscapeLetters = "FSRET";
  // A text mostly repeats a few characters beyond ASCII: the written form (or that it stays)
  // of the first few met is kept; others are worked out each time.
  struct TWritten {
    char32_t Character;
    bool Replaced;
    std::string Text;
  };
  constexpr std::size_t kKeptForms = 32;
  std::vector<TWritten> written;
  written.reserve(kKeptForms);
  TWritten unkept;
  std::string replacement;
  auto writtenFormOf = [&](char32_t character) -> const TWritten& {
    for (const TWritten& known : written)
      if (known.Character == character) return known;
    TWritten& form = written.size() < kKeptForms ? written.emplace_back() : unkept;
    form = TWritten{character, false, {}};
    if (character >= 0x80 && TryGetTransliteration(target, character, replacement)) {
      form.Replaced = true;
      for (char c : replacement) {
        const std::size_t delimiter = delimiters.find(c);
        if (delimiter == std::string::npos && c != '\r') {
          form.Text += c;
        } else if (delimiter != std::string::npos) {
          form.Text += escape;
          form.Text += kEscapeLetters[delimiter];
          form.Text += escape;
        }
      }
    }
    return form;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    // Runs of ASCII are copied whole: only the other characters can need a look-alike.
    const std::size_t run = LeadingASCIILength(text.substr(pos));
    out.append(text.substr(pos, run));
    pos += run;
    if (pos == text.size()) break;
    const std::size_t start = pos;
    const char32_t character = Utf8DecodeNext(text, pos);
    const TWritten& form = writtenFormOf(character);
    if (form.Replaced)
      out.append(form.Text);
    else
      out.append(text.substr(start, pos - start));
  }
  return out;
}

bool IsAllASCII(std::string_view text) {
  return LeadingASCIILength(text) == text.size();
}

}  // namespace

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
  std::string substituted = SubstituteInER7(text, target);
  // Every one of the sets holds ASCII, so text that is all ASCII passes through unchanged.
  if (!IsAllASCII(substituted)) substituted = RoundTripThroughCharset(target, substituted);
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
