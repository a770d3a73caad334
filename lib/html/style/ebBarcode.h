// Barcode pictures for generated pages: Code 128 and QR code symbols drawn black on white into a
// bitmap and written as PNG into a stream.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace halyard {

class TStream;

// RenderBarcodePNG's barcode types.
constexpr std::uint8_t kBarcodeTypeCode128 = 0;
constexpr std::uint8_t kBarcodeTypeQRCode = 1;

// Every picture side is at most this many pixels; a larger picture is refused.
constexpr int kMaximumBarcodePictureSide = 8192;
// A QR code of more bytes is refused.
constexpr std::size_t kMaximumQRCodeBytes = 1000;

// A black-and-white picture, white when made.
class TBarcodeBitmap {
 public:
  // A side below 1 or above kMaximumBarcodePictureSide raises Exception.
  TBarcodeBitmap(int width, int height);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool IsBlack(int x, int y) const { return FPixels[Index(x, y)] == 0; }
  void SetBlack(int x, int y) { FPixels[Index(x, y)] = 0; }
  void Clear();
  // One byte a pixel, row after row: 0 black, 255 white.
  const std::vector<std::uint8_t>& Pixels() const { return FPixels; }

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) +
           static_cast<std::size_t>(x);
  }

  int FWidth;
  int FHeight;
  std::vector<std::uint8_t> FPixels;
};

// Appends one PNG picture of Width by Height pixels to the stream: the symbol of the type
// (kBarcodeTypeCode128, kBarcodeTypeQRCode; QR with error correction level M) inside the quiet
// zones the margins leave, bars only. Margins too great for the picture, another type, a text the
// symbology cannot encode (Code 128: ASCII only; QR: at most kMaximumQRCodeBytes bytes) or a bad
// size raise Exception with nothing written. An empty text gives a white picture.
void RenderBarcodePNG(TStream& stream, std::string_view text, int width, int height,
                      std::uint8_t barcodeType, int horizontalMargin, int verticalMargin);

// Appends one PNG picture of Width by Height pixels with the Code 128 symbol of the text over it,
// with the text under the bars when showText is set. Fails as RenderBarcodePNG.
void Code128ToPNGStream(std::string_view text, TStream& stream, bool showText, int width,
                        int height);

// Draws the Code 128 symbol of the text over the whole bitmap (cleared first), with the text
// under the bars when showText is set and there is room for it. A text Code 128 cannot encode
// raises Exception "Barcode text cannot be encoded" and leaves the bitmap white.
void DrawCode128OnBitmap(std::string_view text, TBarcodeBitmap& bitmap, bool showText);

// The QR code of a non-empty text at error correction level L, one pixel a module, with
// `quietZone` white modules around it. Fails as RenderBarcodePNG.
TBarcodeBitmap QRCodeModuleBitmap(std::string_view text, int quietZone);

// Appends the bitmap to the stream as an 8-bit grey PNG picture.
void WriteBarcodeBitmapPNG(const TBarcodeBitmap& bitmap, TStream& stream);

}  // namespace halyard
