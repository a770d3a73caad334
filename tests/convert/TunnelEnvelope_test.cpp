// Tunnel envelopes written and read back, the S/MIME header reader, and the envelope of an
// S/MIME mail.
#include "convert/HL7MessageTunneller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/ConvertTestSupport.h"
#include "core/Exception.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

// Exercises the tunnel envelope in both directions: building an ORU around a carried text, and
// recognising such an ORU and recovering its parameters. The fixture's Write keeps the produced
// text in FLastText, and ReadBack parses a text, returns the parameters and leaves the verdict in
// FLastTunnelled. Layout checks split the raw ER7 lines, so they do not lean on the parser that
// the read-back tests use. The mail tests go through TPKIMimeReader and WrapMIMEMessage.
// WrapMIMEMessage is handed nothing but the mail, so the provider names and home facility it
// writes come from the registrar the fixture fills beforehand.
constexpr const char* kTunnelEnvelopeInner =
    "MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20240101||ORU^R01|INNER1|P|2.3.1\rPID|1||123||SMITH^JOHN\r";

// Field `number` (1 for the first after the name) of the first `name` line of `lines`.
std::string TunnelEnvelopeField(const std::vector<std::string>& lines, const std::string& name,
                                int number) {
  // The search from position 0 is a starts-with test, and the added "|" demands the whole segment
  // name. A line that consists of the bare name without a field does not match.
  for (const std::string& line : lines)
    if (line.rfind(name + "|", 0) == 0) return ConvertLineField(line, name, number);
  // The marker keeps a missing segment apart from a segment whose field is empty, since an empty
  // string is a legitimate expected value.
  return "<no " + name + ">";
}

class TunnelEnvelopeTest : public ::testing::Test {
 protected:
  TunnelEnvelopeTest() {
    // These three values return as the tail of the filler number, "^HOMEAF^1.2.3^ISO", in the
    // layout, S/MIME filler and wrapped mail tests.
    FFramework.Registrar->FAF = MakeRef<TDefaultHD>("HOMEAF", "1.2.3", "ISO");
    // The family name comes first in the pair, which gives "2540617F^DEST^DORA" in the provider
    // fields. The sender 7654321B has no entry here, and OBR-32 is expected as the bare number.
    FFramework.Registrar->FProviderNames["2540617F"] = {"DEST", "DORA"};
  }

  // Writes an envelope of `params` into a new container and returns its lines.
  std::vector<std::string> Write(const TRef<ITunnellParams>& params,
                                 const std::string& carried = kTunnelEnvelopeInner) {
    THL7ComboBase combo;
    TunnellEnvelopeEncryptedMessage(combo.HL7Decoder(), carried, params);
    // Tests that parse the envelope again take it from FLastText, so this has to be set by a Write
    // before they call ReadBack or load it themselves.
    FLastText = combo.AsString();
    return ER7SegmentLines(FLastText);
  }
  // The reference goes in null and is filled by IsMessageAlreadyTunneled. Callers here read the
  // parameters even after a false verdict, so the two results are kept separately.
  TRef<ITunnellParams> ReadBack(const std::string& text) {
    THL7ComboBase combo;
    combo.LoadFromString(text);
    combo.HL7Decoder().SetIndividualMessages(true);
    combo.HL7Decoder().SetMessageIndex(0);
    TRef<ITunnellParams> params;
    FLastTunnelled = IsMessageAlreadyTunneled(combo, params);
    return params;
  }
  // Returns the concrete class so that a test can still change single values through the setters
  // before Write takes it as ITunnellParams. The message ID is left unset on purpose for tests
  // that look at the fallback.
  static TRef<TTunnellParams> Params(TEncryptionType type, bool smime) {
    TRef<TTunnellParams> params = MakeRef<TTunnellParams>();
    params->SetDestinationID("2540617F");
    params->SetSenderID("7654321B");
    params->SetEncryptionType(type);
    params->SetIsSMIME(smime);
    params->SetMessageType("ORU");
    params->SetReason("Encrypted");
    params->SetMessageTitle("Encrypted Tunnelled Message");
    return params;
  }

  TConvertTestFramework FFramework;
  std::string FLastText;
  bool FLastTunnelled = false;
};

TEST_F(TunnelEnvelopeTest, EnvelopeLayout) {
  TRef<TTunnellParams> params = Params(etGNUPG, false);
  // The carried text holds a carriage return and the delimiters "|", "^" and "&". Written raw, the
  // carriage return would end the OBX segment early and the others would split the value into
  // further fields and components.
  const std::vector<std::string> lines = Write(params, "-----BEGIN PGP-----\r\nabc|^&\r\n");
  std::vector<std::string> names;
  // Comparing the whole list of names fixes the order and the number of segments at once, so a
  // repeated or additional segment fails as well.
  for (const std::string& line : lines) names.push_back(line.substr(0, 3));
  EXPECT_EQ(names, (std::vector<std::string>{"MSH", "PID", "PV1", "ORC", "OBR", "OBX"}));
  // HL7 counts the separator character itself as MSH-1. The type therefore is field 9 although it
  // stands eighth after the name, and the control ID is field 10.
  EXPECT_EQ(TunnelEnvelopeField(lines, "MSH", 9), "ORU^R01");
  EXPECT_EQ(TunnelEnvelopeField(lines, "PID", 1), "1");
  EXPECT_EQ(TunnelEnvelopeField(lines, "PID", 5), "ORU^Encrypted");
  EXPECT_EQ(TunnelEnvelopeField(lines, "PID", 7).size(), 13u);  // yyyymmdd and the zone
  EXPECT_EQ(TunnelEnvelopeField(lines, "PV1", 1), "1");
  EXPECT_EQ(TunnelEnvelopeField(lines, "PV1", 9), "2540617F^DEST^DORA");
  EXPECT_EQ(TunnelEnvelopeField(lines, "OBR", 1), "1");
  // The filler is kept in a variable because OBR-3 and ORC-3 must carry the same value. Two
  // separately generated GUIDs would pass the shape checks but fail the comparison with ORC-3.
  const std::string filler = TunnelEnvelopeField(lines, "OBR", 3);
  EXPECT_NE(filler.find("^HOMEAF^1.2.3^ISO"), std::string::npos) << filler;
  // A GUID is at least 32 characters of text, so its first "^" lies beyond position 30. A find
  // without a hit would also be greater than 30, but the check before this one already requires a
  // caret.
  EXPECT_GT(filler.find('^'), 30u);  // a GUID
  EXPECT_EQ(TunnelEnvelopeField(lines, "ORC", 3), filler);
  EXPECT_EQ(TunnelEnvelopeField(lines, "OBR", 4),
            "QD_TUNNELLED^Encrypted Tunnelled Message^etGNUPG");
  // Fourteen digits down to the second plus five characters of zone make 14 + 5 = 19, against 8 +
  // 5 = 13 for the date in PID-7.
  EXPECT_EQ(TunnelEnvelopeField(lines, "OBR", 7).size(), 19u);  // seconds and the zone
  EXPECT_EQ(TunnelEnvelopeField(lines, "OBR", 16), "2540617F^DEST^DORA");
  EXPECT_EQ(TunnelEnvelopeField(lines, "ORC", 12), "2540617F^DEST^DORA");
  EXPECT_EQ(TunnelEnvelopeField(lines, "OBR", 32), "7654321B");
  EXPECT_EQ(TunnelEnvelopeField(lines, "OBX", 1), "1");
  EXPECT_EQ(TunnelEnvelopeField(lines, "OBX", 2), "ED");
  EXPECT_EQ(TunnelEnvelopeField(lines, "OBX", 3), "STANDARD^^L");
  EXPECT_EQ(TunnelEnvelopeField(lines, "OBX", 11), "F");

  // The carried text survives the ER7 escapes whole.
  THL7ComboBase combo;
  combo.LoadFromString(FLastText);
  combo.HL7Decoder().SetIndividualMessages(true);
  combo.HL7Decoder().SetMessageIndex(0);
  // Segment indexes start at 0, so in the order MSH, PID, PV1, ORC, OBR, OBX the payload segment
  // is number 5.
  TRef<IOBX> obx = Supports<IOBX>(combo.HL7Decoder().GetSegment(5));
  ASSERT_TRUE(obx);
  TRef<IHL7ED> value = Supports<IHL7ED>(obx->GetObservation_Value(0));
  EXPECT_EQ(value->GetData(), "-----BEGIN PGP-----\r\nabc|^&\r\n");
  EXPECT_EQ(value->GetMainTypeData(), "TX");
  EXPECT_EQ(value->GetDataSubType(), "Octet-stream");
  // The encoding stays empty because the text travels with ER7 escapes. The file-transfer ORU, by
  // contrast, sets "Base64" here.
  EXPECT_EQ(value->GetEncoding(), "");
}

TEST_F(TunnelEnvelopeTest, PayloadIdentifierAndControlID) {
  struct Case {
    TEncryptionType type;
    bool smime;
    const char* identifier;
  };
  // "SMIME" needs both etPKI and the S/MIME flag. The flag has no effect on the other types:
  // etGNUPG and etPKICA stay "STANDARD", and etNone gives "WRAPPED_MESSAGE" with or without it.
  const Case cases[] = {{etPKI, true, "SMIME"},          {etPKI, false, "STANDARD"},
                        {etGNUPG, true, "STANDARD"},     {etPKICA, true, "STANDARD"},
                        {etNone, true, "WRAPPED_MESSAGE"}, {etNone, false, "WRAPPED_MESSAGE"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + (c.smime ? " smime" : ""));
    const std::vector<std::string> lines = Write(Params(c.type, c.smime));
    EXPECT_EQ(TunnelEnvelopeField(lines, "OBX", 3), std::string(c.identifier) + "^^L");
  }
  TRef<TTunnellParams> params = Params(etNone, false);
  // No message ID has been set yet, so the writer picks the control ID itself. Its value is not
  // predictable, which is why the later check asks just that it differs from ENV42.
  const std::string kept = TunnelEnvelopeField(Write(params), "MSH", 10);
  params->SetMessageID("ENV42");
  EXPECT_EQ(TunnelEnvelopeField(Write(params), "MSH", 10), "ENV42");
  EXPECT_NE(kept, "ENV42");
}

TEST_F(TunnelEnvelopeTest, SMIMEFillerIsTheMessageIdOrAGUID) {
  TRef<TTunnellParams> params = Params(etPKI, true);
  // The blanks on both sides of the value must be trimmed, otherwise they would end up inside the
  // first component of OBR-3.
  const std::string withID = "MIME-Version: 1.0\r\nMessage-Id:  <abc@x>  \r\n\r\nbody";
  EXPECT_EQ(TunnelEnvelopeField(Write(params, withID), "OBR", 3), "<abc@x>^HOMEAF^1.2.3^ISO");
  // The headers end without a Message-Id, so the first component falls back to a GUID just as it
  // does for payloads that are not S/MIME.
  const std::string withoutID = "MIME-Version: 1.0\r\n\r\nbody";
  const std::string filler = TunnelEnvelopeField(Write(params, withoutID), "OBR", 3);
  EXPECT_GT(filler.find('^'), 30u) << filler;
}

TEST_F(TunnelEnvelopeTest, WriteThenReadBack) {
  struct Case {
    TEncryptionType written;
    bool smime;
    std::string sender;
    TEncryptionType read;
    bool readSMIME;
    std::string readSender;
  };
  // Not each pair survives the trip. An S/MIME flag on etNone is lost because the payload
  // identifier becomes "WRAPPED_MESSAGE", an empty sender comes back as kTunnelDefaultSender, and
  // etPKICA is read as etUnknown.
  const Case cases[] = {
      {etNone, true, "7654321B", etNone, false, "7654321B"},
      {etPKI, true, "7654321B", etPKI, true, "7654321B"},
      {etPKI, false, "", etPKI, false, kTunnelDefaultSender},
      {etGNUPG, false, "7654321B", etGNUPG, false, "7654321B"},
      {etPKICA, false, "7654321B", etUnknown, false, "7654321B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.written));
    TRef<TTunnellParams> params = Params(c.written, c.smime);
    params->SetSenderID(c.sender);
    // An explicit ID makes MSH-10 predictable, so the read-back value can be compared exactly.
    params->SetMessageID("ENV7");
    params->SetMessageTitle("A title");
    Write(params);
    TRef<ITunnellParams> read = ReadBack(FLastText);
    EXPECT_TRUE(FLastTunnelled);
    EXPECT_EQ(read->GetMessageID(), "ENV7");
    EXPECT_EQ(read->GetMessageType(), "ORU");
    EXPECT_EQ(read->GetReason(), "Encrypted");
    EXPECT_EQ(read->GetMessageTitle(), "A title");
    EXPECT_EQ(read->GetDestinationID(), "2540617F");
    EXPECT_EQ(read->GetSenderID(), c.readSender);
    EXPECT_EQ(read->GetEncryptionType(), c.read);
    EXPECT_EQ(read->GetIsSMIME(), c.readSMIME);
  }
}

TEST_F(TunnelEnvelopeTest, RecognitionOfHostileAndForeignMessages) {
  // The shared head supplies the values expected in each case: M9 in MSH-10, TYPE and WHY in
  // PID-5, and the destination in PV1-9. The cases differ in nothing but what follows it.
  const std::string head = "MSH|^~\\&|A|B|C|D|20240101||ORU^R01|M9|P|2.3.1\r"
                           "PID|1||||TYPE^WHY\rPV1|1||||||||2540617F\r";
  struct Case {
    const char* name;
    std::string tail;
    bool tunnelled;
    TEncryptionType type;
    std::string sender;
  };
  // The verdict follows OBR-4, matched with its case, and needs no payload. In "later OBR decides"
  // the first OBR sets etPKI and the default sender; the second, "OTHER", turns the verdict to
  // false but leaves both values standing.
  const Case cases[] = {
      {"file transfer", "OBR|1|||QD_FILE^File transfer^L\rOBX|1|ED|WRAPPED_MESSAGE^f^L\r", false,
       etNone, ""},
      {"no payload OBX", "OBR|1|||QD_TUNNELLED^T^etGNUPG\r", true, etGNUPG, kTunnelDefaultSender},
      {"payload not ED", "OBR|1|||QD_TUNNELLED^T^etPKI\rOBX|1|ST|SMIME^^L||x\r", true, etPKI,
       kTunnelDefaultSender},
      {"type without prefix", "OBR|1|||QD_TUNNELLED^T^PKI\r", true, etUnknown,
       kTunnelDefaultSender},
      {"lower-case identifier", "OBR|1|||qd_tunnelled^T^etPKI\r", false, etNone, ""},
      {"later OBR decides", "OBR|1|||QD_TUNNELLED^T^etPKI\rOBR|2|||OTHER\r", false, etPKI,
       kTunnelDefaultSender},
      {"empty fields", "OBR\rOBX\r", false, etNone, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<ITunnellParams> read = ReadBack(head + c.tail);
    EXPECT_EQ(FLastTunnelled, c.tunnelled);
    // These values are filled even when the message is no envelope. A caller therefore has to go
    // by the returned verdict and not by whether the parameters look complete.
    EXPECT_EQ(read->GetMessageID(), "M9");
    EXPECT_EQ(read->GetMessageType(), "TYPE");
    EXPECT_EQ(read->GetReason(), "WHY");
    EXPECT_EQ(read->GetDestinationID(), "2540617F");
    EXPECT_EQ(read->GetEncryptionType(), c.type);
    EXPECT_EQ(read->GetSenderID(), c.sender);
    // In "payload not ED" the identifier does say SMIME, but the value type is ST, so the flag
    // stays off.
    EXPECT_FALSE(read->GetIsSMIME());
  }
}

TEST_F(TunnelEnvelopeTest, MIMEHeaderReader) {
  // Packs the awkward header forms into one text: names in odd case, an empty Reply-To, a repeated
  // To, a folded Content-Type and a Message-Id that stands after the blank line and so belongs to
  // the body.
  const std::string text =
      "mime-version: 1.0\r\nFROM:  sender@x  \r\nReply-To:\r\nTo: a@b\r\nTo: second@b\r\n"
      "Content-Type: multipart/signed;\r\n\tprotocol=x\r\nSubject:  Hello \r\n\r\n"
      "Message-Id: <in-body@x>\r\n";
  TRef<IMIMEReader> reader = MakeRef<TPKIMimeReader>(text);
  EXPECT_EQ(reader->MIMEVersion(), "1.0");
  EXPECT_EQ(reader->From(), "sender@x");
  // Reply-To is present but empty, and the reader then answers with the From address.
  EXPECT_EQ(reader->ReplyTo(), "sender@x");
  // Of two To lines the first one counts.
  EXPECT_EQ(reader->MessageTo(), "a@b");
  // The folded continuation line is not joined on, so the value ends at the semicolon and the
  // protocol parameter is absent.
  EXPECT_EQ(reader->ContentType(), "multipart/signed;");
  // Unlike From, the subject keeps its surrounding blanks.
  EXPECT_EQ(reader->Subject(), "  Hello ");
  EXPECT_EQ(reader->MessageID(), "");
  // Lines must end in CR LF. With bare line feeds no header is recognised and the recipient comes
  // back empty.
  EXPECT_EQ(MakeRef<TPKIMimeReader>("To: a@b\nMessage-Id: x\n\nbody")->MessageTo(), "");
}

TEST_F(TunnelEnvelopeTest, WrappedMIMEMessage) {
  // The part of To before "@" becomes the destination and that of From the sender. The domains do
  // not reach the envelope fields checked below.
  const std::string ok = "Message-Id: <m1@x>\r\nTo: 2540617F@pki.example\r\n"
                         "From: 7654321B@pki.example\r\n\r\nbody";
  const std::vector<std::string> lines = ER7SegmentLines(WrapMIMEMessage(ok));
  EXPECT_EQ(TunnelEnvelopeField(lines, "PV1", 9), "2540617F^DEST^DORA");
  EXPECT_EQ(TunnelEnvelopeField(lines, "OBR", 32), "7654321B");
  EXPECT_EQ(TunnelEnvelopeField(lines, "OBR", 3), "<m1@x>^HOMEAF^1.2.3^ISO");
  EXPECT_EQ(TunnelEnvelopeField(lines, "OBR", 4), "QD_TUNNELLED^Encrypted Tunnelled Message^etPKI");
  EXPECT_EQ(TunnelEnvelopeField(lines, "OBX", 3), "SMIME^^L");
  EXPECT_EQ(TunnelEnvelopeField(lines, "PID", 5), "ORU^Encrypted");

  // A To without "@" is taken whole.
  const std::string bare = "Message-Id: <m2@x>\r\nTo: 2540617F\r\nReply-To: r@x\r\n\r\nbody";
  EXPECT_EQ(TunnelEnvelopeField(ER7SegmentLines(WrapMIMEMessage(bare)), "PV1", 9),
            "2540617F^DEST^DORA");

  // The address is not picked out of the angle brackets. What precedes "@" is "Dr Who <2540617F",
  // which is not a provider number, so routing fails.
  ExpectRaisesPrefix<EHL7RoutingException>(
      [] {
        WrapMIMEMessage("Message-Id: <m3@x>\r\nTo: Dr Who <2540617F@pki.example>\r\n\r\nb");
      },
      kTunnelProviderIDInvalid);
  // With bare line feeds the Message-Id is not found either, and its absence is reported before
  // the recipient is judged.
  ExpectRaisesPrefix<EHL7ParameterError>(
      [] { WrapMIMEMessage("Message-Id: <m4@x>\nTo: 2540617F@pki.example\n\nbody"); },
      kTunnelNoMessageID);
}

TEST_F(TunnelEnvelopeTest, SpecialMailboxStandsForItsProvider) {
  // The mailbox is spelt with capitals here and stored in lower case further down, so the match
  // has to ignore case.
  const std::string mail = "Message-Id: <m5@x>\r\nTo: Hub@Example.org\r\n\r\nbody";
  // Before the settings exist the same mail must fail, because "Hub" is no provider number. This
  // shows that the later success comes from the settings.
  ExpectRaisesPrefix<EHL7RoutingException>([&] { WrapMIMEMessage(mail); },
                                           kTunnelProviderIDInvalid);
  FFramework.Storage->WriteString("EMAIL", "TUNNEL_SPECIAL_MAILBOX", "hub@example.org");
  FFramework.Storage->WriteString("EMAIL", "TUNNEL_SPECIAL_PROVIDER", "2540617F");
  // The call above already ran without these settings, so the framework configuration is released
  // to let the next call pick them up.
  ReleaseFrameworkConfig();
  EXPECT_EQ(TunnelEnvelopeField(ER7SegmentLines(WrapMIMEMessage(mail)), "PV1", 9),
            "2540617F^DEST^DORA");
}

}  // namespace
}  // namespace halyard
