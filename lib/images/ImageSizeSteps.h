// Pictures reduced for a message: at most 1753 pixels high, then a progressive JPEG within the
// byte limit of the chosen size step, found by a quality search that divides the quality by up
// to 7 per step; and the EXIF date-time of a picture file.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "images/ResultImageOutput.h"

namespace halyard {

// The tallest picture stored: an A4 page at 150 dots per inch.
inline constexpr std::int32_t kMaxStoredImageHeight = 1753;
// The quality the first encoding of a picture uses.
inline constexpr int kImageStartQuality = 90;

// The size a picture is stored at: unchanged up to 1753 pixels high, else exactly 1753 high and
// Trunc(width × 1753 / height) wide (at least 1).
std::pair<std::int32_t, std::int32_t> StoredImageSize(std::int32_t width, std::int32_t height);

// The quality after a JPEG of `size` bytes missed `limit`: divided by 7 above 7 × limit, by 6
// above 6 ×, … by 2 above 2 ×, else 5 lower; never below 5.
int NextSizeStepQuality(int quality, std::int64_t size, std::int64_t limit);

struct TSizedJPEG {
  std::string Bytes;
  int Quality = 0;
  int Encodings = 0;
};
// Encodes at `startQuality`, then again at the next quality while the JPEG is larger than
// `limit` and the quality above 10; the last JPEG is kept even when still too large. A `limit`
// below 0 means one encoding at `startQuality`.
TSizedJPEG FindSizeStepJPEG(const TJPEGEncoder& encode, std::int64_t limit,
                            int startQuality = kImageStartQuality);
// The same over pixels, as progressive JPEG.
TSizedJPEG EncodeWithinSizeStep(const TImagePixels& image, std::int64_t limit,
                                int startQuality = kImageStartQuality);

// The EXIF date-time of a JPEG or TIFF file's bytes as an HL7 TS to the minute without zone
// ("YYYYMMDDHHNN"); empty when there is none, it is zero or it does not read as a date.
std::string ExifDateTimeAsHL7(const std::string& bytes);

}  // namespace halyard
