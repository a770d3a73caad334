// The order stamp: after a captured order has been sent, its retrieval key (as a QR code and as
// text) and its placer group number (as a Code 128 barcode and as text) are drawn onto the
// captured page. A metafile page gets the stamp as a few records of its own merged after the
// page's records; a PDF page gets it as a form drawn over the page.
#pragma once

#include <cstdint>
#include <string>

#include "capture/EMFMetafile.h"
#include "core/Graphics.h"
#include "html/style/ebBarcode.h"

namespace halyard {

inline constexpr const char* kEMFMergeAssertion = "Assertion failure";
inline constexpr const char* kEMFMergeTooManyHandles = "Merged metafile needs too many handles";

// The stamp's quiet zone around the QR code, in modules.
inline constexpr int kOrderStampQRQuietZone = 4;
// The barcode picture stretched into its rectangle.
inline constexpr int kOrderStampBarcodeWidth = 330;
inline constexpr int kOrderStampBarcodeHeight = 70;
// Font sizes in points, drawn as on a 96 dpi reference device (65 pt is 87 units high).
inline constexpr int kOrderStampCodeFontSize = 65;
inline constexpr int kOrderStampGroupFontSize = 50;
// "Arial" as the page text extraction resolves it.
inline constexpr const char* kOrderStampFontFace = "Arial";

// One text and where it goes, in the page's own coordinates; an empty text is not drawn.
struct TOrderStampItem {
  std::string Text;
  TRect Rect;
};

struct TOrderStamp {
  TOrderStampItem QRCode;   // the retrieval key as a QR code
  TOrderStampItem Code;     // the retrieval key as text, top left, clipped
  TOrderStampItem Barcode;  // the placer group number as a Code 128 barcode
  TOrderStampItem Group;    // the placer group number as text, centred, clipped
  bool Empty() const {
    return QRCode.Text.empty() && Code.Text.empty() && Barcode.Text.empty() && Group.Text.empty();
  }
};

// The QR code of `text` (level L), one pixel a module with four white modules around it.
TBarcodeBitmap DrawQRCodeBitmap(const std::string& text);

// A metafile of the stamp's records alone, with the header (bounds, frame, device) of `page`:
// bitmaps as EMR_STRETCHDIBITS, texts as EMR_EXTTEXTOUTW clipped to their rectangles.
TMetafile DrawOrderStamp(const TOrderStamp& stamp, const TMetafile& page);

// Appends the drawing of one metafile to another.
class TEMFMerger {
 public:
  // `output` := the drawing of `first` followed by the drawing of `second`; `output` may be
  // `first`. The header is `first`'s with the byte and record counts grown. The objects the
  // second metafile makes are moved past the first's object table (as its header counts it, or
  // as far as its records use it when they go beyond) and the handle count is the sum of both,
  // so that neither overwrites the other's objects. A second metafile without
  // records raises "Assertion failure"; records whose sizes do not fit raise "Invalid metafile".
  static void Merge(const TMetafile& first, const TMetafile& second, TMetafile& output);
  void MergeMetafiles(const TMetafile& first, const TMetafile& second, TMetafile& output);

 private:
  std::string FMs;
  std::string FEOF;
};

// A one-page PDF of `widthPt` x `heightPt` points holding the stamp alone; rectangles are in
// 1/100 mm from the page's top-left corner, as the PDF page text gives them.
std::string DrawOrderStampPDF(const TOrderStamp& stamp, double widthPt, double heightPt);
// The PDF page with the stamp drawn over it; the page's own content stays as it was.
std::string StampPDFPage(const std::string& page, const TOrderStamp& stamp);

}  // namespace halyard
