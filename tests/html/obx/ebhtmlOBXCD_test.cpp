/*
 * Checks how a group of OBX rows headed by a CD row becomes table rows with a title, a graph
 * picture and a save link. The fixture installs a grapher that records its input instead of
 * drawing; a rendering then goes from HL7 text through the renderer table into Table, whose markup
 * is compared. The renderer moves the position on to the last OBX of the group, and that position
 * also names the picture. ECGGraphLayout is tested by itself, without the fixture.
 */
#include "html/obx/ebhtmlOBXCD.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "html/OBXRowsTestSupport.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Draws nothing: keeps what it was asked and writes its layout's size with a few bytes.
class TRecordingGrapher : public TebInterfacedObject, public virtual ISeriesGrapher {
 public:
  explicit TRecordingGrapher(std::vector<std::string>* captions) : FCaptions(captions) {}
  void ProduceECGGraph(const std::string& caption, const std::vector<std::string>& series,
                       TStream& stream, std::int32_t& height, std::int32_t& width) override {
    // Title and sample count share one string: Graph data drawn from four samples is kept as Graph
    // data:4. The size of the vector tells how often the grapher was called.
    FCaptions->push_back(caption + ":" + std::to_string(series.size()));
    const TECGGraphLayout layout = ECGGraphLayout(series);
    height = layout.Height;
    width = layout.Width;
    // Leaves the stream at position 4; the first group test checks that it is back at 0 when
    // handed over.
    stream.Write("JPEG", 4);
  }

 private:
  std::vector<std::string>* FCaptions;
};

class OBXCDTest : public OBXRowsTest {
 protected:
  void SetUp() override {
    OBXRowsTest::SetUp();
    // The factory captures this fixture and passes the address of Captions, so it must not outlive
    // the test; TearDown clears it before the base fixture is torn down.
    SetSeriesGrapherFactory(
        [this]() -> TRef<ISeriesGrapher> { return MakeRef<TRecordingGrapher>(&Captions); });
    Params->GetOBXProperties()->SetFirstInGroup(true);
  }
  void TearDown() override {
    SetSeriesGrapherFactory(nullptr);
    OBXRowsTest::TearDown();
  }
  // Renders the OBX at `position` of `observations` through the renderer table.
  TRef<IHtmlOBXLine> Render(const std::string& observations, std::int32_t& position) {
    TRef<IOBXSequence> sequence = Group(observations);
    // The index on the sequence chooses the OBX whose value type picks the renderer. RenderHTML
    // gets the same number and changes it to the index of the group's last OBX.
    sequence->SetOBXIndex(position);
    TRef<IHtmlOBXLine> line =
        CreateOBXLineRendererForKey(sequence->GetOBX()->GetValue_Type(), sequence);
    line->RenderHTML(&Table, Params, position, nullptr);
    // Returned so that a test can still collect the pictures with AddImages.
    return line;
  }

  TXMLNode Table{"table"};
  std::vector<std::string> Captions;
};

// Joins the copies with the component separator: Samples(3, "7") gives 7^7^7, and a count of zero
// gives an empty text.
std::string Samples(int count, const std::string& sample) {
  std::string text;
  for (int index = 0; index < count; ++index) text += (index ? "^" : "") + sample;
  return text;
}

TEST(ECGGraphLayoutTest, SizeTimeAxisAndValues) {
  struct Case {
    const char* name;
    std::vector<std::string> series;
    std::int32_t width;
    std::size_t points;
    double lastSeconds;
    double lastMicrovolts;
  };
  std::vector<std::string> thousand(1000, "512");
  // Readable samples lie 0.002 s apart and count 2.441 microvolts a unit: the last of 1000 is at
  // 999 * 0.002 = 1.998 s with 512 * 2.441 = 1249.792. In the second case the empty text and x
  // take no time slot, so -2 is the second point, at 0.002 s with -4.882.
  const Case cases[] = {
      {"1000 samples", thousand, 260, 1000, 1.998, 1249.792},
      {"empty and bad samples count for the width only", {"1", "", "x", "-2"}, 60, 2, 0.002,
       -4.882},
      {"no samples", {}, 60, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TECGGraphLayout layout = ECGGraphLayout(c.series);
    EXPECT_EQ(layout.Width, c.width);
    EXPECT_EQ(layout.Height, 250);
    ASSERT_EQ(layout.Points.size(), c.points);
    // front and back must not be called on an empty vector.
    if (c.points == 0) continue;
    EXPECT_DOUBLE_EQ(layout.Points.front().Seconds, 0);
    EXPECT_NEAR(layout.Points.back().Seconds, c.lastSeconds, 1e-9);
    EXPECT_NEAR(layout.Points.back().Microvolts, c.lastMicrovolts, 1e-9);
  }
}

// Two rows with another sub-ID put the CD row of the group at index 2, so positions and picture
// names are checked against the whole sequence and not against the group.
const char* const kFillers = "OBX|1|ST|A^First|0|x\rOBX|2|ST|B^Second|0|y\r";

TEST_F(OBXCDTest, GroupGivesTitlePictureAndSaveRows) {
  std::int32_t position = 2;
  TRef<IHtmlOBXLine> line =
      Render(std::string(kFillers) + "OBX|3|CD|ECG^Lead I|1|1^Lead I\r"
                                     "OBX|4|TS|T^Taken|1|20260101\r"
                                     "OBX|5|NA|W^Wave|1|1^2^3\r"
                                     "OBX|6|CE|TT^Title|1|^Rhythm <strip>\r"
                                     "OBX|7|NA|W^Wave|1B|9\r",
             position);
  // Index 5 is the CE row, the last one with sub-ID 1; the NA row with 1B is outside. The CE row
  // comes after the wave and still supplies the title, so the group is read to its end before the
  // graph is drawn.
  EXPECT_EQ(position, 5);
  EXPECT_EQ(Captions, (std::vector<std::string>{"Rhythm <strip>:3"}));
  const std::string label =
      "<tr class=\"SUBID1\"><tr valign=\"top\"><a href=\"hint=CODE:ECG\" class=\"hint\">Lead I</a>"
      "</tr>";
  EXPECT_EQ(Table.innerHTML(),
            label + "<td>Rhythm &lt;strip&gt;</td></tr>" + label +
                "<td align=\"left\"><img src=\"OBX-5.jpeg\" width=\"60\" height=\"250\" />"
                "Rhythm &lt;strip&gt;</td></tr>" +
                label +
                "<td align=\"left\"><a href=\"action=SAVE_STREAM-OBX-5.jpeg|Lead I.JPEG\" "
                "class=\"Action\">Save As<img width=\"32\" height=\"32\" border=\"0\" "
                "src=\"Save_As.gif\" /></a></td></tr>");
  TStringList images;
  line->AddImages(&images);
  ASSERT_EQ(images.Count(), 1);
  EXPECT_EQ(images[0], "OBX-5.jpeg");
  // The test takes over the stream listed by AddImages and frees it. A second call with the same
  // list adds nothing.
  std::unique_ptr<TStream> stream(static_cast<TStream*>(images.Objects(0)));
  EXPECT_EQ(stream->Size(), 4);
  EXPECT_EQ(stream->Position(), 0);
  line->AddImages(&images);
  EXPECT_EQ(images.Count(), 1);
}

TEST_F(OBXCDTest, GroupVariants) {
  struct Case {
    const char* name;
    const char* group;
    bool showSaveAsLink;
    const char* caption;
    std::int32_t endPosition;
    const char* saveHref;
  };
  // Of two NA rows the later is drawn, with 4 samples and not 2 or 6. Sub-IDs are compared with
  // their case, so 1A ends the group 1a at index 1. In the third case the title reads a/b|c; the
  // file name drops the slash and the bar, and in the link a bar parts the stream name from the
  // file name.
  const Case cases[] = {
      {"second NA drawn, default title", "OBX|1|CD|E^Lead|1|1\rOBX|2|NA|W|1|1^2\r"
       "OBX|3|NA|W|1|1^2^3^4\r", true, "Graph data:4", 2,
       "action=SAVE_STREAM-OBX-2.jpeg|Lead.JPEG"},
      {"sub-ID differing in case ends the group", "OBX|1|CD|E^Lead|1a|1\rOBX|2|NA|W|1a|1^2\r"
       "OBX|3|NA|W|1A|1^2^3\r", true, "Graph data:2", 1, "action=SAVE_STREAM-OBX-1.jpeg|Lead.JPEG"},
      {"identifier without text names the file by the title",
       "OBX|1|CD|E|1|1\rOBX|2|CE|T|1|^a/b\\F\\c\rOBX|3|NA|W|1|1^2\r", true, "a/b|c:2", 2,
       "action=SAVE_STREAM-OBX-2.jpeg|abc.JPEG"},
      {"no save link", "OBX|1|CD|E^Lead|1|1\rOBX|2|NA|W|1|1^2\r", false, "Graph data:2", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Captions.clear();
    // Table belongs to the fixture and would otherwise keep the rows of the earlier cases.
    Table.Nodes()->Clear();
    Params->SetShowSaveAsLink(c.showSaveAsLink);
    std::int32_t position = 0;
    Render(c.group, position);
    EXPECT_EQ(position, c.endPosition);
    EXPECT_EQ(Captions, (std::vector<std::string>{c.caption}));
    ASSERT_EQ(Table.NodeCount(), 3);
    TXMLNode* saveRow = Table.Nodes()->Items(2);
    // An empty saveHref marks the case without a link: the save row is still written, but holds
    // just its label.
    if (*c.saveHref == 0) {
      EXPECT_EQ(saveRow->NodeCount(), 1);
      continue;
    }
    EXPECT_EQ(saveRow->FindNode("td")->FindNode("a")->GetAttributeByName("href"), c.saveHref);
  }
}

TEST_F(OBXCDTest, WithoutGrapherTheRowsHaveNoPicture) {
  // Undoes the factory set by SetUp. The three rows stay, without the picture element and without
  // a stream to list.
  SetSeriesGrapherFactory(nullptr);
  std::int32_t position = 0;
  TRef<IHtmlOBXLine> line = Render("OBX|1|CD|E^Lead|1|1\rOBX|2|NA|W|1|1^2\r", position);
  ASSERT_EQ(Table.NodeCount(), 3);
  EXPECT_EQ(Table.Nodes()->Items(1)->innerHTML().find("<img"), std::string::npos);
  EXPECT_NE(Table.Nodes()->Items(2)->innerHTML().find("Save As"), std::string::npos);
  TStringList images;
  line->AddImages(&images);
  EXPECT_EQ(images.Count(), 0);
}

TEST_F(OBXCDTest, AListHoldingTheNameGetsNothing) {
  std::int32_t position = 0;
  TRef<IHtmlOBXLine> line = Render("OBX|1|CD|E^Lead|1|1\rOBX|2|NA|W|1|1^2\r", position);
  TStringList images;
  // The group ends at index 1, so this is the very name its picture would get.
  images.Add("OBX-1.jpeg");
  line->AddImages(&images);
  EXPECT_EQ(images.Count(), 1);
}

TEST_F(OBXCDTest, HugeChannelsAreCutWithANote) {
  std::int32_t position = 0;
  // One sample above the limit: the grapher gets exactly 100000, and the note is the third of four
  // rows.
  Render("OBX|1|CD|E^Lead|1|1\rOBX|2|NA|W|1|" + Samples(100001, "7") + "\r", position);
  EXPECT_EQ(Captions, (std::vector<std::string>{"Graph data:100000"}));
  ASSERT_EQ(Table.NodeCount(), 4);
  EXPECT_EQ(Table.Nodes()->Items(2)->innerHTML(),
            "<td>Only the first 100000 of 100001 samples are drawn</td>");
}

TEST_F(OBXCDTest, AGroupWithoutSamplesRaises) {
  // The group has a title but no NA row, so rendering raises instead of giving an empty picture.
  std::int32_t position = 0;
  ExpectRaises<EAssertionFailed>(
      [&] { Render("OBX|1|CD|E^Lead|1|1\rOBX|2|CE|T|1|^t\r", position); }, "No graph data");
}

}  // namespace
}  // namespace halyard
