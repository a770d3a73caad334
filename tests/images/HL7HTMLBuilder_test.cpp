// HTML with side files and MHTML of a result or referral: files written inside the target
// folder and reported, references and panels rewritten, names from messages kept plain, and the
// MHTML read back part by part.
#include "images/HL7HTMLBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ViewBuilderTestSupport.h"
#include "html/CDATestSupport.h"
#include "html/cda/UCDAPackage.h"
#include "config/ServerParameters.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7client/handlers/DREFHandler.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "util/ebString.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

constexpr const char* kImageOBX = "OBX|1|ED|QD_IMAGE^Image^L||^IM^JPEG^Base64^AAAA||||||F\r";
constexpr const char* kRTFTextOBX = "OBX|1|FT|RTF^Report^L||{\\E\\rtf1 Report text}||||||F\r";
constexpr const char* kRTFEncodedOBX = "OBX|1|ED|RTF^Report^L||^TEXT^RTF^Base64^AAAA||||||F\r";
constexpr const char* kTwoOBX =
    "OBX|1|NM|NA^Sodium||140|mmol/L|135-145||||F\rOBX|2|NM|K^Potassium||4.1|mmol/L||||F\r";
constexpr const char* kRTFPanel =
    "<panel name=\"wptools\" src=\"hl7://doc\" alt=\"This is a RTF display Panel\" "
    "border=\"0\" hspace=\"0\">";
constexpr const char* kPDFPanel =
    "<panel name=\"pdfview\" src=\"doc.pdf\" border=\"0\" hspace=\"0\">";

TMemoryStream* NewItemStream(const std::string& bytes) {
  auto* stream = new TMemoryStream();
  stream->Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  return stream;
}

// A builder whose "rendering" gives a scripted page and list, and whose server images come from
// a map (a name missing there has no bytes).
class TScriptedHTMLBuilder : public THL7HTMLBuilder {
 public:
  std::string HTML;
  std::vector<std::pair<std::string, std::string>> Items;
  std::map<std::string, std::string> ServerImages;

 protected:
  std::string RenderResult(const TRef<IMESSAGE_ORX>&, TStringList& images, std::int32_t,
                           std::int32_t) override {
    for (const auto& [name, bytes] : Items) images.AddObject(name, NewItemStream(bytes));
    return HTML;
  }
  TStream* LoadServerImage(const std::string& src) override {
    const auto found = ServerImages.find(src);
    if (found == ServerImages.end()) return nullptr;
    FServed = std::make_unique<TStringStream>(found->second);
    return FServed.get();
  }

 private:
  std::unique_ptr<TStringStream> FServed;
};

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The files under `folder`, relative to it, in name order.
std::vector<std::string> FilesUnder(const std::string& folder) {
  std::vector<std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).string());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> ListOf(const TStringList& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

class HTMLBuilderTest : public ViewBuilderTest {
 protected:
  std::string BuildHTML(const std::string& observations, const std::string& filePath,
                        std::int32_t activeOBX = -1) {
    TStringStream out;
    Builder->BuildHTMLStream(Result(observations), out, TRef<IBrannockProcessConfig>(Config),
                             filePath, activeOBX, -1);
    return out.DataString();
  }
  std::string BuildMHTML(const std::string& observations, const std::string& filePath) {
    TStringStream out;
    THL7ComboBase combo;
    combo.LoadFromString(kViewBuilderMSH + observations);
    Builder->BuildMHTMLStream(combo, out, TRef<IBrannockProcessConfig>(Config), filePath, -1);
    return out.DataString();
  }

  ScopedFolder Folder{"html-builder"};
  TRef<TScriptedHTMLBuilder> Builder = MakeRef<TScriptedHTMLBuilder>();
};

// The files under the folder beside the target, with their contents.
std::map<std::string, std::string> FolderFiles(const std::string& folder) {
  std::map<std::string, std::string> written;
  for (const std::string& file : FilesUnder(folder)) written[file] = FileText(folder + "/" + file);
  return written;
}

TEST_F(HTMLBuilderTest, SideFilesWrittenReportedAndReferencesRewritten) {
  struct Case {
    const char* name;
    std::string observations;
    std::string html;
    // Listed items; names under "hl7://" take their bytes from `server` (none when absent).
    std::vector<std::pair<std::string, std::string>> items;
    std::map<std::string, std::string> server;
    std::string expectedHTML;
    std::map<std::string, std::string> files;
  };
  const std::string rtfObject =
      "<object type=\"application/rtf\" data=\"R123/doc.rtf\" alt=\"This is a RTF display "
      "Panel\" border=\"0\" hspace=\"0\"></object>";
  const std::string rtfText = "{\\rtf1 Report text}";
  const Case cases[] = {
      {"image without extension gets .jpg", kImageOBX, "<img src=\"ab12\"/>",
       {{"ab12", "JPEG"}}, {}, "<img src=\"R123/ab12.jpg\"/>", {{"ab12.jpg", "JPEG"}}},
      {"named picture keeps its name", kTwoOBX, "<img src=\"chart.png\"/>",
       {{"chart.png", "PNG"}}, {}, "<img src=\"R123/chart.png\"/>", {{"chart.png", "PNG"}}},
      {"server image named after its prefix", kTwoOBX, "<img src=\"hl7://scan%20a.gif\"/>",
       {{"hl7://scan%20a.gif", ""}}, {{"hl7://scan a.gif", "served"}},
       "<img src=\"R123/scan%20a.gif\"/>", {{"scan%20a.gif", "served"}}},
      {"RTF text of the only OBX as .rtf", kRTFTextOBX, kRTFPanel, {{"hl7://doc", ""}}, {},
       rtfObject, {{"doc.rtf", rtfText}}},
      {"PDF panel made an object", kTwoOBX, kPDFPanel, {{"doc.pdf", "%PDF"}}, {},
       "<object type=\"application/pdf\" data=\"R123/doc.pdf\" border=\"0\" hspace=\"0\">"
       "</object>",
       {{"doc.pdf", "%PDF"}}},
      {"two images and an RTF panel close it once", kRTFTextOBX,
       std::string(kRTFPanel) + "<img src=\"a.png\"/><img src=\"b.png\"/>",
       {{"hl7://doc", ""}, {"a.png", "A"}, {"b.png", "B"}}, {},
       rtfObject + "<img src=\"R123/a.png\"/><img src=\"R123/b.png\"/>",
       {{"a.png", "A"}, {"b.png", "B"}, {"doc.rtf", rtfText}}},
      {"RTF panel due as a file without bytes stays", kRTFEncodedOBX, kRTFPanel,
       {{"hl7://doc", ""}}, {}, kRTFPanel, {}},
      {"unlisted server image stays", kTwoOBX, "<img src=\"hl7://gone.png\"/>",
       {{"hl7://gone.png", ""}}, {}, "<img src=\"hl7://gone.png\"/>", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedFolder target("html-target");
    Config->Written.Clear();
    Builder->HTML = c.html;
    Builder->Items = c.items;
    Builder->ServerImages = c.server;
    EXPECT_EQ(BuildHTML(c.observations, target.File("R123.html")), c.expectedHTML);
    const std::string folder = target.File("R123");
    EXPECT_EQ(FolderFiles(folder), c.files);
    std::vector<std::string> expectedReported;
    for (const auto& file : c.files) expectedReported.push_back(folder + "/" + file.first);
    std::vector<std::string> reported = ListOf(Config->Written);
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported, expectedReported);
  }
}

TEST_F(HTMLBuilderTest, FileDueWithoutBytesLoggedOnce) {
  ScopedFolder target("html-target");
  Builder->HTML = kRTFPanel;
  Builder->Items = {{"hl7://doc", ""}};
  BuildHTML(kRTFEncodedOBX, target.File("R123.html"));
  EXPECT_EQ(Log->CallsWith(2, "No content for the side file").size(), 1u);
  EXPECT_FALSE(fs::exists(target.File("R123")));
}

TEST_F(HTMLBuilderTest, NamesFromMessagesStayPlainInsideTheFolder) {
  struct Case {
    std::string name;
  };
  const Case cases[] = {{"../x.png"}, {"/x.png"}, {"a\\b.png"}, {std::string("n\0ul.png", 7)},
                        {"hl7://../up.png"}, {".."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedFolder target("html-target");
    Log->Clear();
    Config->Written.Clear();
    Builder->HTML = "<img src=\"" + c.name + "\"/>";
    Builder->Items = {{c.name, "bytes"}};
    Builder->ServerImages = {{c.name, "bytes"}};
    EXPECT_EQ(BuildHTML(kTwoOBX, target.File("sub/R123.html")), Builder->HTML);
    EXPECT_EQ(FilesUnder(target.Path()), std::vector<std::string>());
    EXPECT_EQ(Config->Written.Count(), 0);
    EXPECT_EQ(Log->CallsWith(2, "Item name refused").size(), 1u);
  }
}

TEST_F(HTMLBuilderTest, CollidingNameGetsANumber) {
  ScopedFolder target("html-target");
  fs::create_directories(target.File("R123"));
  target.Write("R123/x.png", "older");
  Builder->HTML = "<img src=\"x.png\"/>";
  Builder->Items = {{"x.png", "newer"}};
  EXPECT_EQ(BuildHTML(kTwoOBX, target.File("R123.html")), "<img src=\"R123/x_1.png\"/>");
  EXPECT_EQ(FileText(target.File("R123/x.png")), "older");
  EXPECT_EQ(FileText(target.File("R123/x_1.png")), "newer");
  EXPECT_EQ(ListOf(Config->Written), std::vector<std::string>{target.File("R123/x_1.png")});
}

TEST_F(HTMLBuilderTest, EmptyFilePathWritesNoFilesAndKeepsNames) {
  ScopedCurrentDirectory here(Folder.Path());
  Builder->HTML = std::string(kPDFPanel) + "<img src=\"a.png\"/>";
  Builder->Items = {{"doc.pdf", "%PDF"}, {"a.png", "A"}};
  EXPECT_EQ(BuildHTML(kTwoOBX, ""), Builder->HTML);
  EXPECT_EQ(FilesUnder(Folder.Path()), std::vector<std::string>());
  EXPECT_EQ(Config->Written.Count(), 0);
}

TEST_F(HTMLBuilderTest, NullMessagesRaiseAndWriteNothing) {
  TStringStream out;
  ExpectRaises<EAssertionFailed>(
      [&] {
        Builder->BuildHTMLStream(TRef<IMESSAGE_ORX>(), out, TRef<IBrannockProcessConfig>(Config),
                                 "", -1, -1);
      },
      kNullMessageToDisplay);
  ExpectRaises<EAssertionFailed>(
      [&] { Builder->BuildMHTMLStream(TRef<IMESSAGE_ORX>(), out, "", -1); },
      kNullMessageToDisplay);
  ExpectRaises<EAssertionFailed>(
      [&] {
        Builder->BuildHTMLStreamREF(TRef<IMESSAGE_REF>(), out,
                                    TRef<IBrannockProcessConfig>(Config), "", -1, -1);
      },
      kNullMessageToDisplay);
  ExpectRaises<EAssertionFailed>(
      [&] { Builder->BuildMHTMLStreamREF(TRef<IMESSAGE_REF>(), out, "", -1); },
      kNullMessageToDisplay);
  EXPECT_EQ(out.DataString(), "");
}

constexpr const char* kBuilderReferralHead =
    "MSH|^~\\&|GP|GPFAC|SPEC|SPECFAC|20260101||REF^I12|REF0001|P|2.3.1\r"
    "RF1|A|R|SPECIALIST^Specialist referral^L|||RID1|20260101||20260102\r"
    "PRD|RP^Referrer|REFERRING^DOCTOR|||||2540617F\r"
    "PID|1||P1^^^AUTH||CITIZEN^JANE||19800101|F\r";
constexpr const char* kBuilderReferralSodium =
    "OBR|1||F11^LAB^1.2.3^ISO|ELEC^Electrolytes^L|||20260101\r"
    "OBX|1|NM|NA^Sodium||140|mmol/L|135-145||||F\r";
constexpr const char* kBuilderReferralPotassium =
    "OBR|2||F12^LAB^1.2.3^ISO|K^Potassium group^L|||20260101\r"
    "OBX|1|NM|K^Potassium||4.1|mmol/L|3.5-5.2||||F\r";

// A referral whose only history group holds one picture.
std::string ReferralWithPicture(const std::string& jpeg) {
  return std::string(kBuilderReferralHead) +
         "OBR|1||F13^LAB^1.2.3^ISO|IMG^Imaging^L|||20260101\r"
         "OBX|1|ED|QD_IMAGE^Image^L||^IM^JPEG^Base64^" +
         Base64EncodeAnsi(jpeg) + "||||||F\r";
}

class ReferralBuilderTest : public HTMLBuilderTest {
 protected:
  TRef<IMESSAGE_REF> Referral(const std::string& text) {
    TRef<IREFAccess> access = CreateREFAccess(text);
    Referrals.push_back(access);
    return access->GetREF();
  }
  std::vector<TRef<IREFAccess>> Referrals;
  TRef<THL7HTMLBuilder> Real = MakeRef<THL7HTMLBuilder>();
};

TEST_F(ReferralBuilderTest, ReferralHTMLPutsItsPictureBesideThePage) {
  const std::string jpeg("\xff\xd8\xff\xe0 referral picture", 21);
  THL7ComboBase combo;
  combo.LoadFromString(ReferralWithPicture(jpeg));
  TStringStream out;
  const std::string filePath = Folder.File("R123.html");
  Real->BuildHTMLStream(combo, out, TRef<IBrannockProcessConfig>(Config), filePath, -1, -1);
  const std::string html = out.DataString();
  EXPECT_NE(html.find("CITIZEN"), std::string::npos) << html;
  const std::vector<std::string> files = FilesUnder(Folder.File("R123"));
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ExtractFileExt(files[0]), ".jpg");
  EXPECT_EQ(FileText(Folder.File("R123/" + files[0])), jpeg);
  EXPECT_NE(html.find("\"R123/" + files[0] + "\""), std::string::npos) << html;
  EXPECT_EQ(ListOf(Config->Written), std::vector<std::string>{Folder.File("R123/" + files[0])});
}

TEST_F(ReferralBuilderTest, ReferralMHTMLCarriesThePageAndItsPicture) {
  const std::string jpeg("\xff\xd8\xff\xe0 referral picture", 21);
  struct Case {
    const char* name;
    std::function<void(TStringStream&)> build;
  };
  THL7ComboBase combo;
  combo.LoadFromString(ReferralWithPicture(jpeg));
  const std::string filePath = Folder.File("R123.mht");
  const Case cases[] = {
      {"by the container's kind",
       [&](TStringStream& out) {
         Real->BuildMHTMLStream(combo, out, TRef<IBrannockProcessConfig>(Config), filePath, -1);
       }},
      {"the referral form itself",
       [&](TStringStream& out) {
         Real->BuildMHTMLStreamREF(Referral(ReferralWithPicture(jpeg)), out, filePath, -1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringStream out;
    c.build(out);
    TReadMHTML read = ReadMHTML(out.DataString());
    EXPECT_EQ(read.Headers["x-mailer"], "Quandrel");
    EXPECT_EQ(read.Headers["content-type"].rfind("multipart/related; boundary=", 0), 0u);
    ASSERT_EQ(read.Parts.size(), 2u);
    EXPECT_EQ(read.Parts[0].Headers["content-type"].rfind("text/html", 0), 0u);
    const std::string& html = read.Parts[0].Body;
    EXPECT_NE(html.find("CITIZEN"), std::string::npos);
    EXPECT_EQ(read.Parts[1].Headers["content-type"], "image/jpeg");
    EXPECT_EQ(read.Parts[1].Headers["content-transfer-encoding"], "base64");
    EXPECT_EQ(read.Parts[1].Body, jpeg);
    const std::string location = read.Parts[1].Headers["content-location"];
    EXPECT_FALSE(location.empty());
    EXPECT_NE(html.find("\"" + location + "\""), std::string::npos) << html;
    EXPECT_EQ(FilesUnder(Folder.Path()), std::vector<std::string>());
  }
}

TEST_F(ReferralBuilderTest, ReferralHistoryGroupChosenToRender) {
  struct Case {
    std::int32_t obrToRender;
    std::int32_t activeOBX;
    bool sodium;
    bool potassium;
  };
  const Case cases[] = {
      {-1, -1, true, true}, {0, -1, true, false}, {1, -1, false, true}, {-1, 0, true, true}};
  const std::string text =
      std::string(kBuilderReferralHead) + kBuilderReferralSodium + kBuilderReferralPotassium;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.obrToRender << " " << c.activeOBX);
    TStringStream html;
    Real->BuildHTMLStreamREF(Referral(text), html, TRef<IBrannockProcessConfig>(Config),
                             Folder.File("R123.html"), c.activeOBX, c.obrToRender);
    EXPECT_EQ(html.DataString().find("Sodium") != std::string::npos, c.sodium);
    EXPECT_EQ(html.DataString().find("Potassium") != std::string::npos, c.potassium);
    TStringStream mhtml;
    Real->BuildMHTMLStreamREF(Referral(text), mhtml, "", c.obrToRender);
    const TReadMHTML read = ReadMHTML(mhtml.DataString());
    ASSERT_EQ(read.Parts.size(), 1u);
    EXPECT_EQ(read.Parts[0].Body.find("Sodium") != std::string::npos, c.sodium);
    EXPECT_EQ(read.Parts[0].Body.find("Potassium") != std::string::npos, c.potassium);
  }
  EXPECT_EQ(FilesUnder(Folder.Path()), std::vector<std::string>());
}

TEST_F(HTMLBuilderTest, ResultMHTMLCarriesThePageAndEveryItemFound) {
  Builder->HTML = std::string(kPDFPanel) + "<img src=\"ab12\"/><img src=\"SCAN.PDF\"/>";
  Builder->Items = {{"doc.pdf", "%PDF-1.4"}, {"ab12", std::string("\xff\xd8\x00jpeg", 7)},
                    {"SCAN.PDF", "capital"}, {"hl7://gone.png", ""}};
  TReadMHTML read = ReadMHTML(BuildMHTML(kImageOBX, Folder.File("R123.mht")));
  EXPECT_EQ(read.Headers["x-mailer"], "Quandrel");
  EXPECT_EQ(read.Headers["mime-version"], "1.0");
  EXPECT_EQ(read.Headers["content-type"].rfind("multipart/related; boundary=", 0), 0u);
  ASSERT_EQ(read.Parts.size(), 4u);
  EXPECT_EQ(read.Parts[0].Headers["content-type"], "text/html; charset=\"utf-8\"");
  EXPECT_EQ(read.Parts[0].Body, Builder->HTML);
  struct Expected {
    const char* type;
    const char* location;
    std::string body;
  };
  // The only ".pdf" test is exact: "SCAN.PDF" is typed by the other rules.
  const Expected expected[] = {{"application/pdf", "doc.pdf", "%PDF-1.4"},
                               {"image/jpeg", "ab12", std::string("\xff\xd8\x00jpeg", 7)},
                               {"image/jpeg", "SCAN.PDF", "capital"}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].location);
    TReadPart& part = read.Parts[i + 1];
    EXPECT_EQ(part.Headers["content-type"], expected[i].type);
    EXPECT_EQ(part.Headers["content-location"], expected[i].location);
    EXPECT_EQ(part.Headers["content-transfer-encoding"], "base64");
    EXPECT_EQ(part.Body, expected[i].body);
  }
  EXPECT_EQ(FilesUnder(Folder.Path()), std::vector<std::string>());
}

TEST_F(HTMLBuilderTest, ResultMHTMLOfAnRTFTextCarriesItAsPlainText) {
  Builder->HTML = kRTFPanel;
  Builder->Items = {{"hl7://doc", ""}};
  TReadMHTML read = ReadMHTML(BuildMHTML(kRTFTextOBX, ""));
  ASSERT_EQ(read.Parts.size(), 2u);
  EXPECT_EQ(read.Parts[0].Body,
            "<object type=\"text/plain\" data=\"hl7://doc\" alt=\"This is a RTF display "
            "Panel\" border=\"0\" hspace=\"0\"></object>");
  EXPECT_EQ(read.Parts[1].Headers["content-type"], "text/plain");
  EXPECT_EQ(read.Parts[1].Headers["content-location"], "hl7://doc");
  EXPECT_EQ(read.Parts[1].Headers["content-transfer-encoding"], "7bit");
  EXPECT_EQ(read.Parts[1].Body, "{\\rtf1 Report text}");
}

TEST_F(HTMLBuilderTest, ResultMHTMLSavesXFDFBesideTheFile) {
  Builder->HTML = "<p>Filename:&nbsp;XML&nbsp;Forms&nbsp;Data&nbsp;Format</p>";
  Builder->Items = {{"form", "<xfdf/>"}};
  TReadMHTML read = ReadMHTML(BuildMHTML(kTwoOBX, Folder.File("R123.mht")));
  ASSERT_EQ(read.Parts.size(), 2u);
  EXPECT_EQ(read.Parts[0].Body, "<p>XFDF File has been saved separately.</p>");
  EXPECT_EQ(read.Parts[1].Headers["content-type"], "application/vnd.adobe.xfdf");
  EXPECT_EQ(FileText(Folder.File("R123.xfdf")), "<xfdf/>");
  EXPECT_EQ(ListOf(Config->Written), std::vector<std::string>{Folder.File("R123.xfdf")});
}

TEST_F(HTMLBuilderTest, PartNameThatWouldBreakAHeaderIsLeftOut) {
  Builder->HTML = "<img src=\"a.png\"/>";
  Builder->Items = {{"a.png\r\nX-Injected: yes", "A"}, {"b.png", "B"}};
  const std::string text = BuildMHTML(kTwoOBX, "");
  TReadMHTML read = ReadMHTML(text);
  ASSERT_EQ(read.Parts.size(), 2u);
  EXPECT_EQ(read.Parts[1].Headers["content-location"], "b.png");
  EXPECT_EQ(text.find("X-Injected"), std::string::npos);
  EXPECT_EQ(Log->CallsWith(2, "Item name refused for a part").size(), 1u);
}

TEST_F(HTMLBuilderTest, RenderedResultImageGoesBesideThePage) {
  const std::string jpeg("\xff\xd8\xff\xe0 picture", 12);
  const std::string observation =
      "OBX|1|ED|QD_IMAGE^Image^L||^IM^JPEG^Base64^" + Base64EncodeAnsi(jpeg) + "||||||F\r";
  TRef<IHL7HTMLBuilder> builder = MakeRef<THL7HTMLBuilder>();
  TStringStream out;
  const std::string filePath = Folder.File("R123.html");
  builder->BuildHTMLStream(Result(observation), out, TRef<IBrannockProcessConfig>(Config),
                           filePath, -1, -1);
  const std::vector<std::string> files = FilesUnder(Folder.File("R123"));
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ExtractFileExt(files[0]), ".jpg");
  EXPECT_EQ(FileText(Folder.File("R123/" + files[0])), jpeg);
  EXPECT_NE(out.DataString().find("\"R123/" + files[0] + "\""), std::string::npos)
      << out.DataString();
  EXPECT_EQ(ListOf(Config->Written), std::vector<std::string>{Folder.File("R123/" + files[0])});
}

class MDMDocumentTest : public HTMLBuilderTest {
 protected:
  void TearDown() override {
    THL7ViewBuilderBase::FreeImageList(Images);
    HTMLBuilderTest::TearDown();
  }
  std::string MHTML(const std::string& html, const std::string& filePath) {
    TStringStream out;
    Builder->WriteMDMDocumentMHTML({html, &Images}, out, TRef<IBrannockProcessConfig>(Config),
                                   filePath);
    return out.DataString();
  }
  TStringList Images;
};

TEST_F(MDMDocumentTest, PDFsGoIntoNewFoldersAndImagesIntoParts) {
  Images.AddObject("a.pdf", NewItemStream("%PDF-A"));
  Images.AddObject("b.PDF", NewItemStream("%PDF-B"));
  Images.AddObject("x.JPG", NewItemStream("J"));
  Images.AddObject("y.Png", NewItemStream("P"));
  Images.AddObject("noext", NewItemStream("N"));
  const std::string base = Folder.File("R123");
  TReadMHTML read = ReadMHTML(
      MHTML("<a href=\"a.pdf\"/><a href=\"b.PDF\"/><img src=\"x.JPG\"/>", base + ".html"));
  ASSERT_EQ(read.Parts.size(), 3u);
  EXPECT_EQ(read.Parts[0].Body, "<a href=\"" + base + "/a.pdf\"/><a href=\"" + base +
                                    "_1/b.PDF\"/><img src=\"x.JPG\"/>");
  EXPECT_EQ(read.Parts[1].Headers["content-type"], "image/jpeg");
  EXPECT_EQ(read.Parts[1].Headers["content-location"], "x.JPG");
  EXPECT_EQ(read.Parts[2].Headers["content-type"], "image/png");
  EXPECT_EQ(FileText(base + "/a.pdf"), "%PDF-A");
  EXPECT_EQ(FileText(base + "_1/b.PDF"), "%PDF-B");
  EXPECT_EQ(ListOf(Config->Written),
            (std::vector<std::string>{base + "/a.pdf", base + "_1/b.PDF"}));
}

TEST_F(MDMDocumentTest, EmptyFilePathCarriesThePDFsAsParts) {
  ScopedCurrentDirectory here(Folder.Path());
  Images.AddObject("a.pdf", NewItemStream("%PDF-A"));
  Images.AddObject("b.pdf", NewItemStream("%PDF-B"));
  TReadMHTML read = ReadMHTML(MHTML("<a href=\"a.pdf\"/>", ""));
  ASSERT_EQ(read.Parts.size(), 3u);
  EXPECT_EQ(read.Parts[0].Body, "<a href=\"a.pdf\"/>");
  EXPECT_EQ(read.Parts[1].Headers["content-type"], "application/pdf");
  EXPECT_EQ(read.Parts[1].Body, "%PDF-A");
  EXPECT_EQ(read.Parts[2].Headers["content-location"], "b.pdf");
  EXPECT_EQ(FilesUnder(Folder.Path()), std::vector<std::string>());
  EXPECT_EQ(Config->Written.Count(), 0);
}

TEST_F(MDMDocumentTest, HTMLSavesWhatThePageDoesNotCarryInline) {
  FrameworkConfig()->ServerParameters()->SetInlineHTMLImages(false);
  FrameworkConfig()->ScanReportsConfig()->SetHTMLEmbedCDAPDFAttachments(false);
  Images.AddObject("x.png", NewItemStream("P"));
  Images.AddObject("r.pdf", NewItemStream("%PDF"));
  Images.AddObject("notes.txt", NewItemStream("T"));
  const std::string base = Folder.File("R123");
  TStringStream out;
  Builder->WriteMDMDocumentHTML({"<img src=\"x.png\"/><a href=\"r.pdf\">r</a>", &Images}, out,
                                TRef<IBrannockProcessConfig>(Config), base + ".html");
  EXPECT_EQ(out.DataString(), "<img src=\"R123/x.png\"/><a href=\"R123/r.pdf\">r</a>");
  EXPECT_EQ(FolderFiles(base), (std::map<std::string, std::string>{{"r.pdf", "%PDF"},
                                                                   {"x.png", "P"}}));
  TStringStream none;
  ExpectRaises<EAssertionFailed>(
      [&] { Builder->WriteMDMDocumentHTML({"", &Images}, none, nullptr, ""); },
      "Assertion failure");
}

// A document message whose CDA package carries a picture and a PDF.
std::string DocumentMessageWithAttachments() {
  return DocumentMessageWithFiles(
      {{"pic.png", std::string("\x89PNG picture", 12)}, {"scan.pdf", "%PDF-1.4 attached"}});
}

TEST_F(HTMLBuilderTest, DocumentMessageThroughItsCDAPackage) {
  THL7ComboBase combo;
  combo.LoadFromString(DocumentMessageWithAttachments());
  TRef<THL7HTMLBuilder> builder = MakeRef<THL7HTMLBuilder>();
  const std::string base = Folder.File("M7");

  TStringStream mhtml;
  builder->BuildMHTMLStream(combo, mhtml, TRef<IBrannockProcessConfig>(Config), base + ".html",
                            -1);
  TReadMHTML read = ReadMHTML(mhtml.DataString());
  ASSERT_EQ(read.Parts.size(), 2u);
  EXPECT_NE(read.Parts[0].Body.find("Discharge summary"), std::string::npos);
  EXPECT_EQ(read.Parts[1].Headers["content-type"], "image/png");
  EXPECT_EQ(read.Parts[1].Body, std::string("\x89PNG picture", 12));
  EXPECT_EQ(FileText(base + "/scan.pdf"), "%PDF-1.4 attached");
  EXPECT_EQ(ListOf(Config->Written), std::vector<std::string>{base + "/scan.pdf"});

  Config->Written.Clear();
  FrameworkConfig()->ServerParameters()->SetInlineHTMLImages(false);
  FrameworkConfig()->ScanReportsConfig()->SetHTMLEmbedCDAPDFAttachments(false);
  TStringStream html;
  builder->BuildHTMLStream(combo, html, TRef<IBrannockProcessConfig>(Config), base + ".html", -1,
                           -1);
  EXPECT_NE(html.DataString().find("Discharge summary"), std::string::npos);
  EXPECT_EQ(FileText(base + "/pic.png"), std::string("\x89PNG picture", 12));
  EXPECT_EQ(FileText(base + "/scan_1.pdf"), "%PDF-1.4 attached");
  EXPECT_EQ(Config->Written.Count(), 2);

  ExpectRaises<EAssertionFailed>(
      [&] { builder->BuildHTMLStream(combo, html, nullptr, base + ".html", -1, -1); },
      "Assertion failure");
}

}  // namespace
}  // namespace halyard
