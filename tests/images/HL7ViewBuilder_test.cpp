// Names of a rendered page resolved to bytes (the page's list, server images, built-in button
// images), the image list freed, and the message kinds of a container.
#include "images/HL7ViewBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ViewBuilderTestSupport.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "hl7/model/HL7ComboBase.h"
#include "images/ebImageCache.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

std::string StreamText(TStream* stream) {
  if (!stream) return "<none>";
  std::string bytes(static_cast<std::size_t>(stream->Size()), '\0');
  stream->SetPosition(0);
  stream->ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  return bytes;
}

// The caller owns the new stream. In these tests it goes into an image list, which holds plain
// pointers and is emptied by FreeImageList.
TMemoryStream* NewStream(const std::string& bytes) {
  auto* stream = new TMemoryStream();
  stream->Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  return stream;
}

// A stream that counts how many of its kind were freed.
class TCountedStream : public TMemoryStream {
 public:
  // Holds a reference to the counter, so the counter must outlive the stream.
  explicit TCountedStream(int& freed) : FFreed(freed) {}
  ~TCountedStream() override { ++FFreed; }

 private:
  int& FFreed;
};

class ViewBuilderBaseTest : public ViewBuilderTest {
 protected:
  // Frees what the test put into the list. A test that has already emptied it loses nothing, as an
  // empty list has no streams to free.
  void TearDown() override {
    THL7ViewBuilderBase::FreeImageList(Images);
    ViewBuilderTest::TearDown();
  }
  TRef<THL7ViewBuilderBase> Builder = MakeRef<THL7ViewBuilderBase>();
  TStringList Images;
};

TEST_F(ViewBuilderBaseTest, NamesResolveToListServerAndButtonImages) {
  // The server image is held by the shared cache already, so nothing is fetched.
  TImageCache serverImages;
  const std::string server = "server bytes";
  // The key is the decoded name, with a real blank. The builder never gets this cache object, so
  // it finds the image only through the storage that caches share.
  serverImages.AddImage(TImageGroup::igServer, "hl7://a b.png",
                        std::vector<std::uint8_t>(server.begin(), server.end()));
  Images.AddObject("Logo.PNG", NewStream("logo bytes"));
  Images.AddObject("HL7://upper.png", NewStream("listed upper"));
  Images.AddObject("a+b.png", NewStream("listed plus"));
  struct Case {
    const char* src;
    std::string expected;
  };
  const Case cases[] = {
      {"hl7://a%20b.png", server},
      {"hl7://a+b.png", server},
      {"HL7://upper.png", "listed upper"},
      {"logo.png", "logo bytes"},
      {"a+b.png", "listed plus"},
      {"not-listed.png", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    EXPECT_EQ(StreamText(Builder->ImageRequest(c.src, Images)), c.expected);
  }
}

TEST_F(ViewBuilderBaseTest, BuiltInButtonImageServedForAnUnlistedName) {
  TStream* stream = Builder->ImageRequest("Save_as.gif", Images);
  ASSERT_NE(stream, nullptr);
  EXPECT_GT(stream->Size(), 0);
}

TEST_F(ViewBuilderBaseTest, ItemWithoutStreamFails) {
  Images.AddObject("empty.png", nullptr);
  // The name is found despite its case, and the missing stream then raises an error; there is no
  // falling back to a button image.
  ExpectRaises<EAssertionFailed>([&] { Builder->ImageRequest("EMPTY.png", Images); },
                                 kNilImageStream);
}

TEST_F(ViewBuilderBaseTest, ImageListStreamsFreedWithTheListAndOnFailure) {
  int freed = 0;
  Images.AddObject("one.png", new TCountedStream(freed));
  Images.AddObject("two.png", new TCountedStream(freed));
  THL7ViewBuilderBase::FreeImageList(Images);
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(Images.Count(), 0);

  TStringList rendering;
  try {
    // The guard exists before the stream is added, so its destructor frees the stream while the
    // exception passes through. The counter goes from 2 to 3.
    TImageListGuard guard(rendering);
    rendering.AddObject("three.png", new TCountedStream(freed));
    throw Exception("rendering failed");
  } catch (const Exception&) {
  }
  EXPECT_EQ(freed, 3);
  EXPECT_EQ(rendering.Count(), 0);
}

TEST_F(ViewBuilderTest, KindByTheMessageCodeOfTheFirstSegment) {
  struct Case {
    const char* name;
    std::string text;
    bool ordersApart;
    TViewMessageKind expected;
  };
  auto message = [](const std::string& type) {
    // The type lands in the ninth MSH field, whose first component is the message code that
    // decides the kind.
    return "MSH|^~\\&|LAB|FAC|RCV|FAC|20260101||" + type + "|C1|P|2.3.1\rPID|1||P1\r";
  };
  // An order is a kind of its own only when the caller asks for orders apart; otherwise it counts
  // as a result. Codes are matched in capitals, and an unknown or empty code also falls back to a
  // result.
  const Case cases[] = {
      {"referral", message("REF^I12"), false, TViewMessageKind::vmkReferral},
      {"document", message("MDM^T02"), false, TViewMessageKind::vmkDocument},
      {"order for a PDF", message("ORM^O01"), true, TViewMessageKind::vmkOrder},
      {"order elsewhere", message("ORM^O01"), false, TViewMessageKind::vmkResult},
      {"result", message("ORU^R01"), true, TViewMessageKind::vmkResult},
      {"empty code", message(""), true, TViewMessageKind::vmkResult},
      {"lower case", message("ref^I12"), false, TViewMessageKind::vmkResult},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THL7ComboBase combo;
    combo.LoadFromString(c.text);
    EXPECT_EQ(ViewMessageKind(combo, c.ordersApart), c.expected);
  }
}

TEST(DecodeURLTextTest, EscapesAndPlusDecodedMalformedEscapesKept) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // An escape needs a percent sign and two hex digits: "%41%6a" gives "Aj". With a digit missing,
  // as in "%4", or no hex digits, as in "%zz1", the text stays as written.
  const Case cases[] = {
      {"a%20b.png", "a b.png"}, {"a+b", "a b"},     {"%41%6a", "Aj"},
      {"100%", "100%"},         {"%4", "%4"},        {"%zz1", "%zz1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DecodeURLText(c.text), c.expected);
  }
}

}  // namespace
}  // namespace halyard
