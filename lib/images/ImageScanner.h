// Scanners and cameras for the image acquisition dialog: the sources a device interface offers
// and the pages one acquisition delivers. The Linux implementation is SANE (its device names are
// the sources); a test or another device interface installs its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace halyard {

// One delivered page: `Width` × `Height` pixels, each 0xFFRRGGBB, row after row from the top.
struct TScannedPage {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<std::uint32_t> Pixels;
};

// Which device interfaces the sources come from ("IMAGE_LOADER" "USE_TWAIN", "USE_WIA",
// "USE_DCIM"); SANE stands in for both scanner interfaces.
struct TScannerInterfaces {
  bool Scanners = true;
  bool Cameras = false;
};

class IImageScanner {
 public:
  virtual ~IImageScanner() = default;
  // The sources, in the device interface's order; a failure raises.
  virtual std::vector<std::string> Sources(const TScannerInterfaces& interfaces) = 0;
  // Acquires from `source` until it has no more pages (at most `maxPages`), telling `progress`
  // the number of pages so far; a failure raises and keeps the pages delivered before it.
  virtual void Acquire(const std::string& source, int maxPages,
                       const std::function<void(TScannedPage&& page)>& deliver) = 0;
};

// The SANE implementation (sane_init on first use, sane_exit when it goes). Pages are read in
// 8-bit grey or RGB (1-bit line art expanded); a page beyond 20,000 pixels a side is refused.
std::unique_ptr<IImageScanner> CreateSaneImageScanner();

// The scanner the dialog uses: SANE unless a test installed another.
IImageScanner* InstalledImageScanner();
void SetImageScanner(std::unique_ptr<IImageScanner> scanner);

// The camera folders ("DCIM") of the mounted volumes under `mountRoots`.
std::vector<std::string> CameraFolders(const std::vector<std::string>& mountRoots);

}  // namespace halyard
