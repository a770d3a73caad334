// The picture forms read back with libjpeg and libtiff: sizes, qualities, frames, compression
// tags and descriptions; no pixel comparisons.
#include "images/ResultImageOutput.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Streams.h"
#include "core/ebInterface.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/handlers/DORXHandler.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "images/ImageReadBack.h"

using namespace halyard;
using namespace halyard::testing;

namespace {

// A page-like picture: white with dark bands of varying grey, so JPEG sizes depend on quality.
struct TTestPicture {
  std::int32_t Width;
  std::int32_t Height;
  // Row by row from the top, one 0xAARRGGBB value for each pixel, Width * Height in all.
  std::vector<std::uint32_t> Pixels;

  // The parameters are multiplied as std::size_t, so the pixel count is not formed in 32 bits.
  // Pictures of one size with different seeds differ only in the inked bands.
  TTestPicture(std::int32_t width, std::int32_t height, std::uint32_t seed = 1)
      : Width(width), Height(height), Pixels(static_cast<std::size_t>(width) * height) {
    std::uint32_t noise = seed;
    for (std::size_t i = 0; i < Pixels.size(); ++i) {
      // Unsigned arithmetic wraps by definition, so a given seed gives the same picture, and so
      // the same JPEG sizes, on each run.
      noise = noise * 1664525u + 1013904223u;
      // Dividing the index by the width gives the row; rows are taken in bands of twelve and every
      // third band carries ink: rows 0 to 11, 36 to 47 and so on. The top two bits then leave
      // about a quarter of a band's pixels white.
      const bool ink = ((i / static_cast<std::size_t>(width)) / 12) % 3 == 0 && (noise >> 30) != 0;
      // An inked pixel has noise >> 24 between 64 and 255, so its grey lies between 32 and 127 and
      // stays well apart from the white 255.
      const std::uint32_t grey = ink ? (noise >> 24) / 2 : 255;
      Pixels[i] = 0xFF000000u | (grey << 16) | (grey << 8) | grey;
    }
  }
  // The view points into Pixels and owns nothing, so the picture has to outlive each use of it.
  TImagePixels View() const { return {Width, Height, Pixels.data()}; }
};

// Copies by length, not up to a terminator, because JPEG and TIFF data contain zero bytes.
std::string PictureStreamBytes(TMemoryStream& stream) {
  return std::string(stream.Memory(), static_cast<std::size_t>(stream.Size()));
}

}  // namespace

TEST(JPEGQualityStep, TenDownAboveTwiceTheLimitElseFive) {
  struct Case {
    int Quality;
    std::size_t Size;
    std::size_t Limit;
    int Next;
  };
  // 250,000 is more than 2 * 100,000, so the step is 100 - 10 = 90; 180,000 is not, so it is 90 -
  // 5 = 85. With a limit of zero any size counts as more than twice, and 15 goes to 5: the step
  // itself knows no lower bound, the stop at ten belongs to the loop tested below.
  const Case cases[] = {
      {100, 250000, 100000, 90},  // more than twice the limit
      {90, 180000, 100000, 85},   // the step after it
      {100, 200000, 100000, 95},  // exactly twice is not more than twice
      {15, 50000, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Quality) + " " + std::to_string(c.Size));
    EXPECT_EQ(NextJPEGQuality(c.Quality, c.Size, c.Limit), c.Next);
  }
}

TEST(WriteJPEGWithinSize, QualityLoopStopsAtTheLimitOrAtTen) {
  struct Case {
    const char* Name;
    int MaxImageSize;
    // Encodings beyond the end of this list yield 1000 bytes, which is still too much for a limit
    // of zero.
    std::vector<std::size_t> Sizes;  // the JPEG size at each encoding
    std::vector<int> Qualities;      // the qualities tried
  };
  // The number of encodings follows from the step: tens from 100 to 10 make ten, fives make
  // nineteen. 150,000 bytes are over the 100 kilobyte limit but under twice that, so the last row
  // goes down in fives throughout.
  const Case cases[] = {
      {"nothing fits in zero kilobytes", 0, {}, {100, 90, 80, 70, 60, 50, 40, 30, 20, 10}},
      {"250,000 bytes, then 180,000, then fits", 100, {250000, 180000, 90000}, {100, 90, 85}},
      {"fits at once", 100, {100000}, {100}},
      {"nineteen encodings at most",
       100,
       std::vector<std::size_t>(30, 150000),
       {100, 95, 90, 85, 80, 75, 70, 65, 60, 55, 50, 45, 40, 35, 30, 25, 20, 15, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<int> tried;
    TMemoryStream stream;
    // A byte already in the stream shows whether the JPEG is appended or replaces what was there.
    stream.WriteBuffer("x", 1);
    const int delivered = WriteJPEGWithinSize(
        [&](int quality) {
          // Taken before the quality is recorded, so the first encoding has index 0 and the letter
          // 'a'.
          const std::size_t index = tried.size();
          tried.push_back(quality);
          const std::size_t size = index < c.Sizes.size() ? c.Sizes[index] : 1000;
          // Each encoding is filled with its own letter, so the delivered bytes tell which attempt
          // they came from: in the second row the third attempt fits and the stream ends in 'c'.
          return std::string(size, static_cast<char>('a' + index));
        },
        c.MaxImageSize, stream);
    EXPECT_EQ(tried, c.Qualities);
    // The quality returned is that of the JPEG written, even when it never met the limit: with
    // zero kilobytes the result is 10 and its 1000 bytes are delivered all the same.
    EXPECT_EQ(delivered, c.Qualities.back());
    // The last JPEG, whole, after what the stream held.
    const std::string bytes = PictureStreamBytes(stream);
    ASSERT_GT(bytes.size(), 1u);
    EXPECT_EQ(bytes[0], 'x');
    EXPECT_EQ(bytes.back(), static_cast<char>('a' + tried.size() - 1));
  }
}

TEST(WriteJPEGWithinSize, RealPictureMeetsTheLimitAndKeepsItsDescription) {
  const TTestPicture picture(600, 900);
  TMemoryStream large;
  // The limit of 10,000 kilobytes is far above what 600 by 900 pixels need, so the first encoding
  // is accepted and its size can serve as the measure for the second call.
  const int full = WriteJPEGWithinSize(picture.View(), 10000, large, "A1=Smith, Ann  - FBC");
  EXPECT_EQ(full, 100);
  TMemoryStream small;
  // A quarter of the size at full quality forces the loop to lower it. The parameter is in
  // kilobytes, so the division below drops the remainder: 61,999 bytes would be passed as 61.
  const std::int64_t limit = large.Size() / 4;
  const int lowered =
      WriteJPEGWithinSize(picture.View(), static_cast<int>(limit / 1000), small, "desc");
  EXPECT_LT(lowered, 100);
  EXPECT_LE(small.Size(), limit);
  const TJPEGFacts facts = ReadJPEG(PictureStreamBytes(large));
  EXPECT_EQ(facts.Width, 600);
  EXPECT_EQ(facts.Height, 900);
  EXPECT_EQ(facts.Comment, "A1=Smith, Ann  - FBC");
  EXPECT_EQ(ReadJPEG(PictureStreamBytes(small)).Comment, "desc");
}

TEST(DocumentRasterSize, RefusedBeyondTwoHundredA4PagesAtPrintResolution) {
  struct Case {
    std::int64_t Width;
    std::int64_t Height;
    bool Refused;
  };
  // 2480 by 3508 pixels is an A4 page at 300 dots per inch. 200 such pages, 2480 by 701,600, are
  // still accepted and one row more is refused. The product of the two 2^40 sides is 2^80, which
  // would wrap to 0 in 64 bits and pass a plain comparison. A negative side is refused, while an
  // empty raster is not.
  const Case cases[] = {
      {2480, 3508 * 200, false},
      {2480, 3508 * 200 + 1, true},
      {600, 4000, false},
      {872, 2000000000, true},
      {1LL << 40, 1LL << 40, true},  // no overflow on the way
      {-1, 10, true},
      {0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
    if (c.Refused)
      ExpectRaises<Exception>([&] { CheckDocumentRasterSize(c.Width, c.Height); },
                              "Document too large to render");
    else
      EXPECT_NO_THROW(CheckDocumentRasterSize(c.Width, c.Height));
  }
}

TEST(BuildTiffStream, OneFramePerPageDescribedAndCompressedAsAsked) {
  struct Case {
    const char* Name;
    TTiffPageCompression Compression;
    std::uint16_t Tag;
  };
  // The first row takes what the function chooses on the machine running the test and expects JPEG
  // from it; the second asks for LZW outright and so does not depend on the system.
  const Case cases[] = {
      {"modern system", TiffPageCompressionForSystem(), COMPRESSION_JPEG},
      {"older system", TTiffPageCompression::LZW, COMPRESSION_LZW},
  };
  const TTestPicture pictures[] = {{620, 877, 1}, {620, 877, 2}, {620, 877, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::int32_t> asked;
    TMemoryStream stream;
    BuildTiffStream(
        3,
        [&](std::int32_t page) {
          // Pages are requested by a number from zero, while the descriptions checked below count
          // from one: page 0 becomes "Page 1".
          asked.push_back(page);
          return pictures[page].View();
        },
        stream, c.Compression);
    // Each page is requested exactly once and in order, so a source may render a page at the
    // moment it is asked for.
    EXPECT_EQ(asked, (std::vector<std::int32_t>{0, 1, 2}));
    const std::vector<TTiffFrame> frames = ReadTiff(PictureStreamBytes(stream));
    ASSERT_EQ(frames.size(), 3u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(frames[i].Description, "Page " + std::to_string(i + 1));
      EXPECT_EQ(frames[i].Compression, c.Tag);
      EXPECT_EQ(frames[i].Width, 620u);
      EXPECT_EQ(frames[i].Height, 877u);
      EXPECT_EQ(frames[i].FillOrder, FILLORDER_MSB2LSB);
      EXPECT_TRUE(frames[i].Readable);
    }
  }
}

TEST(BuildFaxTIFFStream, GroupFourBlackIsZeroAtTwoHundredDotsPerInch) {
  // An A4 page at 200 dots per inch: 1654 / 200 is about 8.27 inches across.
  const TTestPicture pictures[] = {{1654, 2339, 4}, {1654, 2339, 5}};
  TMemoryStream stream;
  BuildFaxTIFFStream(
      2, [&](std::int32_t page) { return pictures[page].View(); }, stream);
  const std::vector<TTiffFrame> frames = ReadTiff(PictureStreamBytes(stream));
  ASSERT_EQ(frames.size(), 2u);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(frames[i].Compression, COMPRESSION_CCITTFAX4);
    // With this photometric a 0 bit is black, so a writer that packs its bits the other way round
    // would give a negative.
    EXPECT_EQ(frames[i].Photometric, PHOTOMETRIC_MINISBLACK);
    EXPECT_EQ(frames[i].BitsPerSample, 1);
    EXPECT_FLOAT_EQ(frames[i].XResolution, 200.0f);
    EXPECT_EQ(frames[i].Description, "Page " + std::to_string(i + 1));
    EXPECT_TRUE(frames[i].Readable);
  }
}

TEST(BuildTiffStream, PageWithoutPictureRaisesAndWritesNothing) {
  const TTestPicture picture(100, 140);
  for (const bool fax : {false, true}) {
    SCOPED_TRACE(fax ? "fax" : "ordinary");
    TMemoryStream stream;
    // Page 0 has pixels and page 1 has none, so the failure comes after a good page; the message
    // counts from one and says "Page 2".
    const TTiffPageSource pages = [&](std::int32_t page) {
      return page == 0 ? picture.View() : TImagePixels{};
    };
    ExpectRaises<Exception>(
        [&] { fax ? BuildFaxTIFFStream(2, pages, stream) : BuildTiffStream(2, pages, stream); },
        "Page 2 has no picture");
    // The good first page must not be left behind: the target stream receives either the whole
    // TIFF or nothing.
    EXPECT_EQ(stream.Size(), 0);
  }
}

TEST(ResultImageDescription, ControlIdNamesBirthDateAndServiceText) {
  RegisterHL7();
  TTestServices services;
  services.GlobalStorage = MakeRef<TFakeStorage>();
  StartTestFramework(services);
  const std::string header = "MSH|^~\\&|LAB|FAC|RCV|RFAC|20260101||ORU^R01|CTRL9|P|2.3.1\r";
  // The order's text and the observation's text differ, so the expected string shows which segment
  // the service name was taken from.
  const std::string obr = "OBR|1||F1|FBC^Full blood count^L\r";
  const std::string obx = "OBX|1|ST|HB^Haemoglobin^L||140||||||F\r";
  struct Case {
    const char* Name;
    std::string Message;
    TImageServiceSource Source;
    std::string Expected;
  };
  // The text is put together as control ID, "=", family name, ", ", given name, blank, birth date,
  // " - ", service text. The separators stay when a part is empty: without a date two blanks stand
  // before the dash, and without a name as well a comma and three blanks remain.
  const Case cases[] = {
      {"result", header + "PID|1||P1||Smith^Ann||19800214\r" + obr + obx, TImageServiceSource::OBR,
       "CTRL9=Smith, Ann " + FormatHL7Date("19800214", "d?m?yyyy") + " - Full blood count"},
      {"no date of birth: two blanks", header + "PID|1||P1||Smith^Ann\r" + obr + obx,
       TImageServiceSource::OBR, "CTRL9=Smith, Ann  - Full blood count"},
      {"document: the observation's text", header + "PID|1||P1||Smith^Ann\r" + obr + obx,
       TImageServiceSource::OBX, "CTRL9=Smith, Ann  - Haemoglobin"},
      {"no name", header + "PID|1||P1\r" + obr + obx, TImageServiceSource::OBR,
       "CTRL9=,   - Full blood count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new handler for each message, so nothing read from the row before can show up in the
    // description.
    auto access = MakeRef<TdmORXHandler>();
    access->ProcessMessage(c.Message);
    EXPECT_EQ(ResultImageDescription(access->ORX(0, 0, 0), c.Source), c.Expected);
  }
  StopTestFramework();
}
