// MSH-18 character sets: names and encodings, the classification of loaded bytes, MSH-18 on
// ASCII input, the change rules, byte forms with and without a byte-order mark, and the
// protection of values that a narrow encoding would turn into a separator.
#include "hl7/er7/HL7MsgEncodings.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/Streams.h"
#include "hl7/er7/HL7Decoder.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// Builds one MSH segment without its closing "\r". The six bars after msh12 put msh18 in MSH-18,
// and an empty msh18 leaves these bars at the end of the text. Batches are made by joining several
// of these with "\r".
std::string MSH(const std::string& msh3, const std::string& msh12, const std::string& msh18) {
  return "MSH|^~\\&|" + msh3 + "|FAC|RCV|FAC|20240101||ORU^R01|1|P|" + msh12 + "||||||" + msh18;
}

// Plain exceptions (not of a narrower class) with their exact message.
void ExpectPlainException(const std::function<void()>& call, const std::string& message) {
  try {
    call();
    // Reached when the call returns normally. It records a failure without ending the test, so
    // later checks still run.
    ADD_FAILURE() << "nothing raised, expected \"" << message << "\"";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

// Index 17 is MSH-18, because the segment name has index 0 and the encoding characters, MSH-2,
// have index 1. The call moves the message's cursor, so a test that checks the cursor must do so
// before it comes here.
std::string MSH18Of(THL7_Message& message, int segment) {
  message.RestorePosition({segment, 17, 0, 0, 0});
  return message.GetHL7FieldText();
}

TEST(HL7MsgEncodingsTest, NamesAndEncodings) {
  EXPECT_EQ(EncodingToHL7CharacterSet(std::nullopt), "");
  EXPECT_EQ(EncodingToHL7CharacterSet(teUTF8), "UNICODE UTF-8");
  EXPECT_EQ(EncodingToHL7CharacterSet(teASCII), "ASCII");
  EXPECT_EQ(EncodingToHL7CharacterSet(teLatin1), "8859/1");
  EXPECT_EQ(EncodingToHL7CharacterSet(teWindows1252), "Windows-1252");
  // UTF-16 has no name here, so it raises instead of giving an empty text, which is what a missing
  // encoding gives.
  ExpectPlainException([] { EncodingToHL7CharacterSet(teUTF16LE); }, "Unsupported encoding type");
  struct Case {
    std::string name;
    // Two look-ups over the same name: output is the encoding to write with, input the one to read
    // with.
    TTextEncoding output, input;
  } cases[] = {
      {"UNICODE UTF-8", teUTF8, teUTF8},
      {"UTF-8", teUTF8, teUTF8},
      {"utf8", teUTF8, teUTF8},
      {"8859/1", teLatin1, teLatin1},
      {"Windows-1252", teWindows1252, teWindows1252},
      {"ASCII", teASCII, teASCII},
      {"ascii", teUTF8, teASCII},
      {"", teASCII, teANSI},
      {"UNICODE", teUTF8, teANSI},
  };
  // The two look-ups part in three rows. "ascii" gives UTF-8 for output but ASCII for input, the
  // empty name gives ASCII and ANSI, and "UNICODE" gives UTF-8 and ANSI. Code that swaps one
  // function for the other would still pass the remaining rows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HL7CharacterSetToEncoding(c.name), c.output);
    EXPECT_EQ(HL7InputCharacterSetToEncoding(c.name), c.input);
  }
}

// Received bytes read by the character set their first MSH-18 names, Windows-1252 for anything
// else: a peer that names nothing, or names UTF-8 over bytes that are not, keeps being read as
// Windows-1252.
TEST(HL7MsgEncodingsTest, ReceivedBytesAreReadByTheirOwnMSH18) {
  // The same name in two byte forms. The single byte EB followed by "\r" is not valid UTF-8, so it
  // serves for the rows where the named character set and the bytes disagree.
  const std::string utf8 = "Zo\xC3\xAB";
  const std::string windows1252 = "Zo\xEB";
  // A two-segment acknowledgement with msh18 in MSH-18 and the text in the MSA segment, so the
  // 8-bit bytes lie outside the header that names their encoding.
  auto ack = [](const std::string& msh18, const std::string& text) {
    return "MSH|^~\\&|LAB|LAB|APP|FAC|20240101||ACK|1|P|2.3.1||||||" + msh18 + "\rMSA|AA|1|" +
           text + "\r";
  };
  const struct {
    const char* Name;
    std::string Bytes;
    TTextEncoding Expected;
  } cases[] = {
      {"UTF-8 as named", ack("UNICODE UTF-8", utf8), teUTF8},
      {"UTF-8 in lower case", ack("unicode utf-8", utf8), teUTF8},
      {"UTF-8 by its short names", ack("UTF-8", utf8), teUTF8},
      {"UTF8", ack("utf8", utf8), teUTF8},
      {"named UTF-8 over bytes that are not", ack("UNICODE UTF-8", windows1252), teWindows1252},
      {"ISO-8859-1", ack("8859/1", windows1252), teLatin1},
      {"Windows-1252", ack("Windows-1252", windows1252), teWindows1252},
      {"none", ack("", windows1252), teWindows1252},
      {"ASCII over 8-bit bytes", ack("ASCII", windows1252), teWindows1252},
      {"a name not known", ack("8859/15", windows1252), teWindows1252},
      {"UNICODE alone", ack("UNICODE", windows1252), teWindows1252},
      {"the first component", ack("UNICODE UTF-8^x", utf8), teUTF8},
      {"the first repeat", ack("8859/1~UNICODE UTF-8", windows1252), teLatin1},
      {"a header with fewer fields", "MSH|^~\\&|LAB|LAB\rMSA|AA|1|" + utf8 + "\r", teWindows1252},
      {"no header", "MSA|AA|1|" + utf8 + "\r", teWindows1252},
      {"a batch: the first MSH", "FHS|^~\\&\rBHS|^~\\&\r" + ack("UNICODE UTF-8", utf8) +
                                     ack("8859/1", ""), teUTF8},
      {"the header's own separators",
       "MSH#!@%$#LAB#LAB#APP#FAC#20240101##ACK#1#P#2.3.1######8859/1!x#\rMSA#AA#1\r", teLatin1},
      {"lines that end in LF", "MSA|AA|1\n" + ack("UNICODE UTF-8", utf8), teUTF8},
  };
  // A UTF-8 name counts when the bytes really are UTF-8, otherwise Windows-1252 is the answer.
  // Without a name, even valid UTF-8 bytes are read as Windows-1252, as the rows with a short
  // header and with no header show. In the row with its own separators, "#" parts the fields and
  // "!" the components, so "8859/1!x" yields "8859/1". In a batch the first MSH decides, while
  // loading a message further down goes by the last one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(HL7ReceivedBytesEncoding(c.Bytes), c.Expected);
  }
}

TEST(HL7MsgEncodingsTest, LoadedBytesAreClassifiedAndASCIIConsultsMSH18) {
  // For this sending application an MSH-18 of "UNICODE UTF-8" is not followed: ASCII bytes stay
  // classified as ASCII. A row below holds the same text in lower case, so the comparison must
  // ignore case.
  const std::string legacy = "HALYARD^HALYARD:3.4.1 (BUILD 1) [WIN32-I386]^L";
  struct Case {
    std::string name;
    std::string bytes;
    THL7Encoding expected;
    // Whether the bytes began with a byte-order mark.
    bool preamble;
  } cases[] = {
      {"ASCII, MSH-18 UTF-8", MSH("APP", "2.4", "UNICODE UTF-8"), teUTF8, false},
      {"ASCII, MSH-18 in lower case", MSH("APP", "2.4", "unicode utf-8"), teUTF8, false},
      {"ASCII, MSH-18 empty", MSH("APP", "2.4", ""), teASCII, false},
      {"ASCII, MSH-18 of the legacy sender", MSH(legacy, "2.4", "UNICODE UTF-8"), teASCII, false},
      {"ASCII, legacy sender in lower case",
       MSH("halyard^halyard:3.4.1 (build 1) [win32-i386]^l", "2.4", "UNICODE UTF-8"), teASCII,
       false},
      {"ASCII, unknown MSH-18", MSH("APP", "2.4", "UNICODE"), teANSI, false},
      {"ASCII, MSH-18 8859/1", MSH("APP", "2.4", "8859/1"), teLatin1, false},
      {"ASCII batch: the last MSH counts",
       "FHS|^~\\&|\r" + MSH("APP", "2.4", "8859/1") + "\r" + MSH("APP", "2.4", "UTF8"), teUTF8,
       false},
      {"UTF-8 bytes", MSH("APP", "2.4", "ASCII") + "\rPID|1||M\xC3\xBCller", teUTF8, false},
      {"Windows-1252 bytes", MSH("APP", "2.4", "UNICODE UTF-8") + "\rPID|1||\x93quoted\x94",
       teWindows1252, false},
      {"ISO-8859-1 bytes", MSH("APP", "2.4", "") + "\rPID|1||M\xFCller", teLatin1, false},
      {"UTF-8 mark", "\xEF\xBB\xBF" + MSH("APP", "2.4", "ASCII"), teUTF8, true},
  };
  // MSH-18 is consulted when all bytes are ASCII; other bytes speak for themselves. So C3 BC gives
  // UTF-8 although MSH-18 says ASCII, and 93 and 94, which are quotation marks in Windows-1252 but
  // control codes in ISO-8859-1, give Windows-1252 although MSH-18 says UTF-8. FC is the same
  // letter in both sets and gives ISO-8859-1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto message = MakeRef<THL7_Message>();
    // Passing no encoding asks for the classification.
    message->SetHL7MessageRawString(c.bytes, std::nullopt);
    EXPECT_EQ(message->GetOriginalEncoding(), c.expected);
    EXPECT_EQ(message->GetPreamble(), c.preamble);
    // The bytes come back as they came in.
    EXPECT_EQ(message->GetHL7MessageRawString(std::nullopt), c.bytes + "\r");
  }
  auto message = MakeRef<THL7_Message>();
  // Empty input fails at two different stages. Without an encoding there are no bytes to judge by,
  // so that error comes first; with one given, the bytes get as far as the parser, which finds no
  // segments.
  ExpectPlainException([&] { message->SetHL7MessageFromBytes({}, std::nullopt); },
                       "Encoding not specified and could be determined.");
  ExpectRaises<EHL7ParserTooFewSegmentsException>(
      [&] { message->SetHL7MessageFromBytes({}, teUTF8); }, "Invalid Message, too few segments");
  std::string latin = MSH("APP", "2.4", "8859/1") + "\rPID|1||M\xFCller";
  message->SetHL7MessageFromBytes(std::vector<std::uint8_t>(latin.begin(), latin.end()), teLatin1);
  // Segment 1, field 3 is PID-3, since field index 0 is the segment name.
  message->RestorePosition({1, 3, 0, 0, 0});
  EXPECT_EQ(message->GetHL7FieldText(), "Müller");
  // Without an encoding the message is written as it was loaded, in ISO-8859-1. Naming UTF-8
  // changes the bytes but leaves MSH-18 at "8859/1": this call does not keep the two in step,
  // unlike UpdateMSHEncodingAndGetHL7MessageRawString.
  EXPECT_EQ(message->GetHL7MessageRawString(std::nullopt), latin + "\r");
  EXPECT_EQ(message->GetHL7MessageRawString(teUTF8),
            MSH("APP", "2.4", "8859/1") + "\rPID|1||Müller\r");
}

// The first rule keeps a current name that covers the target, so "8859/1" stays for an ASCII
// target but becomes "Windows-1252" for that wider one. The second rule works the other way round:
// "8859/1" stays for Windows-1252, while "Windows-1252" is narrowed to "8859/1". An empty MSH-18
// is filled under the first rule and left empty under the second.
TEST(HL7MsgEncodingsTest, MSH18FollowsTheChangeRules) {
  using R = THL7Message_ChangeMSH18RuleStrategy;
  struct Case {
    std::string current, msh12;
    // The encoding the message is going to be written in.
    TTextEncoding target;
    R rule;
    std::string expected;
  } cases[] = {
      {"ASCII", "2.4", teUTF8, R::NoChangeIfTargetEncodingIsSubsetOfCurrentMSH18, "UNICODE UTF-8"},
      {"UNICODE UTF-8", "2.4", teUTF8, R::NoChangeIfTargetEncodingIsSubsetOfCurrentMSH18,
       "UNICODE UTF-8"},
      {"", "2.4", teUTF8, R::NoChangeIfTargetEncodingIsSubsetOfCurrentMSH18, "UNICODE UTF-8"},
      {"ASCII", "2.4", teASCII, R::NoChangeIfTargetEncodingIsSubsetOfCurrentMSH18, "ASCII"},
      {"UNICODE UTF-8", "2.4", teASCII, R::NoChangeIfTargetEncodingIsSubsetOfCurrentMSH18,
       "UNICODE UTF-8"},
      {"8859/1", "2.4", teASCII, R::NoChangeIfTargetEncodingIsSubsetOfCurrentMSH18, "8859/1"},
      {"Windows-1252", "2.4", teASCII, R::NoChangeIfTargetEncodingIsSubsetOfCurrentMSH18,
       "Windows-1252"},
      {"Windows-1252", "2.4", teLatin1, R::NoChangeIfTargetEncodingIsSubsetOfCurrentMSH18,
       "Windows-1252"},
      {"8859/1", "2.4", teWindows1252, R::NoChangeIfTargetEncodingIsSubsetOfCurrentMSH18,
       "Windows-1252"},
      {" ascii ", "2.4", teASCII, R::NoChangeIfTargetEncodingIsSubsetOfCurrentMSH18, " ascii "},
      {"", "2.4", teUTF8, R::NoChangeIfCurrentEncodingIsSubsetOfTargetMSH18, ""},
      {"ASCII", "2.4", teUTF8, R::NoChangeIfCurrentEncodingIsSubsetOfTargetMSH18, "ASCII"},
      {"8859/1", "2.4", teWindows1252, R::NoChangeIfCurrentEncodingIsSubsetOfTargetMSH18, "8859/1"},
      {"Windows-1252", "2.4", teLatin1, R::NoChangeIfCurrentEncodingIsSubsetOfTargetMSH18,
       "8859/1"},
      {"UNICODE UTF-8", "2.4", teUTF8, R::NoChangeIfCurrentEncodingIsSubsetOfTargetMSH18,
       "UNICODE UTF-8"},
      {"ASCII", "2.4", teUTF8, R::ForceChange, "UNICODE UTF-8"},
      {"UNICODE UTF-8", "2.4", teASCII, R::ForceChange, "ASCII"},
      {"ASCII", "2.2", teUTF8, R::ForceChange, "ASCII"},
      {"ASCII", "2.1", teUTF8, R::ForceChange, "ASCII"},
      {"ASCII", "2.3.1", teUTF8, R::ForceChange, "UNICODE UTF-8"},
      {"ASCII", "", teUTF8, R::ForceChange, "UNICODE UTF-8"},
  };
  // The version in MSH-12 comes before the rule: 2.1 and 2.2 keep their MSH-18 even under
  // ForceChange, while an empty version is changed. The " ascii " row shows that the comparison
  // ignores case and outer blanks, and that a name which is kept stays exactly as it was spelled.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "\"" << c.current << "\" " << c.msh12 << " "
                                    << static_cast<int>(c.rule) << " " << c.target);
    auto message = MakeRef<THL7_Message>();
    message->SetHL7MessageString(MSH("APP", c.msh12, c.current));
    // Puts the cursor on a field other than MSH-18, so that a cursor left behind by the update
    // would show.
    message->RestorePosition({0, 3, 0, 0, 0});
    message->SetMSH18EncodingValues(c.target, -1, c.rule);
    // The cursor is where it was.
    EXPECT_EQ(message->GetHL7Field(), 3);
    EXPECT_EQ(message->GetHL7RepeatNo(), 0);
    // Read last, because MSH18Of moves the cursor checked above.
    EXPECT_EQ(MSH18Of(*message, 0), c.expected);
  }
  auto message = MakeRef<THL7_Message>();
  // Three headers, the first with a second repeat, to show which MSH an index reaches and how much
  // of its field is replaced.
  message->SetHL7MessageString(MSH("APP", "2.4", "ASCII~X^Y") + "\r" + MSH("APP", "2.4", "ASCII") +
                               "\r" + MSH("APP", "2.4", "ASCII"));
  message->SetMSH18EncodingValues(teUTF8, 1, R::ForceChange);
  EXPECT_EQ(MSH18Of(*message, 0), "ASCII");
  EXPECT_EQ(MSH18Of(*message, 1), "UNICODE UTF-8");
  EXPECT_EQ(MSH18Of(*message, 2), "ASCII");
  // The name takes the place of the first repeat alone; "X^Y" must survive.
  message->SetMSH18EncodingValues(teLatin1, 0, R::ForceChange);
  EXPECT_EQ(message->GetHL7SegmentString(0), MSH("APP", "2.4", "8859/1~X^Y"));
  // The unsupported encoding has to raise before a header is touched, which the unchanged third
  // MSH confirms.
  ExpectPlainException([&] { message->SetMSH18EncodingValues(teUTF16BE, -1, R::ForceChange); },
                       "Unsupported encoding type");
  EXPECT_EQ(MSH18Of(*message, 2), "ASCII");
}

TEST(HL7MsgEncodingsTest, ByteFormsAndThePreamble) {
  const std::string text = MSH("APP", "2.4", "8859/1") + "\rPID|1||Müller\r";
  auto message = MakeRef<THL7_Message>();
  message->SetHL7MessageString(text);
  // The message was set from a string and not from bytes. Without an encoding it comes out as
  // UTF-8, although MSH-18 names "8859/1".
  EXPECT_EQ(message->GetHL7MessageRawString(std::nullopt), text);
  // The mark is written with UTF-8 and left out with ISO-8859-1, even while the preamble is on.
  message->SetPreamble(true);
  EXPECT_EQ(message->GetHL7MessageRawString(teUTF8), "\xEF\xBB\xBF" + text);
  EXPECT_EQ(message->GetHL7MessageRawString(teLatin1),
            MSH("APP", "2.4", "8859/1") + "\rPID|1||M\xFCller\r");
  EXPECT_EQ(message->GetHL7MessageInEncodingIndicatedByMSH18Charset(),
            MSH("APP", "2.4", "8859/1") + "\rPID|1||M\xFCller\r");
  // No encoding means something else here than in GetHL7MessageRawString: the bytes agree with the
  // "8859/1" of MSH-18 instead of being UTF-8.
  EXPECT_EQ(message->GetHL7MessageAsBytes(std::nullopt),
            MSH("APP", "2.4", "8859/1") + "\rPID|1||M\xFCller\r");
  TStringStream stream;
  // The stream receives the UTF-8 text without the mark, although the preamble is still on.
  message->SavetoStream(stream, teUTF8);
  EXPECT_EQ(stream.DataString(), text);
  message->UpdateOriginalEncodingToMatchMessageContent();
  EXPECT_EQ(message->GetOriginalEncoding(), THL7Encoding(teLatin1));

  // The update keeps a current name that already covers the target.
  EXPECT_EQ(message->UpdateMSHEncodingAndGetHL7MessageRawString(teASCII),
            MSH("APP", "2.4", "8859/1") + "\rPID|1||M?ller\r");
  // With the preamble left on, the UTF-8 text below would begin with the mark.
  message->SetPreamble(false);
  // This changes MSH-18 in the message itself, not just in the returned text, so the file saved
  // below carries "UNICODE UTF-8" too.
  EXPECT_EQ(message->UpdateMSHEncodingAndGetHL7MessageRawString(teUTF8),
            MSH("APP", "2.4", "UNICODE UTF-8") + "\rPID|1||Müller\r");

  ScopedFolder folder;
  std::string file = folder.Path() + "/message.hl7";
  // An existing file, to show that saving replaces its content.
  WriteStringToFile(file, "old");
  message->SavetoFile(file, teLatin1);
  EXPECT_EQ(ReadFileToString(file), MSH("APP", "2.4", "UNICODE UTF-8") + "\rPID|1||M\xFCller\r");
  auto loaded = MakeRef<THL7_Message>();
  // The file says UTF-8 in MSH-18 but holds the single byte FC, so the bytes win and the text
  // still loads correctly as ISO-8859-1.
  loaded->LoadfromFile(file, std::nullopt);
  EXPECT_EQ(loaded->GetOriginalEncoding(), THL7Encoding(teLatin1));
  EXPECT_EQ(loaded->GetHL7MessageString(), message->GetHL7MessageString());
  ExpectRaises<EFOpenError>(
      [&] { loaded->LoadfromFile(folder.Path() + "/none", teUTF8); },
      "Cannot open file \"" + folder.Path() + "/none\". No such file or directory");
}

TEST(HL7MsgEncodingsTest, ValuesThatWouldBecomeASeparatorAreEscaped) {
  auto message = MakeRef<THL7_Message>();
  // Needed before the text is set, so that "?" is taken from the header as the field separator.
  message->SetReadDelimitors(true);
  // "?" is the field separator: a character ASCII cannot carry would become one.
  message->SetHL7MessageString("MSH?^~\\&?APP\rPID?1??Jos\xC3\xA9 \xF0\x9F\x98\x80^x");
  // Each character that ASCII cannot carry becomes the escape for the field separator, "\F\",
  // instead of a bare "?" that a reader would take for the start of a new field. ISO-8859-1 can
  // carry "é" as E9, so there just the emoji is escaped.
  EXPECT_EQ(message->GetHL7MessageRawString(teASCII), "MSH?^~\\&?APP\rPID?1??Jos\\F\\ \\F\\^x\r");
  EXPECT_EQ(message->GetHL7MessageRawString(teLatin1), "MSH?^~\\&?APP\rPID?1??Jos\xE9 \\F\\^x\r");
  // In raw mode values are written without this escaping, and the bare "?" gets through.
  message->SetRaw(true);
  EXPECT_EQ(message->GetHL7MessageRawString(teASCII), "MSH?^~\\&?APP\rPID?1??Jos? ?^x\r");
  message->SetRaw(false);
  // A segment name that the encoding turns into a separator cannot be written.
  message->InsertSegment(1, "Z\xC3\xA9");
  ExpectRaises<EHL7SerialisationDelimiterException>(
      [&] { message->GetHL7MessageRawString(teASCII); },
      "Segment 1 name \"Z\xC3\xA9\" contains a character which cannot be mapped for target "
      "encoding, as it collides with HL7 delimiters (it would become \"Z?\").");
}

}  // namespace
}  // namespace halyard
