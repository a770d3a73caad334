// Encapsulated documents stored into and loaded from a message, reference pointers, formatted
// text and text joins, and waveform channel definitions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hl7/HL7TypeHost.h"
#include "core/Streams.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7EncapsulatedTypes.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"
#include "util/ebMD5.h"

namespace halyard {
namespace {

// Copies the whole size of the string, so embedded NUL bytes survive, and a char above 0x7F
// becomes the same byte value whether or not char is signed.
std::vector<std::uint8_t> Bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The length comes from the literal itself, which holds a NUL byte.
constexpr char kPdfText[] = "%PDF-1.4\n\x00\xff\xfe binary \x80\x81\n%%EOF";
// Minus one drops the literal's own terminator. Building the string from the pointer alone would
// stop at the embedded NUL and keep just the 9 bytes of "%PDF-1.4\n".
const std::string kPdfBytes(kPdfText, sizeof(kPdfText) - 1);

// Components 2 to 5 of the field hold type, subtype, encoding and data; component 1 is left for
// the source application.
TEST(HL7EncapsulatedDataTest, StoresAndLoadsDocumentsByEncoding) {
  TTypeHost host("ZXX|1|");
  auto document = host.Make<THL7ED>(2);
  document->AddString("Grüße aus Köln", THL7ED_Type::edFreeText, THL7ED_SubType::stNone,
                      THL7ED_Encoding::enBase64);
  EXPECT_EQ(host.Read(2, 1, 2, 0), "FT");
  EXPECT_EQ(host.Read(2, 1, 3, 0), "");
  EXPECT_EQ(host.Read(2, 1, 4, 0), "Base64");
  // The text is encoded from its UTF-8 bytes: 17 bytes, since each umlaut and the ß take two, give
  // 24 characters with one pad.
  EXPECT_EQ(host.Read(2, 1, 5, 0), "R3LDvMOfZSBhdXMgS8O2bG4=");
  EXPECT_EQ(document->GetEncodingType(), THL7ED_Encoding::enBase64);
  EXPECT_EQ(document->LoadDataString(), "Grüße aus Köln");

  TTypeHost pdf("ZXX|1|");
  auto stored = pdf.Make<THL7ED>(2);
  stored->AddTBytes(Bytes(kPdfBytes), THL7ED_Type::edMimeApplication, THL7ED_SubType::stPDF,
                    THL7ED_Encoding::enBase64);
  EXPECT_EQ(stored->GetMainTypeData(), "application");
  EXPECT_EQ(stored->GetDataSubType(), "pdf");
  // Both outputs start at none, so the checks below pass if the load really sets them.
  THL7ED_Type type = THL7ED_Type::edNone;
  THL7ED_SubType subType = THL7ED_SubType::stNone;
  EXPECT_EQ(stored->LoadDataTBytes(type, subType), Bytes(kPdfBytes));
  EXPECT_EQ(type, THL7ED_Type::edApplication);  // "application" reads as the HL7 type
  EXPECT_EQ(subType, THL7ED_SubType::stPDF);

  // Assembled, parsed again and loaded into a stream after bytes already there.
  auto reread = ParsedMessage(pdf.Message->GetHL7MessageString());
  TTypeHost again("ZXX|1|");
  // The parsed message replaces the host's own in both places before Make, so the document is read
  // from the reassembled text and not from the empty field the host began with.
  again.Message = reread;
  again.Segment->SetNewHL7Message(TRef<IHL7Message>(reread));
  auto loaded = again.Make<THL7ED>(2);
  TMemoryStream stream;
  // Leaves the position at 2. The load writes from there, so the 28 document bytes end at 30 and
  // the position stays at the end.
  stream.WriteBuffer("AB", 2);
  loaded->LoadDataStream(stream);
  EXPECT_EQ(stream.Size(), 2 + static_cast<std::int64_t>(kPdfBytes.size()));
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(std::string(stream.Memory(), 2), "AB");
  EXPECT_EQ(std::string(stream.Memory() + 2, kPdfBytes.size()), kPdfBytes);
}

TEST(HL7EncapsulatedDataTest, LoadsByTheEncodingText) {
  struct Case {
    const char* Field;
    THL7ED_Encoding Encoding;
    std::string Bytes;
  };
  const Case cases[] = {
      {"^AP^^base64^SGVs bG8=", THL7ED_Encoding::enBase64, "Hello"},
      {"^AP^^BASE64^SGVs\\X0D\\\\X0A\\bG8=", THL7ED_Encoding::enBase64, "Hello"},
      {"^AP^^Hex^48656C", THL7ED_Encoding::enHex, "Hel"},
      {"^AP^^hex^", THL7ED_Encoding::enHex, ""},
      {"^TEXT^^A^a\\T\\b", THL7ED_Encoding::enASCII, "a&b"},
      {"^TEXT^^^plain", THL7ED_Encoding::enASCII, "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Field);
    TTypeHost host(std::string("ZXX|1|") + c.Field);
    auto document = host.Make<THL7ED>(2);
    EXPECT_EQ(document->GetEncodingType(), c.Encoding);
    // Declared outside the macro so the result is still in scope for the comparison.
    std::vector<std::uint8_t> bytes;
    EXPECT_NO_THROW(bytes = document->LoadDataTBytes());
    EXPECT_EQ(bytes, Bytes(c.Bytes));
  }
}

TEST(HL7EncapsulatedDataTest, BadDataRaisesInsteadOfLoadingGarbage) {
  struct Case {
    const char* Field;
    const char* Message;
  };
  // "486" has three digits, so the last byte is incomplete. "4 65" has an even length of four and
  // fails on the space instead: hex does not skip blanks as base64 does.
  const Case cases[] = {
      {"^AP^^Hex^486", kHexDataOddLength},
      {"^AP^^Hex^48G5", kHexDataNotHex},
      {"^AP^^Hex^4 65", kHexDataNotHex},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Field);
    TTypeHost host(std::string("ZXX|1|") + c.Field);
    auto document = host.Make<THL7ED>(2);
    ExpectRaises<EHL7EncapsulatedDataEncodingUnhandled>([&] { document->LoadDataTBytes(); },
                                                        c.Message);
  }
  TTypeHost corrupt("ZXX|1|^AP^^Base64^SGV*bG8=");
  auto document = corrupt.Make<THL7ED>(2);
  TMemoryStream stream;
  ExpectRaises<EBase64DecodeException>([&] { document->LoadDataStream(stream); },
                                       "Invalid character in base64");
  // A failed decode must leave the target stream untouched, with no partial output.
  EXPECT_EQ(stream.Size(), 0);
}

TEST(HL7EncapsulatedDataTest, RefusedEncodingsAndTypesWriteNothing) {
  struct Case {
    const char* Name;
    THL7ED_Type Type;
    THL7ED_SubType SubType;
    THL7ED_Encoding Encoding;
    const char* Message;
  };
  // Each row breaks one argument: the encoding in the first two, then the type, then the subtype.
  // The same message is expected from the string and the stream entry points.
  const Case cases[] = {
      {"hex", THL7ED_Type::edApplication, THL7ED_SubType::stRTF, THL7ED_Encoding::enHex,
       kHexEncodingNotImplemented},
      {"unknown encoding", THL7ED_Type::edApplication, THL7ED_SubType::stRTF,
       static_cast<THL7ED_Encoding>(7), kInvalidEDEncoding},
      {"no type", THL7ED_Type::edNone, THL7ED_SubType::stRTF, THL7ED_Encoding::enBase64,
       "Unknown ED Datatype"},
      {"print data", THL7ED_Type::edApplication, THL7ED_SubType::stQDPRN,
       THL7ED_Encoding::enBase64, "Unknown ED Data Subtype"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTypeHost host("ZXX|1|");
    auto document = host.Make<THL7ED>(2);
    ExpectRaises<EHL7Exception>(
        [&] { document->AddString("{\\rtf1}", c.Type, c.SubType, c.Encoding); }, c.Message);
    TStringStream stream("{\\rtf1}");
    ExpectRaises<EHL7Exception>([&] { document->AddStream(stream, c.Type, c.SubType, c.Encoding); },
                                c.Message);
    // Checked after both calls, so a type or encoding component written ahead of either refusal
    // would show up here.
    EXPECT_EQ(host.Segment->GetSegmentString(), "ZXX|1|");
  }
}

TEST(HL7EncapsulatedDataTest, PlainTextStreamsAreReadAsAnsiUnlessMarked) {
  struct Case {
    const char* Name;
    std::string Bytes;
    std::string Data;
  };
  // The UTF-8 literal is split after \xbf because c, a and f are hex digits and would be taken
  // into the escape. The UTF-16 row passes its length of 6, as the text has NUL bytes. Marks are
  // dropped from the stored data.
  const Case cases[] = {
      {"Windows-1252", "caf\xe9 \x80", "café €"},
      {"UTF-8 mark", "\xef\xbb\xbf" "café", "café"},
      {"UTF-16 mark", std::string("\xff\xfe" "h\0i\0", 6), "hi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTypeHost host("ZXX|1|");
    auto document = host.Make<THL7ED>(2);
    TStringStream stream(c.Bytes);
    // Position 3 lies just past the UTF-8 mark, so a read from there would miss the mark and take
    // "café" for single-byte text.
    stream.SetPosition(3);  // read from the start whatever the position
    document->AddStream(stream, THL7ED_Type::edMachineReadableText, THL7ED_SubType::stNone,
                        THL7ED_Encoding::enASCII);
    EXPECT_EQ(document->GetData(), c.Data);
    EXPECT_EQ(document->GetEncoding(), "A");
    EXPECT_EQ(document->GetMainTypeData(), "TEXT");
  }
  // Loading text: UTF-8 stays, single-byte text is read as Windows-1252.
  TTypeHost ansi("ZXX|1|^TEXT^^Base64^Y2Fm6SCA");
  // The data decodes to 63 61 66 E9 20 80. E9 followed by 20 is not valid UTF-8, so the bytes go
  // through Windows-1252, where E9 is é and 80 is €.
  EXPECT_EQ(ansi.Make<THL7ED>(2)->LoadDataString(), "café €");
}

TEST(HL7EncapsulatedDataTest, DataIsReadWithWordWrapOffAndTheFlagRestored) {
  // 200 base64 characters are 50 groups of four, hence the 150 bytes expected below. Any line
  // break put into the text would make GetData differ.
  const std::string longText(200, 'Q');
  TTypeHost host("ZXX|1|^AP^^Base64^" + longText);
  host.Message->SetWordwrapFT(true);
  auto document = host.Make<THL7ED>(2);
  EXPECT_EQ(document->GetData(), longText);
  EXPECT_EQ(document->LoadDataTBytes().size(), 150u);
  EXPECT_TRUE(host.Message->GetWordwrapFT());
  // The hash covers the encoded text as it stands in the field, not the decoded bytes.
  EXPECT_EQ(document->GetTheHashCode(), MD5HexOfString(longText));

  // Same flag, but on the path where decoding throws: it must be restored during unwinding too, or
  // later reads of the message would run with wrapping off.
  TTypeHost corrupt("ZXX|1|^AP^^Base64^*");
  corrupt.Message->SetWordwrapFT(true);
  EXPECT_THROW(corrupt.Make<THL7ED>(2)->LoadDataTBytes(), EBase64DecodeException);
  EXPECT_TRUE(corrupt.Message->GetWordwrapFT());
}

// ReEncode reads type and subtype into their enum values and writes them back as HL7 texts, so
// "image" turns into "IM" while "JPEG" stays. The six bytes of "pixels" become eight characters
// without padding.
TEST(HL7EncapsulatedDataTest, ReEncodeWritesTheTypeTextsAnew) {
  TTypeHost host("ZXX|1|^image^JPEG^A^pixels");
  auto document = host.Make<THL7ED>(2);
  document->ReEncode(THL7ED_Encoding::enBase64);
  EXPECT_EQ(host.Read(2, 1, 2, 0), "IM");
  EXPECT_EQ(host.Read(2, 1, 3, 0), "JPEG");
  EXPECT_EQ(host.Read(2, 1, 4, 0), "Base64");
  EXPECT_EQ(host.Read(2, 1, 5, 0), "cGl4ZWxz");

  // "scan" maps to no known type, so the call raises, and the data must still be the raw text
  // afterwards.
  TTypeHost unknown("ZXX|1|^scan^^A^pixels");
  auto other = unknown.Make<THL7ED>(2);
  ExpectRaises<EHL7ParameterError>([&] { other->ReEncode(THL7ED_Encoding::enBase64); },
                                   "Unknown ED Datatype");
  EXPECT_EQ(unknown.Read(2, 1, 5, 0), "pixels");
}

TEST(HL7EncapsulatedDataTest, SourceApplicationAndClear) {
  TTypeHost host("ZXX|1|LAB&1.2.3&ISO^AP^PDF^Base64^QUJD");
  host.Message->SetRewritable(true);
  auto document = host.Make<THL7ED>(2);
  EXPECT_EQ(document->GetSourceApplication()->GetUniversalID(), "1.2.3");
  auto other = MakeRef<TDefaultHD>();
  other->SetNameSpaceID("RAD");
  // The designator's parts go into the sub-components of component 1, and the message shows them
  // at once.
  document->SetSourceApplication(TRef<IHL7HD>(other));
  EXPECT_EQ(host.Read(2, 1, 1, 1), "RAD");
  document->Clear();
  // Clearing empties all five components, and the field's own separator goes with them.
  EXPECT_EQ(host.Segment->GetSegmentString(), "ZXX|1");
}

TEST(HL7ReferencePointerTest, TypesConvertAndTheApplicationIsTheRPItself) {
  TTypeHost host("ZXX|1|doc-1^PACS&1.2&ISO^image^jpg");
  auto pointer = host.Make<THL7RP>(2);
  THL7ED_Type type = THL7ED_Type::edNone;
  THL7ED_SubType subType = THL7ED_SubType::stNone;
  // "image" reads as edImage, not edMimeImage, and "jpg" is accepted as JPEG.
  pointer->DataTypesPresent(type, subType);
  EXPECT_EQ(type, THL7ED_Type::edImage);
  EXPECT_EQ(subType, THL7ED_SubType::stJPEG);
  EXPECT_EQ(pointer->GetApplicationID()->GetNameSpaceID(), "PACS");
  // Writes the text "image", which reads back as edImage, so this enum value does not survive a
  // round trip.
  pointer->SetData_Type(THL7ED_Type::edMimeImage);
  pointer->SetData_SubType(THL7ED_SubType::stOctetStream);
  EXPECT_EQ(host.Read(2, 1, 3, 0), "image");
  EXPECT_EQ(host.Read(2, 1, 4, 0), "Octet-stream");  // not lower-cased
}

TEST(HL7FormattedTextTest, JoinsWhatAnUnescapedAmpersandSplit) {
  struct Case {
    const char* Field;
    const char* Text;
  };
  // An unescaped ampersand parses as a sub-component separator, so the value is rebuilt by putting
  // the ampersands back. Joining ends at the first empty sub-component, which is why "Fish&&peas"
  // gives just "Fish".
  const Case cases[] = {
      {"Fish&chips&peas", "Fish&chips&peas"},
      {"Fish&&peas", "Fish"},
      {"Fish", "Fish"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Field);
    TTypeHost host(std::string("ZXX|1|") + c.Field);
    auto text = host.Make<THL7FT>(2);
    EXPECT_EQ(text->GetSimpleTypeValue(false), c.Text);
  }
}

TEST(HL7FormattedTextTest, TextJoinsItsRepeatsWithCrLf) {
  struct Case {
    const char* Field;
    const char* Text;
  };
  // The line break goes between repeats, not after the last one, so a single repeat comes back
  // unchanged and an empty field stays empty.
  const Case cases[] = {
      {"first~second", "first\r\nsecond"},
      {"one", "one"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Field);
    TTypeHost host(std::string("ZXX|1|") + c.Field);
    host.Message->SetWordwrapFT(true);
    auto text = host.Make<THL7TX>(2);
    EXPECT_EQ(text->GetSimpleTypeValue(false), c.Text);
    EXPECT_TRUE(host.Message->GetWordwrapFT());
  }
}

TEST(HL7ChannelDefinitionTest, UnitsFollowTheSensitivityInComponentThree) {
  // Component 3 starts with the sensitivity, which moves each part of the units one place on: the
  // identifier is sub-component 2 and the coding system 4. The maximum is the second half of
  // component 6, "-10&10".
  TTypeHost host("ZXX|1|1&Lead I^A&B^2.5&uV&microvolt&UCUM^1&0&0^500^-10&10");
  auto channel = host.Make<THL7CD>(2);
  EXPECT_EQ(channel->GetChannelName(), "Lead I");
  EXPECT_EQ(channel->GetChannelSensivity(), "2.5");
  EXPECT_EQ(channel->GetChannelSensitivityUnits()->GetIdentifier(), "uV");
  EXPECT_EQ(channel->GetNameOfCodingSystem(), "UCUM");
  EXPECT_EQ(channel->GetMaxDataValues(), "10");
  channel->SetOriginalText("orig");
  // Original text, ninth in a coded element, lands at 10 through the same shift, and the
  // sensitivity at 1 must not be disturbed.
  EXPECT_EQ(host.Read(2, 1, 3, 10), "orig");
  EXPECT_EQ(host.Read(2, 1, 3, 1), "2.5");
}

}  // namespace
}  // namespace halyard
