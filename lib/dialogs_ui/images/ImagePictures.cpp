// Decoding, preparing, turning and encoding the pictures stored in messages.
#include "dialogs_ui/images/ImagePictures.h"

#include <QBuffer>
#include <QImageReader>
#include <QTransform>
#include <algorithm>
#include <climits>

#include "core/Exception.h"

#include "images/ImageSizeSteps.h"

namespace halyard {

QImage DecodePicture(const std::string& bytes) {
  if (bytes.empty()) return {};
  QImageReader::setAllocationLimit(kPictureAllocationLimitMB);
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  // A picture that could not be stored is not decoded at all: after the height limit it would
  // still be wider than a JPEG may be.
  const QSize declared = reader.size();
  if (declared.isValid() && !StorablePictureSize(declared.width(), declared.height())) return {};
  QImage picture = reader.read();
  // A deep copy: the reader's buffer borrows `bytes`.
  return picture.isNull() ? QImage() : picture.copy();
}

QImage PrepareStoredPicture(const QImage& picture) {
  if (picture.isNull()) return {};
  // Through the colour table, so a 4-bit colour or grey picture keeps its content and a 1-bit
  // page stays black on white. A grey palette (a scanned page) is scaled as 8-bit grey, a
  // quarter of the memory of colour, before it becomes 24-bit colour.
  const auto [width, height] = StoredImageSize(picture.width(), picture.height());
  const bool greyPalette = picture.colorCount() > 0 && picture.isGrayscale();
  QImage stored = picture.convertToFormat(greyPalette && height != picture.height()
                                              ? QImage::Format_Grayscale8
                                              : QImage::Format_RGB32);
  if (height != stored.height())
    stored = stored.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return stored.convertToFormat(QImage::Format_RGB32);
}

QImage TurnPicture(const QImage& picture, TImageProcess process) {
  switch (process) {
    case imRotateLeft:
      return picture.transformed(QTransform().rotate(90));
    case imFlip:
      return picture.transformed(QTransform().rotate(180));
    case imRotateRight:
      break;
  }
  return picture;
}

std::string EncodeStoredPicture(const QImage& picture, std::int64_t limit) {
  const QImage rows = picture.convertToFormat(QImage::Format_RGB32);
  if (rows.isNull()) return {};
  // RGB32 rows are whole 32-bit pixels without padding, as the encoder reads them.
  const TImagePixels pixels{rows.width(), rows.height(),
                            reinterpret_cast<const std::uint32_t*>(rows.constBits())};
  return EncodeWithinSizeStep(pixels, limit).Bytes;
}

bool StorablePictureSize(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) return false;
  const auto [storedWidth, storedHeight] =
      StoredImageSize(static_cast<std::int32_t>(std::min<std::int64_t>(width, INT32_MAX)),
                      static_cast<std::int32_t>(std::min<std::int64_t>(height, INT32_MAX)));
  return storedWidth <= kMaxJPEGSide && storedHeight <= kMaxJPEGSide;
}

std::string ImportPictureBytes(const std::string& bytes, std::int64_t limit) {
  const QImage picture = DecodePicture(bytes);
  if (picture.isNull() || !StorablePictureSize(picture.width(), picture.height())) return {};
  try {
    return EncodeStoredPicture(PrepareStoredPicture(picture), limit);
  } catch (const Exception&) {
    // The encoder's refusal: the picture is not stored, like one that does not decode.
    return {};
  }
}

}  // namespace halyard
