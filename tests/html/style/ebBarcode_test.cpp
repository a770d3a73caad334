/*
 * Draws barcodes as PNG pictures and judges them by their pixels, read back with libpng, instead
 * of comparing stored files. Helpers turn a picture into grey values, count black pixels by row,
 * and reduce a row of bars to its module widths. With these the tests check size, quiet zones, bar
 * pattern, refused input and the place in the stream where the picture is written. One test hands
 * a QR code to the external program zbarimg and is skipped where that is not installed.
 */
#include "html/style/ebBarcode.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Streams.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Grey holds one byte per pixel, row after row, so in a picture 70 wide the pixel (3, 2) is at 2 *
// 70 + 3 = 143. Values below 128 count as black. Black does not check its arguments, so x and y
// must lie inside the picture.
struct TDecodedPNG {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Grey;
  bool Black(int x, int y) const { return Grey[static_cast<std::size_t>(y) * Width + x] < 128; }
};

// Reads the PNG back with libpng, as grey pixels.
TDecodedPNG ReadBackPNG(const std::string& bytes) {
  png_image image{};
  // The simplified libpng interface wants the structure zeroed and its version set before reading
  // begins. On failure it leaves the reason in message.
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
      << image.message;
  // Set before the buffer is sized, because PNG_IMAGE_SIZE depends on the format. Grey without
  // alpha takes one byte per pixel.
  image.format = PNG_FORMAT_GRAY;
  TDecodedPNG decoded;
  decoded.Width = static_cast<int>(image.width);
  decoded.Height = static_cast<int>(image.height);
  decoded.Grey.resize(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, decoded.Grey.data(), 0, nullptr))
      << image.message;
  return decoded;
}

std::string RenderedPNG(const std::string& text, int width, int height, std::uint8_t type,
                        int horizontalMargin, int verticalMargin) {
  TMemoryStream stream;
  RenderBarcodePNG(stream, text, width, height, type, horizontalMargin, verticalMargin);
  return StreamText(stream);
}

// Widths of the alternating bar and space runs of one pixel row, from the first black pixel to
// the last, in modules of the narrowest run.
std::string ModulePattern(const TDecodedPNG& picture, int row) {
  std::vector<int> runs;
  int x = 0;
  while (x < picture.Width && !picture.Black(x, row)) ++x;
  // In a row without black, x has run to the width and last falls to -1. The loop below is then
  // skipped and the result is empty.
  int last = picture.Width - 1;
  while (last >= 0 && !picture.Black(last, row)) --last;
  while (x <= last) {
    const bool black = picture.Black(x, row);
    int run = 0;
    while (x <= last && picture.Black(x, row) == black) ++x, ++run;
    runs.push_back(run);
  }
  if (runs.empty()) return "";
  // Needs at least one run, hence the return above. Dividing by the narrowest run makes the
  // pattern independent of the scale: runs of 8, 4 and 4 pixels give "211".
  int narrowest = runs[0];
  for (int run : runs) narrowest = std::min(narrowest, run);
  std::string pattern;
  for (int run : runs) pattern += std::to_string(run / narrowest);
  return pattern;
}

bool AllWhite(const TDecodedPNG& picture) {
  for (std::uint8_t value : picture.Grey)
    if (value != 255) return false;
  return true;
}

// Smoothed edges would show up as values in between. Black alone would not notice them, as it
// splits the range at 128.
bool OnlyBlackAndWhite(const TDecodedPNG& picture) {
  for (std::uint8_t value : picture.Grey)
    if (value != 0 && value != 255) return false;
  return true;
}

// Counts from fromRow up to but not including toRow, so neighbouring ranges do not share a row.
int BlackInRows(const TDecodedPNG& picture, int fromRow, int toRow) {
  int count = 0;
  for (int y = fromRow; y < toRow; ++y)
    for (int x = 0; x < picture.Width; ++x) count += picture.Black(x, y) ? 1 : 0;
  return count;
}

TEST(BarcodeTest, MarginsAndTypeAreCheckedBeforeDrawing) {
  // Both margins together must be smaller than the side: 2 * 250 = 500 is refused for a width of
  // 500, while 249 leaves two pixels and draws. A width of 0 with margin 0 fails the same test, so
  // it reports the margin and not the size.
  struct Case {
    int Width, Height, HorizontalMargin, VerticalMargin;
    std::uint8_t Type;
    const char* Error;  // null: draws
  } cases[] = {
      {500, 70, 250, 5, kBarcodeTypeCode128,
       "HorizontalMargins is too great for the width of the barcode"},
      {500, 70, 249, 5, kBarcodeTypeCode128, nullptr},
      {70, 70, 5, 35, kBarcodeTypeQRCode,
       "VerticalMargins is too great for the height of the barcode"},
      {70, 70, 5, 34, kBarcodeTypeQRCode, nullptr},
      {500, 70, 1, 5, 2, "invalid barcode type"},
      {0, 70, 0, 5, kBarcodeTypeCode128,
       "HorizontalMargins is too great for the width of the barcode"},
      {kMaximumBarcodePictureSide + 1, 70, 1, 5, kBarcodeTypeCode128,
       "Barcode picture size is invalid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " margins "
                                    << c.HorizontalMargin << "," << c.VerticalMargin);
    TMemoryStream stream;
    const auto call = [&] {
      RenderBarcodePNG(stream, "ABC123", c.Width, c.Height, c.Type, c.HorizontalMargin,
                       c.VerticalMargin);
    };
    if (c.Error) {
      ExpectRaises<Exception>(call, c.Error);
      // A refused call must leave the stream as it was, without the start of a picture.
      EXPECT_EQ(stream.Size(), 0);
    } else {
      call();
      const TDecodedPNG picture = ReadBackPNG(StreamText(stream));
      EXPECT_EQ(picture.Width, c.Width);
      EXPECT_EQ(picture.Height, c.Height);
    }
  }
}

TEST(BarcodeTest, PictureIsExactlyTheSizeBlackOnWhiteInsideTheQuietZones) {
  struct Case {
    std::uint8_t Type;
    int Width, Height, HorizontalMargin, VerticalMargin;
  } cases[] = {
      {kBarcodeTypeCode128, 500, 70, 1, 5},
      {kBarcodeTypeQRCode, 70, 70, 5, 5},
      {kBarcodeTypeQRCode, 150, 150, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Type) << " " << c.Width << "x" << c.Height);
    const TDecodedPNG picture = ReadBackPNG(
        RenderedPNG("K-2026-000417", c.Width, c.Height, c.Type, c.HorizontalMargin,
                    c.VerticalMargin));
    // The size is asserted because the pixel checks below compute their positions from the
    // requested width and height.
    ASSERT_EQ(picture.Width, c.Width);
    ASSERT_EQ(picture.Height, c.Height);
    EXPECT_TRUE(OnlyBlackAndWhite(picture));
    // Some black is required between the margins. Without this, a blank picture would pass the
    // checks of the quiet zones.
    EXPECT_GT(BlackInRows(picture, c.VerticalMargin, c.Height - c.VerticalMargin), 0);
    EXPECT_EQ(BlackInRows(picture, 0, c.VerticalMargin), 0);
    EXPECT_EQ(BlackInRows(picture, c.Height - c.VerticalMargin, c.Height), 0);
    for (int y = 0; y < c.Height; ++y) {
      for (int x = 0; x < c.HorizontalMargin; ++x) {
        ASSERT_FALSE(picture.Black(x, y)) << x << "," << y;
        // The mirrored column on the right. An assertion ends the test at the first black pixel
        // instead of reporting thousands of them.
        ASSERT_FALSE(picture.Black(c.Width - 1 - x, y)) << x << "," << y;
      }
    }
  }
}

TEST(BarcodeTest, Code128Of7003HasThePublishedModulePattern) {
  // Start C, 70, 03, check character 78 ((105 + 70 + 2 * 3) mod 103), stop.
  const std::string expected = std::string("211232") + "112412" + "121223" + "241112" + "2331112";
  const TDecodedPNG rendered =
      ReadBackPNG(RenderedPNG("7003", 500, 70, kBarcodeTypeCode128, 1, 5));
  EXPECT_EQ(ModulePattern(rendered, rendered.Height / 2), expected);
  for (bool showText : {false, true}) {
    SCOPED_TRACE(showText);
    TMemoryStream stream;
    Code128ToPNGStream("7003", stream, showText, 250, 70);
    const TDecodedPNG picture = ReadBackPNG(StreamText(stream));
    EXPECT_EQ(picture.Width, 250);
    EXPECT_EQ(picture.Height, 70);
    // Row 10 runs through the bars with and without text below them, so one expected pattern
    // serves for both.
    EXPECT_EQ(ModulePattern(picture, 10), expected);
  }
}

TEST(BarcodeTest, TextUnderTheBarsOnlyWhenAsked) {
  TBarcodeBitmap barsOnly(250, 70);
  DrawCode128OnBitmap("7003", barsOnly, false);
  TBarcodeBitmap withText(250, 70);
  DrawCode128OnBitmap("7003", withText, true);
  const auto rowPattern = [](const TBarcodeBitmap& bitmap, int y) {
    std::string row;
    for (int x = 0; x < bitmap.Width(); ++x) row += bitmap.IsBlack(x, y) ? '1' : '0';
    return row;
  };
  // Bars only: every row is the same; with text the bottom rows differ from the bars.
  EXPECT_EQ(rowPattern(barsOnly, 0), rowPattern(barsOnly, 69));
  // Row 65 of 70 crosses the text. The next check shows that the text takes height from the bars
  // but does not shift or rescale them.
  EXPECT_NE(rowPattern(withText, 0), rowPattern(withText, 65));
  EXPECT_EQ(rowPattern(withText, 0), rowPattern(barsOnly, 0));
}

TEST(BarcodeTest, TextsThatCannotBeEncodedAreRefusedWithNothingWritten) {
  // Three reasons for refusal: bytes outside ASCII in Code 128, one byte more than the QR limit,
  // and too little room. For the last, 400 letters at 11 modules each need 4400 modules, far more
  // than 500 pixels can hold.
  struct Case {
    std::string Text;
    std::uint8_t Type;
  } cases[] = {
      {"caf\xC3\xA9", kBarcodeTypeCode128},
      {std::string(kMaximumQRCodeBytes + 1, 'A'), kBarcodeTypeQRCode},
      {std::string(400, 'A'), kBarcodeTypeCode128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text.substr(0, 8));
    TMemoryStream stream;
    ExpectRaises<Exception>(
        [&] { RenderBarcodePNG(stream, c.Text, 500, 70, c.Type, 1, 5); },
        "Barcode text cannot be encoded");
    EXPECT_EQ(stream.Size(), 0);
  }
  TMemoryStream stream;
  ExpectRaises<Exception>([&] { Code128ToPNGStream("\x80", stream, true, 250, 70); },
                          "Barcode text cannot be encoded");
  EXPECT_EQ(stream.Size(), 0);
  // A QR code of exactly the limit still draws.
  EXPECT_FALSE(
      RenderedPNG(std::string(kMaximumQRCodeBytes, 'A'), 150, 150, kBarcodeTypeQRCode, 5, 5)
          .empty());
}

TEST(BarcodeTest, EmptyTextGivesAWhitePicture) {
  EXPECT_TRUE(AllWhite(ReadBackPNG(RenderedPNG("", 70, 70, kBarcodeTypeQRCode, 5, 5))));
  TMemoryStream stream;
  Code128ToPNGStream("", stream, true, 250, 70);
  EXPECT_TRUE(AllWhite(ReadBackPNG(StreamText(stream))));
}

TEST(BarcodeTest, PictureIsAppendedAtTheStreamPosition) {
  TMemoryStream stream;
  // Leaves the position behind the four bytes. The picture has to start there and keep "head", so
  // the first eight bytes are that word and the beginning of the PNG signature.
  stream.WriteBuffer("head", 4);
  RenderBarcodePNG(stream, "7003", 70, 70, kBarcodeTypeQRCode, 5, 5);
  const std::string bytes = StreamText(stream);
  EXPECT_EQ(bytes.substr(0, 8), std::string("head\x89PNG", 8));
}

// Runs zbarimg over the file; empty when it cannot run.
std::string ZbarimgOutput(const std::string& picturePath, const std::string& outputPath) {
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Done before the program starts, because it inherits descriptor 1 and thus writes into the
    // file.
    if (out >= 0) dup2(out, STDOUT_FILENO);
    // The name appears twice: first as the file to look up in PATH, then as the program's own
    // argument zero. The closing null needs its cast because the argument list is variadic.
    execlp("zbarimg", "zbarimg", "--quiet", "--raw", picturePath.c_str(),
           static_cast<char*>(nullptr));
    // Reached only if the program could not be started. _exit leaves at once, without flushing
    // output buffers copied from the parent or running its exit handlers, and 127 makes the parent
    // return an empty text.
    _exit(127);
  }
  int status = 0;
  // The order matters: the status is filled in by a successful wait, and the exit code has a
  // meaning only after a normal exit.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return "";
  TMemoryStream output;
  output.LoadFromFile(outputPath);
  return StreamText(output);
}

bool ZbarimgIsPresent() {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  std::size_t start = 0;
  while (start <= folders.size()) {
    // Without a further colon, find returns npos and min turns it into the length, so the last
    // folder is tested too. For "/a:/b" the ends are 2 and 5, then start becomes 6 and the loop
    // stops.
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    if (access((folders.substr(start, end - start) + "/zbarimg").c_str(), X_OK) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

TEST(BarcodeTest, QRCodeReadsBackWithADecoder) {
  if (!ZbarimgIsPresent()) GTEST_SKIP() << "zbarimg is not installed: the QR code is not decoded";
  ScopedFolder folder("barcode");
  const std::string key = "7003|2026-12-28|K417";
  const std::string picture =
      folder.Write("qr.png", RenderedPNG(key, 150, 150, kBarcodeTypeQRCode, 5, 5));
  // The decoder ends its output with a line break, which is not part of the encoded key.
  EXPECT_EQ(ZbarimgOutput(picture, folder.File("qr.txt")), key + "\n");
}

}  // namespace
}  // namespace halyard
