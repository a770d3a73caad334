// Pictures for messages on Qt's image readers: decoded under an allocation limit, converted
// through their colour table, limited in height, turned, and encoded as size-limited
// progressive JPEG.
#pragma once

#include <QImage>
#include <cstdint>
#include <string>

namespace halyard {

enum TImageProcess { imRotateLeft, imRotateRight, imFlip };

// The largest picture file read, and the most memory one decoded picture may take.
inline constexpr std::int64_t kMaxPictureFileBytes = 256LL << 20;
inline constexpr int kPictureAllocationLimitMB = 256;
// The widest and tallest picture a JPEG can hold.
inline constexpr std::int64_t kMaxJPEGSide = 65500;

// Whether a picture of this size can be stored: after the height limit both sides must fit a
// JPEG.
bool StorablePictureSize(std::int64_t width, std::int64_t height);

// Decodes picture bytes (any format Qt's readers know, detected from the content) under the
// allocation limit; a null image when they do not decode.
QImage DecodePicture(const std::string& bytes);
// The picture as it is stored: palette and grey pictures converted through their colour table
// to 24-bit colour, at most 1753 pixels high.
QImage PrepareStoredPicture(const QImage& picture);
// `picture` turned: imRotateLeft 90 degrees clockwise, imFlip 180 degrees, imRotateRight not at
// all.
QImage TurnPicture(const QImage& picture, TImageProcess process);
// The stored picture as a progressive JPEG within `limit` bytes (-1: none).
std::string EncodeStoredPicture(const QImage& picture, std::int64_t limit);
// Decode, prepare and encode in one: empty when the bytes are no picture or one that cannot be
// stored.
std::string ImportPictureBytes(const std::string& bytes, std::int64_t limit);

}  // namespace halyard
