// The editing and image analyses of result groups made of small hand-written OBX segments, read
// directly and through a fake result-message access.
#include "hl7/structures/HL7ORXEditing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ebRegistrar.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/IOBXGen.h"
#include "hl7/IFHSGen.h"
#include "hl7/RegisterHL7.h"
#include "support/OBXGroupORX.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"
#include "hl7/HL7Fakes.h"
#include "hl7/HL7RegistrarFake.h"

namespace halyard {
namespace {

using enum TORXMessageType;

// An OBX of identifier "code^coding system" (the item text), value type and value.
std::string Obx(const std::string& item, const std::string& valueType = "FT",
                const std::string& value = "text") {
  // Puts a name between the two parts, so "RTF^AUSPDI" becomes "RTF^Name^AUSPDI" in OBX-3; the
  // value goes to OBX-5. The item must contain a caret. Without one, npos + 1 wraps to 0 and the
  // whole item would be used both as code and as coding system.
  const std::size_t caret = item.find('^');
  return "OBX|1|" + valueType + "|" + item.substr(0, caret) + "^Name^" + item.substr(caret + 1) +
         "||" + value;
}

// A group over free-standing copies of its OBX lines.
class TFakeORX : public TOBXGroupORX {
 public:
  // Each line gets a segment of its own, and FOBX keeps the order of the lines. The indexes
  // expected in the tests are therefore positions in the list given here.
  explicit TFakeORX(const std::vector<std::string>& obxLines) {
    for (const std::string& line : obxLines) {
      TRef<IInterface> segment = THL7ComboBase::SegmentHolder("OBX");
      Supports<IHL7Segment>(segment)->SetSegmentString(line);
      FOBX.push_back(Supports<IOBX>(segment));
    }
  }
};

TRef<IMESSAGE_ORX> Group(const std::vector<std::string>& obxLines) {
  return TRef<IMESSAGE_ORX>(MakeRef<TFakeORX>(obxLines));
}

// The access the message intake subsystem would install: each message's OBX segments as its one
// group.
class TFakeORXAccess : public TebInterfacedObject, public virtual IORXAccess {
 public:
  // Loads the text into the decoder that MessageCount and ORX read, so it has to be called before
  // them.
  void ProcessMessage(const std::string& hl7Message) override {
    FCombo.HL7Message().SetHL7MessageString(hl7Message);
  }
  std::int32_t MessageCount() override { return FCombo.HL7Decoder().MessageCount(); }
  // The analysers use only the three above.
  void CheckMessageIsValid() override {}
  std::int32_t GetMessageIndex() override { return -1; }
  void SetMessageIndex(std::int32_t) override {}
  std::int32_t GetOBRCount() override { return 0; }
  std::int32_t GetOBRIndex() override { return 0; }
  std::int32_t GetOBXCount() override { return 0; }
  std::int32_t GetOBXIndex() override { return 0; }
  std::int32_t GetPIDCount() override { return 0; }
  std::int32_t GetPIDIndex() override { return 0; }
  void SetOBRIndex(std::int32_t) override {}
  void SetOBXIndex(std::int32_t) override {}
  void SetPIDIndex(std::int32_t) override {}
  THL7Translator& GetHL7Decoder() override { return FCombo.HL7Decoder(); }
  TdmORXHandler* GetORXHandler() override { return nullptr; }
  TRef<IFHS> FHS() override { return nullptr; }
  std::string GetMessageID() override { return ""; }
  // The two unnamed positions are ignored, because each message has just one group here. The
  // message index is not checked, so a caller has to compare it with MessageCount first.
  TRef<IMESSAGE_ORX> ORX(std::int32_t msgIndex, std::int32_t, std::int32_t) override {
    THL7MsgTranslator& decoder = FCombo.HL7Decoder();
    // With individual messages on and one selected, the count and the indexes in the loop cover
    // that message alone. Otherwise the OBX segments of a whole batch would fall into one group.
    decoder.SetIndividualMessages(true);
    decoder.SetMessageIndex(msgIndex);
    // The segments are copied as text, so the group does not change when the decoder later moves
    // to another message.
    std::vector<std::string> lines;
    for (std::int32_t index = 0; index < decoder.GetCount(); ++index)
      if (decoder.GetSegmentName(index) == "OBX")
        lines.push_back(Supports<IHL7Segment>(decoder.GetSegment(index))->GetSegmentString());
    return Group(lines);
  }

 private:
  THL7ComboBase FCombo;
};

TStringList Items(const std::vector<std::string>& items) {
  TStringList list;
  for (const std::string& item : items) list.Add(item);
  return list;
}

// Starts without a result-message access. A test that reads message text calls InstallAccess
// first; the others work on groups and item lists, which need none.
class HL7ORXEditingTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
  void TearDown() override {
    // Undoes the registration only in a test that made it, and before the base fixture is torn
    // down.
    if (FAccessInstalled)
      ::halyard::Registrar().UnRegisterObject(kORXAccessInterface, "TFakeORXAccess", "ANY",
                                              TBaseClass::bcebObject);
    THL7RegistrarTest::TearDown();
  }
  void InstallAccess() {
    // Two steps are needed: the first makes the class creatable by its name, the second offers
    // that name for the access interface.
    RegisterCreatableObject<TFakeORXAccess>("TFakeORXAccess");
    ::halyard::Registrar().RegisterObject(kORXAccessInterface, "TFakeORXAccess", "ANY",
                                          TBaseClass::bcebObject);
    FAccessInstalled = true;
  }

 private:
  bool FAccessInstalled = false;
};

// Building blocks for the groups below. The default value type FT matters here, since the analysis
// looks at the value type as well as at the code.
const std::string kFreeText = Obx("11488-4^LN");
const std::string kTitle = Obx("QD_IMAGE_TITLE^L", "FT", "Left knee");
const std::string kImage = Obx("QD_IMAGE^L", "ED", "^IM^JPEG^Base64^AAAA");
const std::string kComment = Obx("QD_IMAGE_COMMENT^L", "FT", "Lateral view");
const std::string kSignatureHeader = Obx("SIGNATURE_HEADER^L", "FT", "Signed");
// ST is the value type that belongs to this hash code; with another one the segment would not
// count as a signature.
const std::string kHash = Obx("AUSMD5HASH^L", "ST", "0f3c");
const std::string kRTF = Obx("RTF^AUSPDI", "ED", "^TEXT^RTF^Base64^e1xydGY=");
const std::string kHTML = Obx("HTML^AUSPDI", "ED", "^TEXT^HTML^Base64^PHA+");

// ReadORX answers whether the whole group fits the expected structure, given as `simple`. When it
// does not, the parts can still be found one by one, so a false answer does not mean that the
// indexes are empty.
TEST_F(HL7ORXEditingTest, ReadsWhereEachPartOfAGroupSits) {
  struct Case {
    const char* name;
    std::vector<std::string> obx;
    bool simple;
    int freeText, imageCount, signatureHeader, pkiSignature, rtf, html;
    TORXMessageTypes properties;
    bool suitable, justImages;
  };
  // An index of -1 means that the part is absent. The two NOTE^L groups both fall outside the
  // structure and report no parts, yet the FT one is suitable and the ST one is not. A signature
  // does not stop a group from being just images, but free text in front does. An empty group fits
  // the structure and is still not suitable.
  const Case cases[] = {
      {"simple scheme", {kFreeText, kTitle, kImage, kSignatureHeader, kHash},
       true, 0, 1, 3, 2, -1, -1, {orxFreeText, orxImage, orxSignature}, true, false},
      {"RTF alone", {kRTF}, true, -1, 0, -1, -1, 0, -1, {orxPDIRTF}, true, false},
      {"HTML after free text", {kFreeText, kHTML}, true, 0, 0, -1, -1, -1, 1,
       {orxFreeText, orxPDIHTML}, true, false},
      {"code outside the structure", {Obx("NOTE^L", "ST")}, false, -1, 0, -1, -1, -1, -1, {},
       false, false},
      {"free text outside the structure", {Obx("NOTE^L", "FT")}, false, -1, 0, -1, -1, -1, -1,
       {}, true, false},
      {"image title first is no free text", {kTitle, kImage, Obx("NOTE^L", "FT")}, false, -1, 1,
       -1, -1, -1, -1, {orxImage}, false, true},
      {"images with a signature", {kImage, kSignatureHeader, kHash}, true, -1, 1, 1, 0, -1, -1,
       {orxImage, orxSignature}, false, true},
      {"free text then an image", {kFreeText, kImage}, true, 0, 1, -1, -1, -1, -1,
       {orxFreeText, orxImage}, true, false},
      {"empty group", {}, true, -1, 0, -1, -1, -1, -1, {}, false, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A new analysis for each case, so that nothing found in one group can show up in the next.
    TRef<IORXEditingAnalysis> analysis = CreateORXEditingAnalysis();
    EXPECT_EQ(analysis->ReadORX(Group(test.obx)), test.simple);
    EXPECT_EQ(analysis->GetFreeTextIndex(), test.freeText);
    EXPECT_EQ(analysis->GetImageAnalysis()->ImageCount(), test.imageCount);
    EXPECT_EQ(analysis->GetSignatureHeaderIndex(), test.signatureHeader);
    EXPECT_EQ(analysis->GetPKISignatureIndex(), test.pkiSignature);
    EXPECT_EQ(analysis->GetRTFIndex(), test.rtf);
    EXPECT_EQ(analysis->GetHTMLIndex(), test.html);
    EXPECT_TRUE(analysis->MessageProperties() == test.properties);
    EXPECT_EQ(analysis->ORXSuitableForQDWord(), test.suitable);
    EXPECT_EQ(analysis->JustImages(), test.justImages);
  }
}

// The leading NOTE^L of type ST keeps the group from fitting the structure, so each segment is
// looked at by itself. The group repeats some parts to show which occurrence is kept.
TEST_F(HL7ORXEditingTest, ScansAGroupOutsideTheStructureSegmentBySegment) {
  TRef<IORXEditingAnalysis> analysis = CreateORXEditingAnalysis();
  EXPECT_FALSE(analysis->ReadORX(Group({
      Obx("NOTE^L", "ST"),
      kRTF,
      Obx("QD_SIGNATURE_V1^L", "FT", "signed"),
      Obx("ARCHETYPE^L", "CE", "openEHR-EHR-OBSERVATION.blood_pressure.v1^BP^L"),
      Obx("ARCHETYPE^L", "RP", "openEHR-EHR-CLUSTER.device.v1^APP^AP"),
      Obx("ARCHETYPE^L", "ST", "not listed"),
      kHTML,
      kRTF,
      kSignatureHeader,
  })));
  // The RTF displays are at 1 and 7, and the later one replaces the earlier.
  EXPECT_EQ(analysis->GetRTFIndex(), 7);  // the last RTF display
  // Signatures go the other way: the one at 2 is kept, and the header at 8 does not replace it.
  EXPECT_EQ(analysis->GetSignatureHeaderIndex(), 2);  // the first signature
  EXPECT_EQ(analysis->GetPKISignatureIndex(), 1);
  EXPECT_EQ(analysis->GetHTMLIndex(), 6);
  EXPECT_TRUE(analysis->ContainsArchetype());
  // The name is the first component of the value, listed in segment order. The CE and RP segments
  // are taken; the ST one has the same code but is left out.
  EXPECT_EQ(ListText(analysis->GetArchetypes()),
            "openEHR-EHR-OBSERVATION.blood_pressure.v1;openEHR-EHR-CLUSTER.device.v1;");
  EXPECT_TRUE(analysis->MessageProperties() ==
              (TORXMessageTypes{orxSignature, orxPDIRTF, orxPDIHTML, orxArchetype}));
  EXPECT_TRUE(analysis->ORXSuitableForQDWord());  // several items, one an RTF display
}

// Each read starts the archetype list afresh. Reading the same group twice must not list its
// archetype twice, and a group without any must leave the list empty.
TEST_F(HL7ORXEditingTest, ArchetypesBelongToTheLastRead) {
  TRef<IORXEditingAnalysis> analysis = CreateORXEditingAnalysis();
  TRef<IMESSAGE_ORX> withArchetype =
      Group({Obx("NOTE^L", "ST"), Obx("ARCHETYPE^L", "CE", "openEHR-EHR-OBSERVATION.bp.v1^BP^L")});
  analysis->ReadORX(withArchetype);
  analysis->ReadORX(withArchetype);
  EXPECT_EQ(ListText(analysis->GetArchetypes()), "openEHR-EHR-OBSERVATION.bp.v1;");
  // This group also begins with the ST note, so it is scanned like the first one, and the empty
  // list comes from the new read.
  analysis->ReadORX(Group({Obx("NOTE^L", "ST"), kRTF}));
  EXPECT_EQ(analysis->GetArchetypes().Count(), 0);
  EXPECT_FALSE(analysis->ContainsArchetype());
  EXPECT_TRUE(analysis->ContainsRTF());
}

// Before any read the properties are empty, the positions are -1 and the count is 0, so a caller
// can ask without having read a group.
TEST_F(HL7ORXEditingTest, FreshAnalysesReportNothing) {
  TRef<IORXEditingAnalysis> analysis = CreateORXEditingAnalysis();
  EXPECT_TRUE(analysis->MessageProperties() == TORXMessageTypes{});
  EXPECT_FALSE(analysis->ORXSuitableForQDWord());
  TRef<IHL7ImageAnalysis> images = CreateImageAnalysis();
  EXPECT_EQ(images->GetStartOBX(), -1);
  EXPECT_EQ(images->GetEndOBX(), -1);
  EXPECT_EQ(images->ImageCount(), 0);
  EXPECT_EQ(images->ImageOBXIndex(), -1);
}

// A structure list holds only "code^coding system" items, with no value types or values. It can
// therefore be matched against the structure but not searched segment by segment.
TEST_F(HL7ORXEditingTest, StructureListsMatchWithoutScanning) {
  TRef<IORXEditingAnalysis> analysis = CreateORXEditingAnalysis();
  // The first item is accepted as free text although its code and coding system differ from those
  // of kFreeText.
  EXPECT_TRUE(analysis->ReadStructureList(Items({"12345^SNOMED-CT", "RTF^AUSPDI"})));
  EXPECT_EQ(analysis->GetFreeTextIndex(), 0);
  EXPECT_EQ(analysis->GetRTFIndex(), 1);
  EXPECT_TRUE(analysis->ORXSuitableForQDWord());
  // A header without a signature after it does not match; nothing is scanned.
  EXPECT_FALSE(analysis->ReadStructureList(Items({"SIGNATURE_HEADER^L", "RTF^AUSPDI"})));
  // The RTF item stands at index 1 but is not reported, because a list that does not match leaves
  // nothing set. This also clears the 1 found by the call before.
  EXPECT_EQ(analysis->GetRTFIndex(), -1);
  EXPECT_EQ(analysis->GetSignatureHeaderIndex(), -1);
  EXPECT_EQ(analysis->GetImageCount(), 0);
  // The title is optional: the image at 0 has none and the one at 2 follows its title at 1. Both
  // are counted, and the header comes next at 3.
  EXPECT_TRUE(analysis->ReadStructureList(
      Items({"QD_IMAGE^L", "QD_IMAGE_TITLE^L", "QD_IMAGE^L", "SIGNATURE_HEADER^L", "AUSETAV1^L"})));
  EXPECT_EQ(analysis->GetImageCount(), 2);
  EXPECT_EQ(analysis->GetSignatureHeaderIndex(), 3);
}

// The image index chooses an image within the run, while the answers are positions in the whole
// group. With three segments to an image, image 1 has its title at 3, its picture at 4 and its
// comment at 5.
TEST_F(HL7ORXEditingTest, ImageAnalysisAddressesEachImageOfTheRun) {
  TRef<IHL7ImageAnalysis> images = CreateImageAnalysis();
  ASSERT_TRUE(images->ContainsImages(Group({kTitle, kImage, kComment, kTitle, kImage, kComment})));
  EXPECT_EQ(images->ImageCount(), 2);
  struct Case {
    int imageIndex, title, image, comment;
  };
  // The group has two images, so 2 is just past the end. It and -1 are accepted as an index, and
  // each position is then answered with -1.
  const Case cases[] = {{0, 0, 1, 2}, {1, 3, 4, 5}, {2, -1, -1, -1}, {-1, -1, -1, -1}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.imageIndex);
    images->SetImageIndex(test.imageIndex);
    EXPECT_EQ(images->TitleOBXIndex(), test.title);
    EXPECT_EQ(images->ImageOBXIndex(), test.image);
    EXPECT_EQ(images->CommentOBXIndex(), test.comment);
  }
  // The index survives the next read.
  images->SetImageIndex(1);
  // The run need not start the list. It begins at the image at 2, takes in the comment at 3 and
  // the image at 4, and ends before the signature header at 5.
  ASSERT_TRUE(images->StructureContainsImages(
      Items({"11488-4^LN", "NOTE^L", "QD_IMAGE^L", "QD_IMAGE_COMMENT^L", "QD_IMAGE^L",
             "SIGNATURE_HEADER^L", "AUSMD5HASH^L"})));
  EXPECT_EQ(images->GetImageIndex(), 1);
  EXPECT_EQ(images->GetStartOBX(), 2);
  EXPECT_EQ(images->GetEndOBX(), 4);
  EXPECT_EQ(images->ImageCount(), 2);
  // Image 1 is the second one, at 4. It has no title of its own, so the title position is -1 and
  // not that of some other item.
  EXPECT_EQ(images->ImageOBXIndex(), 4);
  EXPECT_EQ(images->TitleOBXIndex(), -1);
  // A later read without images replaces the run, an empty one included.
  for (const std::vector<std::string>& items :
       {std::vector<std::string>{}, std::vector<std::string>{"NOTE^L", "QD_IMAGE_COMMENT^L"}}) {
    // A comment without an image does not make a run. The image index is still 1 from before, so
    // the -1 below comes from the lost run and not from a reset index.
    EXPECT_FALSE(images->StructureContainsImages(Items(items)));
    EXPECT_EQ(images->GetStartOBX(), -1);
    EXPECT_EQ(images->GetEndOBX(), -1);
    EXPECT_EQ(images->ImageCount(), 0);
    EXPECT_EQ(images->ImageOBXIndex(), -1);
  }
}

// Message 0 holds only a note outside the structure; message 1 holds the complete simple scheme.
// The different answers show that the index picks the message.
TEST_F(HL7ORXEditingTest, ReadsMessagesThroughTheInstalledAccess) {
  InstallAccess();
  const std::string batch =
      "FHS|^~\\&|LAB\rBHS|^~\\&|LAB\r"
      "MSH|^~\\&|LAB|NORTH|||20260101||ORU^R01|1|P|2.3.1\rOBR|1\r" + Obx("NOTE^L", "ST") + "\r" +
      "MSH|^~\\&|LAB|NORTH|||20260101||ORU^R01|2|P|2.3.1\rOBR|1\r" + kFreeText + "\r" + kTitle +
      "\r" + kImage + "\r" + kSignatureHeader + "\r" + kHash + "\rBTS|2\rFTS|1\r";
  TRef<IORXEditingAnalysis> analysis = CreateORXEditingAnalysis();
  EXPECT_FALSE(analysis->ReadMessage(batch, 0));
  EXPECT_TRUE(analysis->ReadMessage(batch, 1));
  // Counted among the OBX segments of message 1 alone: free text 0, title 1, image 2, header 3.
  // The MSH and OBR before them do not count.
  EXPECT_EQ(analysis->GetSignatureHeaderIndex(), 3);
  EXPECT_TRUE(analysis->ContainsImages());
  // The batch has two messages, so 2 is the first index past the end. An index outside the batch
  // is answered with false and does not raise.
  for (int outside : {2, 7, -1}) {
    SCOPED_TRACE(outside);
    EXPECT_FALSE(analysis->ReadMessage(batch, outside));
  }

  TRef<IHL7ImageAnalysis> images = CreateImageAnalysis();
  // No message index is given here. The first message has no image, so the search has to go on to
  // the second, where the run starts with the title at 1.
  EXPECT_TRUE(images->ContainsImages(batch));
  EXPECT_EQ(images->GetStartOBX(), 1);
  const std::string noImages =
      "MSH|^~\\&|LAB|NORTH|||20260101||ORU^R01|1|P|2.3.1\rOBR|1\r" + kFreeText + "\r";
  EXPECT_FALSE(images->ContainsImages(noImages));
}

// Creating an analysis without an access works, as the tests on groups show; it is reading message
// text that raises. The message does hold an image, so an answer of false would hide the missing
// access.
TEST_F(HL7ORXEditingTest, TextFormsNeedAnInstalledAccess) {
  const std::string message = "MSH|^~\\&|LAB|NORTH|||20260101||ORU^R01|1|P|2.3.1\r" + kImage + "\r";
  ExpectRaises<EHL7UnknownMethod>([&] { CreateORXEditingAnalysis()->ReadMessage(message, 0); },
                                  kNoORXAccessInstalled);
  ExpectRaises<EHL7UnknownMethod>([&] { CreateImageAnalysis()->ContainsImages(message); },
                                  kNoORXAccessInstalled);
}

}  // namespace
}  // namespace halyard
