// The picture requests against the fake server on 127.0.0.1: the drug-database query by image
// type and name, the reference-pointer call with its prefix and password, the image rows looked
// for after the reply check, and the password masked in what the HL7 monitor records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connection/HL7MonitorIntf.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/HL7ClientExceptions.h"
#include "hl7client/HL7LoopbackFixture.h"
#include "hl7client/lookups/HL7ImageProducers.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// "hello" in base64.
constexpr const char* kImageBase64 = "aGVsbG8=";
const std::vector<std::uint8_t> kImageBytes = {'h', 'e', 'l', 'l', 'o'};

// The line of `segment` in an ER7 text.
std::string ImageRequestLine(const std::string& message, const std::string& segment) {
  const std::size_t at =
      message.rfind(segment + "|", 0) == 0 ? 0 : message.find("\r" + segment + "|");
  if (at == std::string::npos) return {};
  const std::size_t start = message[at] == '\r' ? at + 1 : at;
  return message.substr(start, message.find('\r', start) - start);
}

class HL7ImageProducersTest : public THL7LoopbackTest {};

TEST_F(HL7ImageProducersTest, DrugDatabaseImagesAreAskedForByTypeAndNameWithoutExtension) {
  struct Case {
    const char* Type;
    const char* Name;
    const char* VTQ;
  } const cases[] = {
      {"IMAGE", "pill.jpg", "VTQ|||MIMS_RETRIEVE_IMAGE||^^pill"},
      {"CMI", "leaflet.v2.gif", "VTQ|||MIMS_RETRIEVE_CMI_IMAGE||^^leaflet.v2"},
      {"CHEM", "structure", "VTQ|||MIMS_RETRIEVE_CHEM||^^structure"},
      {"TABLE", "t1.png", "VTQ|||MIMS_RETRIEVE_TABLE||^^t1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Type);
    TRef<TMimsImageProducer> mims =
        TMimsImageProducer::CreateForMimsImage(2, THL7MessageType::mtMASTER, c.Name, c.Type);
    EXPECT_EQ(mims->GetImageName(), c.Name);
    EXPECT_EQ(mims->GetImageType(), c.Type);
    const std::string request = mims->HL7MessageAsString();
    EXPECT_EQ(LoopbackFieldOf(request, "MSH", 9), "VQQ");
    EXPECT_NE(request.find("|VQQ^Q01|"), std::string::npos) << request;
    EXPECT_EQ(ImageRequestLine(request, "VTQ"), c.VTQ) << request;
  }
}

TEST_F(HL7ImageProducersTest, AnUnknownImageTypeIsRefusedBeforeAnythingIsSent) {
  for (const char* type : {"image", "", "PHOTO"}) {
    SCOPED_TRACE(type);
    TRef<TMimsImageProducer> mims =
        TMimsImageProducer::CreateForMimsImage(2, THL7MessageType::mtMASTER, "pill.jpg", type);
    ExpectRaises<EHL7ThreadException>([&] { mims->ExecuteInCallingThread(nullptr); },
                                      "Unknown MIMS image type \"" + std::string(type) + "\".");
  }
  EXPECT_TRUE(Called().empty());
}

TEST_F(HL7ImageProducersTest, ReferencePointersSendTheirPartsAndPassword) {
  const std::string params =
      "SPR|IMAGE||RP_Image_Retrieval^^L|NamespaceID^LAB~UniversalID^1.2.3~UniversalIDType^ISO~";
  struct Case {
    const char* Name;
    const char* Source;
    const char* Pointer;
    const char* Tail;  // the last two parameters
  } const cases[] = {
      {"plain", "IMG42^LAB&1.2.3&ISO^IM^JPEG", "IMG42", "Image Pointer^IMG42~Password"},
      {"prefixed", "hl7://IMG42^LAB&1.2.3&ISO^IM^JPEG", "IMG42", "Image Pointer^IMG42~Password"},
      {"password", "IMG42=s3cr=et^LAB&1.2.3&ISO^IM", "IMG42",
       "Image Pointer^IMG42~Password^s3cr=et"},
      {"prefix not at the start", "xhl7://IMG^LAB&1.2.3&ISO", "xhl7://IMG",
       "Image Pointer^xhl7://IMG~Password"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRef<TRPImageProducer> rp =
        TRPImageProducer::CreateForRPImage(5, THL7MessageType::mtORU_R, c.Source);
    EXPECT_EQ(rp->GetSRC(), c.Source);
    EXPECT_EQ(rp->ImagePointer(), c.Pointer);
    const std::string request = rp->HL7MessageAsString();
    EXPECT_NE(request.find("|SPQ|"), std::string::npos) << request;
    EXPECT_EQ(ImageRequestLine(request, "SPR"), params + c.Tail) << request;
  }
}

TEST_F(HL7ImageProducersTest, TheImageIsTakenFromItsRowAfterTheReplyIsChecked) {
  const std::string ok = kLoopbackReplyHeader;
  const std::string image = kImageBase64;
  struct Case {
    const char* Name;
    bool Mims;
    std::string Reply;
    const char* Error;  // null: the image is read
  } const cases[] = {
      {"drug image after another row", true,
       ok + "RDT|OTHER|a|b|Zm9v\rRDT|MIMSIMG|a|b|" + image + "\r", nullptr},
      {"no drug image row", true, ok + "RDT|OTHER|a|b|" + image + "\r",
       "Failed to return Mims image"},
      {"empty drug image", true, ok + "RDT|MIMSIMG|a|b|\r", "Failed to return Mims image"},
      {"drug image row in lower case", true, ok + "RDT|mimsimg|a|b|" + image + "\r",
       "Failed to return Mims image"},
      {"pointed image", false, ok + "RDT|FAIL|Zm9v\rRDT|OK|" + image + "\r", nullptr},
      {"no pointed image row", false, ok + "RDT|FAIL|" + image + "\r",
       "Failed to return RP image: IMG42"},
      {"server error before the image", false,
       "MSH|^~\\&|SRV|FAC||C|20240601||SPR^Z01|R1|P|2.3.1\rMSA|AE|Q1||||^No such image\r"
       "RDT|OK|" + image + "\r",
       "No such image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRef<TRDTProducer> producer;
    if (c.Mims) {
      Script("VQQ", c.Reply);
      producer = TMimsImageProducer::CreateForMimsImage(1, THL7MessageType::mtMASTER, "p.jpg",
                                                        "IMAGE");
    } else {
      Script(kRPImageProcedure, c.Reply);
      producer = TRPImageProducer::CreateForRPImage(1, THL7MessageType::mtORU_R,
                                                    "IMG42=pw^LAB&1.2.3&ISO");
    }
    if (c.Error) {
      ExpectRaisesPrefix<Exception>([&] { producer->ExecuteInCallingThread(nullptr); }, c.Error);
      continue;
    }
    ASSERT_TRUE(producer->ExecuteInCallingThread(nullptr));
    EXPECT_EQ(producer->GetResponse(), "");
    EXPECT_EQ(producer->GetHL7Decoder().GetSegmentName(2), "RDT");
    const std::vector<std::uint8_t> bytes =
        c.Mims ? Supports<IMims_Image>(TRef<IInterface>(producer))->GetImage()
               : Supports<IRPImage>(TRef<IInterface>(producer))->GetImage();
    EXPECT_EQ(bytes, kImageBytes);
  }
}

TEST_F(HL7ImageProducersTest, ThePasswordReachesTheServerButNotTheMonitor) {
  Script(kRPImageProcedure, std::string(kLoopbackReplyHeader) + "RDT|OK|" + kImageBase64 + "\r");
  TRef<IHL7Monitor> monitor = GetHL7Monitor();
  const bool wasActive = monitor->Active();
  monitor->Clear();
  monitor->SetActive(true);
  TRef<TRPImageProducer> rp = TRPImageProducer::CreateForRPImage(
      1, THL7MessageType::mtORU_R, "hl7://IMG42=s3cret^LAB&1.2.3&ISO");
  const bool done = rp->ExecuteInCallingThread(nullptr);
  monitor->SetActive(wasActive);
  ASSERT_TRUE(done);
  ASSERT_EQ(Bodies().size(), 1u);
  EXPECT_NE(Bodies()[0].find("~Password^s3cret"), std::string::npos) << Bodies()[0];
  ASSERT_EQ(monitor->Count(), 1);
  const std::string recorded = monitor->GetMessageSet(0)->Request();
  monitor->Clear();
  EXPECT_EQ(recorded.find("s3cret"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("~Password^<<masked>>"), std::string::npos) << recorded;
}

TEST(HL7RequestSecretsTest, OnlyTheValuesOfSecretSPRParametersAreMasked) {
  struct Case {
    const char* Name;
    const char* Request;
    const char* Shown;
  } const cases[] = {
      {"password among others",
       "MSH|^~\\&|A\rSPR|T||P^^L|Image Pointer^X~Password^pw|more\rRDT|Password^pw",
       "MSH|^~\\&|A\rSPR|T||P^^L|Image Pointer^X~Password^<<masked>>|more\rRDT|Password^pw"},
      {"the message's own separators", "MSH#$*\\&#A\nSPR#T##P#Password$a*b*c",
       "MSH#$*\\&#A\nSPR#T##P#Password$<<masked>>*b*c"},
      {"empty password and a name only", "SPR|T||P|Password^~Password~Passwords^x",
       "SPR|T||P|Password^<<masked>>~Password~Passwords^x"},
      {"no SPR-4", "SPR|T||P", "SPR|T||P"},
      {"no SPR", "MSH|^~\\&|A\rQRD|Password^x", "MSH|^~\\&|A\rQRD|Password^x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(MaskHL7RequestSecrets(c.Request), c.Shown);
  }
}

}  // namespace
}  // namespace halyard
