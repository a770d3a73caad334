// The size steps: the choices the stored list gives and their byte limits, the height limit,
// the quality search's steps, a real encoding kept within its step, and EXIF dates.
#include "images/ImageSizeSteps.h"

#include <gtest/gtest.h>

#include "ImageServerTestSupport.h"
#include "config/ImageServerConfig.h"
#include "core/SysUtils.h"
#include "images/UImageSizer.h"

namespace halyard {
namespace {

using ImageSizerTest = ImageServerTest;

// Covers the path from the stored list of sizes to an encoded picture: the choices and their byte
// limits, the scaled dimensions, the quality search and the real encoder, and finally the EXIF
// date. The sizer tests need the fixture because the list lives in its global storage; the others
// call free functions. A limit of -1 means no limit throughout. The quality search takes its
// encoder as a function, so a fake with a known size per quality point makes its steps
// predictable.
std::vector<std::string> ImageSizerTexts(const TebImageSizer& sizer) {
  std::vector<std::string> texts;
  for (const TImageSizeChoice& choice : sizer.DisplayStrings()) texts.push_back(choice.Text);
  return texts;
}

TEST_F(ImageSizerTest, ChoicesAndLimitsOfTheStoredList) {
  TebImageSizer sizer;
  EXPECT_EQ(ImageSizerTexts(sizer),
            (std::vector<std::string>{
                "Size to 50kb", "Size to 60kb", "Size to 70kb", "Size to 80kb", "Size to 90kb",
                "Size to 100kb", "Size to 110kb", "Size to 200kb", "Size to 500kb", "Max Size"}));
  // Index 9 is Max Size and so has no limit. Indexes outside the list, such as -1 and 40, give no
  // limit either instead of failing.
  const struct {
    std::int32_t Index;
    std::int64_t Limit;
  } limits[] = {{0, 50000}, {5, 100000}, {8, 500000}, {9, -1}, {-1, -1}, {40, -1}};
  for (const auto& c : limits) {
    SCOPED_TRACE(c.Index);
    EXPECT_EQ(sizer.ReduceImageTo(c.Index), c.Limit);
  }
  // The same sizer sees the new value, so the list is read again on each call. The label uses
  // whole thousands: 1500 / 1000 gives 1kb.
  Global->Set("IMAGESIZES", "IMAGESIZES", "1500");
  EXPECT_EQ(ImageSizerTexts(sizer), (std::vector<std::string>{"Size to 1kb", "Max Size"}));
  Global->Set("IMAGESIZES", "IMAGESIZES", "");
  EXPECT_EQ(ImageSizerTexts(sizer), std::vector<std::string>{"Max Size"});
  EXPECT_EQ(sizer.ReduceImageTo(0), -1);
  Global->Set("IMAGESIZES", "IMAGESIZES", "50000,big");
  EXPECT_THROW(sizer.DisplayStrings(), EConvertError);
  // Index 0 names the valid entry 50000, but the bad one after it still raises: the list is
  // converted as a whole.
  EXPECT_THROW(sizer.ReduceImageTo(0), EConvertError);
  EXPECT_EQ(sizer.Index(), 0);
  sizer.SetIndex(3);
  // A new sizer sees the index set through the old one, so the choice is kept outside the object.
  EXPECT_EQ(TebImageSizer().Index(), 3);
}

TEST(ImageSizeSteps, HeightLimitedTo1753InProportion) {
  // 4000 × 1753 / 3000 is 2337.3, cut to 2337.
  EXPECT_EQ(StoredImageSize(4000, 3000), std::make_pair(2337, 1753));
  EXPECT_EQ(StoredImageSize(500, 1753), std::make_pair(500, 1753));
  // 500 × 1753 / 1754 is 499.7, and the fraction is cut, not rounded.
  EXPECT_EQ(StoredImageSize(500, 1754), std::make_pair(499, 1753));
  // In proportion the width would fall to 0, so it is held at 1.
  EXPECT_EQ(StoredImageSize(1, 100000), std::make_pair(1, 1753));
}

TEST(ImageSizeSteps, QualitySearchSteps) {
  struct Case {
    int Quality;
    std::int64_t Size;
    int Next;
  };
  // The expected values match dividing the quality by the highest multiple of the limit that the
  // size exceeds, from 7 down to 2: 90 / 7 gives 12, 90 / 4 gives 22. At twice the limit or less,
  // 5 is taken off instead. The result never drops below 5, as the last two rows show: 12 / 7 and
  // 8 - 5 would both be lower.
  const Case cases[] = {
      {90, 900000, 12},  // above 7 × 100000
      {90, 650000, 15},  // above 6 ×
      {90, 550000, 18}, {90, 450000, 22}, {90, 350000, 30},
      {90, 250000, 45}, {90, 200000, 85},  // exactly 2 × is not above it
      {90, 150000, 85}, {12, 900000, 5},  {8, 110000, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Size);
    EXPECT_EQ(NextSizeStepQuality(c.Quality, c.Size, 100000), c.Next);
  }
}

TEST(ImageSizeSteps, SearchStopsWhenItFitsOrAtTenAndKeepsTheLast) {
  std::vector<int> tried;
  // A JPEG of 10000 bytes per quality point.
  auto encode = [&](int quality) {
    tried.push_back(quality);
    return std::string(static_cast<std::size_t>(quality) * 10000, 'j');
  };
  // Quality 90 gives 900000 bytes, above seven times the limit, so 12 is next. That gives 120000,
  // under twice the limit, so 7 follows, and its 70000 bytes fit.
  TSizedJPEG sized = FindSizeStepJPEG(encode, 100000);
  EXPECT_EQ(tried, (std::vector<int>{90, 12, 7}));
  EXPECT_EQ(sized.Quality, 7);
  EXPECT_EQ(sized.Encodings, 3);
  tried.clear();
  // Quality 5 still gives 50000 bytes against a limit of 1000, but the search ends once the
  // quality is at ten or below and hands back that last encoding.
  sized = FindSizeStepJPEG(encode, 1000);
  EXPECT_EQ(tried, (std::vector<int>{90, 12, 5}));
  EXPECT_EQ(sized.Bytes.size(), 50000u);
  tried.clear();
  FindSizeStepJPEG(encode, -1);
  EXPECT_EQ(tried, std::vector<int>{90});
}

TEST(ImageSizeSteps, RealPictureFitsItsStepAsProgressiveJPEG) {
  const std::int32_t width = 600, height = 400;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  std::uint32_t noise = 12345;
  for (std::uint32_t& pixel : pixels) {
    // Unsigned arithmetic wraps by definition, so the fixed seed gives the same noise on every
    // run. Noise compresses badly, which keeps the unlimited encoding above 60000 bytes.
    noise = noise * 1103515245u + 12345u;
    pixel = 0xFF000000u | (noise >> 8);
  }
  const TSizedJPEG full = EncodeWithinSizeStep({width, height, pixels.data()}, -1);
  const TSizedJPEG sized = EncodeWithinSizeStep({width, height, pixels.data()}, 60000);
  ASSERT_GT(full.Bytes.size(), 60000u);
  EXPECT_LE(sized.Bytes.size(), 60000u);
  EXPECT_LT(sized.Quality, 90);
  // Start of frame 2 marks a progressive JPEG.
  EXPECT_NE(sized.Bytes.find("\xFF\xC2"), std::string::npos);
}

// A JPEG whose APP1 carries an EXIF block with DateTimeOriginal `text`.
std::string ImageSizeStepsExifJPEG(const std::string& text) {
  // Little-endian TIFF header with the first directory at offset 8. The explicit lengths are
  // needed because a literal with zero bytes inside would otherwise end at the first one.
  std::string tiff = std::string("II*\0", 4) + std::string("\x08\0\0\0", 4);
  tiff += std::string("\x01\0", 2);                               // one IFD0 entry
  // The offset is 8 + 2 + 12 + 4 = 26, or 0x1A: header, entry count, one entry and the link to the
  // next directory.
  tiff += std::string("\x69\x87\x04\0\x01\0\0\0\x1A\0\0\0", 12);  // Exif IFD at 26
  tiff += std::string("\0\0\0\0", 4);
  tiff += std::string("\x01\0", 2);                               // one Exif entry
  // The text starts at 26 + 2 + 12 + 4 = 44, or 0x2C. Its count of 0x14 is 20: nineteen characters
  // and a closing zero.
  tiff += std::string("\x03\x90\x02\0\x14\0\0\0\x2C\0\0\0", 12);  // DateTimeOriginal at 44
  tiff += std::string("\0\0\0\0", 4);
  tiff += text;
  // Pads or cuts the text to the 20 bytes declared above.
  tiff.resize(44 + 20, '\0');
  const std::string app1 = std::string("Exif\0\0", 6) + tiff;
  // A JPEG segment length counts its own two bytes: 6 + 64 + 2 = 72. It is written high byte
  // first, unlike the little-endian block inside.
  const std::size_t length = app1.size() + 2;
  std::string jpeg = "\xFF\xD8\xFF\xE1";
  jpeg += static_cast<char>(length >> 8);
  jpeg += static_cast<char>(length & 0xFF);
  // Drops the picture's own start marker, since the new header already has one.
  return jpeg + app1 + ImageServerTestJPEG(4, 4, 0x808080).substr(2);
}

TEST(ImageSizeSteps, ExifDateTimeToTheMinute) {
  EXPECT_EQ(ExifDateTimeAsHL7(ImageSizeStepsExifJPEG("2023:11:05 14:32:59")), "202311051432");
  // An all-zero date, impossible fields, a JPEG without EXIF and bytes that are no picture all
  // give an empty string, not an exception.
  EXPECT_EQ(ExifDateTimeAsHL7(ImageSizeStepsExifJPEG("0000:00:00 00:00:00")), "");
  EXPECT_EQ(ExifDateTimeAsHL7(ImageSizeStepsExifJPEG("2023:13:45 99:00:00")), "");
  EXPECT_EQ(ExifDateTimeAsHL7(ImageServerTestJPEG(4, 4, 0)), "");
  EXPECT_EQ(ExifDateTimeAsHL7("not a picture"), "");
}

}  // namespace
}  // namespace halyard
