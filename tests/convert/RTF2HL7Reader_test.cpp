// The RTF reader beneath the formatted-text converter: runs of text, control symbols, ignored
// destinations, character state per group and Unicode fallbacks.
#include "convert/RTF2HL7.h"

#include <gtest/gtest.h>

#include "core/SysUtils.h"
#include "rtf/RTFExceptions.h"
#include "support/TestHelpers.h"

namespace halyard::rtf2hl7 {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// Writes every operation it receives into one trace: "t(x)" document text, "n(..)" line breaks,
// "d(x)" destination text, "c(w=p)" destination controls, "s(old>new)" state changes and
// "+"/"-" for entering and leaving an ignored destination.
class TTracingRTFReader : public TebRTFReader {
 public:
  explicit TTracingRTFReader(const TRTFReaderSettings& settings = {}) : TebRTFReader(settings) {}
  std::string Trace;
  std::string Text;

 protected:
  bool HandleControl(std::string_view AControl, std::string_view AControlParam) override {
    if (AControl == "uc") {
      CharacterState().SetAnsiCharsToSkipAfterUnicodeCharacter(StrToIntDef(AControlParam, 1));
      return true;
    }
    if (AControl != "u") return false;
    OutputText("<u" + std::string(AControlParam) + ">", otText);
    SkipCharsAfterUnicode(CharacterState().AnsiCharsToSkipAfterUnicodeCharacter());
    return true;
  }
  void DocumentOutput(const std::string& AText, TOutputType AOutputType) override {
    std::string shown = AText;
    for (char& c : shown) {
      if (c == '\r') c = 'R';
      if (c == '\n') c = 'L';
    }
    Trace += (AOutputType == otNewLine ? "n(" : "t(") + shown + ")";
    Text += AText;
  }
  void DestinationOutput(const std::string& AText) override { Trace += "d(" + AText + ")"; }
  void DestinationControl(std::string_view AControl, std::string_view AControlParam) override {
    Trace += "c(" + std::string(AControl) + "=" + std::string(AControlParam) + ")";
  }
  void DestinationChanged(bool AEntered) override { Trace += AEntered ? "+" : "-"; }
  void CharStateChanged(const TebRTFCharState& AOldState,
                        const TebRTFCharState& ANewState) override {
    Trace += "s(" + AOldState.DebugString() + ">" + ANewState.DebugString() + ")";
  }
};

TEST(RTFReader, HandsTheDocumentToItsOperations) {
  struct Case {
    std::string_view rtf;
    const char* trace;
  };
  const Case cases[] = {
      {"{\\b x}y", "s([]>[Bold ])t(x)s([Bold ]>[])t(y)"},
      {"{\\b\\i x\\plain y}", "s([]>[Bold ])s([Bold ]>[Bold Italic])t(x)s([Bold Italic]>[])t(y)"},
      {"{\\b0 x}", "t(x)"},
      {"a\\~b\\_c", "t(a)t( b)t(-c)"},
      {"\\\\\\{\\}", "t(\\)t({)t(})"},
      {"a\\par b", "t(a)n(RL)n(RL)t(b)"},
      {"a\\\r\nb", "t(a)n(RL)n(RL)t(b)"},
      {"a\\line\\page", "t(a)n(LR)n(RLRL)"},
      {"\\tab x", "t(        )t(x)"},
      {"\\ldblquote q\\rdblquote\\emdash\\lquote", "t(\")t(q)t(\")t(-)t(')"},
      {"{\\fonttbl{\\f0 Arial;}}Text", "+c(f=0)d(Arial;)-t(Text)"},
      {"{\\v hidden}shown", "+d(hidden)-t(shown)"},
      {"{\\colortbl;\\red0\\green0\\blue0;}x", "+d(;)c(red=0)c(green=0)c(blue=0)d(;)-t(x)"},
      {"{\\*\\fldinst MERGEFIELD Name}", "+d(fldinst MERGEFIELD Name)-"},
      {"{\\*\\annotation note}x", "+d(annotation note)-t(x)"},
      {"{\\info{\\title T}}x", "+c(title=)d(T)-t(x)"},
      {"{\\header{\\*\\x y}}z", "+c(*=)c(x=)d(y)-t(z)"},
      {"\\bin3 abcdef", "t(def)"},
      {"a}}b", "t(a)t(b)"},
      {"\\unknown12 x\\'41", "t(x)t(A)"},
      {"\\'e9\\'0d\\'09\\'zzq", "t(\xC3\xA9)t(R)t()t()t(q)"},
      {"a\0b"sv, "t(ab)"},
      // NUL bytes leave runs of any length: the last of 32 bytes, and inside a longer run.
      {"0123456789012345678901234567890\0z"sv, "t(0123456789012345678901234567890z)"},
      {"0123456789012345678901234567890123456789\0z"sv,
       "t(0123456789012345678901234567890123456789z)"},
      {"x\r\ny", "t(xy)"},
      // The fallback after a Unicode character is dropped only when "\uc" asks for it.
      {"\\uc1\\u233 ?x", "t(<u233>)t(x)"},
      {"\\u233 ?x", "t(<u233>)t(?x)"},
      {"{\\plain\\u233\\'e9 y}", "t(<u233>)t( y)"},
      {"\\uc2\\u233 ab\\par c", "t(<u233>)n(RL)n(RL)t(c)"},
      {"\\tab\\bullet x", "t(        )t(. x)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rtf));
    TTracingRTFReader reader;
    reader.ParseRTF(c.rtf);
    EXPECT_EQ(reader.Trace, c.trace);
  }
}

TEST(RTFReader, DeliversLongTextInRunsAndParsesAgainFromAFreshState) {
  const std::string letters(1300, 'x');
  TTracingRTFReader reader;
  reader.ParseRTF("{\\b " + letters + "}}}{\\*\\unclosed");
  EXPECT_EQ(reader.Text, letters);
  EXPECT_EQ(reader.Trace.find("t(" + std::string(512, 'x') + ")t(" + std::string(512, 'x') +
                              ")t(" + std::string(276, 'x') + ")"),
            std::string("s([]>[Bold ])").size());
  // A run never ends inside a character.
  reader.Trace.clear();
  reader.ParseRTF(std::string(511, 'x') + "\u00E9y");
  EXPECT_EQ(reader.Trace, "t(" + std::string(511, 'x') + ")t(\u00E9y)");
  // The open destination and the groups of the first text are gone.
  reader.Trace.clear();
  reader.ParseRTF("next");
  EXPECT_EQ(reader.Trace, "t(next)");
}

TEST(RTFReader, SkipSettingAddsIgnoredDestinations) {
  TRTFReaderSettings settings;
  settings.SkipGroups = " Comment;footnote , :|x";
  TTracingRTFReader reader(settings);
  reader.ParseRTF("{\\comment a}{\\footnote b}{\\x c}{\\y d}");
  EXPECT_EQ(reader.Trace, "+d(a)-+d(b)-+d(c)-t(d)");
}

// The bullets are found as a plain search finds them, wherever they sit in the blocks the text
// is read in: at the very start, straddling a block, ending the text, cut short, in other case,
// one beside the other, or among the bytes the search looks at closely ("?", "\" and "t").
TEST(RTFReader, FindsBulletsAsAPlainSearch) {
  const std::string fillers[] = {"", "x", "\\par\\tab ?t", std::string(37, 'q'),
                                 std::string(70, '\\'), "tttt????\\\\\\\\tttt????"};
  const std::string marks[] = {"u8226 ?", "\\tab\\bullet", "u8226 !", "\\tab\\bulle", "U8226 ?",
                               "\\TAB\\bullet", "u8226 ?\\tab\\bullet", "\\tab\\bulletu8226 ?",
                               ""};
  for (const std::string& filler : fillers) {
    for (const std::string& mark : marks) {
      for (std::size_t at = 0; at <= 40; ++at) {
        for (std::size_t after : {std::size_t{0}, std::size_t{3}, std::size_t{30}}) {
          std::string text;
          while (text.size() < at) text += filler.empty() ? std::string("a") : filler;
          text.resize(at);
          text += mark + std::string(after, '.');
          SCOPED_TRACE(text);
          const TRTFBullets found = FindRTFBullets(text);
          EXPECT_EQ(found.Bullet, text.find(kRTFBulletText) != std::string::npos);
          EXPECT_EQ(found.TabBullet, text.find(kRTFTabBulletText) != std::string::npos);
        }
      }
    }
  }
}

TEST(RTFReader, RefusesWhatItCannotRead) {
  TTracingRTFReader reader;
  ExpectRaises<EConvertError>([&] { reader.ParseRTF("\\bin99999999999 x"); },
                              "'99999999999' is not a valid integer value");
  ExpectRaises<ERTFError>([&] { reader.ParseRTF(std::string(1001, '{')); },
                          "RTF groups nested too deeply");
  reader.ParseRTF(std::string(1000, '{') + "deep");
  EXPECT_EQ(reader.Text, "deep");
}

}  // namespace
}  // namespace halyard::rtf2hl7
