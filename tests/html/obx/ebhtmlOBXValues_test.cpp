/*
 * Feeds single OBX segments to the renderer choice and compares the HTML that comes back, mostly
 * character by character. A segment goes through Group into a sequence, index 0 is made current, a
 * renderer is created for its value type, and the row is written under a bare table node whose
 * inner markup is the result. Display settings live in the shared Params and framework config, so
 * they are set before the rendering call. The free-text tests add a measurement double, the
 * renderer's image list and a document adapter, and the last test calls the marker conversion
 * directly.
 */
#include "html/obx/ebhtmlOBXValues.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "html/OBXRowsTestSupport.h"
#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "html/obx/ebhtmlOBXCD.h"
#include "html/obx/ebhtmlOBXED.h"
#include "support/TestHelpers.h"
#include "util/ebMD5.h"
#include "html/obx/ebhtmlOBXXCN.h"

namespace halyard {
namespace {

class OBXValuesTest : public OBXRowsTest {
 protected:
  void SetUp() override {
    OBXRowsTest::SetUp();
    // With the highlight on, a sub ID can replace the row's class, as SUBID3 does for odd in the
    // base renderer's tests, so it is held off for the fixed class names expected here.
    FrameworkConfig()->HTMLConfig()->SetHighLightSUBID(false);
    Params->GetOBXProperties()->SetFirstInGroup(true);
  }
  // The row markup of the first OBX of `observations`, rendered through the renderer choice.
  std::string Row(const std::string& observations) {
    TRef<IOBXSequence> sequence = Group(observations);
    // GetOBX reads the current observation, so the index has to be set before the value type is
    // asked for.
    sequence->SetOBXIndex(0);
    TRef<IHtmlOBXLine> line = CreateOBXLineRenderer(sequence->GetOBX()->GetValue_Type(), sequence);
    // innerHTML leaves out the node's own tag, so the expected strings start at the tr.
    TXMLNode table("table");
    std::int32_t obxIndex = 0;
    line->RenderHTML(&table, Params, obxIndex, nullptr);
    return table.innerHTML();
  }
};

std::string RendererClassOf(const TRef<IHtmlOBXLine>& line) {
  // Binding a reference first makes typeid report the dynamic class of the object; typeid of the
  // TRef would name the handle instead. The line must not be null, because it is dereferenced
  // here.
  IHtmlOBXLine& object = *line;
  return ClassNameOf(typeid(object));
}

TEST_F(OBXValuesTest, RendererChoice) {
  struct Case {
    const char* obx;
    const char* key;
    const char* rendererClass;
  };
  // The key is not always the value type: ST becomes STDATE, and TX depends on the identifier.
  // C^Comment has a text part, so its key is TXE and the simple renderer takes it, while a bare C
  // stays TX and goes to the free-text one. Lower-case types keep their case in the key and still
  // find their class, and ZZ, which no special class accepts, ends at TebOBXHtmlLine.
  const Case cases[] = {
      {"OBX|1|NM|NA^Sodium||.25", "NM", "TebHtmlOBXSimple"},
      {"OBX|1|||NA^Sodium||5", "", "TebHtmlOBXSimple"},
      {"OBX|1|SN|R^Ratio||>^5", "SN", "TebHtmlOBXSimple"},
      {"OBX|1|ST|C^Comment||seen", "STDATE", "TebhtmlOBXST"},
      {"OBX|1|TX|C^Comment||seen", "TXE", "TebHtmlOBXSimple"},
      {"OBX|1|TX|C||seen", "TX", "TebHtmlOBXFT"},
      {"OBX|1|FT|C^Comment||seen", "FT", "TebHtmlOBXFT"},
      {"OBX|1|ed|D^Document||^TEXT^RTF^A^x", "ed", "TebhtmlOBXED"},
      {"OBX|1|CE|O^Organism||^E.coli", "CE", "TebhtmlOBXCE"},
      {"OBX|1|CF|O^Organism||^E.coli", "CF", "TebhtmlOBXCE"},
      {"OBX|1|CWE|O^Organism||^E.coli", "CWE", "TebhtmlOBXCE"},
      {"OBX|1|DR|P^Period||20260101^20260201", "DR", "TebhtmlOBXDR"},
      {"OBX|1|CD|W^Wave||1", "CD", "TebhtmlOBXCD"},
      {"OBX|1|xcn|D^Doctor||^Smith", "xcn", "TebhtmlOBXXCN"},
      {"OBX|1|ZZ|Q^Query||x", "ZZ", "TebOBXHtmlLine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.obx);
    TRef<IOBXSequence> sequence = Group(std::string(c.obx) + "\r");
    sequence->SetOBXIndex(0);
    const std::string valueType = sequence->GetOBX()->GetImmutable_Value_Type();
    // Key and class are checked apart, so a failure tells whether the key derivation or the table
    // lookup went astray.
    EXPECT_EQ(OBXLineRendererKey(valueType, sequence), c.key);
    EXPECT_EQ(RendererClassOf(CreateOBXLineRenderer(valueType, sequence)), c.rendererClass);
  }
}

// The label cell for the identifier NA^Sodium: the code goes into the hint link and the text is
// what shows. Range rows write class before href in the same link, so their cases spell the cell
// out.
const char* const kLabel = "<td><a href=\"hint=CODE:NA\" class=\"hint\">Sodium</a></td>";
// On an abnormal row the link carries the red style itself, in addition to the style on the tr.
const char* const kAbnormalLabel =
    "<td><a href=\"hint=CODE:NA\" class=\"hint\" style=\"color:red; font-weight:bold;\">Sodium"
    "</a></td>";

TEST_F(OBXValuesTest, SimpleRows) {
  struct Case {
    const char* name;
    const char* obx;
    bool aputs;
    TAbnormalFlagDisplay flags;
    std::string row;
  };
  using enum TAbnormalFlagDisplay;
  // The two layouts order their cells differently: the default one writes value, units, range,
  // flag and date, the standard one value, flag, range and units, with a plain label and no date.
  // The standard layout also reshapes numbers: .25 gains its leading zero, and the range 0.1 - 0.5
  // beside the value 1.25 is written with two decimals as (0.10-0.50).
  const Case cases[] = {
      {"default layout", "OBX|1|NM|NA^Sodium||140|mmol/L|135 - 145|N|||F", false,
       afSeparateColumn,
       std::string("<tr class=\"odd\">") + kLabel +
           "<td align=\"left\">140</td><td>mmol/L</td><td>135 - 145</td><td>N</td>"
           "<td style=\"font-weight:normal;\">1.1.2026</td></tr>"},
      {"standard layout: range first, aligned", "OBX|1|NM|NA^Sodium||1.25|mmol/L|0.1 - 0.5|H|||F",
       true, afSeparateColumn,
       "<tr class=\"odd abnormal\" abnormal-flags=\"H\"><td>Sodium</td>"
       "<td align=\"right\" style=\"font-weight: bold\">1.25</td>"
       "<td style=\"font-weight: bold\">H</td><td>(0.10-0.50)</td><td>mmol/L</td></tr>"},
      {"standard layout, leading zero, no range", "OBX|1|NM|NA^Sodium||.25|||||F", true,
       afSeparateColumn,
       "<tr class=\"odd\"><td>Sodium</td><td align=\"right\">0.25</td>"
       "<td style=\"font-weight: bold\">&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr>"},
      {"abnormal label link", "OBX|1|NM|NA^Sodium||150|||H|||F", false, afSeparateColumn,
       std::string("<tr class=\"odd abnormal\" style=\"color:red; font-weight:bold;\" "
                   "abnormal-flags=\"H\">") +
           kAbnormalLabel +
           "<td align=\"left\">150</td><td>&nbsp;</td><td>&nbsp;</td><td>H</td>"
           "<td style=\"font-weight:normal;\">1.1.2026</td></tr>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Params outlives the pass, so both settings are written for each case; otherwise the standard
    // layout would carry over into the abnormal label case.
    Params->SetAPUTSDisplay(c.aputs);
    Params->SetAbnormalFlagDisplay(c.flags);
    // When the status F stands in field 11, the three bars put 20260101 into field 14, and the
    // default layout shows it as 1.1.2026 in its last cell.
    EXPECT_EQ(Row(std::string(c.obx) + "|||20260101\r"), c.row);
  }
}

TEST_F(OBXValuesTest, StringCodedAndRangeRows) {
  const std::string longText =
      "The specimen was received late and the result may be affected by the delay in transit";
  struct Case {
    const char* name;
    std::string obx;
    std::string row;
  };
  // Column counts hold the rows together. A string without an identifier code has no label cell,
  // so its value spans two and the row still fills six columns; a range without units spans two
  // where the one with units has two cells, and both come to seven. In the order case the link
  // shows Sodium, the observation's label, and not the text Order that came with the value.
  const Case cases[] = {
      {"long string wraps", "OBX|1|ST|NA^Sodium||" + longText,
       std::string("<tr class=\"odd\">") + kLabel +
           "<td align=\"left\">The specimen was received late and the result may be<br />"
           "affected by the delay in transit</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td>"
           "<td style=\"font-weight:normal;\">&nbsp;</td></tr>"},
      {"string without label spans two cells", "OBX|1|ST|^Report||seen",
       "<tr class=\"odd\"><td colspan=\"2\" align=\"left\">seen</td><td>&nbsp;</td>"
       "<td>&nbsp;</td><td>&nbsp;</td><td style=\"font-weight:normal;\">&nbsp;</td></tr>"},
      {"coded", "OBX|1|CF|NA^Sodium||^E.coli|U^Units",
       std::string("<tr class=\"odd\">") + kLabel +
           "<td align=\"left\" valign=\"top\">E.coli</td><td valign=\"top\">U</td>"
           "<td valign=\"top\">&nbsp;</td><td valign=\"top\">&nbsp;</td>"
           "<td style=\"font-weight:normal;\" valign=\"top\">&nbsp;</td></tr>"},
      {"coded order action", "OBX|1|CE|NA^Sodium||370858005:363702006=108252007^Order",
       std::string("<tr class=\"odd\">") + kLabel +
           "<td align=\"left\" valign=\"top\"><a href=\"action=GELLO_ORDER&amp;refresh=true\" "
           "class=\"SmallAction\">Sodium</a></td><td valign=\"top\" /><td valign=\"top\">&nbsp;"
           "</td><td valign=\"top\">&nbsp;</td><td style=\"font-weight:normal;\" "
           "valign=\"top\">&nbsp;</td></tr>"},
      {"range without units spans the units column", "OBX|1|DR|NA^Sodium||20260101^20260201",
       std::string("<tr class=\"odd\">") +
           "<td><a class=\"hint\" href=\"hint=CODE:NA\">Sodium</a></td>"
           "<td colspan=\"2\" align=\"left\">1.1.2026 - 1.2.2026</td><td>&nbsp;</td>"
           "<td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr>"},
      {"range with units has its units cell", "OBX|1|DR|NA^Sodium||20260101^20260201|d",
       std::string("<tr class=\"odd\">") +
           "<td><a class=\"hint\" href=\"hint=CODE:NA\">Sodium</a></td>"
           "<td align=\"left\">1.1.2026 - 1.2.2026</td><td>d</td>"
           "<td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Row(c.obx + "\r"), c.row);
  }
}

class OBXFTTest : public OBXValuesTest {
 protected:
  void SetUp() override {
    OBXValuesTest::SetUp();
    // The double has to be in place before any rendering: it gives the text's length as the
    // height, which makes the panel markup predictable, and it refuses text that is not RTF.
    TLengthRTFMeasurement::Install();
  }
  // Unlike Row, this keeps the renderer in Line, so a test can ask it for its images after
  // rendering, and it passes on the segment kind that decides whether a document adapter is told.
  std::string FTRow(const std::string& obx, const TRef<IDisplaySegmentType>& kind = nullptr) {
    TRef<IOBXSequence> sequence = Group(obx + "\r");
    sequence->SetOBXIndex(0);
    Line = CreateOBXLineRenderer(sequence->GetOBX()->GetValue_Type(), sequence);
    TXMLNode table("table");
    std::int32_t obxIndex = 0;
    Line->RenderHTML(&table, Params, obxIndex, kind);
    return table.innerHTML();
  }
  // Null until the first FTRow call and replaced by each later one.
  TRef<IHtmlOBXLine> Line;
};

// "{\rtf1 Two words}" as the message writes it.
const char* const kFTRTFValue = "{\\E\\rtf1 Two words}";
// The value above after unescaping: HL7 writes a backslash as \E\, so {\E\rtf1 turns into {\rtf1.
// The digest, the height of 17 and the stream content are all taken from this form, not from the
// escaped one.
const std::string kFTRTF = "{\\rtf1 Two words}";

TEST_F(OBXFTTest, EmbeddedRTFReportIsAPanel) {
  // RTF is recognised from the coding system as well as from the code rtf in small letters under
  // auspdi, and an empty label does not prevent it.
  for (const char* identifier : {"Document^Letter^RTF", "rtf^Letter^auspdi", "REPORT^^RTF"}) {
    SCOPED_TRACE(identifier);
    const std::string row = FTRow(std::string("OBX|1|FT|") + identifier + "||" + kFTRTFValue);
    // The digest ties the two outputs together: the panel's src names it, and AddImages lists the
    // stream under the same name.
    const std::string digest = MD5HexOfString(kFTRTF);
    EXPECT_EQ(row, "<tr><td colspan=\"6\"><panel name=\"wptools\" src=\"" + digest +
                       "\" align=\"left\" alt=\"This is an RTF display panel\" height=\"" +
                       std::to_string(kFTRTF.size()) +
                       "\" width=\"100%\" border=\"0\" hspace=\"0\" /></td></tr>");
    TStringList images;
    Line->AddImages(&images);
    // Stops the test before images[0] and Objects(0) are read from an empty list.
    ASSERT_EQ(images.Count(), 1);
    EXPECT_EQ(images[0], digest);
    // The unique_ptr frees the stream at the end of the pass. A stream of another class makes the
    // dynamic cast null, which the next assertion catches.
    std::unique_ptr<TMemoryStream> stream(
        dynamic_cast<TMemoryStream*>(static_cast<TStream*>(images.Objects(0))));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(StreamText(*stream), kFTRTF);
  }
}

TEST_F(OBXFTTest, RTFTheMeasurementRefusesIsBinaryData) {
  // Supplies the first half of the suggested file name. The second half is the segment's own
  // number, 3, not its position in the sequence, which is 0: Smith_3.rtf.
  Params->SetPatient_Filename("Smith");
  const std::string row = FTRow("OBX|3|FT|Document^Letter^RTF||not rtf at all");
  EXPECT_EQ(row.find("panel"), std::string::npos) << row;
  EXPECT_NE(row.find("Binary Data (FT : RTF)"), std::string::npos) << row;
  EXPECT_NE(row.find("action=SAVE_STREAM-" + MD5HexOfString("not rtf at all") + "|Smith_3.rtf"),
            std::string::npos)
      << row;
}

TEST_F(OBXFTTest, SignatureHTMLAndFreeTextRows) {
  struct Case {
    const char* name;
    std::string obx;
    bool forWeb;
    bool strict;
    std::string row;
  };
  // The signature code is matched with its case: qd_signature_v1 falls through to plain free text.
  // Blanks in a signature become &nbsp;, and embedded HTML loses the script element together with
  // its content. A short labelled value gets a label cell plus five columns, while strict mode
  // drops the label and uses all six.
  const Case cases[] = {
      {"signature", "OBX|1|FT|QD_SIGNATURE_V1^Signed||Dr A Smith", false, false,
       "<tr class=\"evenFT\"><td colspan=\"6\" align=\"centre\"><img src=\"pki_logo.gif\" />"
       "<br />Dr&nbsp;A&nbsp;Smith</td></tr>"},
      {"signature for the web", "OBX|1|FT|AUSETAV1^Signed||Dr", true, false,
       "<tr class=\"evenFT\"><td colspan=\"6\" align=\"centre\">"
       "<img src=\"resources/images/pki_logo.gif\" /><br />Dr</td></tr>"},
      {"signature code in small letters is free text",
       "OBX|1|FT|qd_signature_v1^Signed Comment||Dr", false, false,
       "<tr class=\"evenFT\"><td colspan=\"6\" class=\"freeText\">Dr</td></tr>"},
      {"embedded HTML cleaned", "OBX|1|FT|REPORT^^HTML||<p>Hi<script>x()</script></p>", false,
       false, "<tr class=\"odd\"><td colspan=\"6\"><p>Hi</p></td></tr>"},
      {"short labelled value", "OBX|1|FT|N^Note^L||short text", false, false,
       "<tr class=\"odd\"><td><a href=\"hint=CODE:N\" class=\"hint\">Note</a></td>"
       "<td colspan=\"5\" class=\"freeText\">short text</td></tr>"},
      {"labelled value in strict mode", "OBX|1|FT|N^Note^L||short text", false, true,
       "<tr class=\"evenFT\"><td colspan=\"6\" class=\"freeText\">short text</td></tr>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set on each pass because Params is shared; a web flag left on would change the image path of
    // a later signature.
    Params->SetForWeb(c.forWeb);
    Params->SetStrictMode(c.strict);
    EXPECT_EQ(FTRow(c.obx), c.row);
  }
}

// A letter's free text as the viewer shows it: empty lines keep their height, lines wrap at the
// window's edge between words, and runs of blanks (indents, columns) keep their width.
TEST_F(OBXFTTest, FreeTextKeepsBlankLinesAndWrapsLongLines) {
  std::string words;
  while (words.size() < 300) words += "wordy ";
  // Fifty times the six characters of "wordy " make exactly 300, so nothing is cut here; the call
  // holds the length at 300 if the word is changed to one that does not divide it.
  words.resize(300);
  struct Case {
    const char* name;
    std::string value;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"one blank line", "Dear Doctor,\\.br\\\\.br\\Thank you.",
       {">Dear Doctor,<br />&nbsp;<br />Thank you.</td>"}, {"<br /><br />"}},
      {"two blank lines", "Dear Doctor,\\.br\\\\.br\\\\.br\\Thank you.",
       {">Dear Doctor,<br />&nbsp;<br />&nbsp;<br />Thank you.</td>"}, {"<br /><br />"}},
      {"a blank first line", "\\.br\\Dear Doctor,", {">&nbsp;<br />Dear Doctor,</td>"}, {}},
      {"a 300-character line", words, {"wordy wordy"},
       {"&nbsp;wordy", "nowrap", "white-space"}},
      {"runs of blanks keep their width",
       "Item    Value\\.br\\    indented\\.br\\ one",
       {">Item&nbsp;&nbsp;&nbsp; Value<br />&nbsp;&nbsp;&nbsp;&nbsp;indented<br />&nbsp;one</td>"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string row = FTRow("OBX|1|FT|REF^Referral Letter^L||" + c.value);
    for (const std::string& part : c.present) EXPECT_NE(row.find(part), std::string::npos) << row;
    for (const std::string& part : c.absent) EXPECT_EQ(row.find(part), std::string::npos) << row;
  }
  // A tag shows nothing: after one at a line's start the blank still starts the line.
  EXPECT_EQ(FreeTextCellMarkup("A<br /><b>&nbsp;B</b>&nbsp;C"), "A<br /><b>&nbsp;B</b> C");
}

TEST_F(OBXFTTest, DocumentAdapterReceivesTheCellText) {
  TRef<TRecordingAdapter> adapter = MakeRef<TRecordingAdapter>();
  Params->SetDocumentAdapter(adapter);
  TRef<IDisplaySegmentType> kind = MakeRef<TDisplaySegmentTypeData>("TXT", "Text");
  FTRow("OBX|1|FT|N^Note Comment^L||a < b", kind);
  FTRow(std::string("OBX|1|FT|Document^Letter^RTF||") + kFTRTFValue, kind);
  // Without a kind nothing reaches the adapter, so this text must be missing from the list below.
  FTRow("OBX|1|FT|N^Note Comment^L||unseen");
  std::vector<std::string> handed;
  for (const TRecordingAdapter::TSegment& segment : adapter->Segments)
    handed.push_back(std::to_string(segment.Flag) + ":" + segment.HTML);
  // Plain text is handed over as cell markup, escaped and with fixed blanks, but an RTF report
  // goes over as the RTF itself and not as its panel.
  EXPECT_EQ(handed, (std::vector<std::string>{"1:a&nbsp;&lt;&nbsp;b", "1:" + kFTRTF}));
}

TEST(OBXRowTextTest, MarkersBecomeWellFormedTags) {
  struct Case {
    const char* text;
    const char* markup;
  };
  // The literals are split because a hex escape swallows every hex digit after it: "\x02a" would
  // be one character. In the fourth case bold ends while underline is still open, so the u is
  // closed first, then the b, and a new u is opened around c. A closing marker without an opening
  // one is dropped, a repeated opening one adds nothing, and tags still open at the end are
  // closed.
  const Case cases[] = {
      {"a < b", "a &lt; b"},
      {"\x10open", "<u>open</u>"},
      {"close\x11 only", "close only"},
      {"\x02" "a\x10" "b\x03" "c\x11", "<b>a<u>b</u></b><u>c</u>"},
      {"\x12" "blue\x0F\x0E" "red",
       "<FONT COLOR=\"blue\">blue</FONT><FONT COLOR=\"RED\">red</FONT>"},
      {"\x02" "a\x12" "\x02" "b\x03" "c", "<b>a<FONT COLOR=\"blue\">b</FONT></b>"
                                        "<FONT COLOR=\"blue\">c</FONT>"},
      {"bell\x07 tab\tkept", "bell tab\tkept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(OBXRowText(c.text), c.markup);
  }
}

}  // namespace
}  // namespace halyard
