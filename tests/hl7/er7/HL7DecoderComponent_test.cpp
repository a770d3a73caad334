// The message component: clearing and loading a shared inner message, the settings it passes
// on, and the class-level conversions between text and bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "core/Exception.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7MsgTran.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

// Two segments of plain ASCII, with MSH ending at MSH-12. Tests below lean on all three facts: a
// load counts 2 segments, the bytes equal the text, and an MSH-18 can appear only if a conversion
// adds it.
const char* const kMessage = "MSH|^~\\&|APP|FAC|||20240101||ORU^R01|1|P|2.4\rPID|1||123\r";

// Binary mode matters: the tests compare exact bytes, carriage returns included. A file that can't
// be opened gives an empty string, so a save that wrote nothing shows up as a failed comparison.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(HL7DecoderComponentTest, ClearInPlaceWhenNobodyElseHoldsTheMessage) {
  THL7Message component;
  component.SetHL7MessageString(kMessage);
  component.SetComponent_Sep("#");
  // A plain pointer, so it adds no reference. Taking a TRef through InterfacedMessage here would
  // make the message shared, and Clear would replace it, as the next test shows.
  THL7_Message* inner = &component.ObjectMessage();
  component.Clear();
  EXPECT_EQ(&component.ObjectMessage(), inner);
  EXPECT_EQ(component.SegmentCount(), 0);
  // Clearing in place drops the segments but keeps the message's separators, so the "#" set above
  // survives.
  EXPECT_EQ(component.Component_Sep(), "#");
}

TEST(HL7DecoderComponentTest, ClearOfASharedMessageLeavesTheHolderItsContent) {
  THL7Message component;
  component.SetRaw(true);
  component.SetWordwrap(true);
  component.SetHL7MessageString(kMessage);
  // Set on the inner message after the load, as is the "#" below. Neither is carried into the
  // message that Clear makes, unlike the raw and word wrap settings above.
  component.SetReadDelimitors(true);
  component.SetComponent_Sep("#");
  // This second reference is what makes Clear give the component a new message instead of emptying
  // the current one.
  TRef<IHL7Message> holder = component.InterfacedMessage();
  component.Clear();
  EXPECT_NE(component.InterfacedMessage(), holder);
  EXPECT_EQ(holder->GetSegmentCount(), 2);
  EXPECT_EQ(holder->GetComponent_Sep(), '#');
  EXPECT_EQ(component.SegmentCount(), 0);
  // The fresh message starts from the default separator. The same Clear on an unshared message
  // would have left "#" in place.
  EXPECT_EQ(component.Component_Sep(), "^");
  EXPECT_FALSE(component.ReadDelimitors());
  // The component's own settings go on into the fresh message.
  EXPECT_TRUE(component.ObjectMessage().GetRaw());
  EXPECT_TRUE(component.ObjectMessage().GetWordwrapFT());
}

TEST(HL7DecoderComponentTest, LoadingDetachesOnlyAMessageHeldByTwoOthers) {
  ScopedFolder folder;
  const std::string file = folder.Write("in.hl7", kMessage);
  THL7Message component;
  // One segment to start with, against two in the file, so the segment count tells whether a load
  // reached a given message.
  component.SetHL7MessageString("MSH|^~\\&|OLD\r");
  TRef<IHL7Message> one = component.InterfacedMessage();
  component.LoadfromFile(file, std::nullopt);
  EXPECT_EQ(component.InterfacedMessage(), one) << "one other holder shares the load";
  EXPECT_EQ(one->GetSegmentCount(), 2);
  // The load above went into the same object, so this is a second outside reference to it. With
  // the component's own that makes three, and the next load goes into a new message.
  TRef<IHL7Message> two = component.InterfacedMessage();
  // Puts the one-segment text back through the held message. If the next load still wrote into it,
  // its count would be 2 and not 1.
  one->SetHL7MessageString("MSH|^~\\&|OLD\r");
  component.LoadfromFile(file, std::nullopt);
  EXPECT_NE(component.InterfacedMessage(), one);
  EXPECT_EQ(one->GetSegmentCount(), 1);
  EXPECT_EQ(component.SegmentCount(), 2);
}

// The failure reason is passed in directly, without parsing bad text, so each reason is checked
// for both its exception type and its exact wording.
TEST(HL7DecoderComponentTest, ParseFailuresRaiseTheParserErrorOfTheirReason) {
  THL7Message component;
  component.SetHL7MessageString(kMessage);
  ExpectRaises<EHL7ParserTooFewSegmentsException>(
      [&] { component.HandleParseFailure(THL7ParseFailureReason::HL7ParseReason_TooFewSegments); },
      "Invalid Message, too few segments");
  ExpectRaises<EHL7ParserNoMSHFHSException>(
      [&] { component.HandleParseFailure(THL7ParseFailureReason::HL7ParseReason_NoMSHFHS); },
      "No MSH/FHS at start of message");
  // Raising changes nothing in the message.
  EXPECT_EQ(component.SegmentCount(), 2);
}

TEST(HL7DecoderComponentTest, ChangeHandlerSeesTheInnerMessage) {
  THL7Message component;
  // Kept only to compare addresses: the handler must be given the very object that ObjectMessage
  // returns, not a copy.
  const void* sender = nullptr;
  component.SetOnNewMessages([&](THL7_Message& message, THL7ChangeType) { sender = &message; });
  component.SetHL7MessageString(kMessage);
  EXPECT_EQ(sender, &component.ObjectMessage());
  // A detached message no longer reports to the component's handler.
  TRef<IHL7Message> holder = component.InterfacedMessage();
  // The holder makes this Clear swap in a fresh message, so from here the held message and the
  // component's are two objects.
  component.Clear();
  // Wipes whatever earlier changes reported, so only the holder's load on the next line could set
  // it again.
  sender = nullptr;
  holder->SetHL7MessageString(kMessage);
  EXPECT_EQ(sender, nullptr);
  // The handler was registered once, before the swap, and still fires: the component attaches it
  // to the message it puts in place.
  component.SetHL7MessageString(kMessage);
  EXPECT_EQ(sender, &component.ObjectMessage());
}

TEST(HL7DecoderComponentTest, ConvertsBetweenTextAndBytes) {
  const auto rule = THL7Message_ChangeMSH18RuleStrategy::ForceChange;
  // Text with no MSH header has no MSH-18 to fill in, so it passes through as it is, even with an
  // update asked for and the change forced.
  EXPECT_EQ(THL7Message::ConvertFromStringToTHL7EncodedData("OK", teUTF8, true, false, rule), "OK");
  EXPECT_EQ(THL7Message::ConvertFromStringToTHL7EncodedData("", teUTF8, true, false, rule), "");
  // The last argument decides what happens without a header: true lets the text through, while
  // false raises the missing MSH/FHS error checked further down.
  EXPECT_EQ(THL7Message::ConvertFromTHL7EncodedDataToString("OK", teUTF8, true), "OK");
  EXPECT_EQ(THL7Message::ConvertFromTHL7EncodedDataToString("", teUTF8, true), "");
  const std::string text = "MSH|^~\\&|APP|FAC|||20240101||ORU^R01|1|P|2.4\rPID|1||Zo\xC3\xAB\r";
  const THL7EncodedData bytes =
      THL7Message::ConvertFromStringToTHL7EncodedData(text, teUTF8, true, false, rule);
  // The header stopped at MSH-12, so writing MSH-18 means adding six separators after "2.4": five
  // empty fields, MSH-13 to MSH-17, and then the name.
  EXPECT_EQ(bytes,
            "MSH|^~\\&|APP|FAC|||20240101||ORU^R01|1|P|2.4||||||UNICODE UTF-8\r"
            "PID|1||Zo\xC3\xAB\r");
  // With no encoding passed, MSH-18 is what says how to read the bytes. The decoded text keeps the
  // name that was written in.
  EXPECT_EQ(THL7Message::ConvertFromTHL7EncodedDataToString(bytes, std::nullopt, false),
            "MSH|^~\\&|APP|FAC|||20240101||ORU^R01|1|P|2.4||||||UNICODE UTF-8\r"
            "PID|1||Zo\xC3\xAB\r");
  ExpectRaises<Exception>(
      [] { THL7Message::ConvertFromTHL7EncodedDataToString("not a message", teUTF8, false); },
      "No MSH/FHS at start of message");
  // The string is built only to measure the literal, so the range ends before its terminating zero
  // and no extra byte is loaded.
  const std::vector<std::uint8_t> raw(kMessage, kMessage + std::string(kMessage).size());
  EXPECT_EQ(THL7Message::LoadFromTBytes(raw, teASCII), kMessage);
}

// The bytes a road sends and the MSH-18 over them, swept over the names MSH-18 may hold, the
// roads' encodings with their change rules, and letters of every reach. The oracle holds each
// letter's bytes in each encoding, written out by hand: the MSH-18 that comes out reads the bytes
// as they were sent; a letter beyond ASCII under a name for ASCII, with no encoding of the road's
// own, goes in UTF-8; and where the change rules alone gave a true name (ASCII text always), the
// bytes are those of the conversion by the rules alone.
TEST(HL7DecoderComponentTest, LabelledBytesNameWhatTheyAre) {
  struct TLetter {
    const char* Name;
    std::string Text;
    // Its bytes in ASCII, Windows-1252, ISO-8859-1 and UTF-8; "?" where there is none.
    std::string InASCII, InWindows1252, InLatin1, InUTF8;
  };
  // Each row is held by fewer encodings than the one before. The second is byte E9 in both
  // single-byte sets, the third is 80 in Windows-1252 alone, and the last has bytes only in UTF-8.
  const TLetter letters[] = {
      {"ASCII", "e", "e", "e", "e", "e"},
      {"Latin-1", "\xC3\xA9", "?", "\xE9", "\xE9", "\xC3\xA9"},
      {"Windows-1252 only", "\xE2\x82\xAC", "?", "\x80", "?", "\xE2\x82\xAC"},
      {"UTF-8 only", "\xCE\xA9", "?", "?", "?", "\xCE\xA9"},
  };
  // Returns a reference into the table, so the letter passed in must outlive the result. UTF-8 is
  // the default branch.
  auto bytesOf = [](const TLetter& letter, TTextEncoding encoding) -> const std::string& {
    switch (encoding) {
      case teASCII: return letter.InASCII;
      case teWindows1252: return letter.InWindows1252;
      case teLatin1: return letter.InLatin1;
      default: return letter.InUTF8;
    }
  };
  // What a reader takes an MSH-18 name for, and what a writer writes in for it.
  auto readAs = [](const std::string& name) {
    // A reader takes lower-case "ascii" for ASCII as well. The writer's mapping below does not,
    // and that difference is why the name is in the sweep.
    if (name.empty() || name == "ASCII" || name == "ascii") return teASCII;
    if (name == "8859/1") return teLatin1;
    if (name == "Windows-1252") return teWindows1252;
    return teUTF8;
  };
  auto writtenIn = [](const std::string& name) {
    // Lower-case "ascii" falls through to UTF-8 here. A letter beyond ASCII is then written in
    // UTF-8 under a name that a reader takes for ASCII, so the label has to be corrected.
    if (name.empty() || name == "ASCII") return teASCII;
    if (name == "8859/1") return teLatin1;
    if (name == "Windows-1252") return teWindows1252;
    return teUTF8;
  };
  auto nameOf = [](TTextEncoding encoding) -> std::string {
    switch (encoding) {
      case teASCII: return "ASCII";
      case teWindows1252: return "Windows-1252";
      case teLatin1: return "8859/1";
      default: return "UNICODE UTF-8";
    }
  };
  // MSH-18 is the last field of the header, and its separators are written even when the name is
  // empty. The search below depends on both.
  auto message = [](const std::string& msh18, const std::string& letter) {
    return "MSH|^~\\&|APP|FAC|||20240101||ORU^R01|1|P|2.4||||||" + msh18 + "\rPID|1||Zo" +
           letter + "\r";
  };
  auto msh18Of = [](const std::string& bytes) {
    std::size_t at = 0;
    // The separator after "MSH" counts as MSH-1, so the text after bar n is field n + 1, and bar
    // 17 stands just before MSH-18. With fewer than 17 bars the search would wrap to the start of
    // the text.
    for (int bars = 0; bars < 17; ++bars) at = bytes.find('|', at) + 1;
    return bytes.substr(at, bytes.find('\r', at) - at);
  };
  using TRule = THL7Message_ChangeMSH18RuleStrategy;
  // An empty encoding means the road has none of its own and MSH-18 decides. The four fixed
  // encodings run under both rules, which makes nine roads, and 216 cases with six names and four
  // letters.
  const struct {
    THL7Encoding Encoding;
    TRule Rule;
  } roads[] = {
      {std::nullopt, TRule::NoChangeIfCurrentEncodingIsSubsetOfTargetMSH18},
      {teWindows1252, TRule::NoChangeIfCurrentEncodingIsSubsetOfTargetMSH18},
      {teWindows1252, TRule::ForceChange},
      {teUTF8, TRule::NoChangeIfCurrentEncodingIsSubsetOfTargetMSH18},
      {teUTF8, TRule::ForceChange},
      {teLatin1, TRule::NoChangeIfCurrentEncodingIsSubsetOfTargetMSH18},
      {teLatin1, TRule::ForceChange},
      {teASCII, TRule::NoChangeIfCurrentEncodingIsSubsetOfTargetMSH18},
      {teASCII, TRule::ForceChange},
  };
  const std::string names[] = {"", "ASCII", "ascii", "UNICODE UTF-8", "8859/1", "Windows-1252"};
  for (const auto& road : roads) {
    for (const std::string& name : names) {
      for (const TLetter& letter : letters) {
        SCOPED_TRACE(std::string(road.Encoding ? nameOf(*road.Encoding) : "no encoding") +
                     (road.Rule == TRule::ForceChange ? " forced" : "") + ", MSH-18 \"" + name +
                     "\", " + letter.Name);
        const std::string text = message(name, letter.Text);
        // True only for the "e" row, where the ASCII bytes equal the text. The other rows hold "?"
        // there.
        const bool ascii = letter.Text == letter.InASCII;
        const TTextEncoding byName = road.Encoding ? *road.Encoding : writtenIn(name);
        // With no encoding, the name "ASCII" and the letter C3 A9, the name would give "?", so
        // UTF-8 is expected instead. With the name "8859/1" the override does not apply and the
        // letter goes as E9.
        const TTextEncoding sent =
            !road.Encoding && readAs(name) == teASCII && !ascii ? teUTF8 : byName;
        const std::string& bytes = bytesOf(letter, sent);
        // A name is true of the bytes when it reads them as sent ("?" reads alike under all).
        auto isTrue = [&](const std::string& msh18) {
          // Compares bytes, not names: E9 sent as Windows-1252 is truly named by "8859/1" too, but
          // 80 is not, since ISO-8859-1 has no such letter. A lost letter is the same "?" in all
          // four encodings.
          return bytes == "?" || bytesOf(letter, readAs(msh18)) == bytes;
        };
        // The update of MSH-18 is asked for only when the road has an encoding of its own.
        // Otherwise the name in the text is what picks the bytes.
        const std::string byRules = THL7Message::ConvertFromStringToTHL7EncodedData(
            text, road.Encoding, road.Encoding.has_value(), false, road.Rule);
        const THL7EncodedData labelled =
            THL7Message::ConvertToLabelledBytes(text, road.Encoding, road.Rule);
        // Both conditions are needed. The first rules out the cases moved to UTF-8, whose bytes
        // differ from those of the rules alone; the second rules out a name that would misread the
        // bytes.
        if (sent == byName && isTrue(msh18Of(byRules))) {
          EXPECT_EQ(labelled, byRules);
        } else {
          // For example, no encoding, "ASCII" and the letter CE A9 must give "UNICODE UTF-8" over
          // CE A9.
          EXPECT_EQ(labelled, message(nameOf(sent), bytes));
        }
        // Checked in both branches and against the hand-written table, so an error shared by the
        // two conversions compared above would still show.
        EXPECT_EQ(labelled, message(msh18Of(labelled), bytes)) << "in " << nameOf(sent);
        EXPECT_TRUE(isTrue(msh18Of(labelled))) << "MSH-18 reads the bytes otherwise";
      }
    }
  }
  // In a batch each message is named by its own letters.
  const std::string batch = message("", "e") + message("", "\xC3\xA9");
  // The first message is plain ASCII, so its empty MSH-18 stays. The second needs E9, so it alone
  // gets the name.
  EXPECT_EQ(THL7Message::ConvertToLabelledBytes(batch, teWindows1252,
                                                TRule::NoChangeIfCurrentEncodingIsSubsetOfTargetMSH18),
            message("", "e") + message("Windows-1252", "\xE9"));
  EXPECT_EQ(THL7Message::ConvertToLabelledBytes("OK", teUTF8, TRule::ForceChange), "OK");
  EXPECT_EQ(THL7Message::ConvertToLabelledBytes("", std::nullopt, TRule::ForceChange), "");
}

// The roads' choice: the forced encoding named whatever MSH-18 said; a receiver that reads UTF-8
// gets the message as it names itself; any other Windows-1252, a name Windows-1252 holds whole
// kept.
TEST(HL7DecoderComponentTest, BytesForAReceiver) {
  auto message = [](const std::string& msh18, const std::string& letter) {
    return "MSH|^~\\&|APP|FAC|||20240101||ORU^R01|1|P|2.4||||||" + msh18 + "\rPID|1||Zo" +
           letter + "\r";
  };
  // Message is UTF-8 text and Expected is the bytes sent. The same unnamed message appears for
  // both kinds of receiver: C3 A9 named UTF-8 for one, E9 named Windows-1252 for the other.
  const struct {
    const char* Name;
    std::string Message;
    THL7Encoding Forced;
    bool UnicodeAware;
    std::string Expected;
  } cases[] = {
      {"forced", message("UNICODE UTF-8", "e"), teLatin1, true, message("8859/1", "e")},
      {"forced over a subset", message("ASCII", "e"), teUTF8, false, message("UNICODE UTF-8", "e")},
      {"reads UTF-8", message("UNICODE UTF-8", "\xC3\xA9"), std::nullopt, true,
       message("UNICODE UTF-8", "\xC3\xA9")},
      {"reads UTF-8, named nothing", message("", "\xC3\xA9"), std::nullopt, true,
       message("UNICODE UTF-8", "\xC3\xA9")},
      {"reads no UTF-8", message("UNICODE UTF-8", "e"), std::nullopt, false,
       message("Windows-1252", "e")},
      {"reads no UTF-8, named 8859/1", message("8859/1", "\xC3\xA9"), std::nullopt, false,
       message("8859/1", "\xE9")},
      {"reads no UTF-8, named ASCII", message("ASCII", "e"), std::nullopt, false,
       message("ASCII", "e")},
      {"reads no UTF-8, named nothing", message("", "\xC3\xA9"), std::nullopt, false,
       message("Windows-1252", "\xE9")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(THL7Message::ConvertForReceiver(c.Message, c.Forced, c.UnicodeAware), c.Expected);
  }
}

TEST(HL7DecoderComponentTest, SavesInTheCharacterSetMSH18Names) {
  ScopedFolder folder;
  const std::string file = folder.File("out.hl7");
  THL7Message::SaveHL7StringToFile(
      file, "MSH|^~\\&|APP|FAC|||20240101||ORU^R01|1|P|2.4||||||8859/1\rPID|1||Zo\xC3\xAB\r",
      std::nullopt);
  // Looks at the raw bytes, because loading the file again would hide a wrong encoding used in
  // both directions. The two bytes C3 AB must have become the single byte EB.
  EXPECT_EQ(ReadFile(file),
            "MSH|^~\\&|APP|FAC|||20240101||ORU^R01|1|P|2.4||||||8859/1\rPID|1||Zo\xEB\r");
  EXPECT_EQ(THL7Message::LoadHL7StringFromFile(file, std::nullopt),
            "MSH|^~\\&|APP|FAC|||20240101||ORU^R01|1|P|2.4||||||8859/1\rPID|1||Zo\xC3\xAB\r");
}

// Every conversion that takes its bytes from MSH-18: a message naming no character set (or
// ASCII) over letters beyond ASCII goes in UTF-8 with MSH-18 saying so, its letters whole; an
// ASCII message and one whose MSH-18 is true keep their bytes.
TEST(HL7DecoderComponentTest, BytesByMSH18KeepLettersANameForASCIICannotCarry) {
  const std::string name = "Zo\xC3\xAB Ana\xC3\xAFs Ng-Brennan-\xC3\x98stergaard";
  auto message = [](const std::string& msh18, const std::string& patient) {
    std::string text = "MSH|^~\\&|APP|FAC|||20240101||ORU^R01|1|P|2.4";
    // With no name the header ends at MSH-12, with no trailing separators, so a conversion that
    // names UTF-8 has to add the missing fields as well.
    if (!msh18.empty()) text += "||||||" + msh18;
    return text + "\rPID|1||123||" + patient + "\r";
  };
  const auto rule =
      THL7Message_ChangeMSH18RuleStrategy::NoChangeIfTargetEncodingIsSubsetOfCurrentMSH18;
  ScopedFolder folder;
  // Gives seven ways of producing bytes one shape, text in and bytes out, so that each runs
  // against the same six cases. The lambdas refer to the folder and the rule, which must outlive
  // the table.
  const struct {
    const char* Name;
    std::function<std::string(const std::string&)> Convert;
  } conversions[] = {
      {"ConvertFromStringToTHL7EncodedData",
       [&](const std::string& text) {
         // The update of MSH-18 is not asked for here and is in the next entry, yet both must give
         // the same bytes: the name is corrected whenever the letters need it.
         return THL7Message::ConvertFromStringToTHL7EncodedData(text, std::nullopt, false, false,
                                                                rule);
       }},
      {"ConvertFromStringToTHL7EncodedData, MSH-18 to update",
       [&](const std::string& text) {
         return THL7Message::ConvertFromStringToTHL7EncodedData(text, std::nullopt, true, false,
                                                                rule);
       }},
      {"SaveHL7StringToFile",
       [&](const std::string& text) {
         // The same file name serves every case, so a save must replace what the last one left;
         // appending to it would fail the comparison.
         const std::string file = folder.File("saved.hl7");
         THL7Message::SaveHL7StringToFile(file, text, std::nullopt);
         return ReadFile(file);
       }},
      // A message writing itself out is left as it was.
      {"GetHL7MessageAsBytes",
       [&](const std::string& text) {
         THL7Message component;
         component.SetHL7MessageString(text);
         const std::string bytes = component.ObjectMessage().GetHL7MessageAsBytes(std::nullopt);
         // The corrected name belongs only to the bytes handed out. The message itself must still
         // hold the text it was given, without the added MSH-18.
         EXPECT_EQ(component.HL7MessageString(), text);
         return bytes;
       }},
      {"GetHL7MessageRawString, the encoding read from MSH-18",
       [&](const std::string& text) {
         THL7Message component;
         component.SetHL7MessageString(text);
         // Must come before the next call, which passes no encoding and so relies on the one this
         // call has taken from MSH-18.
         component.UpdateOriginalEncodingToMatchMessageContent();
         return component.GetHL7MessageRawString(std::nullopt);
       }},
      {"GetHL7MessageInEncodingIndicatedByMSH18Charset",
       [&](const std::string& text) {
         THL7Message component;
         component.SetHL7MessageString(text);
         return component.GetHL7MessageInEncodingIndicatedByMSH18Charset();
       }},
      {"SavetoFile",
       [&](const std::string& text) {
         const std::string file = folder.File("component.hl7");
         THL7Message component;
         component.SetHL7MessageString(text);
         component.SavetoFile(file, std::nullopt);
         EXPECT_EQ(component.HL7MessageString(), text);
         return ReadFile(file);
       }},
  };
  // Only the first two rows expect a changed header. The ASCII rows keep theirs, named or not, and
  // the last row shows a true single-byte name kept, with C3 AB written as EB.
  const struct {
    const char* Name;
    std::string Text;
    std::string Bytes;
  } cases[] = {
      {"no MSH-18", message("", name), message("UNICODE UTF-8", name)},
      {"ASCII", message("ASCII", name), message("UNICODE UTF-8", name)},
      {"ascii text, no MSH-18", message("", "Ng-Brennan"), message("", "Ng-Brennan")},
      {"ascii text, ASCII", message("ASCII", "Ng-Brennan"), message("ASCII", "Ng-Brennan")},
      {"UTF-8", message("UNICODE UTF-8", name), message("UNICODE UTF-8", name)},
      {"8859/1", message("8859/1", "Zo\xC3\xAB"), message("8859/1", "Zo\xEB")},
  };
  for (const auto& conversion : conversions) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(conversion.Name) + ": " + c.Name);
      const std::string bytes = conversion.Convert(c.Text);
      EXPECT_EQ(bytes, c.Bytes);
      // Reads the bytes back with no encoding given, as a receiver that has only MSH-18 to go by
      // would.
      EXPECT_EQ(THL7Message::ConvertFromTHL7EncodedDataToString(bytes, std::nullopt, false),
                THL7Message::ConvertFromTHL7EncodedDataToString(c.Bytes, std::nullopt, false));
    }
  }
}

TEST(HL7DecoderComponentTest, ATranslatorReadsTheComponentsMessage) {
  THL7Message component;
  component.SetHL7MessageString(kMessage);
  THL7MsgTranslator translator;
  // The translator takes the component's inner message at this point and keeps its own reference,
  // so it does not follow a later swap by itself.
  translator.SetMessageComponent(&component);
  EXPECT_EQ(translator.Count(), 2);
  EXPECT_EQ(translator.GetHL7Message(), component.InterfacedMessage());
  // The translator holds the message, so clearing the component leaves it the old content.
  component.Clear();
  // The translator's reference made the message shared, so Clear gave the component a new, empty
  // one and left the old one's two segments alone.
  EXPECT_EQ(component.SegmentCount(), 0);
  EXPECT_EQ(translator.Count(), 2);
  // Re-read from the component, it sees the fresh message.
  translator.ReadData(THL7ChangeType::hl7NewMessage);
  EXPECT_EQ(translator.Count(), 0);
}

}  // namespace
}  // namespace halyard
