// The rebuilding decorators' batch envelope and the display-segment decorators: each case a
// message before and after, whole and single-message.
#include "modifiers/DisplayDecorators.h"

#include <gtest/gtest.h>

#include <map>

#include "ModifierTestSupport.h"
#include "PKI/RegisterPKI.h"
#include "core/ebInterfaceBase.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7client/handlers/DORXHandler.h"
#include "htmlview_ui/RegisterHTMLView.h"
#include "images/ImagesQtApplication.h"
#include "images/PDFReadBack.h"
#include "modifiers/DecoratedMessage.h"
#include "modifiers/HL7OutgoingMessageModify.h"
#include "routing/EMailConnections.h"
#include "routing/RemoteConnectionFactory.h"
#include "support/FakeHL7Connection.h"
#include "support/FakePITConverter.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

std::string DisplayTestMSH(const std::string& type, const std::string& id) {
  return "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||" + type + "|" + id + "|P|2.3.1\r";
}
// A value holding carets or a whole display such as "Lab^text^html^A^..." goes in unescaped, so
// its carets become component separators of OBX-5.
std::string DisplayTestOBX(int setID, const std::string& type, const std::string& code,
                           const std::string& value) {
  return "OBX|" + std::to_string(setID) + "|" + type + "|" + code + "||" + value + "\r";
}
const std::string kDisplayTestOBR = "OBR|1||F1^Path\r";
const std::string kDisplayTestPID = "PID|1||123||Citizen^Jane\r";

// The PIT converter stand-in: the text it returns names the message's control ID.
class TDisplayTestPIT : public TFakePITConverter {
 public:
  std::string Convert(const std::string& message, std::string&, const std::string&) override {
    // The first "|P|" is taken as MSH-11, so the field just before it is the control ID. In
    // "...|ORU^R01|M1|P|2.3.1" the backward search from before "|P|" stops at the bar in front of
    // M1, and the result is "PIT for M1". A test message must therefore not hold "|P|" any
    // earlier.
    const std::size_t end = message.find("|P|");
    const std::size_t start = message.rfind('|', end - 1) + 1;
    return "PIT for " + message.substr(start, end - start);
  }
};

class DisplayDecoratorsTest : public TModifierFrameworkTest {
 protected:
  void SetUp() override {
    RegisterModifiers();
    TModifierFrameworkTest::SetUp();
    // The maker is set through a free function, not on the fixture, so it outlives the test object
    // unless TearDown clears it. It makes a new converter at each call.
    SetHL72PITMaker(
        [](const std::string&, int) -> TRef<IHL72PIT> { return MakeRef<TDisplayTestPIT>(); });
  }
  void TearDown() override {
    SetHL72PITMaker(nullptr);
    TModifierFrameworkTest::TearDown();
  }

  // The factory takes the message first and the decorator's name second, the reverse of this
  // helper. With `single` true the reply holds the first message alone, without its batch
  // segments; with false it holds the whole batch.
  static std::string Run(const std::string& decorator, const std::string& before, bool single) {
    return MessageModifierFactory()->CreateSingleDecorator(before, decorator)->HL7Response(single);
  }
};

// Only the first message has an HTML display. The second must therefore come through with its text
// OBX untouched, which shows that the selection is made message by message and not once for the
// batch.
TEST_F(DisplayDecoratorsTest, RebuildingKeepsTheBatchEnvelope) {
  const std::string fhs = "FHS|^~\\&|Lab|LabFac|||||||F1\r";
  const std::string bhs = "BHS|^~\\&|Lab|LabFac|||||||B1\r";
  const std::string bts = "BTS|2\r";
  const std::string fts = "FTS|1\r";
  const std::string text = DisplayTestOBX(1, "FT", "GLU^Glucose^LN", "5.1");
  const std::string html =
      DisplayTestOBX(2, "ED", "HTML^Display format in HTML^AUSPDI", "Lab^text^html^A^<p>x</p>");
  const std::string first = DisplayTestMSH("ORU^R01", "M1") + kDisplayTestOBR + text + html;
  const std::string second = DisplayTestMSH("ORU^R01", "M2") + kDisplayTestOBR + text;
  // The HTML OBX keeps its set ID 2 although it is now the only OBX: the selection drops segments
  // and does not renumber those left.
  const std::string firstSelected = DisplayTestMSH("ORU^R01", "M1") + kDisplayTestOBR + html;
  // Each case gives a label, the decorator, the message before, whether a single message is asked
  // for, and the expected reply. The trailers are expected as they came, counts included.
  ExpectDecoratorCases({
      {"FHS, BHS, two messages, BTS, FTS", "TSelectOnlyHTMLDisplaySegmentIfPresent",
       fhs + bhs + first + second + bts + fts, false,
       fhs + bhs + firstSelected + second + bts + fts},
      {"no FHS: the BTS is still copied", "TSelectOnlyHTMLDisplaySegmentIfPresent",
       first + second + bts, false, firstSelected + second + bts},
      {"single message: only the first message", "TSelectOnlyHTMLDisplaySegmentIfPresent",
       fhs + bhs + first + second + bts + fts, true, firstSelected},
      {"a lone message", "TSelectOnlyHTMLDisplaySegmentIfPresent", first, false, firstSelected},
  });
}

// The match is on the exact codes HTML and AUSPDI, and without a match nothing is dropped. The
// last case turns to another decorator, where an AUSPDI display that is already there, here RTF,
// keeps a PDF from being added.
TEST_F(DisplayDecoratorsTest, SelectsOnlyTheHTMLDisplay) {
  const std::string pit = DisplayTestOBX(1, "FT", "^^PIT", "report");
  const std::string html =
      DisplayTestOBX(2, "ED", "HTML^Display format in HTML^AUSPDI", "Lab^text^html^A^<p>x</p>");
  const std::string pdf = DisplayTestOBX(3, "ED", "PDF^Display format in PDF^AUSPDI",
                                         "Lab^application^pdf^Base64^JVBERi0=");
  // The note follows the PIT OBX that is dropped, yet it is expected in the reply: only OBX
  // segments are removed, not the notes standing after them.
  const std::string nte = "NTE|1||note\r";
  const std::string head = DisplayTestMSH("ORU^R01", "M1") + kDisplayTestPID + kDisplayTestOBR;
  ExpectDecoratorCases({
      {"PIT, HTML, PDF: the HTML alone", "TSelectOnlyHTMLDisplaySegmentIfPresent",
       head + pit + nte + html + pdf, false, head + nte + html},
      {"no HTML display: every OBX kept", "TSelectOnlyHTMLDisplaySegmentIfPresent",
       head + pit + pdf, false, head + pit + pdf},
      {"lower-case html/auspdi is no HTML display", "TSelectOnlyHTMLDisplaySegmentIfPresent",
       head + pit + DisplayTestOBX(2, "ED", "html^^auspdi", "x"), false,
       head + pit + DisplayTestOBX(2, "ED", "html^^auspdi", "x")},
      {"an RTF display: no PDF added", "TNoAUSPDIAddPDFDisplay",
       head + DisplayTestOBX(1, "FT", "RTF^^AUSPDI", "{\\rtf1 x}"), false,
       head + DisplayTestOBX(1, "FT", "RTF^^AUSPDI", "{\\rtf1 x}")},
  });
}

TEST_F(DisplayDecoratorsTest, AddsThePITDisplayToResults) {
  const std::string head = DisplayTestMSH("ORU^R01", "M1") + kDisplayTestPID + kDisplayTestOBR;
  const std::string glucose = DisplayTestOBX(1, "NM", "GLU^Glucose^LN", "5.1");
  const std::string sodium = DisplayTestOBX(2, "NM", "NA^Sodium^LN", "140");
  const std::string potassium = DisplayTestOBX(3, "NM", "K^Potassium^LN", "4.1");
  const std::string html = DisplayTestOBX(2, "ED", "HTML^^AUSPDI", "Lab^text^html^A^x");
  const std::string pdf = DisplayTestOBX(3, "ED", "PDF^^AUSPDI", "Lab^application^pdf^A^x");
  const auto pitOBX = [](int setID, const std::string& id) {
    return "OBX|" + std::to_string(setID) + "|FT|^^PIT||PIT for " + id + "||||||F\r";
  };
  const std::string order = DisplayTestMSH("ORM^O01", "O1") + kDisplayTestPID + kDisplayTestOBR;
  // The second message numbers its OBX from 1 again, so its PIT must get set ID 2. A count carried
  // over from the message before it would give a higher number.
  const std::string second = DisplayTestMSH("ORU^R01", "M2") + kDisplayTestOBR + glucose;
  // The PIT takes the set ID after the last OBX kept, not after the last one received. With
  // glucose as 1 and the HTML and PDF as 2 and 3, the two displays go and the PIT becomes 2. An
  // order keeps even its HTML display, because the decorator leaves the whole message alone.
  ExpectDecoratorCases({
      {"three atomic OBX: PIT gets set ID 4", "TAddPITDisplay", head + glucose + sodium + potassium,
       false, head + glucose + sodium + potassium + pitOBX(4, "M1")},
      {"later display OBX dropped: PIT gets set ID 2", "TAddPITDisplay",
       head + glucose + html + pdf, false, head + glucose + pitOBX(2, "M1")},
      {"an only OBX already PIT, lower case", "TAddPITDisplay",
       head + DisplayTestOBX(1, "FT", "pit^^L", "x"), false,
       head + DisplayTestOBX(1, "FT", "pit^^L", "x")},
      {"an order is copied unchanged", "TAddPITDisplay", order + glucose + html, false,
       order + glucose + html},
      {"each message of a batch its own PIT", "TAddPITDisplay",
       "FHS|^~\\&|Lab\rBHS|^~\\&|Lab\r" + order + head + glucose + second + "BTS|3\r", false,
       "FHS|^~\\&|Lab\rBHS|^~\\&|Lab\r" + order + head + glucose + pitOBX(2, "M1") + second +
           pitOBX(2, "M2") + "BTS|3\r"},
  });
}

TEST_F(DisplayDecoratorsTest, FailedPITConversionIsLoggedAndTheMessageKept) {
  // This undoes the maker that SetUp installed, so no converter can be had. The decorator must
  // then give the message back unchanged and leave a log line under its own context, not throw or
  // add an empty PIT.
  SetHL72PITMaker(nullptr);
  const std::string message = DisplayTestMSH("ORU^R01", "M1") + kDisplayTestOBR +
                              DisplayTestOBX(1, "NM", "GLU^Glucose^LN", "5.1");
  EXPECT_EQ(Run("TAddPITDisplay", message, false), message);
  EXPECT_FALSE(FLog->LinesWith(kAddPITSegmentContext).empty());
}

// Every server name answers with the one fake connection.
class TDisplayTestServers : public TStubConnectionManager {
 public:
  TRef<IHL7Connect> ServerConnection(const std::string&) override { return Server; }
  // Held by its concrete type, so that tests can set the default reply and read the recorded
  // requests, which the interface returned above is not used for.
  TRef<TFakeHL7Connection> Server = MakeRef<TFakeHL7Connection>("DEFAULT");
};

// A result from LabFac^1.2.3^ISO in UTF-8, the display's own encoding.
const std::string kDisplayTestResult =
    "MSH|^~\\&|Lab|LabFac^1.2.3^ISO|PMS|Clinic|20240301||ORU^R01|M1|P|2.3.1||||||UNICODE "
    "UTF-8\rPID|1||123||Citizen^Jane\rOBR|1||F1|GLU^Glucose^LN|||20240301\r"
    "OBX|1|NM|GLU^Glucose^LN||5.1|mmol/L||||F\r";

// The XHTML of a reply's HTML display (stored in Base64), "" without one.
std::string DisplayTestXHTML(const std::string& reply) {
  // The two bars at the end of the searched text close OBX-3 and the empty OBX-4, so what follows
  // is the value in OBX-5.
  const std::size_t obx = reply.find("|HTML^Display format in HTML^AUSPDI||");
  if (obx == std::string::npos) return {};
  // The searched text is 37 characters long, so the search for the value's end starts one
  // character inside it, which relies on a value that is not empty. The data is the last
  // component, after the last caret before that end. Base64 uses neither carets nor bars, so
  // neither cut can fall inside the data.
  const std::size_t end = reply.find_first_of("|\r", obx + 38);
  const std::size_t data = reply.rfind('^', end) + 1;
  return Base64DecodeToString(reply.substr(data, end - data));
}

class DisplayDecoratorsDirectoryTest : public TModifierFrameworkTest {
 protected:
  // Set in the constructor, so that the fake registrar is in place before any SetUp runs.
  DisplayDecoratorsDirectoryTest() { FRegistrar = MakeRef<TFakeHL7Registrar>(); }
  void SetUp() override {
    RegisterModifiers();
    RegisterORXAccess();
    // Drawn results are signed.
    RegisterPKI();
    TModifierFrameworkTest::SetUp();
    // The accessor captures the fixture by pointer, so it must be cleared in TearDown, before the
    // fixture is destroyed. It reads FServers at each call.
    SetConnectionManagerAccessor([this] { return TRef<IConnectionManager>(FServers); });
    FGlobal->Set("SERVER", "XHTMLDisplayEncoding", "2");
  }
  void TearDown() override {
    SetConnectionManagerAccessor(nullptr);
    ReleaseRemoteConnectionFactory();
    TModifierFrameworkTest::TearDown();
  }
  // The directory's answer to every look-up: a ZDL whose fields are given by position.
  // No fields: no record at all.
  void AnswerZDL(const std::map<int, std::string>& fields) {
    // The map is ordered, so its last key is the highest field, and positions not given are
    // written empty to keep the later ones in place. {1: "Lab", 3: "x"} gives "ZDL|Lab||x".
    std::string zdl = fields.empty() ? "" : "ZDL";
    const int last = fields.empty() ? 0 : fields.rbegin()->first;
    for (int field = 1; field <= last; ++field) {
      auto found = fields.find(field);
      zdl += "|" + (found == fields.end() ? std::string() : found->second);
    }
    // The reply acknowledges with AA whether or not there is a ZDL, so a missing record is a
    // successful look-up that found nothing, not a failed query. It stays in force for every
    // request until the next call.
    FServers->Server->DefaultReply =
        "MSH|^~\\&|SRV|REMOTEFAC^1.2.3^ISO||C|20240601||MFR^M02|R1|P|2.3.1\rMSA|AA\r" +
        (zdl.empty() ? zdl : zdl + "\r");
  }
  static std::string Run(const std::string& decorator, const std::string& before) {
    return MessageModifierFactory()->CreateSingleDecorator(before, decorator)->HL7Response(false);
  }

  TRef<TDisplayTestServers> FServers = MakeRef<TDisplayTestServers>();
};

TEST_F(DisplayDecoratorsDirectoryTest, TheSendersRecordStylesTheDisplay) {
  // One entry is the sheet in Base64, a caret, then the HD of the sender it is meant for or the
  // words "Default Resource". Entries are joined as repeats with "~".
  const auto sheet = [](const std::string& css, const std::string& hd) {
    return Base64EncodeString(css) + "^" + hd;
  };
  const std::string ours = "LabFac^1.2.3^ISO";
  const std::string other = "Other^9.9^ISO";
  const std::string byDefault = "Default Resource";
  struct Case {
    const char* Label;
    std::string Sheets;
    const char* Chosen;
  };
  // An entry for the sender wins wherever it stands, while the default counts only as the first
  // entry. A null choice means that none of the three sheets may appear.
  const Case cases[] = {
      {"[default, other, this]: this",
       sheet("p{c:default}", byDefault) + "~" + sheet("p{c:other}", other) + "~" +
           sheet("p{c:this}", ours),
       "p{c:this}"},
      {"[this, default]: this", sheet("p{c:this}", ours) + "~" + sheet("p{c:default}", byDefault),
       "p{c:this}"},
      {"[default, other]: the default",
       sheet("p{c:default}", byDefault) + "~" + sheet("p{c:other}", other), "p{c:default}"},
      {"a default not first is no default",
       sheet("p{c:other}", other) + "~" + sheet("p{c:default}", byDefault), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    // Field 47 holds the sheets and field 48 an image. The image alone is enough for a display to
    // be added, so even the case that chooses no sheet has XHTML to look into.
    AnswerZDL(
        {{1, "Lab"}, {2, ours}, {47, c.Sheets}, {48, "Default Resource^IMAGE^PNG^Base64^AAAA"}});
    const std::string xhtml =
        DisplayTestXHTML(Run("TZDLDrivenAddXHTMLDisplay", kDisplayTestResult));
    ASSERT_FALSE(xhtml.empty());
    // All three sheets are looked for each time, so a display that held the right one and also
    // another would fail.
    for (const char* css : {"p{c:default}", "p{c:other}", "p{c:this}"})
      EXPECT_EQ(xhtml.find(css) != std::string::npos, c.Chosen && std::string(css) == c.Chosen)
          << css << "\n"
          << xhtml;
    EXPECT_NE(xhtml.find("data:image/png;base64,AAAA"), std::string::npos) << xhtml;
  }
  // The sender is OBR-3's assigning authority when it is a valid HD: its record is asked for
  // first, and its entries are the practice's.
  AnswerZDL({{1, "Lab"}, {2, ours}, {47, sheet("p{c:lab}", ours) + "~" +
                                          sheet("p{c:path}", "Path^2.9^ISO")}});
  std::string fromPath = kDisplayTestResult;
  // OBR-3 becomes identifier F1 with the authority Path^2.9^ISO, while MSH-4 still names LabFac.
  // The record answered also names LabFac in field 2, so finding the Path sheet shows that the
  // choice follows OBR-3.
  fromPath.replace(fromPath.find("|F1|"), 4, "|F1^Path^2.9^ISO|");
  // The number of requests made so far is also the index of the first request of the run that
  // follows. The later assertion that the list has grown guards that index.
  const std::size_t asked = FServers->Server->Requests().size();
  const std::string xhtml = DisplayTestXHTML(Run("TZDLDrivenAddXHTMLDisplay", fromPath));
  EXPECT_NE(xhtml.find("p{c:path}"), std::string::npos) << xhtml;
  EXPECT_EQ(xhtml.find("p{c:lab}"), std::string::npos) << xhtml;
  ASSERT_GT(FServers->Server->Requests().size(), asked);
  // The query names the practice as a CE: universal ID, namespace, type.
  EXPECT_NE(FServers->Server->Requests()[asked].Body.find("|2.9^Path^ISO|"), std::string::npos)
      << FServers->Server->Requests()[asked].Body;
}

TEST_F(DisplayDecoratorsDirectoryTest, OnlyAStylingRecordAddsTheDisplay) {
  // A record that styles nothing, and an MDM whatever its sender's record holds, pass as they
  // are; so does a message from a sender without a record.
  AnswerZDL({{1, "Lab"}, {2, "LabFac^1.2.3^ISO"}});
  EXPECT_EQ(Run("TZDLDrivenAddXHTMLDisplay", kDisplayTestResult), kDisplayTestResult);
  AnswerZDL({{1, "Lab"}, {2, "LabFac^1.2.3^ISO"}, {46, "Courier New"}});
  std::string document = kDisplayTestResult;
  // The first "ORU^R01" is the message type in MSH-9, and only those seven characters change. The
  // ORU looked at next gets a display from the same record, which shows that it was the type that
  // held the MDM back.
  document.replace(document.find("ORU^R01"), 7, "MDM^T02");
  EXPECT_EQ(Run("TZDLDrivenAddXHTMLDisplay", document), document);
  EXPECT_NE(
      DisplayTestXHTML(Run("TZDLDrivenAddXHTMLDisplay", kDisplayTestResult)).find("Courier New"),
      std::string::npos);
  AnswerZDL({});
  EXPECT_EQ(Run("TZDLDrivenAddXHTMLDisplay", kDisplayTestResult), kDisplayTestResult);
}

TEST_F(DisplayDecoratorsDirectoryTest, EachSenderIsAskedForOnceARun) {
  const auto from = [](const std::string& sender, const std::string& id) {
    std::string message = kDisplayTestResult;
    // The 16 characters replaced are the facility in MSH-4. OBR-3 is a bare F1 without an
    // authority, so the sender is taken from MSH-4 here.
    message.replace(message.find("LabFac^1.2.3^ISO"), 16, sender);
    message.replace(message.find("|M1|"), 4, "|" + id + "|");
    return message;
  };
  const std::string ours = "LabFac^1.2.3^ISO";
  const std::string other = "Other^2.9^ISO";
  // The first sender comes twice in a row and again after the other one, so remembering only the
  // last sender asked for would make three requests instead of two.
  const std::string batch =
      from(ours, "M1") + from(ours, "M2") + from(other, "M3") + from(ours, "M4");
  const auto displays = [](const std::string& reply) {
    int count = 0;
    for (std::size_t at = 0;
         (at = reply.find("|HTML^Display format in HTML^AUSPDI||", at)) != std::string::npos; ++at)
      ++count;
    return count;
  };
  // The lambda's return type drops any reference, so each call gives a fresh copy of the requests.
  // An element may be used within its own statement but must not be kept by reference.
  const auto& requests = [this] { return FServers->Server->Requests(); };
  AnswerZDL({{1, "Lab"}, {2, ours}, {46, "Courier New"}});
  // The second run must ask for both senders again: what was learnt lasts for one run only, so a
  // changed record is seen by the next.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const std::size_t asked = requests().size();
    const std::string reply = Run("TZDLDrivenAddXHTMLDisplay", batch);
    EXPECT_EQ(displays(reply), 4) << reply;
    // Four messages from two senders make two requests, in the order in which the senders are
    // first met. The stop on failure protects the two indexed reads below.
    ASSERT_EQ(requests().size(), asked + 2);
    EXPECT_NE(requests()[asked].Body.find("|1.2.3^LabFac^ISO|"), std::string::npos);
    EXPECT_NE(requests()[asked + 1].Body.find("|2.9^Other^ISO|"), std::string::npos);
  }
  // A sender without a record is not asked for again either.
  AnswerZDL({});
  const std::size_t asked = requests().size();
  EXPECT_EQ(Run("TZDLDrivenAddXHTMLDisplay", batch), batch);
  // Two senders without a record still cost one request each, so the empty answer is remembered
  // within the run like a found one.
  EXPECT_EQ(requests().size(), asked + 2);
}

TEST_F(DisplayDecoratorsDirectoryTest, ThePDFDisplayIsARealRendering) {
  testing::EnsureImagesQtApplication();
  RegisterHTMLView();
  const std::string reply = Run("TAddPDFDisplay", kDisplayTestResult);
  // Done before the first assertion, because a failing ASSERT leaves the test at once and would
  // skip it.
  UnregisterHTMLView();
  const std::size_t obx = reply.find("|PDF^Display format in PDF^AUSPDI||");
  ASSERT_NE(obx, std::string::npos) << reply;
  // The searched text is two characters shorter than the HTML one, 35, so the offset is 36 and
  // again starts one character inside the value.
  const std::size_t end = reply.find_first_of("|\r", obx + 36);
  const std::size_t data = reply.rfind('^', end) + 1;
  ScopedFolder folder;
  const std::string path = folder.File("display.pdf");
  testing::WriteBytesTo(path, Base64DecodeAnsi(reply.substr(data, end - data)));
  // The text is read back from the written PDF, so the checks show that the test name and the
  // patient's name were drawn as text. They say nothing about the layout.
  const std::string text = testing::PDFText(path);
  EXPECT_NE(text.find("Glucose"), std::string::npos) << text;
  EXPECT_NE(text.find("Citizen"), std::string::npos) << text;
}

}  // namespace
}  // namespace halyard
