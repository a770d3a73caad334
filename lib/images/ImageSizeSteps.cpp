// Height limit, size-step quality search and the EXIF date of pictures for messages.
#include "images/ImageSizeSteps.h"

#include <libexif/exif-data.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/DateUtils.h"

namespace halyard {

namespace {

// Shrinks pictures for messages by computing a stored size and by encoding again at falling
// quality until the JPEG fits, and reads a picture's EXIF date. FindSizeStepJPEG drives the
// search, with NextSizeStepQuality choosing each next quality from the last size. The functions
// share no state; scaling the pixels to StoredImageSize is left to the caller, since
// EncodeWithinSizeStep encodes the pixels as given.
constexpr int kLowestSearchedQuality = 10;
constexpr int kQualityFloor = 5;

struct TExifDataDeleter {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};

}  // namespace

std::pair<std::int32_t, std::int32_t> StoredImageSize(std::int32_t width, std::int32_t height) {
  if (height <= kMaxStoredImageHeight) return {width, height};
  // The product is taken in 64 bits because a large width times 1753 can exceed 32. A 2480 × 3506
  // picture becomes 1240 × 1753.
  const std::int64_t scaled = static_cast<std::int64_t>(width) * kMaxStoredImageHeight / height;
  return {static_cast<std::int32_t>(std::max<std::int64_t>(1, scaled)), kMaxStoredImageHeight};
}

int NextSizeStepQuality(int quality, std::int64_t size, std::int64_t limit) {
  int next = quality - 5;
  // The largest divisor is tried first, so the strongest matching cut wins: quality 90 at 3.5
  // times the limit gives 90 / 3 = 30. Exactly twice the limit is not above it and gives 85.
  for (int divisor = 7; divisor >= 2; --divisor) {
    if (size > divisor * limit) {
      next = quality / divisor;
      break;
    }
  }
  return std::max(next, kQualityFloor);
}

TSizedJPEG FindSizeStepJPEG(const TJPEGEncoder& encode, std::int64_t limit, int startQuality) {
  TSizedJPEG result;
  result.Quality = startQuality;
  result.Bytes = encode(result.Quality);
  result.Encodings = 1;
  if (limit < 0) return result;
  // The loop ends because above 10 each next quality is lower than the last; in steps of 5 from 90
  // that is at most 17 encodings.
  while (static_cast<std::int64_t>(result.Bytes.size()) > limit &&
         result.Quality > kLowestSearchedQuality) {
    result.Quality =
        NextSizeStepQuality(result.Quality, static_cast<std::int64_t>(result.Bytes.size()), limit);
    result.Bytes = encode(result.Quality);
    ++result.Encodings;
  }
  return result;
}

TSizedJPEG EncodeWithinSizeStep(const TImagePixels& image, std::int64_t limit, int startQuality) {
  return FindSizeStepJPEG(
      [&image](int quality) { return EncodeJPEG(image, quality, std::string(), true); }, limit,
      startQuality);
}

std::string ExifDateTimeAsHL7(const std::string& bytes) {
  if (bytes.empty()) return {};
  std::unique_ptr<ExifData, TExifDataDeleter> data(exif_data_new_from_data(
      reinterpret_cast<const unsigned char*>(bytes.data()),
      static_cast<unsigned int>(std::min<std::size_t>(bytes.size(), 0x7fffffff))));
  if (!data) return {};
  ExifEntry* entry = exif_data_get_entry(data.get(), EXIF_TAG_DATE_TIME_ORIGINAL);
  if (!entry) entry = exif_data_get_entry(data.get(), EXIF_TAG_DATE_TIME);
  // 16 bytes are the least that hold "YYYY:MM:DD HH:MM". The entry belongs to `data` and must not
  // be released separately.
  if (!entry || entry->format != EXIF_FORMAT_ASCII || !entry->data || entry->size < 16) return {};
  const std::string text(reinterpret_cast<const char*>(entry->data),
                         std::min<std::size_t>(entry->size, 19));
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  if (std::sscanf(text.c_str(), "%4d:%2d:%2d %2d:%2d", &year, &month, &day, &hour, &minute) != 5)
    return {};
  TDateTime value = 0;
  // "2023:07:14 09:05:33" gives "202307140905"; a month 13 or an all-zero date gives an empty
  // result.
  if (year == 0 || !TryEncodeDateTime(year, month, day, hour, minute, 0, 0, value)) return {};
  char hl7[16];
  std::snprintf(hl7, sizeof hl7, "%04d%02d%02d%02d%02d", year, month, day, hour, minute);
  return hl7;
}

}  // namespace halyard
