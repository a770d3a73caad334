// Barcode pictures: zint encodes the symbol, the modules are drawn into a black-and-white bitmap
// (the text under Code 128 bars is zint's own raster) and libpng writes the PNG.
#include "html/style/ebBarcode.h"

#include <png.h>
#include <zint.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/Exception.h"
#include "core/Streams.h"

namespace halyard {

namespace {

// Encodes text with zint, paints the symbol's modules into a bitmap of one byte a pixel and
// compresses that into a PNG. The functions that write to a stream finish the bitmap first and
// touch the stream only in WriteBarcodeBitmapPNG, so a text or size that raises leaves the stream
// as it was. Code 128 with text takes a different path, in which zint rasterises bars and text
// together; when that does not fit, the drawing falls back to plain bars.
constexpr const char* kBarcodeTextCannotBeEncoded = "Barcode text cannot be encoded";
constexpr const char* kBarcodeHorizontalMarginsTooGreat =
    "HorizontalMargins is too great for the width of the barcode";
constexpr const char* kBarcodeVerticalMarginsTooGreat =
    "VerticalMargins is too great for the height of the barcode";
constexpr const char* kBarcodeInvalidType = "invalid barcode type";
constexpr const char* kBarcodePictureSizeInvalid = "Barcode picture size is invalid";
// zint's option_1 for QR code: 1 L, 2 M, 3 Q, 4 H.
constexpr int kBarcodeQRLevelM = 2;
// Level L carries the least redundancy, so the same text can fit a smaller symbol than at level M.
constexpr int kBarcodeQRLevelL = 1;
// The text under the bars needs at least two pixels a module (zint's raster hides it below),
// and its raster is made at most this many pixels a module and this high, then fitted.
constexpr int kBarcodeTextMinimumModulePixels = 2;
constexpr int kBarcodeTextMaximumModulePixels = 8;
constexpr int kBarcodeTextMaximumRasterHeight = 1024;

// zint allocates the symbol and its raster, so both have to be released through zint; the smart
// pointer does it on the throwing paths too.
struct TZintSymbolDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using TZintSymbolPtr = std::unique_ptr<zint_symbol, TZintSymbolDeleter>;

// Modules are packed eight to a byte, lowest bit first: column 10 is bit 2 of byte 1. Nothing is
// range-checked, so row and column must lie within the symbol's rows and width.
bool BarcodeModuleIsSet(const zint_symbol& symbol, int row, int column) {
  return ((symbol.encoded_data[row][column / 8] >> (column % 8)) & 1) != 0;
}

// The symbol of a non-empty text; a text the symbology cannot take raises.
TZintSymbolPtr EncodeBarcodeSymbol(std::string_view text, int symbology,
                                   int qrLevel = kBarcodeQRLevelM) {
  if (symbology == BARCODE_CODE128) {
    // The cast matters where char is signed: a byte such as 0xE9 would otherwise be negative and
    // pass the test.
    if (std::any_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) > 127; }))
      throw Exception(kBarcodeTextCannotBeEncoded);
  } else if (text.size() > kMaximumQRCodeBytes) {
    throw Exception(kBarcodeTextCannotBeEncoded);
  }
  TZintSymbolPtr symbol(ZBarcode_Create());
  if (!symbol) throw Exception(kBarcodeTextCannotBeEncoded);
  symbol->symbology = symbology;
  // Data mode makes zint take the bytes as they stand, without interpreting them as UTF-8.
  symbol->input_mode = DATA_MODE;
  symbol->show_hrt = 0;
  if (symbology == BARCODE_QRCODE) symbol->option_1 = qrLevel;
  // The length is passed because a string_view need not end in a zero byte. zint treats a length
  // of 0 as a request to search for that byte, which is why the text must not be empty.
  const int result = ZBarcode_Encode(symbol.get(),
                                     reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
  // Codes below ZINT_ERROR are warnings and still give a usable symbol. The size test protects the
  // divisions by width and rows made later.
  if (result >= ZINT_ERROR || symbol->width < 1 || symbol->rows < 1)
    throw Exception(kBarcodeTextCannotBeEncoded);
  return symbol;
}

// Maps the pixels of one side of a drawing area onto modules: whole pixels a module, centred,
// when every module gets one; otherwise spread over the side.
class TBarcodeAxis {
 public:
  // With 200 pixels, 90 modules and 2 pixels a module, the modules take 180 pixels and the offset
  // is 10. A pixelsPerModule of 0 selects spreading, which needs no offset.
  TBarcodeAxis(int pixels, int modules, int pixelsPerModule)
      : FPixels(pixels), FModules(modules), FPerModule(pixelsPerModule),
        FOffset(pixelsPerModule > 0 ? (pixels - pixelsPerModule * modules) / 2 : 0) {}
  // -1 for a pixel of the centring gap.
  int ModuleAt(int pixel) const {
    // Spreading 150 modules over 100 pixels maps pixel 10 to module 15; some modules then get no
    // pixel at all.
    if (FPerModule <= 0)
      return static_cast<int>(static_cast<std::int64_t>(pixel) * FModules / FPixels);
    const int inside = pixel - FOffset;
    // In the 200-pixel example, pixels 0 to 9 and 190 to 199 fall in the gap and stay white.
    if (inside < 0 || inside >= FPerModule * FModules) return -1;
    return inside / FPerModule;
  }

 private:
  int FPixels;
  int FModules;
  int FPerModule;
  int FOffset;
};

// Draws the modules into the area; a two-dimensional symbol keeps square modules.
void DrawBarcodeModules(const zint_symbol& symbol, TBarcodeBitmap& bitmap, int left, int top,
                        int width, int height, bool squareModules) {
  // Whole-number division gives 0 when there are more modules than pixels, which TBarcodeAxis
  // takes as the signal to spread.
  int perColumn = width / symbol.width;
  int perRow = height / symbol.rows;
  // A 25 by 25 symbol in an area of 200 by 110 gets 8 and 4 pixels a module, so both become 4 and
  // the 100-pixel square is centred with 50 pixels at the left and 5 above. If either side is
  // below one pixel a module, the sides are mapped independently.
  if (squareModules && perColumn > 0 && perRow > 0)
    perColumn = perRow = std::min(perColumn, perRow);
  const TBarcodeAxis columns(width, symbol.width, perColumn);
  const TBarcodeAxis rows(height, symbol.rows, perRow);
  for (int y = 0; y < height; ++y) {
    const int row = rows.ModuleAt(y);
    if (row < 0) continue;
    for (int x = 0; x < width; ++x) {
      const int column = columns.ModuleAt(x);
      if (column >= 0 && BarcodeModuleIsSet(symbol, row, column))
        bitmap.SetBlack(left + x, top + y);
    }
  }
}

// The bars with zint's text under them, fitted to the bitmap. False when the bitmap has no
// room for the text.
bool DrawCode128WithText(zint_symbol& symbol, TBarcodeBitmap& bitmap) {
  const int perModule =
      std::min(bitmap.Width() / symbol.width, kBarcodeTextMaximumModulePixels);
  if (perModule < kBarcodeTextMinimumModulePixels) return false;
  symbol.show_hrt = 1;
  // zint draws a module two pixels wide at scale 1, so half of perModule gives perModule pixels.
  symbol.scale = static_cast<float>(perModule) / 2.0f;
  // This first raster serves only for measuring: its bars are one module high, so whatever height
  // exceeds perModule belongs to the text.
  symbol.height = 1.0f;
  if (ZBarcode_Buffer(&symbol, 0) >= ZINT_ERROR) return false;
  const int textPixels = symbol.bitmap_height - perModule;
  const int rasterHeight = std::min(bitmap.Height(), kBarcodeTextMaximumRasterHeight);
  const int barPixels = rasterHeight - textPixels;
  // Bars lower than one module are not worth drawing; false makes the caller draw bars without
  // text.
  if (barPixels < perModule) return false;
  // zint takes the height in modules, not pixels: 120 pixels of bars at 3 pixels a module become
  // 40.
  symbol.height = static_cast<float>(barPixels) / static_cast<float>(perModule);
  if (ZBarcode_Buffer(&symbol, 0) >= ZINT_ERROR || !symbol.bitmap) return false;
  const int sourceWidth = symbol.bitmap_width;
  const int sourceHeight = symbol.bitmap_height;
  // A raster narrower than the bitmap is centred; for a wider one the offset is held at 0.
  const int offsetX = std::max(0, (bitmap.Width() - sourceWidth) / 2);
  for (int y = 0; y < bitmap.Height(); ++y) {
    const int sourceY = static_cast<int>(static_cast<std::int64_t>(y) * sourceHeight /
                                         bitmap.Height());
    for (int x = 0; x < bitmap.Width(); ++x) {
      // A raster that fits is copied column for column, which keeps the bar widths exact. Only a
      // wider one is squeezed, whereas rows are always scaled to the bitmap's height.
      const int sourceX = sourceWidth <= bitmap.Width()
                              ? x - offsetX
                              : static_cast<int>(static_cast<std::int64_t>(x) * sourceWidth /
                                                 bitmap.Width());
      if (sourceX < 0 || sourceX >= sourceWidth) continue;
      // The raster has three bytes a pixel; as it is black on white, the first byte alone tells
      // the two apart.
      const std::size_t pixel = (static_cast<std::size_t>(sourceY) * sourceWidth + sourceX) * 3;
      if (symbol.bitmap[pixel] < 128) bitmap.SetBlack(x, y);
    }
  }
  return true;
}

// At the largest side allowed, a picture takes 8192 * 8192 bytes, 64 MiB.
void CheckBarcodePictureSize(int width, int height) {
  if (width < 1 || height < 1 || width > kMaximumBarcodePictureSide ||
      height > kMaximumBarcodePictureSide)
    throw Exception(kBarcodePictureSizeInvalid);
}

}  // namespace

TBarcodeBitmap::TBarcodeBitmap(int width, int height) : FWidth(width), FHeight(height) {
  // The check comes before the allocation, because a negative side cast to size_t would ask for an
  // enormous buffer.
  CheckBarcodePictureSize(width, height);
  FPixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 255);
}

void TBarcodeBitmap::Clear() { std::fill(FPixels.begin(), FPixels.end(), std::uint8_t{255}); }

void WriteBarcodeBitmapPNG(const TBarcodeBitmap& bitmap, TStream& stream) {
  // libpng requires the structure to be zeroed and its version set before use.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.Width());
  image.height = static_cast<png_uint_32>(bitmap.Height());
  image.format = PNG_FORMAT_GRAY;
  png_alloc_size_t size = 0;
  const auto* pixels = bitmap.Pixels().data();
  // With no buffer given, this call only reports the size needed; the second call writes. The row
  // stride of 0 means rows without padding, which matches the bitmap's layout.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr))
    throw Exception(std::string("PNG encoding failed: ") + image.message);
  std::string encoded(size, '\0');
  if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, pixels, 0, nullptr))
    throw Exception(std::string("PNG encoding failed: ") + image.message);
  // The second call sets size to the bytes really written, so size is used here and not the
  // buffer's length.
  stream.WriteBuffer(encoded.data(), static_cast<std::int64_t>(size));
}

void RenderBarcodePNG(TStream& stream, std::string_view text, int width, int height,
                      std::uint8_t barcodeType, int horizontalMargin, int verticalMargin) {
  // The product is taken in 64 bits so that a huge margin cannot overflow. A width of 100 refuses
  // a margin of 50 but accepts 49, which leaves 2 pixels.
  if (2LL * horizontalMargin >= width) throw Exception(kBarcodeHorizontalMarginsTooGreat);
  if (2LL * verticalMargin >= height) throw Exception(kBarcodeVerticalMarginsTooGreat);
  if (barcodeType != kBarcodeTypeCode128 && barcodeType != kBarcodeTypeQRCode)
    throw Exception(kBarcodeInvalidType);
  CheckBarcodePictureSize(width, height);
  TBarcodeBitmap bitmap(width, height);
  if (!text.empty()) {
    const bool qrCode = barcodeType == kBarcodeTypeQRCode;
    const TZintSymbolPtr symbol =
        EncodeBarcodeSymbol(text, qrCode ? BARCODE_QRCODE : BARCODE_CODE128);
    // Negative margins leave no quiet zone rather than drawing outside the picture.
    const int left = std::max(0, horizontalMargin);
    const int top = std::max(0, verticalMargin);
    DrawBarcodeModules(*symbol, bitmap, left, top, width - 2 * left, height - 2 * top, qrCode);
  }
  WriteBarcodeBitmapPNG(bitmap, stream);
}

void DrawCode128OnBitmap(std::string_view text, TBarcodeBitmap& bitmap, bool showText) {
  // Clearing precedes the encoding, which may raise, so old content never survives a failure.
  bitmap.Clear();
  if (text.empty()) return;
  const TZintSymbolPtr symbol = EncodeBarcodeSymbol(text, BARCODE_CODE128);
  // False means too little room or a failed raster, and the code goes on to bars alone.
  if (showText && DrawCode128WithText(*symbol, bitmap)) return;
  bitmap.Clear();
  DrawBarcodeModules(*symbol, bitmap, 0, 0, bitmap.Width(), bitmap.Height(), false);
}

void Code128ToPNGStream(std::string_view text, TStream& stream, bool showText, int width,
                        int height) {
  TBarcodeBitmap bitmap(width, height);
  DrawCode128OnBitmap(text, bitmap, showText);
  WriteBarcodeBitmapPNG(bitmap, stream);
}

TBarcodeBitmap QRCodeModuleBitmap(std::string_view text, int quietZone) {
  if (text.empty() || quietZone < 0) throw Exception(kBarcodeTextCannotBeEncoded);
  TZintSymbolPtr symbol = EncodeBarcodeSymbol(text, BARCODE_QRCODE, kBarcodeQRLevelL);
  // A 21-module symbol with a quiet zone of 4 gives a side of 29 pixels.
  const int side = symbol->width + 2 * quietZone;
  CheckBarcodePictureSize(side, symbol->rows + 2 * quietZone);
  TBarcodeBitmap bitmap(side, symbol->rows + 2 * quietZone);
  for (int row = 0; row < symbol->rows; ++row)
    for (int column = 0; column < symbol->width; ++column)
      if (BarcodeModuleIsSet(*symbol, row, column))
        bitmap.SetBlack(column + quietZone, row + quietZone);
  return bitmap;
}

}  // namespace halyard
