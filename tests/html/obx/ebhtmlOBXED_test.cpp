/*
 * Checks how an ED observation, whose value carries encoded data with a type and a subtype, is
 * turned into table rows: panels for RTF, PDF and XFDF, images, text, CDA pages or, where none of
 * these can be shown, a binary data row. Rows builds one OBX, renders it and keeps the line, so it
 * has to run before ED or Line is used. For RTF and PDF the reference in the rows comes from the
 * MD5 digest of the Base64 text, and the data is found again under it. EncapsulatedImageSize is
 * tested on its own with handmade headers.
 */
#include "html/obx/ebhtmlOBXED.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "html/CDATestSupport.h"
#include "html/InjectorTestSupport.h"
#include "html/OBXRowsTestSupport.h"
#include "XML/XMLLite.h"
#include "core/ebRegistrar.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "html/seams/PDFDocumentStoreIntf.h"
#include "html/seams/RTFMeasurementIntf.h"
#include "html/cda/UCDAPackage.h"
#include "html/UUserMessages.h"
#include "html/seams/XFDFManagerIntf.h"
#include "html/obx/ebhtmlOBXValues.h"
#include "support/ScopedFolder.h"
#include "util/ebBase64.h"
#include "util/ebMD5.h"
#include "util/ebString.h"

namespace halyard {
namespace {

// Gives fixed answers. The brackets in the PDF name show where it is escaped or rewritten, and
// denying an associated PDF puts _MISSING_ into the panel source.
class TFakeXFDFManager : public TebInterfacedObject, public virtual IXFDFManager {
 public:
  std::string PDFLocation() override { return "/forms"; }
  std::string XFDFKey() override { return "XK1"; }
  std::string PDFFileName() override { return "form<1>.pdf"; }
  std::string MergedPDFFileName() override { return "merged.pdf"; }
  void LoadXFDF(const std::string& name, TStream& stream) override {
    // Reads from the current position and not from the start, so a stream handed over at its end
    // would be recorded as empty text.
    std::string text(static_cast<std::size_t>(stream.Size() - stream.Position()), '\0');
    if (!text.empty()) stream.ReadBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    Loaded = name + "=" + text;
  }
  bool HasAssociatedPDF() override { return false; }
  // Static because the manager is created from its registered class name and the test does not
  // hold the object.
  static inline std::string Loaded;
};

// Builds the five ED components source, type, subtype, encoding and data. EDValue("FT", "", "a")
// gives ^FT^^Base64^YQ==.
std::string EDValue(const std::string& type, const std::string& subType,
                    const std::string& data, const std::string& source = "") {
  return source + "^" + type + "^" + subType + "^Base64^" + Base64EncodeAnsi(data);
}

// A PNG header of the given size: signature and IHDR.
std::string PNGHeader(std::uint32_t width, std::uint32_t height) {
  // The length is given because the text holds zero bytes, at which a plain C string would end: 8
  // bytes of signature, 4 of chunk length and 4 of chunk name make 16.
  std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (std::uint32_t value : {width, height}) {
    // PNG stores numbers with the high byte first: 1200 becomes 00 00 04 B0. No pixel data
    // follows, so the size is all a reader can learn from these bytes.
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift & 0xFF);
  }
  return bytes + std::string("\x08\x06\0\0\0", 5);
}

class OBXEDTest : public OBXRowsTest {
 protected:
  void SetUp() override {
    OBXRowsTest::SetUp();
    FrameworkConfig()->HTMLConfig()->SetHighLightSUBID(false);
    // With this measurement the height of an RTF panel equals the length of the RTF, which the
    // first test relies on.
    TLengthRTFMeasurement::Install();
    SetPDFDocumentStore(Store);
    // The slash is there to be dropped: the file names in the links begin with SmithJohn.
    Params->SetPatient_Filename("Smith/John");
    Params->SetTemporaryDirectory(Temp.Path());
  }
  void TearDown() override {
    // The store was set outside the fixture, so it is withdrawn before the fixture goes.
    SetPDFDocumentStore(nullptr);
    OBXRowsTest::TearDown();
  }
  // The rows of one ED observation with set ID 4 and identifier `identifier`.
  std::string Rows(const std::string& value, const std::string& identifier = "DOC^Letter^L") {
    TRef<IOBXSequence> sequence = Group("OBX|4|ED|" + identifier + "||" + value + "\r");
    sequence->SetOBXIndex(0);
    // Kept in the fixture, in place of the line of an earlier call, because SRCValue and AddImages
    // are asked after the rows have been returned.
    Line = CreateOBXLineRenderer("ED", sequence);
    TXMLNode table("table");
    std::int32_t obxIndex = 0;
    Line->RenderHTML(&table, Params, obxIndex, nullptr);
    return table.innerHTML();
  }
  // Needs an earlier call of Rows, without which Line is empty. The cast to a reference throws if
  // the renderer for ED is of another class.
  TebhtmlOBXED& ED() { return dynamic_cast<TebhtmlOBXED&>(*Line); }

  TRef<IHtmlOBXLine> Line;
  TRef<TMemoryPDFDocumentStore> Store = MakeRef<TMemoryPDFDocumentStore>();
  ScopedFolder Temp{"ed-temp"};
};

const std::string kRTF = "{\\rtf1 Letter}";

TEST_F(OBXEDTest, RTFPanelWithItsLinks) {
  // Set before rendering, for the OPEN_WITH_WP link expected further down.
  FrameworkConfig()->HTMLConfig()->SetAllowOpenWithExternalRTFEditor(true);
  const std::string rows = Rows(EDValue("TEXT", "RTF", kRTF));
  // Taken over the Base64 text and not over the decoded RTF. The same digest names the panel
  // source, the links and the listed stream.
  const std::string digest = MD5HexOfString(Base64EncodeAnsi(kRTF));
  EXPECT_EQ(ED().SRCValue(), digest);
  EXPECT_NE(rows.find("<tr><td colspan=\"6\"><panel name=\"wptools\" src=\"" + digest +
                      "\" align=\"left\" alt=\"This is a RTF display Panel\" height=\"" +
                      std::to_string(kRTF.size()) +
                      "\" width=\"700\" border=\"0\" hspace=\"0\" /></td></tr>"),
            std::string::npos)
      << rows;
  EXPECT_NE(rows.find("href=\"action=SAVE_STREAM-" + digest +
                      "|SmithJohn_4.rtf\" class=\"action\""),
            std::string::npos)
      << rows;
  EXPECT_NE(rows.find("action=OPEN_WITH_WP-" + digest + "|SmithJohn_4.rtf"), std::string::npos);
  TStringList images;
  Line->AddImages(&images);
  ASSERT_EQ(images.Count(), 1);
  EXPECT_EQ(images[0], digest);
  // The streams put into the list pass to the caller, so the test frees this one.
  std::unique_ptr<TMemoryStream> stream(
      dynamic_cast<TMemoryStream*>(static_cast<TStream*>(images.Objects(0))));
  EXPECT_EQ(StreamText(*stream), kRTF);
}

TEST_F(OBXEDTest, RTFThatCannotBeLaidOutIsBinaryData) {
  struct Case {
    const char* name;
    bool measurement;
    std::string rtf;
  };
  // In the first case the measurement refuses the text, in the second there is no measurement at
  // all. The second must stay last, as the loop does not put the factory back.
  const Case cases[] = {{"refused", true, "plain words"}, {"no measurement", false, kRTF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.measurement) SetRTFMeasurementFactory(nullptr);
    const std::string rows = Rows(EDValue("TEXT", "RTF", c.rtf));
    EXPECT_EQ(rows.find("panel"), std::string::npos) << rows;
    EXPECT_NE(rows.find("Binary Data (TEXT : RTF : Base64 : )"), std::string::npos) << rows;
    // The quote straight after SmithJohn_4 shows that a file saved from the binary row gets no
    // .rtf ending.
    EXPECT_NE(rows.find("action=SAVE_STREAM-" + ED().SRCValue() + "|SmithJohn_4\""),
              std::string::npos)
        << rows;
  }
}

TEST_F(OBXEDTest, PDFPanelFromTheStore) {
  // A PDF panel takes the full viewer height, unlike the panels of embedded documents, which are
  // 28 lower.
  UserMessages()->SetViewerHeight(600);
  for (bool extraLinks : {true, false}) {
    SCOPED_TRACE(extraLinks);
    Params->SetShowExtraLinks(extraLinks);
    const std::string rows = Rows(EDValue("AP", "PDF", "%PDF-1.4"));
    // The rows carry just this reference, the digest with .pdf added. It is the key under which
    // the store returns the decoded document.
    const std::string reference = ED().SRCValue();
    std::vector<std::uint8_t> document;
    ASSERT_TRUE(Store->FindDocument(reference, document));
    EXPECT_EQ(std::string(document.begin(), document.end()), "%PDF-1.4");
    EXPECT_EQ(reference, MD5HexOfString(Base64EncodeAnsi("%PDF-1.4")) + ".pdf");
    const std::size_t panel = rows.find("<panel name=\"pdfview\" src=\"" + reference +
                                        "\" align=\"left\" alt=\"This is a PDF display Panel\" "
                                        "height=\"600\" width=\"100%\" border=\"0\" "
                                        "hspace=\"0\" />");
    ASSERT_NE(panel, std::string::npos) << rows;
    const std::size_t heading = rows.find("<b>PDF Document</b>");
    // Without extra links the heading is left out while the panel stays.
    EXPECT_EQ(heading != std::string::npos, extraLinks) << rows;
    if (extraLinks) {
      EXPECT_LT(heading, panel);
      EXPECT_NE(rows.find("action=SAVE_STREAM-" + reference + "|SmithJohn_4.pdf"),
                std::string::npos);
    }
  }
}

TEST_F(OBXEDTest, XFDFOnlyThroughARegisteredManager) {
  const std::string value = EDValue("AP", "XFDF", "<xfdf/>");
  // With no manager registered the value falls back to a binary data row.
  EXPECT_NE(Rows(value).find("Binary Data (AP : XFDF : Base64 : )"), std::string::npos);

  // Takes two steps: the class is made creatable under a name, then that name is registered for
  // the interface.
  RegisterCreatableObject<TFakeXFDFManager>("TFakeXFDFManager");
  halyard::Registrar().RegisterObject(kXFDFManagerInterface, "TFakeXFDFManager", "ANY",
                             TBaseClass::bcebObject);
  const std::string rows = Rows(value);
  // Taken out right after rendering and before the checks, so that later tests do not find the
  // fake.
  halyard::Registrar().UnRegisterObject(kXFDFManagerInterface, "TFakeXFDFManager", "ANY",
                               TBaseClass::bcebObject);
  // The manager gets the decoded XFDF under the digest of its Base64 text. From then on the rows
  // refer to it by the manager's own key, XK1.
  EXPECT_EQ(TFakeXFDFManager::Loaded, MD5HexOfString(Base64EncodeAnsi("<xfdf/>")) + "=<xfdf/>");
  EXPECT_EQ(ED().SRCValue(), "XK1");
  EXPECT_NE(rows.find("<b>XFDF File</b>&nbsp;&nbsp;&nbsp;Associated PDF: <i>form&lt;1&gt;.pdf</i>"),
            std::string::npos)
      << rows;
  // In the save name the pointed brackets become square ones and .pdf becomes .xfdf; in the
  // heading and the panel source the PDF name is escaped instead.
  EXPECT_NE(rows.find("href=\"action=SAVE_XFDF-XK1|form[1].xfdf\""), std::string::npos) << rows;
  EXPECT_NE(rows.find("src=\"form&lt;1&gt;.pdf|_MISSING_\""), std::string::npos) << rows;
}

TEST_F(OBXEDTest, SignatureBlock) {
  for (bool forWeb : {false, true}) {
    SCOPED_TRACE(forWeb);
    Params->SetForWeb(forWeb);
    // The source AUSHICPKI is what sets this value apart from the FT value in TextKinds, which is
    // shown as free text.
    const std::string rows = Rows(EDValue("FT", "", "Signed by Dr <A>", "AUSHICPKI"));
    // Web output takes the logo from a resource path, other output by its bare name.
    const std::string logo = forWeb ? "resources/images/pki_logo.gif" : "pki_logo.gif";
    EXPECT_NE(rows.find("<td align=\"center\"><img src=\"" + logo +
                        "\"><br />Signed by Dr &lt;A&gt;</img></td>"),
              std::string::npos)
        << rows;
  }
}

TEST_F(OBXEDTest, TextKinds) {
  struct Case {
    const char* name;
    std::string value;
    const char* present;
    const char* absent;
  };
  // An octet stream is judged by its content: text that is no HL7 message is shown as free text.
  // The value of subtype HL7 is offered for saving and its text is not shown.
  const Case cases[] = {
      {"free text escaped", EDValue("FT", "", "a < b"),
       "<td colspan=\"6\" class=\"freeText\">a &lt; b</td>", nullptr},
      {"HTML cleaned", EDValue("TEXT", "HTML", "<p>Hi<script>x()</script></p>"), "<p>Hi</p>",
       "script"},
      {"octet stream that is no message", EDValue("TEXT", "Octet-stream", "plain"),
       "class=\"freeText\">plain</td>", nullptr},
      {"HL7 message offered to save", EDValue("TEXT", "HL7", "MSH|^~\\&|A"),
       "action=SAVE_STREAM-", "freeText"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string rows = Rows(c.value);
    EXPECT_NE(rows.find(c.present), std::string::npos) << rows;
    // Null means that the case has nothing to rule out, and find must not be given a null pointer.
    if (c.absent) {
      EXPECT_EQ(rows.find(c.absent), std::string::npos) << rows;
    }
  }
}

// The last segment is ended too, so two results can be joined and the next MSH starts a new
// message. The zip is Base64 inside this message, and the test encodes the whole message once more
// as the value of the outer OBX.
std::string DocumentMessage(const std::string& controlID, const std::string& zip) {
  return "MSH|^~\\&|A|B|C|D|20260101||MDM^T02|" + controlID + "|P|2.3.1\rTXA|1|CN\r"
         "OBX|1|ED|CDA^Document^L||^application^zip^Base64^" + Base64EncodeAnsi(zip) + "\r";
}

TEST_F(OBXEDTest, EmbeddedDocumentMessagesBecomePanels) {
  TMemoryStream zipStream;
  TCDAPackage::CreatePackageRoot(SmallCDADocument())->Generate(nullptr, zipStream);
  const std::string zip = StreamText(zipStream);
  const std::string result =
      "MSH|^~\\&|A|B|C|D|20260101||ORU^R01|3|P|2.3.1\rPID|1\rOBR|1\r";
  struct Case {
    const char* name;
    std::string messages;
    int panels;
    bool freeText;
  };
  // Each document message becomes a panel. A result message beside it is shown as free text, so
  // the second case has one of each.
  const Case cases[] = {
      {"two documents", DocumentMessage("1", zip) + DocumentMessage("2", zip), 2, false},
      {"a document, then a result", DocumentMessage("1", zip) + result, 1, true},
  };
  UserMessages()->SetViewerHeight(500);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the pages of the earlier case, so that the files found belong to this one. The folder
    // must be there again before the renderer writes to it.
    std::filesystem::remove_all(Temp.Path());
    std::filesystem::create_directories(Temp.Path());
    const std::string rows = Rows(EDValue("TEXT", "Octet-stream", c.messages));
    std::vector<std::string> sources;
    // The table put around the rows gives the parser a single root element.
    ForEachElement("<table>" + rows + "</table>", [&](TXMLNode& node) {
      if (node.LocalName() != "panel") return;
      EXPECT_EQ(node.GetAttributeByName("name"), "htmlfull");
      // The viewer height of 500 less 28.
      EXPECT_EQ(node.GetAttributeByName("height"), "472");
      sources.push_back(node.GetAttributeByName("src"));
    });
    ASSERT_EQ(static_cast<int>(sources.size()), c.panels) << rows;
    for (const std::string& source : sources) {
      // The panel names its file without a folder; it is looked up in Temp, which SetUp gave to
      // Params as the temporary directory.
      EXPECT_EQ(source.find('/'), std::string::npos);
      const std::string page = LoadFileToString(Temp.File(source));
      EXPECT_NE(page.find("Discharge summary"), std::string::npos) << page;
    }
    EXPECT_EQ(rows.find("freeText") != std::string::npos, c.freeText) << rows;
  }
}

TEST_F(OBXEDTest, CDADocumentInItsOwnCell) {
  TMemoryStream zip;
  TCDAPackage::CreatePackageRoot(SmallCDADocument())->Generate(nullptr, zip);
  // Sent directly and not inside a message, the document is written into the rows themselves, in a
  // cell of its own, instead of into a panel's file.
  const std::string rows = Rows(EDValue("AP", "x-hl7-cda-xdm-zip", StreamText(zip)));
  int cells = 0;
  ForEachElement("<table>" + rows + "</table>", [&](TXMLNode& node) {
    if (node.LocalName() == "td" && node.GetAttributeByName("class") == "cdaHTML") ++cells;
  });
  EXPECT_EQ(cells, 1) << rows;
  EXPECT_NE(rows.find("Discharge summary"), std::string::npos) << rows;
}

TEST_F(OBXEDTest, ImageSourcesAndWidths) {
  const std::string wide = EDValue("IM", "PNG", PNGHeader(1200, 300));
  const std::string narrow = EDValue("IM", "PNG", PNGHeader(400, 300));
  struct Case {
    const char* name;
    std::string value;
    bool embed;
    bool aus;
    bool extraLinks;
    // The beginning of the image source, without a closing quote because embedded data runs on. An
    // empty text stands for the line's own SRCValue.
    const char* srcStart;
    const char* width;
    bool saveLink;
  };
  const Case cases[] = {
      {"listed by digest", wide, false, false, true, "", "850", true},
      {"narrow image keeps its width", narrow, false, false, true, "", "400", true},
      {"percentage without extra links", wide, false, false, false, "", "50%", false},
      {"embedded", wide, true, false, true, "data:image/png;base64,iVBOR", "850", true},
      {"display segment link", wide, false, true, true, "hl7v2://OBX.4", "850", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Params is shared by the loop, so all three settings are written for each case and none
    // carries over.
    Params->SetEmbedImgSrcData(c.embed);
    Params->SetForAUSPDIDisplaySegment(c.aus);
    Params->SetShowExtraLinks(c.extraLinks);
    const std::string rows = Rows(c.value);
    const std::string src = *c.srcStart ? std::string(c.srcStart) : ED().SRCValue();
    EXPECT_NE(rows.find("<img src=\"" + src), std::string::npos) << rows;
    EXPECT_NE(rows.find("width=\"" + std::string(c.width) + "\" alt=\"Binary Data (IM : PNG : "
                        "Base64 : )\""),
              std::string::npos)
        << rows;
    EXPECT_EQ(rows.find("|SmithJohn_4.PNG\"") != std::string::npos, c.saveLink) << rows;
    TStringList images;
    Line->AddImages(&images);
    // The decoded image is listed in each case, even where the source is embedded data or a link.
    ASSERT_EQ(images.Count(), 1);
    std::unique_ptr<TMemoryStream> stream(
      dynamic_cast<TMemoryStream*>(static_cast<TStream*>(images.Objects(0))));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(StreamText(*stream).substr(0, 4), "\x89PNG");
  }
}

TEST_F(OBXEDTest, ImagesWithoutADecoderAndDamagedDataAreBinaryRows) {
  struct Case {
    const char* name;
    std::string value;
    const char* caption;
    bool saveLink;
  };
  // DICOM and EMF data can be decoded but not displayed, so they can still be saved. The last two
  // cannot be decoded: @ is no Base64 character and G is no hex digit.
  const Case cases[] = {
      {"DICOM", EDValue("IM", "DICOM", "DICM"), "Binary Data (IM : DICOM : Base64 : )", true},
      {"EMF", EDValue("IM", "EMF", "\x01\0\0\0"), "Binary Data (IM : EMF : Base64 : )", true},
      {"damaged Base64", "^IM^PNG^Base64^@@@@", kInvalidEncapsulatedData, false},
      {"damaged hex", "^AP^Octet-stream^Hex^4G", kInvalidEncapsulatedData, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string rows = Rows(c.value);
    // The save icon is an image element too but has no alt text, so a search for alt finds just a
    // displayed picture.
    EXPECT_EQ(rows.find(" alt=\""), std::string::npos) << rows;
    EXPECT_NE(rows.find(std::string("<td colspan=\"2\" align=\"left\">") + c.caption + "</td>"),
              std::string::npos)
        << rows;
    EXPECT_EQ(rows.find("action=SAVE_STREAM-") != std::string::npos, c.saveLink) << rows;
    TStringList images;
    Line->AddImages(&images);
    ASSERT_EQ(images.Count(), 1);
    std::unique_ptr<TMemoryStream> stream(
      dynamic_cast<TMemoryStream*>(static_cast<TStream*>(images.Objects(0))));
    // Damaged data still adds a name to the list, but with a null object, just as its row has no
    // save link.
    EXPECT_EQ(stream != nullptr, c.saveLink);
  }
}

TEST_F(OBXEDTest, BinaryDataNamesAndCaptions) {
  const std::string value = EDValue("AP", "Octet-stream", "bytes");
  // The line exists once the rows are written.
  const std::string rows = Rows(value, "BIN^^L");
  // Without identifier text the row says No Filename, yet the saved file is still named by patient
  // and set ID.
  EXPECT_EQ(rows,
            "<tr class=\"odd\"><td>No Filename</td><td colspan=\"2\" align=\"left\">Binary Data "
            "(AP : Octet-stream : Base64 : )</td><td align=\"right\" colspan=\"3\">&nbsp; "
            "&nbsp;<a href=\"action=SAVE_STREAM-" + ED().SRCValue() +
                "|SmithJohn_4\" class=\"Action\">Save &nbsp; As<img height=\"24\" width=\"24\" "
                "border=\"0\" src=\"Save_As.gif\" /></a></td></tr>");
  // For a printer the file name is set in blue and the caption cell stays empty.
  Params->SetForPrinter(true);
  const std::string printed = Rows(value, "BIN^Scan^L");
  EXPECT_NE(printed.find("<font color=\"blue\">Filename: Scan</font>"), std::string::npos)
      << printed;
  EXPECT_NE(printed.find("<td colspan=\"2\" align=\"left\" />"), std::string::npos) << printed;
}

TEST(EncapsulatedImageSizeTest, ReadsTheHeaders) {
  struct Case {
    const char* name;
    std::string bytes;
    bool known;
    std::int32_t width;
    std::int32_t height;
  };
  // Sizes by hand: GIF stores the low byte first, so 20 03 is 0x0320 = 800. The BMP height is
  // stored as -8 and reported as 8. In the JPEG the height 0x012C = 300 comes before the width
  // 0x0258 = 600. The TIFF directory at offset 8 has two entries, 0x40 = 64 and 0x20 = 32.
  const Case cases[] = {
      {"PNG", PNGHeader(1200, 300), true, 1200, 300},
      {"PNG cut short", PNGHeader(1200, 300).substr(0, 20), false, 0, 0},
      {"GIF", std::string("GIF89a\x20\x03\x58\x02", 10), true, 800, 600},
      {"BMP bottom-up", std::string("BM") + std::string(16, '\0') + std::string("\x10\0\0\0", 4) +
                            std::string("\xF8\xFF\xFF\xFF", 4),
       true, 16, 8},
      {"JPEG after an APP0 segment",
       std::string("\xFF\xD8\xFF\xE0\0\x04\0\0\xFF\xC0\0\x11\x08\x01\x2C\x02\x58", 17), true,
       600, 300},
      {"JPEG with a zero-length segment", std::string("\xFF\xD8\xFF\xE0\0\0", 6), false, 0, 0},
      {"TIFF little-endian",
       std::string("II*\0\x08\0\0\0\x02\0" "\0\x01\x03\0\x01\0\0\0\x40\0\0\0"
                   "\x01\x01\x04\0\x01\0\0\0\x20\0\0\0", 34),
       true, 64, 32},
      {"TIFF directory past the end", std::string("MM\0*\x7F\0\0\0", 8), false, 0, 0},
      {"not an image", "DICM", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at -1 shows that a failed reading sets both sizes to 0 instead of leaving them
    // alone.
    std::int32_t width = -1;
    std::int32_t height = -1;
    // Reading has to stop without a size at three kinds of damage: the PNG of 20 bytes ends right
    // after its width, a JPEG segment length of 0 is less than the two bytes the length itself
    // takes, and the second TIFF points to 0x7F000000 in a text of 8 bytes.
    EXPECT_EQ(EncapsulatedImageSize({c.bytes.begin(), c.bytes.end()}, width, height), c.known);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
}

}  // namespace
}  // namespace halyard
