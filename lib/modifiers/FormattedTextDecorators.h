// Decorators that adjust the text of observations for receivers that read formatted text (FT)
// poorly or take a narrow character set: highlight codes stripped or balanced, long FT lines
// wrapped, FT and CF values replaced by their display text, ampersands spelt out, binary data in
// RTF displays as hexadecimal, and characters the declared MSH-18 set lacks substituted.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "modifiers/OBXValueDecorators.h"
#include "util/UnicodeCharMap.h"

namespace halyard {

// Highlight and layout markers removed from the first value of CE (its text), TS and ST OBXs.
class TStripNonFTBoldCodes : public TDecoratorOf<TStripNonFTBoldCodes, TInPlaceOBXDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Strip Bold Codes in Non FT text"; }

 protected:
  void VisitSegment(THL7MsgTranslator& translator, std::int32_t index) override;
};

// Unbalanced highlight codes of FT values dropped, an open highlight closed; PIT, RTF and HTML
// displays left alone.
class TBalanceBoldCodes : public TDecoratorOf<TBalanceBoldCodes, TInPlaceOBXDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Balance FT Bold Codes"; }

 protected:
  bool MakesRewritable() const override { return false; }
  void VisitSegment(THL7MsgTranslator& translator, std::int32_t index) override;
};

// An FT value longer than 100 characters written back word-wrapped at the configured length.
class TLineWrapFTFields : public TDecoratorOf<TLineWrapFTFields, TInPlaceOBXDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Line wrap FT fields"; }

 protected:
  bool MakesRewritable() const override { return false; }
  void VisitSegment(THL7MsgTranslator& translator, std::int32_t index) override;
};

// FT and CF values (not display segments of their sender) replaced by their display text.
class TCompensateForFTEscaping
    : public TDecoratorOf<TCompensateForFTEscaping, TInPlaceOBXDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Compensate for FT escaping"; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
  void VisitSegment(THL7MsgTranslator& translator, std::int32_t index) override;

 private:
  // The sending facility of the last MSH seen.
  TRef<IHL7HD> FFacility;
  bool FSeenMSH = false;
};

// Every "&" of an FT value (not PIT) as "and".
class TConvertAnd : public TDecoratorOf<TConvertAnd, TInPlaceOBXDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Convert \"&\" to \"and\""; }

 protected:
  bool MakesRewritable() const override { return false; }
  void VisitSegment(THL7MsgTranslator& translator, std::int32_t index) override;
};

// Binary runs of the RTF documents in ED OBXs as hexadecimal, while the server parameter
// "DisplaySegment_RTFConvertBinaryToAsciiHex" is on.
class THL7RTFConvertBinaryToASCIIHex
    : public TDecoratorOf<THL7RTFConvertBinaryToASCIIHex, TDecoratorModifier> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Convert RTF \\bin data to Ascii Hex"; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
};

// Each message whose MSH-18 names ASCII (or nothing), "8859/1" or "Windows-1252" has the
// characters that set lacks replaced by their look-alikes, then passes through that set; other
// messages are copied as they are.
class TSubstituteCharactersIncompatibleWithMSH18Charset
    : public TDecoratorOf<TSubstituteCharactersIncompatibleWithMSH18Charset,
                          TIndividualMessageDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() {
    return "Substitute specific characters incompatible with MSH-18 Charset";
  }

 protected:
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override;
};

// The ER7 text with each character the target lacks replaced by its look-alike; a look-alike
// character that is one of the message's delimiters (MSH-1 and MSH-2 when the text starts with an
// MSH) is written as its escape, as a value written back through its field would be, and a
// carriage return in a look-alike is dropped. `allASCII` tells whether the result is all ASCII.
std::string SubstituteCharactersInER7(std::string_view text, TTransliterationTarget target,
                                      bool& allASCII);
// Whether the character substitution may read 32 bytes at a time where the processor has the
// instructions (allowed unless set otherwise; tests take both roads). Returns the setting before.
bool SetSubstitutionWideBlocks(bool allowed);

void RegisterFormattedTextDecorators();

}  // namespace halyard
