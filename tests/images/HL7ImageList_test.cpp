// The images of result messages against the fake server on 127.0.0.1: image groups read from the
// current order (embedded, pointed to, or of another type), their dates, the OBX segments written
// back, and the pointed images fetched once while the global cache stays bound.
#include "images/HL7ImageList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/Streams.h"
#include "ebobj/ebBusyIndicator.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7client/HL7LoopbackFixture.h"
#include "hl7client/handlers/DORXHandler.h"
#include "hl7client/lookups/HL7ImageProducers.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

// "hello" in base64.
constexpr const char* kHelloBase64 = "aGVsbG8=";
// The bytes that kHelloBase64 decodes to, so loaded images can be compared byte for byte.
const std::vector<std::uint8_t> kHello = {'h', 'e', 'l', 'l', 'o'};
// An RP value of four components: the pointer IMG42, the application LAB&1.2.3&ISO with its own
// subcomponents, the type IM and the subtype JPEG.
constexpr const char* kPointer = "IMG42^LAB&1.2.3&ISO^IM^JPEG";

// Puts `obx` under a one-order result. Each segment passed in must end in a carriage return, as
// the text is simply appended. The 20260102 lands in OBR-7 and is the date an image takes when its
// own OBX has none.
std::string ResultWith(const std::string& obx) {
  return "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101||ORU^R01|C1|P|2.3.1\rPID|1||P1\r"
         "OBR|1||F1||||20260102\r" + obx;
}

// Builds one image segment. The nine separators before `date` put it in OBX-14; with an empty date
// the segment ends after the value in OBX-5. The coding system L in OBX-3 matters: the same code
// under LN is not read as an image.
std::string ImageOBX(int setID, const std::string& type, const std::string& value,
                     const std::string& date = "") {
  return "OBX|" + std::to_string(setID) + "|" + type + "|QD_IMAGE^Image^L||" + value +
         (date.empty() ? "" : "|||||||||" + date) + "\r";
}

// The OBX lines of an ER7 text.
std::vector<std::string> OBXLines(const std::string& message) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < message.size();) {
    std::size_t end = message.find('\r', at);
    // A last segment without a carriage return still counts: it runs to the end of the text, and
    // the next start then lies past the end and stops the loop.
    if (end == std::string::npos) end = message.size();
    const std::string line = message.substr(at, end - at);
    if (line.rfind("OBX|", 0) == 0) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// Adds to the loopback server fixture a scripted image reply and a way to read a message's first
// order into a list.
class HL7ImageListTest : public THL7LoopbackTest {
 protected:
  // The reply carries one RDT row with OK and then the image in base64. It answers repeated
  // requests, so one call is enough for tests that fetch several times.
  void ScriptImage(const std::string& base64) {
    Script(kRPImageProcedure, std::string(kLoopbackReplyHeader) + "RDT|OK|" + base64 + "\r");
  }
  // Reads the images of the first order of `text` into `list`.
  std::int32_t Read(THL7ImageList& list, const std::string& text, std::int32_t& startOBX,
                    std::int32_t& endOBX) {
    // The handler is kept in a member because the order passed to the list comes from it, and the
    // tests may go on using the images after this returns. A later Read replaces it.
    FAccess = MakeRef<TdmORXHandler>();
    FAccess->ProcessMessage(text);
    return list.ReadFromORX(FAccess->ORX(0, 0, 0), startOBX, endOBX);
  }
  TRef<IORXAccess> FAccess;
};

// Covers an ordinary result, a title and comment with no image between them, and an image code
// under LN instead of L. The positions start at 7 to show that a read without images overwrites
// them with -1.
TEST_F(HL7ImageListTest, AnOrderWithoutImagesGivesNone) {
  const std::string orders[] = {
      "OBX|1|ST|GLU^Glucose^LN||5.1\r",
      "OBX|1|ST|QD_IMAGE_TITLE^Title^L||Chest\rOBX|2|FT|QD_IMAGE_COMMENT^Comment^L||Note\r",
      "OBX|1|ED|QD_IMAGE^Image^LN||^IM^JPEG^Base64^aGVsbG8=\r",
  };
  for (const std::string& obx : orders) {
    SCOPED_TRACE(obx);
    THL7ImageList list;
    std::int32_t startOBX = 7;
    std::int32_t endOBX = 7;
    EXPECT_EQ(Read(list, ResultWith(obx), startOBX, endOBX), 0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(startOBX, -1);
    EXPECT_EQ(endOBX, -1);
  }
}

// A title before an image and a comment after it join that image's group; the next image starts a
// group of its own. Segments 2 to 4 thus form the first group and segment 5 the second.
TEST_F(HL7ImageListTest, TwoGroupsAfterAnotherResultAreReadWithTheirParts) {
  const std::string text = ResultWith(
      "OBX|1|ST|GLU^Glucose^LN||5.1\r"
      "OBX|2|ST|QD_IMAGE_TITLE^Title^L||Chest\r" +
      ImageOBX(3, "ED", "LAB&1.2.3&ISO^IM^JPEG^Base64^" + std::string(kHelloBase64)) +
      "OBX|4|FT|QD_IMAGE_COMMENT^Comment^L||Left side\r" +
      ImageOBX(5, "ED", "^IM^PNG^Base64^Ynll", "20250505101010"));
  THL7ImageList list;
  list.AddImage(list.NewImage());  // images already listed stay
  std::int32_t startOBX = -1;
  std::int32_t endOBX = -1;
  // The result counts the images read now, 2, while Count() is 3 with the one already listed. The
  // new ones therefore sit at indexes 1 and 2.
  EXPECT_EQ(Read(list, text, startOBX, endOBX), 2);
  // Positions count from zero over the order's OBX segments: the title is the second segment, so
  // 1, and the last image the fifth, so 4. The glucose result at 0 stays outside the range.
  EXPECT_EQ(startOBX, 1);
  EXPECT_EQ(endOBX, 4);
  ASSERT_EQ(list.Count(), 3);

  TRef<IHL7Image> first = list.GetHL7Image(1);
  EXPECT_EQ(first->GetTitle(), "Chest");
  EXPECT_EQ(first->GetComment(), "Left side");
  EXPECT_EQ(first->GetImage(), kHello);
  EXPECT_EQ(first->GetImage_Type(), THL7ED_Type::edImage);
  EXPECT_EQ(first->GetImage_SubType(), THL7ED_SubType::stJPEG);
  // Segment 3 has no OBX-14, so the date comes from the order's OBR. The second image has its own
  // date and keeps it.
  EXPECT_EQ(first->GetImage_Date(), "20260102");
  EXPECT_EQ(first->GetImageRP(), nullptr);
  // The source application is reached through the class, not the interface, hence the cast here
  // and in later tests.
  TRef<IHL7HD> source = dynamic_cast<THL7Image*>(first.get())->SourceApplication();
  EXPECT_EQ(source->GetNameSpaceID(), "LAB");
  EXPECT_EQ(source->GetUniversalID(), "1.2.3");
  EXPECT_EQ(source->GetUniversalIDType(), "ISO");

  TRef<IHL7Image> second = list.GetHL7Image(2);
  EXPECT_EQ(second->GetTitle(), "");
  EXPECT_EQ(second->GetComment(), "");
  EXPECT_EQ(second->GetImage(), (std::vector<std::uint8_t>{'b', 'y', 'e'}));
  EXPECT_EQ(second->GetImage_SubType(), THL7ED_SubType::stPNG);
  EXPECT_EQ(second->GetImage_Date(), "20250505101010");
  // Embedded images are decoded from the message itself, with no request to the server.
  EXPECT_TRUE(Called().empty());
}

// The code in OBX-3 makes the segment an image, whatever its value type. An ST value gives no
// bytes, yet the image is counted and listed, so the date in its OBX is not taken over either.
TEST_F(HL7ImageListTest, AnImageOfAnotherValueTypeStillTakesItsPlace) {
  THL7ImageList list;
  std::int32_t startOBX = -1;
  std::int32_t endOBX = -1;
  EXPECT_EQ(Read(list, ResultWith(ImageOBX(1, "ST", "not a picture", "20250505")), startOBX,
                 endOBX),
            1);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_TRUE(list.GetHL7Image(0)->GetImage().empty());
  // Nothing was loaded, so no date either.
  EXPECT_EQ(list.GetHL7Image(0)->GetImage_Date(), "");
}

TEST_F(HL7ImageListTest, APointedImageIsFetchedAndKeepsItsOwnPointer) {
  ScriptImage(kHelloBase64);
  THL7ImageList list;
  std::int32_t startOBX = -1;
  std::int32_t endOBX = -1;
  ASSERT_EQ(Read(list, ResultWith(ImageOBX(1, "RP", kPointer, "20250505")), startOBX, endOBX), 1);
  FAccess = nullptr;  // the message goes; the image's pointer is its own
  TRef<IHL7Image> image = list.GetHL7Image(0);
  EXPECT_EQ(image->GetImage(), kHello);
  EXPECT_EQ(image->GetImage_Date(), "20250505");
  EXPECT_EQ(image->GetImage_SubType(), THL7ED_SubType::stJPEG);
  ASSERT_NE(image->GetImageRP(), nullptr);
  EXPECT_EQ(THL7RPDecoder::RPToString(image->GetImageRP()), kPointer);
  EXPECT_EQ(Called(), (std::vector<std::string>{kRPImageProcedure}));
  // The request names the image by the first component of the pointer.
  EXPECT_NE(Bodies().at(0).find("Image Pointer^IMG42"), std::string::npos) << Bodies().at(0);
}

TEST_F(HL7ImageListTest, ThePointedImageIsFetchedOnceWhileTheGlobalCacheStaysBound) {
  ScriptImage(kHelloBase64);
  const std::string text = ResultWith(ImageOBX(1, "RP", kPointer));
  std::int32_t startOBX = -1;
  std::int32_t endOBX = -1;
  {
    // The inner block limits this cache's life: while it exists, the image fetched by the first
    // read is still there for the second, although the first list is gone.
    TImageCache drugDisplay;  // another window bound to the global cache
    drugDisplay.Loaded();
    for (int read = 0; read < 2; ++read) {
      THL7ImageList list;
      Read(list, text, startOBX, endOBX);
      EXPECT_EQ(list.GetHL7Image(0)->GetImage(), kHello);
    }
    EXPECT_EQ(Called().size(), 1u);
  }
  // With no other component bound, each read's own cache is the only one: it goes after the
  // read, with the image.
  for (int read = 0; read < 2; ++read) {
    THL7ImageList list;
    Read(list, text, startOBX, endOBX);
  }
  // One request from the shared block plus one for each of the two later reads makes 3.
  EXPECT_EQ(Called().size(), 3u);
}

// The reply's MSA says AE, and its error text becomes the exception's message. The read stops at
// the second segment: the first image stays listed and the third is never reached.
TEST_F(HL7ImageListTest, AFailedFetchRaisesAndKeepsTheImagesBeforeIt) {
  Script(kRPImageProcedure,
         "MSH|^~\\&|SRV|FAC||C|20240601||SPR^Z01|R1|P|2.3.1\rMSA|AE|Q1||||^No such image\r");
  const std::string text = ResultWith(ImageOBX(1, "ED", "^IM^JPEG^Base64^aGVsbG8=") +
                                      ImageOBX(2, "RP", kPointer) +
                                      ImageOBX(3, "ED", "^IM^JPEG^Base64^aGVsbG8="));
  THL7ImageList list;
  std::int32_t startOBX = -1;
  std::int32_t endOBX = -1;
  ExpectRaisesPrefix<Exception>([&] { Read(list, text, startOBX, endOBX); }, "No such image");
  EXPECT_EQ(list.Count(), 1);
}

// The busy indication as the shell would show it, each show and hide noted with the requests
// the server had seen by then.
class TRecordedBusyHold : public TebInterfacedObject {
 public:
  // The callback runs in the destructor, so hiding is noted at the moment the last reference to
  // the hold is released.
  explicit TRecordedBusyHold(std::function<void()> hidden) : FHidden(std::move(hidden)) {}
  ~TRecordedBusyHold() override { FHidden(); }

 private:
  std::function<void()> FHidden;
};

TEST_F(HL7ImageListTest, TheBusyIndicationIsShownWhileAPointedImageIsFetched) {
  std::vector<std::string> indication;
  std::size_t callsBefore = 0;
  // Called() keeps growing over the cases, so the count is taken relative to `callsBefore`. For a
  // pointed image this gives "shown after 0" and "hidden after 1": the indication spans the
  // request.
  const auto note = [&](const char* what) {
    indication.push_back(std::string(what) + " after " +
                         std::to_string(Called().size() - callsBefore));
  };
  SetBusyIndicator([&] {
    note("shown");
    return TRef<IInterface>(MakeRef<TRecordedBusyHold>([&] { note("hidden"); }));
  });
  struct Case {
    const char* Name;
    std::string Reply;
    std::string Text;
    // The embedded case expects an empty list: with nothing to fetch, the indication is not shown
    // at all.
    std::vector<std::string> Indication;
  } cases[] = {
      {"pointed", std::string(kLoopbackReplyHeader) + "RDT|OK|" + kHelloBase64 + "\r",
       ResultWith(ImageOBX(1, "RP", kPointer)), {"shown after 0", "hidden after 1"}},
      {"embedded", "", ResultWith(ImageOBX(1, "ED", "^IM^JPEG^Base64^aGVsbG8=")), {}},
      {"refused",
       "MSH|^~\\&|SRV|FAC||C|20240601||SPR^Z01|R1|P|2.3.1\rMSA|AE|Q1||||^No such image\r",
       ResultWith(ImageOBX(1, "RP", kPointer)), {"shown after 0", "hidden after 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    callsBefore = Called().size();
    indication.clear();
    if (!c.Reply.empty()) Script(kRPImageProcedure, c.Reply);
    THL7ImageList list;
    std::int32_t startOBX = -1;
    std::int32_t endOBX = -1;
    try {
      Read(list, c.Text, startOBX, endOBX);
    } catch (const Exception&) {
      // The refused fetch raises; the indication must be gone all the same.
    }
    EXPECT_EQ(indication, c.Indication);
  }
  // The indicator refers to locals of this test, so it has to be removed before they go out of
  // scope.
  SetBusyIndicator(nullptr);
}

// Segments of one image share the sub-ID in OBX-4, while OBX-1 rises with each segment. Empty
// titles and comments write no segment, and only the image segment carries the date.
TEST_F(HL7ImageListTest, WrittenImagesBecomeTheirOBXSegments) {
  const std::string hd = "LAB&1.2.3&ISO";
  struct Case {
    const char* Name;
    const char* Title;
    const char* Comment;
    bool Pointed;
    std::vector<std::string> Lines;
  } const cases[] = {
      {"image alone", "", "", false,
       {"OBX|4|ED|QD_IMAGE^^L|2|" + hd + "^IM^JPEG^Base64^aGVsbG8=||||||F|||20250505"}},
      {"title and comment", "Chest", "Left side", false,
       {"OBX|4|ST|QD_IMAGE_TITLE^^L|2|Chest||||||F",
        "OBX|5|ED|QD_IMAGE^^L|2|" + hd + "^IM^JPEG^Base64^aGVsbG8=||||||F|||20250505",
        "OBX|6|FT|QD_IMAGE_COMMENT^^L|2|Left side||||||F"}},
      {"a pointer wins over the bytes", "", "", true,
       {"OBX|4|RP|QD_IMAGE^^L|2|IMG42^LAB&1.2.3&ISO^IM^JPEG||||||F|||20250505"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    THL7ImageList list;
    TRef<IHL7Image> image = list.NewImage();
    image->SetImage(kHello);
    image->SetImage_Type(THL7ED_Type::edImage);
    image->SetImage_SubType(THL7ED_SubType::stJPEG);
    image->SetImage_Date("20250505");
    image->SetTitle(c.Title);
    image->SetComment(c.Comment);
    // The application is taken from the parsed pointer, so the embedded form starts with the same
    // LAB&1.2.3&ISO that the pointer holds.
    dynamic_cast<THL7Image*>(image.get())
        ->SetSourceApplication(THL7RPDecoder::ReadString(kPointer)->GetApplicationID());
    // The bytes were set above and stay set, so this case shows that the pointer alone decides the
    // RP form.
    if (c.Pointed) image->SetImageRP(THL7RPDecoder::ReadString(kPointer));
    list.AddImage(image);

    THL7ComboBase combo;
    combo.AddSegment("MSH");
    std::int32_t obxID = 4;
    std::int32_t subID = 2;
    EXPECT_EQ(list.WriteToHL7(obxID, subID, combo.HL7Decoder()), 1);
    // Both counters come back ready for the next writer: with title, image and comment, `obxID`
    // goes from 4 to 7, while `subID` rises by one for the image.
    EXPECT_EQ(obxID, 4 + static_cast<std::int32_t>(c.Lines.size()));
    EXPECT_EQ(subID, 3);
    EXPECT_EQ(OBXLines(combo.AsString()), c.Lines) << combo.AsString();
  }
}

TEST_F(HL7ImageListTest, WrittenImagesReadBackAsTheyWere) {
  THL7ImageList written;
  for (const char* title : {"One", ""}) {
    TRef<IHL7Image> image = written.NewImage();
    image->SetImage(kHello);
    image->SetImage_Type(THL7ED_Type::edImage);
    image->SetImage_SubType(THL7ED_SubType::stPNG);
    image->SetTitle(title);
    // The second image has no title but the comment " note", whose leading space must survive the
    // round trip.
    image->SetComment(std::string(title) + " note");
    written.AddImage(image);
  }
  THL7ComboBase combo;
  // The message already has an order without OBX segments, so the written ones follow its OBR and
  // are found when the first order is read.
  combo.LoadFromString(ResultWith(""));
  std::int32_t obxID = 1;
  std::int32_t subID = 1;
  written.WriteToHL7(obxID, subID, combo.HL7Decoder());

  THL7ImageList read;
  std::int32_t startOBX = -1;
  std::int32_t endOBX = -1;
  ASSERT_EQ(Read(read, combo.AsString(), startOBX, endOBX), 2) << combo.AsString();
  // Three segments for the titled image and two for the untitled one make 5; both ends of the
  // range are inclusive.
  EXPECT_EQ(endOBX - startOBX + 1, 5);
  for (std::int32_t index = 0; index < 2; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(read.GetHL7Image(index)->GetTitle(), written.GetHL7Image(index)->GetTitle());
    EXPECT_EQ(read.GetHL7Image(index)->GetComment(), written.GetHL7Image(index)->GetComment());
    EXPECT_EQ(read.GetHL7Image(index)->GetImage(), kHello);
    EXPECT_EQ(read.GetHL7Image(index)->GetImage_SubType(), THL7ED_SubType::stPNG);
  }
}

TEST_F(HL7ImageListTest, ImageRulesAndListBounds) {
  THL7ImageList list;
  TRef<IHL7Image> image = list.NewImage();
  // A new image comes from this program: a copy of its own assigning authority.
  TRef<IHL7HD> own = HL7RegistrarServices()->MyAssigningAuthority();
  TRef<IHL7HD> source = dynamic_cast<THL7Image*>(image.get())->SourceApplication();
  EXPECT_TRUE(SameHDComponents(source, own));
  // Equal components in a different object: changing the image's source must not change the
  // program's own authority.
  EXPECT_FALSE(SameObject(source.get(), own.get()));
  // Replacing the bytes of an image that was never loaded is not an update.
  image->SetImage(kHello);
  EXPECT_FALSE(image->GetUpdated());
  image->SetImage_SubType(THL7ED_SubType::stDICOM);
  // The subtype decides: DICOM raises, while JPEG bytes are returned unchanged.
  ExpectRaises<Exception>([&] { image->GetDisplayJPEG(); }, "DICOM not supported");
  image->SetImage_SubType(THL7ED_SubType::stJPEG);
  EXPECT_EQ(image->GetDisplayJPEG(), kHello);

  list.AddImage(image);
  // The list holds one image, so 1 is the first index past its end.
  ExpectRaises<EListError>([&] { list.GetHL7Image(1); }, "List index out of bounds (1)");
  ExpectRaises<EListError>([&] { list.DeleteImage(-1); }, "List index out of bounds (-1)");
  list.DeleteImage(0);
  EXPECT_EQ(list.Count(), 0);

  std::int32_t startOBX = 0;
  std::int32_t endOBX = 0;
  THL7ComboBase combo;
  // A message without any segments gives no images and -1 for both positions instead of raising.
  EXPECT_EQ(list.ReadFromHL7(combo.HL7Decoder(), startOBX, endOBX), 0);
  EXPECT_EQ(startOBX, -1);
  EXPECT_EQ(endOBX, -1);
}

// The counterpart of a new image's first bytes: here the image was loaded from a message, so
// replacing its bytes marks it as updated.
TEST_F(HL7ImageListTest, AReplacedImageFromAMessageIsUpdated) {
  THL7ImageList list;
  std::int32_t startOBX = -1;
  std::int32_t endOBX = -1;
  Read(list, ResultWith(ImageOBX(1, "ED", "^IM^JPEG^Base64^aGVsbG8=")), startOBX, endOBX);
  TRef<IHL7Image> image = list.GetHL7Image(0);
  EXPECT_FALSE(image->GetUpdated());
  image->SetImage({'x'});
  EXPECT_TRUE(image->GetUpdated());
}

TEST_F(HL7ImageListTest, AStandaloneCacheFetchesServerImagesAndRefusesDrugImages) {
  ScriptImage(kHelloBase64);
  TStandaloneImagecache cache;
  const std::string source = std::string(kRPImageSourcePrefix) + kPointer;
  TMemoryStream* image = cache.LoadImage(source, TImageGroup::igServer);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(std::string(image->Memory(), static_cast<std::size_t>(image->Size())), "hello");
  EXPECT_TRUE(cache.Success());
  // The second load returns the same stream without another request, so the cache keeps the stream
  // between calls.
  EXPECT_EQ(cache.LoadImage(source, TImageGroup::igServer), image);
  EXPECT_EQ(Called().size(), 1u);

  for (TImageGroup group : {TImageGroup::igMimsTable, TImageGroup::igMimsImage}) {
    ExpectRaises<EHL7ParameterError>([&] { cache.LoadImage("pill", group); },
                                     "Mims images not supported in normal messages");
  }
  // A web image that is not cached gives null, without raising and without asking the server.
  EXPECT_EQ(cache.LoadImage("page.png", TImageGroup::igWeb), nullptr);
  EXPECT_EQ(Called().size(), 1u);
}

TEST_F(HL7ImageListTest, AFetchedImageWhoseNameIsCachedElsewhereGivesNoneAndAsksOnce) {
  ScriptImage(kHelloBase64);
  TStandaloneImagecache cache;
  // The name is taken under the web group before the server image is asked for. The fetch still
  // happens, but its result is not returned, and no second request follows.
  cache.AddImage(TImageGroup::igWeb, kPointer, {'w'});
  EXPECT_EQ(cache.LoadImage(kPointer, TImageGroup::igServer), nullptr);
  EXPECT_EQ(Called().size(), 1u);
}

TEST_F(HL7ImageListTest, FinishedDrugImageRequestsAreCachedByType) {
  const std::string reply =
      std::string(kLoopbackReplyHeader) + "RDT|MIMSIMG|a|b|" + kHelloBase64 + "\r";
  Script("VQQ", reply);
  struct Case {
    const char* Type;
    TImageGroup Group;
    bool Cached;
  } const cases[] = {
      {"TABLE", TImageGroup::igMimsTable, true},
      {"IMAGE", TImageGroup::igMimsImage, true},
      {"CMI", TImageGroup::igMimsCMI, true},
      {"CHEM", TImageGroup::igMimsChem, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Type);
    // A new cache for each case keeps an image stored under one type from answering for the next.
    TStandaloneImagecache cache;
    TRef<TMimsImageProducer> request =
        TMimsImageProducer::CreateForMimsImage(2, THL7MessageType::mtMASTER, "pill.jpg", c.Type);
    // The request runs to its end here, so the cache is handed one that is already finished.
    ASSERT_TRUE(request->ExecuteInCallingThread(nullptr));
    cache.AddImageLater(TRef<IHL7Producer>(request.get()));
    TImageCacheRes* res = cache.CacheRes();
    TMemoryStream* image = nullptr;
    // The cached name is the file name with "mims_" in front. A null CacheRes() counts as not
    // cached, which also suits the CHEM case.
    EXPECT_EQ(res && res->LoadImage("mims_pill.jpg", c.Group, image), c.Cached);
    // Success() stays false even for the types that were cached, so it does not tell whether a
    // handed-over request was stored.
    EXPECT_FALSE(cache.Success());
  }
}

}  // namespace
}  // namespace halyard
