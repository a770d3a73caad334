/*
 * Checks how TDisplayImages turns an image name into a stream: the name is cut down to a key, and
 * the key leads to a cached picture, to a wash strip made for its height, or to null and a log
 * entry. Streams from HTMLImage and ButtonImage stay with the image store, so comparing pointers
 * shows whether two requests share one. Favicon differs in giving the caller a stream of its own.
 */
#include "html/style/UDisplayImages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "config/HTMLConfig.h"
#include "html/HTMLExceptions.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Goes from the highest byte down, so the bytes 1E 00 00 00 give 30. The cast is needed because a
// plain char may be signed, and FF would then fill the upper bits. Four bytes must be there from
// the given place on.
std::uint32_t LittleEndianAt(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int index = 3; index >= 0; --index) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + index]);
  }
  return value;
}

// Log and Images are new for each test, so the counts of log entries and the cached streams
// concern that test alone.
class DisplayImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TTestServices services;
    services.Log = Log;
    StartTestFramework(services);
  }
  void TearDown() override { StopTestFramework(); }
  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
  TRef<TDisplayImages> Images = MakeRef<TDisplayImages>();
};

TEST_F(DisplayImagesTest, NameFormsShareOneCachedStream) {
  TMemoryStream* first = Images->HTMLImage("hl7://Save_as.gif");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(StreamText(*first).starts_with("\x89PNG"));
  // Moved on purpose: each request below has to hand the shared stream out rewound, or its next
  // reader would start in the middle of the picture.
  first->SetPosition(5);
  for (const char* name :
       {"HL7://SAVE_AS.GIF", "images\\save_as.png", "Save_as", "x:Save_As.bmp"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Images->HTMLImage(name), first);
    EXPECT_EQ(first->Position(), 0);
  }
  EXPECT_EQ(Images->ButtonImage("save_as.gif"), first);
  EXPECT_NE(Images->HTMLImage("close.png"), nullptr);
}

TEST_F(DisplayImagesTest, NamesAreOnlyKeys) {
  struct Case {
    const char* name;
    const char* key;
  };
  // Path parts go up to the last backslash before the extension is cut, so "a.b\\c" gives C and
  // not A. Forward slashes inside a name stay in the key, so "images/save_as.png" does not find
  // the picture that "images\\save_as.png" finds.
  const Case cases[] = {
      {"hl7://Save_as.gif", "SAVE_AS"},
      {"images\\save_as.png", "SAVE_AS"},
      {"Save_as", "SAVE_AS"},
      {"images/save_as.png", "IMAGES/SAVE_AS"},
      {"../../x.png", "../../X"},
      {"C:\\x.png", "X"},
      {"/etc/passwd", "/ETC/PASSWD"},
      {"a.b\\c", "C"},
      {"wash:height=30&washtop=#FFF0F0", "HEIGHT=30&WASHTOP=#FFF0F0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DisplayImageKey(c.name), c.key);
  }
  for (const char* name :
       {"../../x.png", "C:\\x.png", "/etc/passwd", "images/save_as.png", "NoSuchImage"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Images->HTMLImage(name), nullptr);
  }
  // One log entry for every request, the unknown name not remembered.
  EXPECT_EQ(Images->HTMLImage("NoSuchImage"), nullptr);
  // Five unknown names in the loop and the repeated one make six.
  EXPECT_EQ(Log->CallsWith(2, kUnknownButtonImage).size(), 6u);
  EXPECT_EQ(Log->LinesWith("NoSuchImage").size(), 2u);
}

TEST_F(DisplayImagesTest, WashStripsAreBlueBitmapsOnePixelWide) {
  struct Case {
    const char* name;
    std::uint32_t height;
  };
  // Heights from 1 to 4096 hold; a missing one, "x", 0 and 4097 fall back to 48. The washtop
  // values differ so that no two cases use the same name.
  const Case cases[] = {
      {"wash:height=30&washtop=#FFF0F0&washbottom=#F0FFF0", 30},
      {"wash:washtop=#FFF0F0&washbottom=#F0FFF0", 48},
      {"wash:HEIGHT=x&washtop=#1", 48},
      {"wash:height=0&washtop=#2", 48},
      {"wash:height=4097&washtop=#3", 48},
      {"wash:height=4096&washtop=#4", 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream* stream = Images->HTMLImage(c.name);
    ASSERT_NE(stream, nullptr);
    const std::string bitmap = StreamText(*stream);
    // 54 bytes of headers and one row of 4 are the least a strip can have; the check comes first
    // so that the reads below stay inside the text.
    ASSERT_GE(bitmap.size(), 58u);
    EXPECT_EQ(bitmap.substr(0, 2), "BM");
    EXPECT_EQ(LittleEndianAt(bitmap, 2), bitmap.size());
    EXPECT_EQ(LittleEndianAt(bitmap, 18), 1u);        // width
    EXPECT_EQ(LittleEndianAt(bitmap, 22), c.height);  // height
    // A row is one pixel of 3 bytes, padded to 4 as bitmap rows must be, so a height of 30 makes
    // 174 bytes.
    EXPECT_EQ(bitmap.size(), 54 + 4 * c.height);
    // The length is given because the literal holds zero bytes, at the first of which the text
    // would otherwise end. Bitmap pixels start with blue, so FF 00 00 is blue, whatever colours
    // the name asks for.
    EXPECT_EQ(bitmap.substr(54, 4), std::string("\xFF\x00\x00\x00", 4));  // blue, padded
    EXPECT_EQ(Images->HTMLImage(c.name), stream);
  }
}

// A page can make up any number of wash names; strips of one height are one stream, so names
// never grow what is kept.
TEST_F(DisplayImagesTest, WashNamesOfOneHeightShareOneStrip) {
  TMemoryStream* first = Images->HTMLImage("wash:height=30&washtop=#000001");
  ASSERT_NE(first, nullptr);
  for (int i = 2; i < 200; ++i) {
    const std::string name = "wash:height=30&washtop=#" + std::to_string(i);
    ASSERT_EQ(Images->HTMLImage(name), first) << name;
  }
  // The height is what tells strips apart: one pixel more has to give another stream, even with
  // the same colour.
  EXPECT_NE(Images->HTMLImage("wash:height=31&washtop=#000001"), first);
}

// The alternate-view links of a result page show one icon per display kind; a kind without one
// would be a link of no size that nobody can click.
TEST_F(DisplayImagesTest, EveryDisplayKindHasItsLinkIcon) {
  // Goes through the known kinds themselves and not a list of its own, so a kind added without an
  // icon fails here.
  for (const std::string& kind : KnownDisplaySegmentTypes()) {
    SCOPED_TRACE(kind);
    TMemoryStream* stream = Images->HTMLImage("display_type_" + kind + ".png");
    ASSERT_NE(stream, nullptr);
    // Skips the first byte of the PNG signature, 89 in hexadecimal, and compares the letters after
    // it.
    EXPECT_EQ(StreamText(*stream).substr(1, 3), "PNG");
  }
}

TEST_F(DisplayImagesTest, FaviconIsNewEachTimeAndThePaperAndLogoAreKept) {
  std::unique_ptr<TMemoryStream> first = Images->Favicon();
  std::unique_ptr<TMemoryStream> second = Images->Favicon();
  // Both are alive at this point, so different addresses really mean two objects; the texts below
  // show that their content is the same.
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(StreamText(*first), StreamText(*second));
  TMemoryStream* logo = Images->PKILogo();
  logo->SetPosition(3);
  EXPECT_EQ(Images->PKILogo(), logo);
  // Unlike HTMLImage, PKILogo leaves the position alone, so whoever reads the shared stream has to
  // set the position first.
  EXPECT_EQ(logo->Position(), 3);  // not rewound
  EXPECT_EQ(Images->PrescriptionPaper(), Images->PrescriptionPaper());
  EXPECT_EQ(DisplayImages().get(), DisplayImages().get());
}

}  // namespace
}  // namespace halyard
