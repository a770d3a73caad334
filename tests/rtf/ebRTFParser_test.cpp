// Tests of the RTF event reader: its plain text, and the rewriting converters as byte strings in
// and out.
#include "rtf/ebRTFParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exception.h"
#include "rtf/RTFExceptions.h"
#include "rtf/RTFGroupState.h"
#include "support/TestHelpers.h"

namespace halyard::rtfevents {
namespace {

using namespace std::string_literals;

// The reader's events as text, to check what a subclass is told.
class TebRTFParserTestRecorder : public TebRTFConverter {
 public:
  // Both handlers append to this one list, so it also shows the order in which binary data and
  // state changes arrive.
  std::vector<std::string> Events;

 protected:
  void HandleBinaryData(std::string_view data) override {
    Events.push_back("bin:" + std::string(data));
  }
  void CharStateChanged(const TebRTFCharState& oldState, const TebRTFCharState& newState) override {
    Events.push_back(std::string("state:") + (oldState.Bold ? "B" : "-") +
                     (oldState.Italic ? "I" : "-") + ">" + (newState.Bold ? "B" : "-") +
                     (newState.Italic ? "I" : "-"));
  }
};

TEST(ebRTFParserTest, ConvertGivesTheDocumentText) {
  struct Case {
    std::string_view rtf;
    std::string_view text;
  };
  // \par gives LF CR twice and \line once, a tab gives eight spaces, and typographic dashes and
  // quotes become their ASCII forms. \ffres counts from 0, so \ffres1 picks the second list item.
  // In the last case \bin2 swallows two braces, so x is still inside the picture and only y is
  // text.
  const Case cases[] = {
      {"{\\rtf1\\ansi Hello\\par World}", "Hello\n\r\n\rWorld"},
      // Font table, style sheet, info and pictures give nothing, nested groups included.
      {"{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier;}}{\\stylesheet{\\s0 Normal;}}"
       "{\\info{\\title T}}{\\pict\\wmetafile8 0102{\\*\\x y}}A}",
       "A"},
      {"{\\rtf1 a{\\*\\foo hidden {inner} text}b}", "ab"},
      {"{\\rtf1 \\{x\\}\\~y\\_z}", "{x} y-z"},
      {"{\\rtf1 a\\tab b\\line c\\emdash d\\lquote e\\rdblquote}", "a        b\n\rc-d'e\""},
      // The second item is the selected one: its text comes when it closes.
      {"{\\rtf1 {\\formfield{\\fftype2\\ffres1{\\*\\ffl One}{\\*\\ffl Two}}}.}", "Two."},
      // After the outermost group only a further group is read.
      {"{\\rtf1 one}tail", "one"},
      {"{\\rtf1 one}mid{two}", "onemidtwo"},
      {"no braces at all", "no braces at all"},
      // Binary data is not text, and braces inside it do not count.
      {"{\\rtf1 a\\bin4 {}}}b}", "ab"},
      {"{\\rtf1{\\pict\\bin2 }}x}y}", "y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rtf));
    TebRTFConverter converter;
    EXPECT_EQ(converter.Convert(c.rtf), c.text);
  }
}

TEST(ebRTFParserTest, TextReachesTheOutputInPiecesOfAtMost512Bytes) {
  // Derives from the reader itself and records what OutputText receives, since a converter's
  // result would no longer show where the text was split. A subclass has to accept one run in
  // several calls: 1200 bytes arrive as 512 + 512 + 176.
  class Pieces : public TebRTFReader {
   public:
    std::vector<std::size_t> Sizes;

   protected:
    void OutputText(std::string_view text) override { Sizes.push_back(text.size()); }
  };
  Pieces reader;
  reader.ParseRTF("{" + std::string(1200, 'x') + "}");
  EXPECT_EQ(reader.Sizes, (std::vector<std::size_t>{512, 512, 176}));
}

TEST(ebRTFParserTest, BinaryDataAndCharacterStatesReachTheSubclass) {
  TebRTFParserTestRecorder reader;
  reader.Convert("{\\rtf1 {\\b x{\\i y}}\\bin4 \x01{}\x02 z\\plain}"s);
  // Opening \b and \i gives two changes, and closing their groups gives two more as the outer
  // state returns. The final \plain adds no event because the text is plain already. The four
  // bytes after \bin4 arrive as one piece, braces included.
  EXPECT_EQ(reader.Events, (std::vector<std::string>{"state:-->B-", "state:B->BI", "state:BI>B-",
                                                     "state:B->--", "bin:\x01{}\x02"s}));
}

TEST(ebRTFParserTest, SurplusClosingBraceFailsAndDeepNestingIsRefused) {
  // A closing brace with no open group raises, both at the very start and, for the rewriting
  // converter below, after a group that was properly closed.
  TebRTFConverter unbalanced;
  ExpectRaisesPrefix<EAssertionFailed>([&] { unbalanced.Convert("}{\\rtf1 a}"); },
                                       kRTFUnbalancedGroupEnd);
  TebRTF_Bin2Ascii rewriting;
  EXPECT_THROW(rewriting.Convert("{a}}{b}"), EAssertionFailed);

  // One brace more than the limit, so the last one must be refused.
  const std::string deep = std::string(kRTFMaxGroupDepth + 1, '{') + "x";
  TebRTFConverter converter;
  ExpectRaises<ERTFError>([&] { converter.Convert(deep); }, kRTFNestedTooDeeply);
  // At the limit itself the text is read.
  TebRTFConverter atLimit;
  EXPECT_EQ(atLimit.Convert(std::string(kRTFMaxGroupDepth, '{') + "x"), "x");
}

// Uses a new converter for each call, so no group depth or pending text carries over between
// checks.
std::string RewriteBin2Ascii(std::string_view rtf) {
  TebRTF_Bin2Ascii converter;
  return converter.Convert(rtf);
}

TEST(ebRTFParserTest, RewritingKeepsRTFWithoutBinaryDataByteForByte) {
  // Collects forms that a rewriter could easily normalise by mistake: double spaces, a bare LF, an
  // incomplete \'4, a negative parameter, escaped symbols and CR LF between hex digits and a
  // brace. They survive only if the source bytes are copied and not rebuilt from their meaning.
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n"
      "{\\*\\generator Writer 1.0;}\\viewkind4\\uc1\\pard\\f0\\fs20 caf\\'e9 \\u8364?  two  "
      "spaces\\par\n{\\field{\\*\\fldinst MERGEFIELD Name}{\\fldrslt x}}\\~\\-\\_\\{\\}\\\\ "
      "\\'4 \\|\\:\\b-12 bold\\b0;{\\pict\\pngblip 89504e47}\r\n\\par}";
  EXPECT_EQ(RewriteBin2Ascii(rtf), rtf);
  // Anything after the last top-level group goes.
  EXPECT_EQ(RewriteBin2Ascii(rtf + "\r\n\0trailing{"s.substr(0, 11)), rtf);
  // Text before a group and between two groups stays, because a further group follows it.
  EXPECT_EQ(RewriteBin2Ascii("lead {a} mid {b}"), "lead {a} mid {b}");
  // Any byte may follow a backslash, NUL included; a backslash may end the text.
  EXPECT_EQ(RewriteBin2Ascii("{a\\\0b\\\xfa}"s), "{a\\\0b\\\xfa}"s);
  // With no group at all there is no last group to cut after, so the text is kept whole.
  EXPECT_EQ(RewriteBin2Ascii("a\\"), "a\\");
}

TEST(ebRTFParserTest, RewritingStepsChangeTheirOneThing) {
  struct Case {
    const char* name;
    // Owned strings and not views: several cases are built from temporary std::string literals,
    // which a view would outlive, and one holds a NUL byte.
    std::string rtf;
    std::string expected;
  };
  // A \bin word is replaced by its data as hex digits and one space, so a zero length leaves just
  // the space. Removing \nonshppict empties the group but keeps its braces and those nested in it,
  // and still turns other binary data into hex. The added closing line goes before the brace of
  // each top-level group, so {a} inside the first group stays as it was.
  const Case cases[] = {
      {"bin2ascii", "{\\pict\\wmetafile8\\picw10 \\bin3 \x01\xab\xff\\par}"s,
       "{\\pict\\wmetafile8\\picw10 01abff \\par}"},
      {"bin2ascii", "{\\bin0 x\\bin \\bin2 \x00\x10}"s, "{ x 0010 }"},
      {"nonshppict", "{\\rtf1 a{\\nonshppict{\\pict\\wmetafile8 0102}}b{\\*\\shppict{\\pict 03}}}",
       "{\\rtf1 a{{}}b{\\*\\shppict{\\pict 03}}}"},
      {"nonshppict", "{\\rtf1{\\nonshppict{\\pict\\bin2 }{}}\\bin1 \x7f}"s, "{\\rtf1{{}}7f }"},
      {"branding", "{\\rtf1 Text}",
       "{\\rtf1 Text\\line\\line\\pard\\plain\\ql\\i\\fs18 Powered by Quandrel}"},
      {"branding", "{\\rtf1 {a}}{b}",
       "{\\rtf1 {a}\\line\\line\\pard\\plain\\ql\\i\\fs18 Powered by Quandrel}"
       "{b\\line\\line\\pard\\plain\\ql\\i\\fs18 Powered by Quandrel}"},
      {"accept", "{\\rtf1 Text}",
       "{\\rtf1 Text\\line\\line\\pard\\plain\\ql\\i\\fs18 Please respond with your acceptance "
       "of this referral}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.rtf);
    const std::string name = c.name;
    std::string result;
    // The name picks the converter, and the final branch takes whatever the others did not match,
    // so a misspelt name would run the referral converter.
    if (name == "bin2ascii") {
      result = RewriteBin2Ascii(c.rtf);
    } else if (name == "nonshppict") {
      TRemoveNonDisplayingImagesFromRTF converter;
      result = converter.Convert(c.rtf);
    } else if (name == "branding") {
      TAddMessageBrandingToRTF converter;
      result = converter.Convert(c.rtf);
    } else {
      TAddMessageReferralAcceptToRTF converter;
      result = converter.Convert(c.rtf);
    }
    EXPECT_EQ(result, c.expected);
  }
}

TEST(ebRTFParserTest, PictureHexIsWrittenIn128DigitLines) {
  std::string data;
  // Byte values 0 to 129 include the backslash and both braces, which must be converted as data
  // and not read as RTF.
  for (int i = 0; i < 130; ++i) data.push_back(static_cast<char>(i));
  const std::string result = RewriteBin2Ascii("{\\bin130 " + data + "}");
  std::string expected = "{";
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int i = 0; i < 130; ++i) {
    // 64 bytes make 128 digits, so breaks fall before bytes 64 and 128 and the third line holds
    // the last two bytes. There is none before the first byte.
    if (i > 0 && i % 64 == 0) expected += "\r\n";
    expected += kDigits[i >> 4];
    expected += kDigits[i & 15];
  }
  // The space that ends the hex data comes once, after the last line.
  expected += " }";
  EXPECT_EQ(result, expected);
  // A length beyond the text takes what is there and no more.
  EXPECT_EQ(RewriteBin2Ascii("{\\bin99 ab"), "{6162 ");
  // The largest 32-bit length: adding it to a position in an int would overflow. The closing brace
  // counts as data (7d), so the group stays open in the output.
  EXPECT_EQ(RewriteBin2Ascii("{\\bin2147483647 a}"), "{617d ");
}

}  // namespace
}  // namespace halyard::rtfevents
