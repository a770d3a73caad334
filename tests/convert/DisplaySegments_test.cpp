// Tests of the display segments: OBX renumbering per OBR, the HTML display OBX (when it is added,
// its set ID, status, encoding and place) with a page renderer double, and the PDF display OBX
// per OBR group with a result image builder double.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ConvertTestSupport.h"
#include "convert/AddHTMLDisplaySegment.h"
#include "convert/AddPDFDisplaySegment.h"
#include "convert/ConvertExceptions.h"
#include "convert/RenumberOBX.h"
#include "core/Exception.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilMessages.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "html/style/UHTMLDisplayParams.h"
#include "support/TestHelpers.h"
#include "util/ebBase64.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// Both heads end with a separator, so DisplaySegmentsText can put the tail straight after them.
// This one counts as two segments in the size checks below.
constexpr const char* kDisplaySegmentsORUHead =
    "MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20240101||ORU^R01|M1|P|2.3.1\rPID|1||123||SMITH^JOHN\r";
constexpr const char* kDisplaySegmentsREFHead =
    "MSH|^~\\&|GP|GPFAC|SPEC|SPECFAC|20240101||REF^I12|R1|P|2.3.1\rRF1|A\r"
    "PRD|RP|WHO^DOCTOR\rPID|1||123||SMITH^JOHN\r";

// Each tail entry is one segment without its separator, which is added here. An entry that brought
// its own would leave an empty line in the message.
std::string DisplaySegmentsText(const std::string& head, const std::vector<std::string>& tail) {
  std::string text = head;
  for (const std::string& segment : tail) text += segment + "\r";
  return text;
}

// The message loaded with individual messages on and message 0 selected.
class TDisplaySegmentsMessage {
 public:
  explicit TDisplaySegmentsMessage(const std::string& text) {
    FCombo.LoadFromString(text);
    Decoder().SetIndividualMessages(true);
    Decoder().SetMessageIndex(0);
  }
  // The reference points into FCombo, so whatever a function under test changes through it shows
  // in the next call of Segments, Lines or Names. It must not be kept longer than this object.
  THL7MsgTranslator& Decoder() { return FCombo.HL7Decoder(); }
  // The message is written out anew at each call, so a result taken before a change stays as it
  // was and can be compared with a later one.
  std::vector<std::string> Segments() { return ER7SegmentLines(FCombo.AsString()); }
  // The lines of the named segments only, each cut after `fields` fields.
  std::vector<std::string> Lines(const std::string& name, int fields = 99) {
    // The field count leaves out the segment name: with 1, "OBX|5|ST|B" is cut to "OBX|5". The
    // default of 99 is more than the test segments have, so they come back whole.
    return ConvertSegmentsNamed(Segments(), name, fields);
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const std::string& line : Segments()) names.push_back(line.substr(0, 3));
    return names;
  }

 private:
  THL7ComboBase FCombo;
};

// The doubles keep their records for the whole of a test: FRendered and the builder's Calls grow
// with each page or PDF made, so a test that adds displays more than once has to count the earlier
// entries too.
class DisplaySegmentsTest : public ::testing::Test {
 protected:
  void AddHTML(TDisplaySegmentsMessage& message,
               TAddHTMLDisplaySegmentMode mode = TAddHTMLDisplaySegmentMode::addHTMLIfNotPresent,
               THL7ED_Encoding encoding = THL7ED_Encoding::enBase64) {
    AddHTMLDisplaySegments(message.Decoder(), encoding, FParams, mode, FRenderer);
  }
  void AddPDF(TDisplaySegmentsMessage& message,
              TAddPDFDisplaySegmentMode mode = TAddPDFDisplaySegmentMode::addPDFIfNotPresent) {
    // ASCII is asked for here, yet the PDF display expected further down is marked Base64: the
    // encoding asked for does not show in this segment.
    AddPDFDisplaySegments(message.Decoder(), THL7ED_Encoding::enASCII, FParams, mode, FBuilder);
  }

  TConvertTestFramework FFramework;
  TRef<IHTMLDisplayParams> FParams = MakeRef<THtmlDisplayParams>();
  std::vector<std::string> FRendered;
  // The size recorded after the colon depends on the whole message text, so the tests compare just
  // the first four characters, such as "ORU:". The page returned is fixed, which lets a test state
  // the exact Base64 data.
  TDisplayPageRenderer FRenderer = [this](const std::string& code, const std::string& text,
                                          const TRef<IHTMLDisplayParams>&) {
    FRendered.push_back(code + ":" + std::to_string(text.size()));
    return std::string("<p>page</p>");
  };
  TRef<TRecordingResultImageBuilder> FBuilder = MakeRef<TRecordingResultImageBuilder>();
};

// The OBX before the first OBR is numbered from 1 as well, and each OBR starts the count again.
// The NTE between the last two observations does not, so "x" becomes 2. Old set IDs play no part,
// whether doubled, out of order or no numbers.
TEST_F(DisplaySegmentsTest, RenumbersOBXWithinEachOBR) {
  TDisplaySegmentsMessage message(DisplaySegmentsText(
      kDisplaySegmentsORUHead, {"OBX|9|ST|A", "OBR|1", "OBX|5|ST|B", "OBX|5|ST|C", "OBR|2",
                                "OBX|1|ST|D", "NTE|1", "OBX|x|ST|E"}));
  RenumberOBXsInCurrentMessage(message.Decoder());
  EXPECT_EQ(message.Lines("OBX", 1),
            (std::vector<std::string>{"OBX|1", "OBX|1", "OBX|2", "OBX|1", "OBX|2"}));
  // Numbering works on one current message, so it refuses to run once individual message mode is
  // off.
  message.Decoder().SetIndividualMessages(false);
  ExpectRaisesPrefix<EAssertionFailed>([&] { RenumberOBXsInCurrentMessage(message.Decoder()); },
                                       kRenumberNeedsIndividualMessages);
}

TEST_F(DisplaySegmentsTest, HTMLDisplayIsAddedOnlyWhereItIsMissingAndAsked) {
  struct Case {
    const char* name;
    std::vector<std::string> tail;
    TAddHTMLDisplaySegmentMode mode;
    bool added;
  };
  // The third sub-component of the pointer's second component gives the type, here URI. The case
  // with DNS in that place has an RP too but gets no display.
  const std::string rpURI = "OBX|2|RP|IMG^Image^L||http://x/y.png^HOST&http://x&URI^IM^PNG";
  // In the mode that asks for a URI, both conditions must hold: the "present, mode 1" case has the
  // URI but also a display already, and nothing is added. A display counts as present by its main
  // or its alternate code.
  const Case cases[] = {
      {"none yet",
       {"OBR|1", "OBX|1|ST|A||x"},
       TAddHTMLDisplaySegmentMode::addHTMLIfNotPresent,
       true},
      {"present",
       {"OBR|1", "OBX|1|ED|HTML^Page^AUSPDI"},
       TAddHTMLDisplaySegmentMode::addHTMLIfNotPresent,
       false},
      {"present as the alternate code",
       {"OBR|1", "OBX|1|ED|X^Page^L^HTML^^AUSPDI"},
       TAddHTMLDisplaySegmentMode::addHTMLIfNotPresent,
       false},
      {"present, mode 1",
       {"OBR|1", "OBX|1|ED|HTML^Page^AUSPDI", rpURI},
       TAddHTMLDisplaySegmentMode::addHTMLIfNotPresentAndOBXRP_URIPresent,
       false},
      {"mode 1 without an RP",
       {"OBR|1", "OBX|1|ST|A||x"},
       TAddHTMLDisplaySegmentMode::addHTMLIfNotPresentAndOBXRP_URIPresent,
       false},
      {"mode 1, RP not a URI",
       {"OBR|1", "OBX|2|RP|IMG^Image^L||y.png^HOST&x.org&DNS^IM^PNG"},
       TAddHTMLDisplaySegmentMode::addHTMLIfNotPresentAndOBXRP_URIPresent,
       false},
      {"mode 1 with a URI",
       {"OBR|1", rpURI},
       TAddHTMLDisplaySegmentMode::addHTMLIfNotPresentAndOBXRP_URIPresent,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDisplaySegmentsMessage message(DisplaySegmentsText(kDisplaySegmentsORUHead, c.tail));
    const std::size_t before = message.Segments().size();
    AddHTML(message, c.mode);
    // An added display is exactly one more segment; where none is due the number must not move.
    EXPECT_EQ(message.Segments().size(), before + (c.added ? 1 : 0));
  }
}

// The set ID is one more than the highest number in the message, not than the last one: 1, 2, 7,
// "text" and 3 give 8, as "text" counts as 0. The 24 bars after "OBR|1" put "C " into OBR-25, and
// with its space trimmed this one corrected status outweighs the F of the observations.
TEST_F(DisplaySegmentsTest, HTMLDisplayTakesTheNextSetIDTheStatusAndTheWholePage) {
  TDisplaySegmentsMessage message(DisplaySegmentsText(
      kDisplaySegmentsORUHead,
      {"OBR|1" + std::string(24, '|') + "C ", "OBX|1|ST|A||x||||||F", "OBX|2|ST|B||y||||||F",
       "OBX|7|ST|C||z||||||F", "OBX|text|FT|D||\\H\\bold||||||F", "OBX|3|FT|RTF^R^L||\\H\\x"}));
  AddHTML(message);
  const std::vector<std::string> obx = message.Lines("OBX");
  ASSERT_EQ(obx.size(), 6u);
  // Six bars after the data lead from OBX-5 to OBX-11, where the overall status goes.
  EXPECT_EQ(obx.back(), "OBX|8|ED|HTML^Display format in HTML^AUSPDI||HALYARD^text^html^Base64^" +
                            Base64EncodeAnsi("<p>page</p>") + "||||||C");
  // Highlights of displayed formatted text are closed; a report's own text is left alone.
  EXPECT_EQ(obx[3], "OBX|text|FT|D||\\H\\bold\\N\\||||||F");
  EXPECT_EQ(obx[4], "OBX|3|FT|RTF^R^L||\\H\\x");
  ASSERT_EQ(FRendered.size(), 1u);
  EXPECT_EQ(FRendered[0].substr(0, 4), "ORU:");
}

TEST_F(DisplaySegmentsTest, HTMLDisplayEncodingFollowsTheMessageCharacterSet) {
  struct Case {
    const char* charset;
    THL7ED_Encoding asked;
    const char* paramsEncoding;
    const char* encodingText;
  };
  // ASCII is granted when the message's character set and the page's encoding agree, ignoring case
  // and outer spaces; an empty character set agrees with US-ASCII. Otherwise the display falls
  // back to Base64. Equal names are not enough by themselves, as KOI8-R on both sides shows, and a
  // request for Base64 is kept even where ASCII would do.
  const Case cases[] = {
      {"", THL7ED_Encoding::enASCII, "us-ascii", "A"},
      {"ASCII", THL7ED_Encoding::enASCII, "US-ASCII", "A"},
      {"UNICODE UTF-8", THL7ED_Encoding::enASCII, "US-ASCII", "Base64"},
      {"UNICODE UTF-8", THL7ED_Encoding::enASCII, "utf-8", "A"},
      {"8859/1 ", THL7ED_Encoding::enASCII, "ISO-8859-1", "A"},
      {"unicode utf-8", THL7ED_Encoding::enASCII, "UTF-8", "A"},
      {"KOI8-R", THL7ED_Encoding::enASCII, "KOI8-R", "Base64"},
      {"", THL7ED_Encoding::enBase64, "US-ASCII", "Base64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + " / " + c.paramsEncoding);
    FParams->SetEncodingString(c.paramsEncoding);
    // The version is MSH-12, so the six bars after it place the character set in MSH-18.
    TDisplaySegmentsMessage message(
        "MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20240101||ORU^R01|M1|P|2.3.1||||||" +
        std::string(c.charset) + "\rPID|1\rOBR|1\rOBX|1|ST|A||x\r");
    AddHTML(message, TAddHTMLDisplaySegmentMode::addHTMLIfNotPresent, c.asked);
    const std::string value = message.Lines("OBX").back();
    // The carets on both sides make the encoding match as a whole component, so "A" is not found
    // by chance inside another word.
    EXPECT_NE(value.find(std::string("^text^html^") + c.encodingText + "^"), std::string::npos)
        << value;
  }
  // The name is trimmed and put in capitals. A set without a known name gives no value, and
  // "8859/10" must not pass for "8859/1" by its beginning.
  EXPECT_EQ(HL7CharsetToEncodingName(" windows-1250 "), std::optional<std::string>("WINDOWS-1250"));
  EXPECT_EQ(HL7CharsetToEncodingName("8859/10"), std::nullopt);
}

// What the searches of the current message answer when every OBX and OBR is read through its
// segment object, as the generated accessors read them.
struct TObjectSearches {
  // These defaults are the answers for a message with no OBX and no corrected order: no display,
  // set ID 1 and status F.
  bool HasHTMLDisplay = false;
  std::int32_t NextSetID = 1;
  std::string Status = "F";
};

TObjectSearches SearchThroughObjects(THL7MsgTranslator& translator) {
  TObjectSearches found;
  const TRef<IHL7CE> display = NewCE("HTML", "", "AUSPDI");
  // Starting from 0 keeps negative set IDs out of the result: -4 alone would still lead to 1.
  std::int32_t highest = 0;
  for (std::int32_t index = 0; index < translator.GetCount(); ++index) {
    const std::string name = translator.GetSegmentName(index);
    // The status stays empty for segments other than OBR and OBX, so a C in those cannot mark the
    // result as corrected.
    std::string status;
    if (name == "OBR") {
      status = Supports<IOBR>(translator.GetSegment(index))->GetResult_Status();
    } else if (name == "OBX") {
      const TRef<IOBX> obx = Supports<IOBX>(translator.GetSegment(index));
      if (CECodesMatch(obx->GetObservation_Identifier(), display)) found.HasHTMLDisplay = true;
      highest = std::max(highest, StrToIntDef(obx->GetSet_ID(), 0));
      status = obx->GetObserv_Results_Status();
    }
    // Once C is found it stays, whatever later segments say. The trimmed value has to be exactly
    // C: " C " counts, while "c" and "CF" do not.
    if (found.Status == "F" && Trim(status) == "C") found.Status = "C";
  }
  found.NextSetID = highest + 1;
  return found;
}

// The searches read the few fields they need straight from the message: they must answer as the
// segment objects do, whatever the fields hold.
TEST_F(DisplaySegmentsTest, MessageSearchesAnswerAsTheSegmentObjects) {
  struct Case {
    const char* name;
    std::vector<std::string> tail;
  };
  // The table gives no expected answers, since SearchThroughObjects works them out for each
  // message. A new case needs just its segments, but it proves something only if the object search
  // itself reads them rightly.
  const Case cases[] = {
      {"no display", {"OBR|1", "OBX|1|ST|A^B^L||x||||||F"}},
      {"display", {"OBR|1", "OBX|1|ED|HTML^Page^AUSPDI||||||||F"}},
      {"display by the alternate code", {"OBR|1", "OBX|2|ED|X^Page^L^HTML^^AUSPDI"}},
      {"alternate code of another system", {"OBR|1", "OBX|2|ED|X^Page^L^HTML^^L"}},
      {"code in another case", {"OBR|1", "OBX|1|ED|html^Page^AUSPDI"}},
      {"code escaped", {"OBR|1", "OBX|1|ED|HTM\\X4C\\^Page^AUSPDI"}},
      {"system with a sub-component", {"OBR|1", "OBX|1|ED|HTML^Page^AUSPDI&X"}},
      {"code with a sub-component", {"OBR|1", "OBX|1|ED|HTML&X^Page^AUSPDI"}},
      {"display in the second repeat", {"OBR|1", "OBX|1|ED|A^B^L~HTML^^AUSPDI"}},
      {"display code outside OBX", {"OBR|1", "NTE|1|HTML^^AUSPDI", "OBX|3|ST|A||x"}},
      {"set IDs that are no numbers and spaces",
       {"OBR|1", "OBX|x|ST|A", "OBX| 7|ST|B", "OBX|12 |ST|C", "OBX||ST|D", "OBX|-4|ST|E"}},
      {"escaped set ID", {"OBR|1", "OBX|\\X39\\|ST|A"}},
      {"corrected observation", {"OBR|1", "OBX|1|ST|A||x||||||F", "OBX|2|ST|B||y|||||| C "}},
      {"corrected order", {"OBR|1" + std::string(24, '|') + "C", "OBX|1|ST|A||x||||||F"}},
      {"status in other letters", {"OBR|1" + std::string(24, '|') + "c", "OBX|1|ST|A||||||||CF"}},
      {"status with components", {"OBR|1" + std::string(24, '|') + "C^X", "OBX|1|ST|A"}},
      {"no OBX", {"OBR|1", "NTE|1||text"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDisplaySegmentsMessage message(DisplaySegmentsText(kDisplaySegmentsORUHead, c.tail));
    THL7MsgTranslator& translator = message.Decoder();
    const TObjectSearches expected = SearchThroughObjects(translator);
    EXPECT_EQ(HasHTMLDisplaySegment(translator), expected.HasHTMLDisplay);
    EXPECT_EQ(NextOBXSetID(translator), expected.NextSetID);
    EXPECT_EQ(OverallResultStatus(translator), expected.Status);
  }
  // In a batch the current message alone is searched, by its own segments.
  const std::string second = DisplaySegmentsText(
      kDisplaySegmentsORUHead, {"OBR|1" + std::string(24, '|') + "C", "OBX|9|ED|HTML^^AUSPDI"});
  // Two complete messages, each with its own MSH, are joined in one text. The first should answer
  // no display, 3 and F; the second a display, 10 and C. A search that ran over both would get at
  // least one of them wrong.
  TDisplaySegmentsMessage batch(
      DisplaySegmentsText(kDisplaySegmentsORUHead, {"OBR|1", "OBX|2|ST|A||x||||||F"}) + second);
  for (std::int32_t selected : {0, 1}) {
    SCOPED_TRACE(selected);
    THL7MsgTranslator& translator = batch.Decoder();
    translator.SetMessageIndex(selected);
    const TObjectSearches expected = SearchThroughObjects(translator);
    // This pins the object search itself to the selected message. Without it both searches could
    // read the same wrong message and still agree.
    EXPECT_EQ(expected.HasHTMLDisplay, selected == 1);
    EXPECT_EQ(HasHTMLDisplaySegment(translator), expected.HasHTMLDisplay);
    EXPECT_EQ(NextOBXSetID(translator), expected.NextSetID);
    EXPECT_EQ(OverallResultStatus(translator), expected.Status);
  }
}

// Formatted text reads "FT" or "TX" in OBX-2: both have their highlights closed before the page
// is made; other types and the reports' own text are left alone.
TEST_F(DisplaySegmentsTest, HTMLDisplayClosesTheHighlightsOfFormattedAndTextValues) {
  TDisplaySegmentsMessage message(DisplaySegmentsText(
      kDisplaySegmentsORUHead, {"OBR|1", "OBX|1|FT|A||\\H\\a", "OBX|2|TX|B||\\H\\b",
                                "OBX|3|ST|C||\\H\\c", "OBX|4|TX|RTF^R^L||\\H\\d"}));
  AddHTML(message);
  const std::vector<std::string> obx = message.Lines("OBX");
  // Four observations and the display added after them.
  ASSERT_EQ(obx.size(), 5u);
  EXPECT_EQ(obx[0], "OBX|1|FT|A||\\H\\a\\N\\");
  EXPECT_EQ(obx[1], "OBX|2|TX|B||\\H\\b\\N\\");
  EXPECT_EQ(obx[2], "OBX|3|ST|C||\\H\\c");
  EXPECT_EQ(obx[3], "OBX|4|TX|RTF^R^L||\\H\\d");
}

// In a referral the display goes in front of PV1, so it stays with the observations and the
// visit's NTE keeps its place. The last message shows that this is a rule for referrals: a result
// with a PV1 before its OBR still gets the display at the end.
TEST_F(DisplaySegmentsTest, HTMLDisplayGoesBeforeAReferralsVisitElseLast) {
  TDisplaySegmentsMessage referral(DisplaySegmentsText(
      kDisplaySegmentsREFHead, {"OBR|1", "OBX|1|ST|A||x", "PV1|1|O", "NTE|1||note"}));
  AddHTML(referral);
  EXPECT_EQ(referral.Names(), (std::vector<std::string>{"MSH", "RF1", "PRD", "PID", "OBR", "OBX",
                                                        "OBX", "PV1", "NTE"}));
  EXPECT_EQ(referral.Lines("OBX", 3)[1], "OBX|2|ED|HTML^Display format in HTML^AUSPDI");
  EXPECT_EQ(FRendered.back().substr(0, 4), "REF:");

  TDisplaySegmentsMessage noVisit(
      DisplaySegmentsText(kDisplaySegmentsREFHead, {"OBR|1", "OBX|1|ST|A||x"}));
  AddHTML(noVisit);
  EXPECT_EQ(noVisit.Names().back(), "OBX");
  TDisplaySegmentsMessage result(
      DisplaySegmentsText(kDisplaySegmentsORUHead, {"PV1|1|O", "OBR|1", "OBX|1|ST|A||x"}));
  AddHTML(result);
  EXPECT_EQ(result.Names(), (std::vector<std::string>{"MSH", "PID", "PV1", "OBR", "OBX", "OBX"}));
}

// Rebuilders append a result's display to their copy of the message; the copy ends as the
// message with the display added in place and then copied would.
TEST_F(DisplaySegmentsTest, HTMLDisplayAppendedToACopyMatchesTheOneAddedBeforeCopying) {
  struct Case {
    std::string text;
    THL7ED_Encoding encoding;
    const char* paramsEncoding;
  };
  const std::string head = "MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20240101||ORU^R01|M1|P|";
  // The cases vary the version, the character set and the encoding asked for. The first ends with
  // an NTE, so the display must land after it on both ways; the second has an open highlight,
  // which making the display closes.
  const Case cases[] = {
      {head + "2.3.1\rPID|1\rOBR|1\rOBX|1|ST|A||x||||||F\rNTE|1||after\r", THL7ED_Encoding::enASCII,
       "US-ASCII"},
      {head + "2.4||||||UNICODE UTF-8\rPID|1\rOBR|1" + std::string(24, '|') +
           "C\rOBX|4|FT|D||\\H\\bold||||||F\r",
       THL7ED_Encoding::enASCII, "UTF-8"},
      {head + "2.5||||||8859/1\rPID|1\rOBR|1\rOBX|1|ST|A||x\r", THL7ED_Encoding::enBase64,
       "ISO-8859-1"},
      {head + "2.3.1||||||KOI8-R\rPID|1\rOBR|1\rOBX|1|ST|A||x\r", THL7ED_Encoding::enASCII,
       "KOI8-R"},
  };
  // The page holds the bar, caret, tilde, backslash and ampersand, a line break and a letter
  // outside ASCII. In plain text form these would be taken for message structure unless escaped,
  // so both ways have to treat them alike.
  FRenderer = [](const std::string&, const std::string&, const TRef<IHTMLDisplayParams>&) {
    return std::string("<p class=\"a\">x|y^z~w\\v&amp;</p>\r\n<p>Caf\xC3\xA9</p>");
  };
  // The copy is written segment by segment as version 2.3.1, whatever version the source names.
  const auto copyOf = [](THL7MsgTranslator& source, THL7ComboBase& copy) {
    for (std::int32_t index = 0; index < source.GetCount(); ++index)
      copy.HL7Decoder().WriteSegment(source.GetSegmentName(index), source.GetSegment(index), false,
                                     THL7Version::hl7v2_3_1);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FParams->SetEncodingString(c.paramsEncoding);
    TDisplaySegmentsMessage inPlace(c.text);
    AddHTML(inPlace, TAddHTMLDisplaySegmentMode::addHTMLIfNotPresent, c.encoding);
    THL7ComboBase copiedAfter;
    copyOf(inPlace.Decoder(), copiedAfter);

    // A second message is loaded from the same text because inPlace has its display by now and
    // would get no other.
    TDisplaySegmentsMessage source(c.text);
    const std::optional<THTMLDisplayOBX> display =
        MakeHTMLDisplaySegment(source.Decoder(), c.encoding, FParams,
                               TAddHTMLDisplaySegmentMode::addHTMLIfNotPresent, FRenderer);
    // The value is dereferenced below, so the test has to stop here if no display was made.
    ASSERT_TRUE(display);
    THL7ComboBase appendedTo;
    // The display is made before the source is copied, so a change made to the source on the way
    // reaches the copy too.
    copyOf(source.Decoder(), appendedTo);
    AppendHTMLDisplayOBX(appendedTo.HL7Decoder(), *display);
    EXPECT_EQ(appendedTo.AsString(), copiedAfter.AsString());
    // A message that has its display already gets none.
    EXPECT_FALSE(MakeHTMLDisplaySegment(inPlace.Decoder(), c.encoding, FParams,
                                        TAddHTMLDisplaySegmentMode::addHTMLIfNotPresent,
                                        FRenderer));
  }
}

TEST_F(DisplaySegmentsTest, HTMLDisplayRefusesWhatItCannotDo) {
  TDisplaySegmentsMessage document(
      "MSH|^~\\&|A|B|C|D|2024||MDM^T02|M|P|2.3.1\rEVN|T02\rPID|1\rOBX|1|ST|A||x\r");
  ExpectRaises<EQDException>([&] { AddHTML(document); },
                             "AddHTMLDisplay segment does not support message type \"MDM\"");
  // The refusal comes before anything is written: MSH, EVN, PID and OBX are still all there is.
  EXPECT_EQ(document.Segments().size(), 4u);
  // The message is still the MDM refused above, yet the error names the mode: the mode is checked
  // before the message type. The assertion on individual messages below also comes ahead of the
  // type.
  ExpectRaises<EAddHTMLDisplaySegments_InvalidMode>(
      [&] { AddHTML(document, static_cast<TAddHTMLDisplaySegmentMode>(2)); },
      "Invalid Paramaneter AMode: TAddHTMLDisplaySegmentMode");
  document.Decoder().SetIndividualMessages(false);
  ExpectRaisesPrefix<EAssertionFailed>([&] { AddHTML(document); },
                                       "Individual Message Mode must be on");
  ExpectRaisesPrefix<EAssertionFailed>([&] { AddPDF(document); },
                                       "Individual Message Mode must be on");
  TDisplaySegmentsMessage hex(
      DisplaySegmentsText(kDisplaySegmentsORUHead, {"OBR|1", "OBX|1|ST|A||x"}));
  ExpectRaises<EHL7Exception>(
      [&] {
        // This message and mode are acceptable, so the call gets as far as the encoding before it
        // fails.
        AddHTML(hex, TAddHTMLDisplaySegmentMode::addHTMLIfNotPresent, THL7ED_Encoding::enHex);
      },
      "Hex encoding not implemented");
}

// Each OBR opens a group that is checked and numbered by itself. The first has a PDF and is passed
// over. The second has a REPORT text, which does not count as a PDF, and its highest set ID 9
// leads to 10 although 4 comes last. The third has no OBX, so its display is number 1 and goes
// right after the OBR, before the NTE.
TEST_F(DisplaySegmentsTest, PDFDisplayIsAddedToEachOBRGroupThatLacksOne) {
  TDisplaySegmentsMessage message(DisplaySegmentsText(
      kDisplaySegmentsORUHead,
      {"OBR|1|||A", "OBX|1|ED|PDF^Report^AUSPDI", "OBX|2|ST|A||x", "OBR|2|||B", "OBX|3|ST|B||y",
       "OBX|9|FT|REPORT^Report^AUSPDI||text", "OBX|4|ST|C||z", "OBR|3|||C", "NTE|1||note"}));
  AddPDF(message);
  // The recorded g is the group's position counted from 0, so the served first group leaves no
  // entry. The recorded a is 1 for the group whose second OBX is the REPORT text and -1 for the
  // one without such a text.
  EXPECT_EQ(FBuilder->Calls, (std::vector<std::string>{"ORU a=1 g=1", "ORU a=-1 g=2"}));
  EXPECT_EQ(message.Names(),
            (std::vector<std::string>{"MSH", "PID", "OBR", "OBX", "OBX", "OBR", "OBX", "OBX", "OBX",
                                      "OBX", "OBR", "OBX", "NTE"}));
  const std::vector<std::string> obx = message.Lines("OBX");
  // Of the seven OBX, index 5 is the display that closes the second group and index 6 the one of
  // the third.
  EXPECT_EQ(obx[5], "OBX|10|ED|PDF^Display format in PDF^AUSPDI||HALYARD^application^pdf^Base64^" +
                        Base64EncodeAnsi("%PDF-1") + "||||||F");
  EXPECT_EQ(message.Lines("OBX", 3)[6], "OBX|1|ED|PDF^Display format in PDF^AUSPDI");
  // A second run finds every group served.
  AddPDF(message);
  EXPECT_EQ(FBuilder->Calls.size(), 2u);
}

TEST_F(DisplaySegmentsTest, PDFDisplayForReferralsAndNothingForOtherMessages) {
  TDisplaySegmentsMessage referral(
      DisplaySegmentsText(kDisplaySegmentsREFHead, {"OBR|1", "OBX|1|ST|A||x", "PV1|1|O"}));
  AddPDF(referral);
  EXPECT_EQ(FBuilder->Calls, (std::vector<std::string>{"REF a=-1 g=0"}));
  EXPECT_EQ(referral.Names(),
            (std::vector<std::string>{"MSH", "RF1", "PRD", "PID", "OBR", "OBX", "OBX", "PV1"}));

  // Unlike the HTML display, which raises an error for an MDM message, the PDF display leaves
  // types it does not serve untouched and stays silent.
  const std::string others[] = {
      "MSH|^~\\&|A|B|C|D|2024||MDM^T02|M|P|2.3.1\rEVN|T02\rPID|1\rOBX|1|ST|A||x\r",
      "MSH|^~\\&|A|B|C|D|2024||ADT^A08|M|P|2.3.1\rEVN|A08\rPID|1\r"};
  for (const std::string& text : others) {
    TDisplaySegmentsMessage message(text);
    const std::vector<std::string> before = message.Segments();
    AddPDF(message);
    EXPECT_EQ(message.Segments(), before);
  }
  // The one call is the referral's; the other messages never reached the builder.
  EXPECT_EQ(FBuilder->Calls.size(), 1u);

  TDisplaySegmentsMessage withoutURI(
      DisplaySegmentsText(kDisplaySegmentsORUHead, {"OBR|1", "OBX|1|ST|A||x"}));
  AddPDF(withoutURI, TAddPDFDisplaySegmentMode::addPDFIfNotPresentAndOBXRP_URIPresent);
  // No RP with a URI is present, so the message keeps its MSH, PID, OBR and OBX.
  EXPECT_EQ(withoutURI.Segments().size(), 4u);
  ExpectRaises<EAddPDFDisplaySegments_InvalidMode>(
      [&] { AddPDF(withoutURI, static_cast<TAddPDFDisplaySegmentMode>(7)); },
      "Invalid Paramaneter AMode: TAddPDFDisplaySegmentMode");
}

}  // namespace
}  // namespace halyard
