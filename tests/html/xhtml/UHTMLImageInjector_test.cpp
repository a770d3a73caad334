#include "html/xhtml/UHTMLImageInjector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Streams.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7client/handlers/DORXHandler.h"
#include "html/HTMLTestSupport.h"
#include "html/InjectorTestSupport.h"
#include "html/xhtml/UCreateHTML.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

// A page the injectors read as it is: it carries the XHTML document type.
std::string XHTMLPage(const std::string& body) {
  return std::string("<?xml version=\"1.0\"?><!DOCTYPE ") + kXHTMLStrictDocType +
         "><html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body>" +
         body + "</body></html>";
}

// The `src` of every img of a written page, in order.
std::vector<std::string> ImageSources(const std::string& page) {
  std::vector<std::string> sources;
  ForEachElement(page, [&](TXMLNode& node) {
    if (node.Name() == "img") sources.push_back(node.GetAttributeByName("src"));
  });
  return sources;
}

std::string ResultWith(const std::string& observations) {
  return "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r"
         "PID|1||P1^^^AUTH||FIRST^PATIENT\r"
         "OBR|1||F11|DOC^Documents^L|||20260101\r" +
         observations;
}

const std::string kJpegBytes = "\xFF\xD8\xFF\xE0jpeg-bytes";

class OBXImageInjection : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
    RegisterXML();
    RegisterHTML();
  }
};

TEST_F(OBXImageInjection, ResolvesLinksFromContainerAndSequenceAlike) {
  const std::string base64 = Base64EncodeAnsi(kJpegBytes);
  const std::string jpegURI = "data:image/jpeg;base64," + base64;
  struct Case {
    const char* name;
    std::string observations;
    std::string src;
    std::string expected;
  };
  const Case cases[] = {
      {"ED with subtype JPG", "OBX|2|ED|IMG^Image^L||^IM^JPG^Base64^" + base64 + "\r",
       "hl7v2://OBX.2", jpegURI},
      {"ED with subtype TIFF", "OBX|2|ED|IMG^Image^L||^IM^TIFF^Base64^" + base64 + "\r",
       "hl7v2://OBX.2", ""},
      {"RP pointer kept exactly", "OBX|3|RP|IMG^Image^L||scans/a b.png^&lab&DNS^IM^PNG\r",
       "hl7v2://OBX.3", "scans/a b.png"},
      {"set ID in other case", "OBX|A1|ED|IMG^Image^L||^IM^JPG^Base64^" + base64 + "\r",
       "hl7v2://OBX.a1", jpegURI},
      {"capitalised scheme untouched", "OBX|2|ED|IMG^Image^L||^IM^JPG^Base64^" + base64 + "\r",
       "HL7V2://OBX.2", "HL7V2://OBX.2"},
      {"first ST passed over", "OBX|2|ST|TXT^Text^L||words\rOBX|2|ED|IMG^Image^L||^IM^JPG^Base64^" +
                                   base64 + "\r",
       "hl7v2://OBX.2", jpegURI},
      {"unknown set ID", "OBX|1|ST|TXT^Text^L||words\r", "hl7v2://OBX.9", ""},
      {"other sources untouched", "OBX|1|ST|TXT^Text^L||words\r", "logo.png", "logo.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string page = XHTMLPage("<p><img src=\"" + c.src + "\" alt=\"x\"/></p>");
    THL7ComboBase combo;
    combo.LoadFromString(ResultWith(c.observations));
    TRef<THTMLImageInjector> fromCombo = MakeRef<THTMLImageInjector>();
    fromCombo->Load(page);
    EXPECT_EQ(ImageSources(fromCombo->InjectOBXImages(combo)), std::vector{c.expected});

    TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
    access->ProcessMessage(ResultWith(c.observations));
    TRef<IOBXSequence> sequence = Supports<IOBXSequence>(access->ORX(0, 0, 0));
    ASSERT_TRUE(sequence);
    TRef<THTMLImageInjector> fromSequence = MakeRef<THTMLImageInjector>();
    fromSequence->Load(page);
    EXPECT_EQ(ImageSources(fromSequence->InjectOBXImages(sequence)), std::vector{c.expected});
  }
}

TEST_F(OBXImageInjection, LinkWithoutContainerOrSequenceRaises) {
  TRef<THTMLImageInjector> injector = MakeRef<THTMLImageInjector>();
  injector->Load(XHTMLPage("<img src=\"hl7v2://OBX.1\" alt=\"x\"/>"));
  ExpectRaisesClass([&] { injector->InjectOBXImages(TRef<IOBXSequence>()); }, "Exception",
                    "Could not inject OBX images.");
}

TEST_F(OBXImageInjection, ContainerKeepsPriorityOverALaterSequence) {
  const std::string observations = "OBX|1|RP|IMG^Image^L||from-combo.png^&l&DNS^IM^PNG\r";
  THL7ComboBase combo;
  combo.LoadFromString(ResultWith(observations));
  TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
  access->ProcessMessage(ResultWith("OBX|1|RP|IMG^Image^L||from-sequence.png^&l&DNS^IM^PNG\r"));
  TRef<THTMLImageInjector> injector = MakeRef<THTMLImageInjector>();
  injector->Load(XHTMLPage("<img src=\"hl7v2://OBX.1\" alt=\"x\"/>"));
  injector->InjectOBXImages(combo);
  injector->Load(XHTMLPage("<img src=\"hl7v2://OBX.1\" alt=\"x\"/>"));
  const std::string page =
      injector->InjectOBXImages(Supports<IOBXSequence>(access->ORX(0, 0, 0)));
  EXPECT_EQ(ImageSources(page), std::vector<std::string>{"from-combo.png"});
}

class ImageListInjection : public HTMLTest {
 protected:
  TScopedLogFramework Logged;
};

TEST_F(ImageListInjection, ListedImagesBecomeDataURIsAndTheRestEmpty) {
  TMemoryStream logo;
  logo.WriteBuffer("PNGDATA", 7);
  TMemoryStream notes;
  notes.WriteBuffer("text", 4);
  TStringList images;
  images.AddObject("logo.PNG", &logo);
  images.AddObject("notes.txt", &notes);
  images.AddObject("missing.gif", nullptr);
  TRef<THTMLImageInjector> injector = MakeRef<THTMLImageInjector>();
  injector->Load(XHTMLPage("<img src=\"logo.PNG\" alt=\"a\"/><img src=\"LOGO.png\" alt=\"b\"/>"
                           "<img src=\"other.png\" alt=\"c\"/><img src=\"notes.txt\" alt=\"d\"/>"
                           "<img src=\"missing.gif\" alt=\"e\"/>"),
                 images);
  const std::string logoURI = "data:image/png;base64," + Base64EncodeAnsi("PNGDATA");
  // The stream was left at its end by the write: the injector rewinds it itself.
  EXPECT_EQ(ImageSources(injector->InjectImages()),
            (std::vector<std::string>{logoURI, logoURI, "", "", ""}));
  // The listed name without a stream is logged, not raised.
  const std::vector<TLoggedCall> logged =
      Logged.Log().CallsWith(llError, "THTMLImageInjector.ConvertImageURI");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_TRUE(logged[0].Value.starts_with("EAssertionFailed: Nil Image Stream"))
      << logged[0].Value;
}

TEST_F(ImageListInjection, FileNamesReplacedIgnoringCaseAndLinksByTheirSetID) {
  TRef<THTMLImageInjector> injector = MakeRef<THTMLImageInjector>();
  injector->Load(XHTMLPage("<img src=\"Scan.JPG\" alt=\"a\"/>"
                           "<img src=\"hl7v2://OBX.b2\" alt=\"b\"/>"
                           "<img src=\"hl7v2://OBX.3\" alt=\"c\"/>"));
  injector->UpdateFilenames("scan.jpg", "files/scan.jpg");
  const std::string page = injector->OBXLinkToImageNames("B2", "files/obx2.png");
  EXPECT_EQ(ImageSources(page),
            (std::vector<std::string>{"files/scan.jpg", "files/obx2.png", "hl7v2://OBX.3"}));
}

TEST_F(ImageListInjection, HTMLWithoutTheXHTMLTypeIsCleanedUpFirst) {
  TRef<THTMLImageInjector> injector = MakeRef<THTMLImageInjector>();
  injector->Load("<html><head><title></title></head><body><p>x<img src=a.png></body></html>");
  const std::string page = injector->UpdateFilenames("a.png", "b.png");
  EXPECT_NE(page.find("<title>title</title>"), std::string::npos) << page;
  EXPECT_EQ(ImageSources(page), std::vector<std::string>{"b.png"});
}

TEST(ImageInjectorNames, ImageFileNamesAndLinks) {
  struct Case {
    const char* name;
    bool image;
  };
  const Case cases[] = {{"a.PNG", true}, {"a.b.jpg", true}, {"JPEG", true}, {"x.bmp", true},
                        {"x.gif", true}, {"x.tiff", false}, {"x.pdf", false}, {"", false},
                        {"png.txt", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsImageFileName(c.name), c.image);
  }
  EXPECT_TRUE(ContainsOBXImageLink("<img src=\"x\"/> hl7v2://OBX.4"));
  EXPECT_FALSE(ContainsOBXImageLink("HL7V2://OBX.4 hl7v2://obx.4"));
  EXPECT_EQ(BytesToImageURI({}, "JPG"), "data:image/jpeg;base64,");
  EXPECT_EQ(BytesToImageURI({'a'}, "scan.TIF"), "");
}

}  // namespace
}  // namespace halyard
