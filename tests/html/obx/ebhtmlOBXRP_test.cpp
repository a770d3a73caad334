/*
 * Renders single OBX segments of value type RP and compares the rows they give: web links, file
 * pointers, remote images, references to other results, and a placeholder for the rest. A test
 * sets flags on Params, then calls Rows, which builds a one-segment group, has a renderer chosen
 * for its value type and keeps that renderer in Line. Assertions made after Rows, such as those on
 * the image source or AddImages, therefore speak of the latest rendered segment. Params outlives a
 * call to Rows, so flags set for one render still hold for the next unless they are set again.
 */
#include "html/obx/ebhtmlOBXRP.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "XML/XMLLite.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "html/OBXRowsTestSupport.h"
#include "html/obx/ebhtmlOBXValues.h"

namespace halyard {
namespace {

class OBXRPTest : public OBXRowsTest {
 protected:
  void SetUp() override {
    OBXRowsTest::SetUp();
    FrameworkConfig()->HTMLConfig()->SetHighLightSUBID(false);
  }
  // Takes one segment without its terminator, since the carriage return is added here. The result
  // is the inner markup of a detached table, so an entry that adds no row gives an empty string.
  std::string Rows(const std::string& obx) {
    TRef<IOBXSequence> sequence = Group(obx + "\r");
    // The index has to be set before GetOBX is read, because the value type of that segment
    // decides which renderer is created.
    sequence->SetOBXIndex(0);
    Line = CreateOBXLineRenderer(sequence->GetOBX()->GetValue_Type(), sequence);
    TXMLNode table("table");
    std::int32_t obxIndex = 0;
    Line->RenderHTML(&table, Params, obxIndex, nullptr);
    return table.innerHTML();
  }

  TRef<IHtmlOBXLine> Line;
};

const char* const kSecureLink =
    "OBX|1|rp|DOC^Discharge letter||letter.pdf^&https://lab.example/&URI^AP^PDF";
const char* const kPlainLink =
    "OBX|1|RP|DOC^Discharge letter||letter.pdf^&http://lab.example/&URI^AP^PDF";

TEST_F(OBXRPTest, WebAddresses) {
  struct Case {
    const char* name;
    const char* obx;
    bool allowInsecure;
    const char* row;
  };
  // The file pointer has no observation name, so its path becomes the link text. In the action the
  // path is form-encoded: the colon turns into %3A, each slash into %2F and the space into a plus
  // sign, while the visible text keeps them.
  const Case cases[] = {
      {"secure link", kSecureLink, false,
       "<tr><td colspan=\"1\">Referenced Document</td><td colspan=\"3\" align=\"left\">&nbsp; "
       "&nbsp;<a href=\"https://lab.example/letter.pdf\" class=\"Action\">Discharge letter</a>"
       "</td><td align=\"left\" /></tr>"},
      {"plain link refused", kPlainLink, false,
       "<tr><td colspan=\"6\" align=\"left\"><b>Discharge letter {This hyperlink has been "
       "removed for privacy and safety because the sender did not send a secure hyperlink "
       "(https://)}</b></td></tr>"},
      {"plain link allowed", kPlainLink, true,
       "<tr><td colspan=\"1\">Referenced Document</td><td colspan=\"3\" align=\"left\">&nbsp; "
       "&nbsp;<a href=\"http://lab.example/letter.pdf\" class=\"Action\">Discharge letter</a>"
       "</td><td align=\"left\" /></tr>"},
      {"file pointer asks for the warning", "OBX|1|RP|F^||/srv/a b.doc^file^AP^DOC", false,
       "<tr><td colspan=\"4\" align=\"left\">&nbsp; &nbsp;<a href=\"action=BLOCK_FILE_SHELL_"
       "WARNING&amp;FILENAME=file%3A%2F%2F%2Fsrv%2Fa+b.doc\" class=\"Action\">"
       "file:///srv/a b.doc</a></td></tr>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Params->SetAllowInsecureRP_URI_Links(c.allowInsecure);
    EXPECT_EQ(Rows(c.obx), c.row);
  }
}

TEST_F(OBXRPTest, AdditionalLinksHeaderAndInlineViewerOnce) {
  Params->SetForTxTextControl(true);
  Params->SetForBestPractice(true);
  // Both calls render the same segment with the same Params, so their order is what is tested: the
  // heading and the inline viewer belong to the first row, and the second falls back to an
  // ordinary link that opens in a new window.
  const std::string first = Rows(kSecureLink);
  const std::string second = Rows(kSecureLink);
  EXPECT_NE(first.find("Additional Links"), std::string::npos);
  EXPECT_NE(first.find("<A HREF=\"https://lab.example/letter.pdf\">VIEWINLINE</A>"),
            std::string::npos);
  EXPECT_EQ(second.find("Additional Links"), std::string::npos);
  EXPECT_EQ(second.find("VIEWINLINE"), std::string::npos);
  EXPECT_NE(second.find("href=\"https://lab.example/letter.pdf\" target=\"_blank\""),
            std::string::npos);
}

const char* const kImage = "OBX|3|RP|IMG^X-ray||img1^PACS^IM^JPEG";

TEST_F(OBXRPTest, RemoteImages) {
  struct Case {
    const char* name;
    bool forWeb;
    bool forPrinter;
    const char* srcStart;
    const char* imageName;
    bool caption;
    bool saveLink;
  };
  const Case cases[] = {
      {"viewer", false, false, "hl7://", "hl7://", true, true},
      {"web", true, false, "/rest/online/RPimage?src=", "RP\\", true, true},
      {"printer", false, true, "hl7://", "hl7://", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Params->SetForWeb(c.forWeb);
    Params->SetForPrinter(c.forPrinter);
    // The slash is dropped from the suggested file name. With set ID 3 and subtype JPEG the name
    // becomes SmithJohn_3.JPEG.
    Params->SetPatient_Filename("Smith/John");
    const std::string rows = Rows(kImage);
    auto* rp = dynamic_cast<TebhtmlOBXRP*>(Line.get());
    ASSERT_NE(rp, nullptr);
    EXPECT_EQ(rp->SRCValue().rfind(c.srcStart, 0), 0u) << rp->SRCValue();
    EXPECT_NE(rows.find("<img src=\"" + rp->SRCValue() + "\""), std::string::npos);
    EXPECT_EQ(rows.find("Remote Data (IM : JPEG : PACS)") != std::string::npos, c.caption);
    EXPECT_EQ(rows.find("action=SAVE_RP_STREAM-" + rp->SRCValue() + "|SmithJohn_3.JPEG") !=
                  std::string::npos,
              c.saveLink)
        << rows;
    TStringList images;
    Line->AddImages(&images);
    ASSERT_EQ(images.Count(), 1);
    EXPECT_EQ(images[0].rfind(c.imageName, 0), 0u) << images[0];
    // The list hands out a bare pointer, and this owner frees the stream at the end of each pass.
    std::unique_ptr<TStream> stream(static_cast<TStream*>(images.Objects(0)));
    EXPECT_GT(stream->Size(), 0);
    // Adding the images a second time to the same list must not create a duplicate entry.
    Line->AddImages(&images);
    EXPECT_EQ(images.Count(), 1);
  }
}

TEST_F(OBXRPTest, ReferencedResultsAndPlaceholders) {
  const std::string result =
      "OBX|1|RP|REF^Earlier result||R123^Observation Result&HL7ORU&L^AP";
  EXPECT_NE(Rows(result).find("<a href=\"action=RETRIEVE_RESULT&amp;EI=R123&amp;NamespaceID="),
            std::string::npos)
      << Rows(result);
  EXPECT_EQ(Rows("OBX|1|RP|ARCHETYPE^Earlier result^L||R123^Observation Result&HL7ORU&L^AP"),
            "")
      << "an archetype entry adds no row";
  EXPECT_EQ(Rows("OBX|1|RP|X^Other||p^APP^AU^WAV"),
            "<tr><td colspan=\"5\"><panel name=\"RP:AU:WAV\" src=\"\" align=\"left\" "
            "alt=\"This is a RP value type that cannot be displayed\" height=\"20\" /></td></tr>");
}

TEST(IsHTTPSLinkTest, FirstEightCharacters) {
  struct Case {
    const char* link;
    bool secure;
  };
  // The check ignores case but not position or length: "https:/" is one character short of the
  // prefix, and a leading space moves the prefix out of place.
  const Case cases[] = {{"https://a", true}, {"HTTPS://A", true}, {"https:/", false},
                        {"http://a", false}, {" https://a", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(IsHTTPSLink(c.link), c.secure);
  }
}

}  // namespace
}  // namespace halyard
