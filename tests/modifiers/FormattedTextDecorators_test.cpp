// The formatted-text and character decorators: each case a message before and after.
#include "modifiers/FormattedTextDecorators.h"

#include <gtest/gtest.h>

#include <string_view>

#include "ModifierTestSupport.h"
#include "support/WholeTextSubstitution.h"
#include "core/Utf8.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7EncapsulatedTypes.h"
#include "modifiers/HL7OutgoingMessageModify.h"
#include "util/UnicodeCharMap.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

// The header of a message whose MSH-18 is `charset`.
std::string FTTestHead(const std::string& charset = "") {
  return "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||ORU^R01|M1|P|2.3.1||||||" + charset +
         "\rOBR|1||F1^Path|GLU^Glucose^LN|||20240301\r";
}

std::string FTTestOBX(const std::string& fields) {
  return "OBX|1|" + fields + "\r";
}

// The substitution of `text` reading 16 bytes at a time and 32 (where the processor has the
// instructions) gives `expected`, and tells whether it is all ASCII.
void ExpectEachRoadGives(const std::string& text, TTransliterationTarget target,
                         const std::string& expected) {
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "32 bytes at a time" : "16 bytes at a time");
    const bool before = SetSubstitutionWideBlocks(wide);
    bool allASCII = false;
    EXPECT_EQ(SubstituteCharactersInER7(text, target, allASCII), expected);
    EXPECT_EQ(allASCII, LeadingASCIILength(expected) == expected.size());
    SetSubstitutionWideBlocks(before);
  }
}

class FormattedTextDecoratorsTest : public TModifierFrameworkTest {
 protected:
  void SetUp() override {
    RegisterModifiers();
    TModifierFrameworkTest::SetUp();
  }
};

TEST_F(FormattedTextDecoratorsTest, AdjustsObservationText) {
  const std::string hundred(100, 'a');
  std::string wrapped;
  for (int word = 0; word < 20; ++word) wrapped += (word ? " " : "") + std::string(4, 'w');
  // 20 words of 4 letters: 99 characters; one more makes the value longer than 100.
  const std::string longer = wrapped + " ab";
  const auto euros = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "\xE2\x82\xAC";
    return text;
  };
  struct Case {
    const char* Label;
    const char* Decorator;
    std::string Before;
    std::string After;
  };
  const Case cases[] = {
      {"bold balanced: second start dropped, closed at the end", "TBalanceBoldCodes",
       "FT|K||a\\H\\b\\H\\c", "FT|K||a\\H\\bc\\N\\"},
      {"bold balanced: stray end dropped", "TBalanceBoldCodes", "FT|K||a\\N\\b", "FT|K||ab"},
      {"bold balanced: open start closed", "TBalanceBoldCodes", "FT|K||x\\H\\y",
       "FT|K||x\\H\\y\\N\\"},
      {"bold balance leaves a PIT display", "TBalanceBoldCodes", "FT|PIT||x\\H\\y",
       "FT|PIT||x\\H\\y"},
      {"bold balance leaves ST", "TBalanceBoldCodes", "ST|K||x\\H\\y", "ST|K||x\\H\\y"},
      {"bold stripped from ST", "TStripNonFTBoldCodes", "ST|K||a\\H\\b\\N\\", "ST|K||ab"},
      {"bold stripped from CE text", "TStripNonFTBoldCodes", "CE|K||P^\\H\\Pos\\N\\^L",
       "CE|K||P^Pos^L"},
      {"bold kept in FT", "TStripNonFTBoldCodes", "FT|K||a\\H\\b\\N\\", "FT|K||a\\H\\b\\N\\"},
      {"ampersand spelt out", "TConvertAnd", "FT|K||Smith \\T\\ Jones", "FT|K||Smith and Jones"},
      {"ampersand spelt out without blanks", "TConvertAnd", "FT|K||A\\T\\B", "FT|K||AandB"},
      {"ampersand left in a PIT display", "TConvertAnd", "FT|^^PIT||A\\T\\B",
       "FT|^^PIT||A\\T\\B"},
      {"ampersand left in ST", "TConvertAnd", "ST|K||A\\T\\B", "ST|K||A\\T\\B"},
      {"100 characters not wrapped", "TLineWrapFTFields", "FT|K||" + hundred,
       "FT|K||" + hundred},
      {"101 characters wrapped", "TLineWrapFTFields", "FT|K||" + longer,
       "FT|K||" + wrapped.substr(0, 85) + "\\.br\\" + wrapped.substr(85) + " ab"},
      {"wrap leaves an HTML display", "TLineWrapFTFields", "FT|HTML||" + longer,
       "FT|HTML||" + longer},
      // Counted in characters, not bytes: 100 euro signs (300 bytes) stay, 101 are wrapped.
      {"100 characters of three bytes not wrapped", "TLineWrapFTFields", "FT|K||" + euros(100),
       "FT|K||" + euros(100)},
      {"101 characters of three bytes wrapped", "TLineWrapFTFields", "FT|K||" + euros(101),
       "FT|K||" + euros(85) + "\\.br\\" + euros(16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(MessageModifierFactory()
                  ->CreateSingleDecorator(FTTestHead() + FTTestOBX(c.Before), c.Decorator)
                  ->HL7Response(false),
              FTTestHead() + FTTestOBX(c.After));
  }
}

// The wrap made where the value lies in the message gives what reading the value wrapped and
// writing it back gives, whatever else the field holds and however the segment stands; what it
// cannot make so is left to that road.
TEST_F(FormattedTextDecoratorsTest, WrapInPlaceMatchesReadingWrappedAndWritingBack) {
  std::string prose;
  for (int i = 0; i < 8; ++i)
    prose += "Serum potassium \xE2\x89\xA4 5.0 mmol/L, reviewed \xC2\xA9 lab; ";
  // Five bytes a piece: the characters of three bytes lie at every place of the blocks the text
  // is read in.
  std::string euros;
  for (int i = 0; i < 60; ++i) euros += "ab \xE2\x82\xAC";
  struct Case {
    const char* Label;
    std::string Value;
    bool InPlace;
    // The fields after the value.
    std::string Tail = "||||||F";
  };
  const Case cases[] = {
      {"prose", prose, true},
      {"the value the last field", prose, true, ""},
      {"a field after it that the tree writes otherwise", prose, true, "||mg^||||F"},
      {"second component kept", prose + "^more", true},
      {"parts of later components kept", prose + "^a&b^c", true},
      {"a repeat after dropped sub-components", prose + "&&third~more", true},
      {"later repeat kept", prose + "~more " + prose, true},
      {"empty first repeat", "~" + prose, true},
      {"sub-components after an empty second dropped", prose + "&&third", true},
      {"second sub-component joined", prose + "&second", false},
      {"escapes", "\\H\\" + prose + "\\N\\", false},
      {"a web address", "see http://lab.example/r " + prose, false},
      {"a web address across the edge of a block", std::string(29, 'a') + " http://l.x " + prose,
       false},
      {"characters of three bytes across the edges of blocks", euros, true},
      {"a control character", prose + "\x01" + prose, false},
      {"ill-formed UTF-8", prose + "\xC3(" + prose, false},
      {"null value", "\"\"", true},
      {"100 characters", std::string(100, 'a'), true},
      {"101 characters", std::string(101, 'a'), true},
      {"empty", "", true},
  };
  const auto valueOf = [](THL7ComboBase& combo) {
    TRef<IOBX> obx = Supports<IOBX>(combo.HL7Decoder().GetSegment(2));
    return Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
  };
  const auto readWrappedAndWriteBack = [](IHL7SimpleTypes& value) {
    const std::string read = value.GetSimpleTypeValue(false);
    if (read.size() > 300 || Utf16Length(read) > 100)
      value.SetSimpleTypeValue(value.GetSimpleTypeValue(true));
  };
  for (const Case& c : cases) {
    for (bool edited : {false, true}) {
      SCOPED_TRACE(std::string(c.Label) + (edited ? ", segment edited before" : ""));
      const std::string text = FTTestHead() + FTTestOBX("FT|K||" + c.Value + c.Tail);
      THL7ComboBase general, inPlace;
      general.LoadFromString(text);
      inPlace.LoadFromString(text);
      if (edited) {
        for (THL7ComboBase* combo : {&general, &inPlace})
          Supports<IOBX>(combo->HL7Decoder().GetSegment(2))->SetValue_Type("FT");
      }
      readWrappedAndWriteBack(*valueOf(general));
      TRef<IHL7SimpleTypes> value = valueOf(inPlace);
      auto* ft = dynamic_cast<THL7FT*>(value.get());
      ASSERT_NE(ft, nullptr);
      const bool took = ft->WordwrapPlainText(100);
      EXPECT_EQ(took, c.InPlace);
      if (!took) readWrappedAndWriteBack(*value);
      EXPECT_EQ(inPlace.AsString(), general.AsString());
      if (!edited) {
        EXPECT_EQ(MessageModifierFactory()
                      ->CreateSingleDecorator(text, "TLineWrapFTFields")
                      ->HL7Response(false),
                  general.AsString());
      }
    }
  }
}

TEST_F(FormattedTextDecoratorsTest, WrapsEveryLongValueOfEachMessageInPlace) {
  // Large values, so that a message's wrapped lines take a room that the next message may use
  // again; each message's values differ from the last one's.
  const auto text = [](std::size_t bytes, const char* words) {
    std::string value;
    while (value.size() < bytes) value += words;
    return value;
  };
  const std::string messages[] = {
      FTTestHead() +
          FTTestOBX("FT|K||" + text(1100000, "Serum \xE2\x89\xA4 5.0 mmol/L, ") + "||||||F") +
          "OBX|2|FT|K||short||||||F\r" +
          FTTestOBX("FT|K||" + text(3000, "ab \xE2\x82\xAC ") + "||||||F"),
      FTTestHead() + FTTestOBX("FT|K||" + text(700000, "reviewed \xC2\xA9 lab; ") + "||||||F") +
          FTTestOBX("FT|K||" + text(200, "x") + "^second||||||F"),
      FTTestHead() + FTTestOBX("FT|K||" + text(5000, "a-b.c,d ") + "||||||F"),
      // A large value after a small one, whose line is kept when the large one needs more room.
      FTTestHead() + FTTestOBX("FT|K||" + text(3000, "small one, ") + "||||||F") +
          FTTestOBX("FT|K||" + text(800000, "then \xE2\x82\xAC a large one; ") + "||||||F"),
  };
  for (const std::string& message : messages) {
    SCOPED_TRACE(message.substr(0, 160));
    THL7ComboBase general;
    general.LoadFromString(message);
    THL7MsgTranslator& translator = general.HL7Decoder();
    for (std::int32_t index = 0; index < translator.GetCount(); ++index) {
      TRef<IOBX> obx = translator.GetSegmentName(index) == "OBX"
                           ? Supports<IOBX>(translator.GetSegment(index))
                           : nullptr;
      if (!obx) continue;
      TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
      const std::string read = value->GetSimpleTypeValue(false);
      if (read.size() > 300 || Utf16Length(read) > 100)
        value->SetSimpleTypeValue(value->GetSimpleTypeValue(true));
    }
    EXPECT_EQ(MessageModifierFactory()
                  ->CreateSingleDecorator(message, "TLineWrapFTFields")
                  ->HL7Response(false),
              general.AsString());
  }
}

TEST_F(FormattedTextDecoratorsTest, SubstitutesCharactersTheDeclaredSetLacks) {
  // Less-or-equal is in no single-byte set; the euro sign is in Windows-1252 only; the broken
  // bar is missing only from ASCII, and its look-alike is the field separator; e acute has no
  // look-alike.
  const std::string text = "FT|K||a\xE2\x89\xA4" "b\xE2\x82\xAC" "c\xC2\xA6" "d\xC3\xA9";
  struct Case {
    const char* Label;
    std::string Charset;
    std::string After;
  };
  const Case cases[] = {
      {"ascii in any case, a separator look-alike escaped", "ascii", "FT|K||a<=bEc\\F\\d?"},
      {"Windows-1252 keeps what it holds", "WINDOWS-1252",
       "FT|K||a<=b\xE2\x82\xAC" "c\xC2\xA6" "d\xC3\xA9"},
      {"8859/1", "8859/1", "FT|K||a<=bEc\xC2\xA6" "d\xC3\xA9"},
      {"UNICODE UTF-8 copied", "UNICODE UTF-8", text},
      {"unicode utf-8 in lower case names no set: copied", "unicode utf-8", text},
  };
  // The empty MSH-18 is ASCII (the empty fields at the end of MSH are not written back).
  EXPECT_EQ(MessageModifierFactory()
                ->CreateSingleDecorator(FTTestHead() + FTTestOBX(text),
                                        "TSubstituteCharactersIncompatibleWithMSH18Charset")
                ->HL7Response(false),
            "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||ORU^R01|M1|P|2.3.1\r"
            "OBR|1||F1^Path|GLU^Glucose^LN|||20240301\r" + FTTestOBX("FT|K||a<=bEc\\F\\d?"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(MessageModifierFactory()
                  ->CreateSingleDecorator(FTTestHead(c.Charset) + FTTestOBX(text),
                                          "TSubstituteCharactersIncompatibleWithMSH18Charset")
                  ->HL7Response(false),
              FTTestHead(c.Charset) + FTTestOBX(c.After));
  }
}

// A long text of many different characters gives what each character gives alone: more kinds
// of character than the substitution keeps written forms for, each met twice, after runs of
// plain text of every length around the eight-byte blocks.
TEST_F(FormattedTextDecoratorsTest, ALongTextOfManyCharactersSubstitutesAsEachAlone) {
  const auto substituted = [](const std::string& value) {
    const std::string reply =
        MessageModifierFactory()
            ->CreateSingleDecorator(FTTestHead("ASCII") + FTTestOBX("FT|K||" + value),
                                    "TSubstituteCharactersIncompatibleWithMSH18Charset")
            ->HL7Response(false);
    const std::string head = FTTestHead("ASCII") + "OBX|1|FT|K||";
    EXPECT_EQ(reply.substr(0, head.size()), head);
    return reply.substr(head.size(), reply.size() - head.size() - 1);
  };
  std::string text;
  std::string expected;
  for (char32_t character = 0xA1; character <= 0xFF; ++character) {
    std::string encoded;
    encoded += static_cast<char>(0xC0 | (character >> 6));
    encoded += static_cast<char>(0x80 | (character & 0x3F));
    const std::string alone = substituted(encoded);
    const std::string plain(character % 18, 'x');
    text += plain + encoded + encoded;
    expected += plain + alone + alone;
  }
  EXPECT_EQ(substituted(text), expected);
}

// The block scan, the written forms kept by their bytes and the growing output give what one
// character at a time gives: sequences broken or cut off by the end or by a delimiter, more
// kinds of character than forms are kept, look-alikes much longer than their character, and
// delimiters of the message's own, each after plain text of every length around the blocks.
TEST(SubstituteCharactersInER7, GivesWhatOneCharacterAtATimeGives) {
  std::string manyKinds;
  for (char32_t character = 0xA0; character < 0x800; character += 7)
    Utf8Append(manyKinds, character);
  for (char32_t character = 0x2070; character < 0x2270; character += 3)
    Utf8Append(manyKinds, character);
  // Almost equal to, and the square root.
  std::string longer;
  for (int i = 0; i < 200; ++i) longer += "\xE2\x89\x88\xE2\x88\x9A";
  struct Case {
    const char* Label;
    std::string Body;
  };
  const Case cases[] = {
      {"nothing", ""},
      {"plain text across blocks", std::string(40, 'p')},
      {"a few characters met often",
       "a\xE2\x89\xA4" "b\xC2\xA9\xC2\xA9 \xE2\x82\xAC\xC2\xA6\xC3\xA9\xE2\x80\xA6 end"},
      {"more kinds than kept forms, twice", manyKinds + "x" + manyKinds},
      {"four-byte sequences", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
      {"broken sequences",
       "\x80" "a\xC0\xAF" "b\xE0\x80\x80" "c\xED\xA0\x80" "d\xF4\x90\x80\x80" "e\xF5\x80" "f\xFF"},
      {"a sequence cut short between known ones", "\xE2\x89\xA4\xE2\x89" "A\xE2\x89\xA4"},
      {"sequences cut by delimiters", "\xE2\x89|\xC2^\xA9"},
      {"look-alikes longer than their characters", longer},
      {"a sequence cut off by the end", "x\xE2\x89\xA4\xE2\x89"},
      {"a lead byte at the end", "\xC2\xA9\xC2"},
      // Ill-formed bytes met alone, then starting a longer run where they read otherwise.
      {"a broken run, then its bytes before a character", "\xE2\x80\xCB" "2 \xE2\x80\xCB\x9C"},
  };
  // A message whose delimiters are in the look-alikes ("<" and "(" written as escapes), and one
  // whose delimiters are letters, so that a look-alike's written form outgrows the kept forms.
  const std::string heads[] = {"", "MSH|^~\\&|", "MSH#<>$(#", "MSHEQUAL"};
  const TTransliterationTarget targets[] = {ttASCII, ttWindows1252, ttISO8859_1};
  for (const Case& c : cases) {
    for (const std::string& head : heads) {
      for (std::size_t plain = 0; plain <= 17; ++plain) {
        for (TTransliterationTarget target : targets) {
          SCOPED_TRACE(std::string(c.Label) + ", head \"" + head + "\", " +
                       std::to_string(plain) + " plain bytes, target " + std::to_string(target));
          const std::string text = head + std::string(plain, 'x') + c.Body + "\rOBX|" + c.Body;
          ExpectEachRoadGives(text, target, SubstitutedOneByOne(text, target));
        }
      }
    }
  }
}

// A run of bytes beyond ASCII at every offset of two blocks of 64 bytes and at the very end of
// the text, met first and then again (its written form then kept): a run of each length from one
// byte to one longer than a block, runs that touch, sequences cut short, and characters whose
// written forms are short, longer than 16 bytes (a look-alike with its delimiters written as
// escapes) and longer than a kept form.
TEST(SubstituteCharactersInER7, GivesWhatOneCharacterAtATimeGivesForARunAtEveryOffset) {
  std::string longRun;
  while (longRun.size() < 70) longRun += "\xE2\x89\xA4\xC2\xA9";
  const std::string runs[] = {
      "\x80",                            // a continuation byte alone
      "\xC2\xA9",                        // copyright
      "\xE2\x89\xA4",                    // less than or equal to
      "\xF0\x9F\x98\x80",                // a face, four bytes
      "\xE2\x89\xA4\xC2\xA9",            // two characters that touch
      "\xC2\xB0\xC2\xB0\xC2\xB0",        // three degree signs
      "\xE2\x89",                        // a sequence cut short
      "\xE2\x89\x88",                    // almost equal to
      "\xE2\x89\x88\xE2\x89\x88",          // twice
      longRun,
  };
  // Where the letters are delimiters, "ALMOST EQUAL TO" is written as 29 bytes (twice, more than
  // a kept form holds) and "(degree)" as 20.
  const std::string heads[] = {"MSH|^~\\&|", "MSHEQUAL", "MSHdegr\\|"};
  const TTransliterationTarget targets[] = {ttASCII, ttISO8859_1};
  for (const std::string& run : runs) {
    for (const std::string& head : heads) {
      for (TTransliterationTarget target : targets) {
        for (std::size_t offset = 0; offset <= 130; ++offset) {
          SCOPED_TRACE("run of " + std::to_string(run.size()) + " bytes at " +
                       std::to_string(offset) + ", head \"" + head + "\", target " +
                       std::to_string(target));
          std::string text = head + std::string(offset, 'x') + run + std::string(150, 'y') + run;
          text += std::string(offset % 67, 'z') + run;
          ExpectEachRoadGives(text, target, SubstitutedOneByOne(text, target));
        }
      }
    }
  }
}

// The reply of the substitution is the one the whole text substituted and parsed again gives,
// after other decorators or alone, for the batch and for one message: batches of messages that
// each declare their own set, characters beyond ASCII in the header, its delimiters and segment
// names, look-alikes that are delimiters or nothing, escapes, ill-formed UTF-8, fields a tree
// drops, and failures (the same exception).
TEST_F(FormattedTextDecoratorsTest, SubstitutesAsTheWholeTextSubstitutedAndParsedAgain) {
  RegisterDecoratorClass<TWholeTextSubstitution>("TTestWholeTextSubstitution");
  const auto head = [](const std::string& charset, const std::string& sender = "Lab") {
    return "MSH|^~\\&|" + sender + "|LabFac|PMS|Clinic|20240301||ORU^R01|M1|P|2.3.1||||||" +
           charset + "\r";
  };
  const std::string mixed =
      "Serum \xE2\x89\xA4 5 \xC2\xA9 lab \xC2\xA6 bar \xE2\x82\xAC euro \xC3\xA9t\xC3\xA9 "
      "\xE2\x80\x82" "en space \xCB\x9C tilde \xCB\x86 caret \xF0\x9F\x98\x80 face";
  std::string longText;
  while (longText.size() < 70000) longText += "row \xC2\xB1 2 \xC2\xB0" "C; ";
  const std::string batchHead = "FHS|^~\\&|Lab|LabFac|||||||F1\rBHS|^~\\&|Lab|LabFac|||||||B1\r";
  const std::string message = "OBR|1||F1^Path|GLU^Glucose^LN\rOBX|1|FT|REPORT^Report^L||" +
                              mixed + "||||||F\rNTE|1||" + mixed + "\r";
  struct Case {
    const char* Label;
    std::string Text;
  };
  std::vector<Case> cases = {
      {"each set", head("ASCII") + message},
      {"no set named", head("") + message},
      {"8859/1", head("8859/1") + message},
      {"Windows-1252", head("windows-1252") + message},
      {"UTF-8 left", head("UNICODE UTF-8") + message},
      {"a set not listed", head("UTF-16") + message},
      {"a batch of messages in different sets",
       batchHead + head("ASCII") + message + head("UNICODE UTF-8") + message + head("8859/1") +
           message + head("") + message + "BTS|4\rFTS|1\r"},
      {"a batch without trailers", batchHead + head("") + message + head("Windows-1252") + message},
      {"in the header", head("", "L\xC3\xA4" "b\xC2\xA9\xC2\xA6") + message},
      {"a header delimiter beyond ASCII",
       "MSH|^~\\\xC2|Lab|LabFac|PMS|Clinic|20240301||ORU^R01|M1|P|2.3.1\r" + message},
      {"a segment name beyond ASCII", head("") + "Z\xC2\xA9|1|x\r" + message},
      {"a segment name the look-alike keeps", head("8859/1") + "Z\xC2\xA9|1|x\r" + message},
      {"escapes and delimiter look-alikes",
       head("") + "OBX|1|FT|K||a\\F\\\xC2\xA6\\E\\b\xCB\x9C^\xCB\x86~\\.br\\\xE2\x80\x82\r"},
      {"ill-formed UTF-8",
       head("") + "OBX|1|FT|K||\x80 a\xC0\xAF b\xE0\x80\x80 c\xED\xA0\x80 d\xF4\x90\x80\x80 e\xFF "
                  "\xE2\x89\r" "NTE|1||\xC2\r" "NTE|2||\xE2\x89\xA4\xE2\x89|\xC2^\xA9\r"},
      {"ill-formed UTF-8 in 8859/1",
       head("8859/1") + "OBX|1|FT|K||\x80 a\xC0\xAF b\xE2\x89 \xFF\r"},
      {"fields a tree drops and empty parts",
       head("") + "OBX|1|FT|K||\xE2\x80\x82^\xE2\x80\x82||^~&|||\r" "NTE|1|||||\r" "NTE\r"
                  "OBX|\r" "OBX\r" "OBX|2|FT|K||\xC2\xA9~\r"},
      {"a long report", head("ASCII") + "OBX|1|FT|K||" + longText + "\rNTE|1||" + mixed + "\r"},
      {"a segment the substitution leaves blank, last or before a report",
       head("8859/1") + "OBR|1\r" "OBX|1|FT|K||\xC2\xA9\r" "\xE2\x80\x82\r"},
      {"a segment the substitution leaves blank between others",
       head("") + "OBR|1\r" "\xE2\x80\x82\r" "OBX|1|FT|K||\xC2\xA9\r" "NTE|1\r"},
      {"a header left blank", "\xE2\x80\x82\r" + head("") + "OBX|1|FT|K||\xC2\xA9\r"},
      {"a copy that fails after a report, naming the segment's place",
       head("") + "OBX|1|FT|K||\xC2\xA9\r" "OM1|P|\\\\\\\\\r"},
      {"no header", "PID|1||\xC2\xA9\r"},
      {"a message of one segment", head("")},
  };
  // Report lines long enough for the block scan, each with one part separator that ends its
  // part or not (before a field separator, after a look-alike of nothing, before a character,
  // at the end), about the edges of the blocks; the other lines of the message hold none.
  const char* const partEnds[] = {
      "^|", "^\xE2\x80\x82|", "^\xE2\x80\x82z", "^\xC2\xA9", "~^", "^~", "&^",
      "&~", "\xCB\x86|",      "\xC2\xA9^"};
  for (const char* end : partEnds) {
    std::string text = head("") + "OBR|1\r";
    for (std::size_t plain : {0, 40, 50, 51, 52, 53, 114, 115, 116, 117, 180, 250}) {
      const std::string line = "OBX|1|FT|K||" + std::string(plain, 'a') + end;
      text += line + std::string(150, 'b') + " \xC2\xA9|F\r" + line + "\r";
    }
    cases.push_back({end, text});
  }
  const char* const before[] = {"", "TLineWrapFTFields,", "TSetMSHIDToQuandrel,",
                                "TConvertAnd,TBalanceBoldCodes,"};
  for (const char* chain : before) {
    FGlobal->Set("CUSTOM_MODIFIERS", "Lines", std::string(chain) +
                                                  "TSubstituteCharactersIncompatibleWithMSH18Charset");
    FGlobal->Set("CUSTOM_MODIFIERS", "Whole", std::string(chain) + "TTestWholeTextSubstitution");
    TRef<TMessageModifierFactory> factory = MakeRef<TMessageModifierFactory>();
    factory->Init();
    const auto reply = [&](const std::string& preset, const std::string& text, bool single) {
      try {
        return factory->CreateModifier(text, preset, false)->HL7Response(single);
      } catch (const std::exception& e) {
        return std::string("raised: ") + e.what();
      }
    };
    // The chains are the presets named (not the empty chain of an unknown name).
    EXPECT_NE(reply("Lines", cases[0].Text, false), reply("Whole", head("UNICODE UTF-8"), false));
    for (const Case& c : cases) {
      for (bool single : {false, true}) {
        SCOPED_TRACE(std::string(c.Label) + ", after \"" + chain + "\"" +
                     (single ? ", one message" : ""));
        const std::string expected = reply("Whole", c.Text, single);
        for (bool wide : {false, true}) {
          const bool was = SetSubstitutionWideBlocks(wide);
          EXPECT_EQ(reply("Lines", c.Text, single), expected)
              << (wide ? "32 bytes at a time" : "16 bytes at a time");
          SetSubstitutionWideBlocks(was);
        }
      }
    }
  }
  UnregisterDecoratorClasses({"TTestWholeTextSubstitution"});
}

TEST_F(FormattedTextDecoratorsTest, ReplacesFTAndCFByTheirDisplayText) {
  // The display text of FT is its word-wrapped text (85 characters a line by default).
  std::string words;
  for (int word = 0; word < 20; ++word) words += (word ? " " : "") + std::string(4, 'w');
  const std::string shown = words.substr(0, 85) + "\\.br\\" + words.substr(85);
  ExpectDecoratorCases({
      // The display text of a CF is its formatted text as it is.
      {"FT and CF as their display text, displays of the sender left",
       "TCompensateForFTEscaping",
       FTTestHead() + "OBX|1|FT|K||" + words + "\rOBX|2|CF|K||C^" + words +
           "\rOBX|3|FT|HTML^^AUSPDI||" + words + "\rOBX|4|ST|K||" + words + "\r",
       false,
       FTTestHead() + "OBX|1|FT|K||" + shown + "\rOBX|2|CF|K||C^" + words +
           "\rOBX|3|FT|HTML^^AUSPDI||" + words + "\rOBX|4|ST|K||" + words + "\r"},
  });
}

TEST_F(FormattedTextDecoratorsTest, RewritesRTFBinaryDataAsHex) {
  const std::string rtf = "{\\rtf1 {\\pict\\bin3 \x01\x02\x03}}";
  const std::string before =
      FTTestHead() + "OBX|1|ED|RTF^^AUSPDI||Lab^TEXT^RTF^Base64^" + Base64EncodeString(rtf) + "\r";
  const std::string after = MessageModifierFactory()
                                ->CreateSingleDecorator(before, "THL7RTFConvertBinaryToASCIIHex")
                                ->HL7Response(false);
  EXPECT_NE(after, before);
  EXPECT_EQ(after.find(Base64EncodeString(rtf)), std::string::npos);
}

}  // namespace
}  // namespace halyard
