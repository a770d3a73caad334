// The picture forms of a rendered report: a JPEG kept within a size, multi-page TIFF images of
// its A4 pages (JPEG or LZW compressed) and fax TIFF images (CCITT group 4). Pages come one at a
// time from the caller, so memory stays bounded by one page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"

namespace halyard {

class IMESSAGE_ORX;
class IMSH;
class IPID;
class TStream;

// Where the service text of a picture's description comes from: the current OBR's OBR-4 (results
// and referrals) or the current OBX's OBX-3 (documents).
enum class TImageServiceSource { OBR, OBX };

// The description written into a JPEG of the message: MSH-10 "=" family name ", " given name " "
// date of birth " - " service text; the names from the first PID-5, the date of birth PID-7 as
// "d?m?yyyy" (empty when there is none), the service text component 2 of the field named.
std::string ResultImageDescription(const TRef<IMESSAGE_ORX>& message, TImageServiceSource source);
// The same text from the segments themselves (either may be null) and the service text.
std::string ResultImageDescription(const TRef<IMSH>& msh, const TRef<IPID>& pid,
                                   const std::string& service);

// A drawn picture as the renderer hands it out: `Width` × `Height` pixels, each 0xAARRGGBB, row
// after row from the top. Not owned.
struct TImagePixels {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  const std::uint32_t* Pixels = nullptr;
};

// The most pixels one picture of a document may take: 200 A4 pages at 300 dots per inch.
inline constexpr std::int64_t kMaxDocumentRasterPixels = 200LL * 2480 * 3508;

// Raises "Document too large to render" when a picture `width` × `height` pixels would exceed
// the limit above (or has a negative side); call it before the picture is drawn.
void CheckDocumentRasterSize(std::int64_t width, std::int64_t height);

// The JPEG quality tried after one of `size` bytes missed `limit`: 10 lower when the JPEG was
// more than twice the limit, else 5 lower.
int NextJPEGQuality(int quality, std::size_t size, std::size_t limit);

// The picture as JPEG at `quality` (1 to 100), with `description` as its comment when not empty;
// progressive (several scans) when asked, baseline otherwise.
std::string EncodeJPEG(const TImagePixels& image, int quality, const std::string& description,
                       bool progressive = false);

// Writes the picture as JPEG into `stream` from its position, within `maxImageSize` kilobytes
// of 1000 bytes: quality 100 first, then lower (NextJPEGQuality) while the JPEG is too large and
// the quality above 10, so at most nineteen encodings; a JPEG still too large at the last
// quality is delivered as it is. `encode` makes one JPEG at a quality (EncodeJPEG by default).
// Returns the quality delivered.
using TJPEGEncoder = std::function<std::string(int quality)>;
int WriteJPEGWithinSize(const TJPEGEncoder& encode, int maxImageSize, TStream& stream);
int WriteJPEGWithinSize(const TImagePixels& image, int maxImageSize, TStream& stream,
                        const std::string& description = {});

// How the frames of an ordinary TIFF are compressed.
enum class TTiffPageCompression { JPEG, LZW };

// JPEG on systems with the facilities of the modern ones (IsVistaOrLater, which every system
// this program runs on answers true), LZW on older ones.
TTiffPageCompression TiffPageCompressionForSystem();

// The picture of page `page` (from 0). The pixels need only stay valid until the next call.
using TTiffPageSource = std::function<TImagePixels(std::int32_t page)>;

// Writes `pageCount` pages as one multi-page TIFF into `stream` from its position: one frame per
// page, described "Page n" (from 1), RGB, fill order 1, JPEG at TIFF JPEG quality 50 or LZW.
// The TIFF is built in memory and written in the last step; a page without pixels raises.
void BuildTiffStream(std::int32_t pageCount, const TTiffPageSource& pages, TStream& stream,
                     TTiffPageCompression compression = TiffPageCompressionForSystem());

// The same pages as a fax TIFF: each frame grey, then black and white, CCITT group 4,
// black-is-zero, 200 dots per inch, described "Page n".
void BuildFaxTIFFStream(std::int32_t pageCount, const TTiffPageSource& pages, TStream& stream);

}  // namespace halyard
