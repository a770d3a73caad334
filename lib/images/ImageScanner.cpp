// Scanners through SANE, and the camera folders of mounted volumes.
#include "images/ImageScanner.h"

#include <sane/sane.h>

#include <filesystem>
#include <mutex>

#include "core/Exception.h"
#include "platform/FolderWalk.h"

namespace halyard {

namespace {

// Acquires pages from SANE scanners as 32-bit pixels and finds the DCIM folders of mounted
// volumes. One shared scanner object, made on first use or installed by SetImageScanner, sits
// behind a lock; it starts SANE when built and shuts it down when destroyed. Acquire opens the
// device, then starts, reads and delivers page after page until the limit or an empty feeder. SANE
// failures become exceptions through CheckSane. This constant bounds both the width and the number
// of lines of a page.
constexpr std::int32_t kMaxScannedSide = 20000;

std::mutex gScannerLock;
std::unique_ptr<IImageScanner> gScanner;
bool gScannerMade = false;

void CheckSane(SANE_Status status, const char* what) {
  if (status != SANE_STATUS_GOOD)
    throw EQDException("%s: %s", {std::string(what), std::string(sane_strstatus(status))});
}

class TSaneDevice {
 public:
  // When opening fails the constructor throws, so the destructor does not run and there is no
  // handle to close.
  explicit TSaneDevice(const std::string& name) {
    CheckSane(sane_open(name.c_str(), &FHandle), "Unable to open the scanner");
  }
  ~TSaneDevice() {
    if (FHandle) sane_close(FHandle);
  }
  // Copying is ruled out because two owners would close the same handle twice.
  TSaneDevice(const TSaneDevice&) = delete;
  TSaneDevice& operator=(const TSaneDevice&) = delete;
  SANE_Handle Handle() const { return FHandle; }

 private:
  SANE_Handle FHandle = nullptr;
};

// Reads the frame under way into 0xFFRRGGBB pixels.
TScannedPage ReadSaneFrame(SANE_Handle handle) {
  SANE_Parameters parameters{};
  CheckSane(sane_get_parameters(handle, &parameters), "Unable to read the page's parameters");
  // A frame that is not the last means that more passes follow for the same page, which a single
  // read cannot assemble; one gray or RGB frame must hold the whole page.
  if (!parameters.last_frame ||
      (parameters.format != SANE_FRAME_GRAY && parameters.format != SANE_FRAME_RGB))
    throw EQDException("Scanners that send colours in separate passes are not supported");
  if (parameters.depth != 1 && parameters.depth != 8 && parameters.depth != 16)
    throw EQDException("Unsupported scanner depth %d", {parameters.depth});
  const std::int32_t width = parameters.pixels_per_line;
  const std::int32_t bytesPerLine = parameters.bytes_per_line;
  if (width <= 0 || width > kMaxScannedSide || bytesPerLine <= 0)
    throw EQDException("Unusable scanned page width %d", {width});
  std::vector<std::uint8_t> data;
  std::vector<SANE_Byte> buffer(64 * 1024);
  const std::size_t maxBytes = static_cast<std::size_t>(bytesPerLine) * kMaxScannedSide;
  for (;;) {
    SANE_Int length = 0;
    const SANE_Status status =
        sane_read(handle, buffer.data(), static_cast<SANE_Int>(buffer.size()), &length);
    // The end of the frame arrives as a status other than good, so it has to be tested before
    // CheckSane would raise on it. A read may deliver less than the buffer holds; only `length`
    // bytes are appended.
    if (status == SANE_STATUS_EOF) break;
    CheckSane(status, "Unable to read from the scanner");
    data.insert(data.end(), buffer.begin(), buffer.begin() + length);
    if (data.size() > maxBytes) throw EQDException("Scanned page too large");
  }
  // Height comes from the bytes received, not from the announced parameters. Integer division
  // drops an incomplete last line: 5050 bytes at 1000 per line give 5 lines.
  const std::int32_t height = static_cast<std::int32_t>(data.size() / bytesPerLine);
  if (height <= 0) throw EQDException("The scanner delivered an empty page");
  TScannedPage page{width, height,
                    std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  const bool rgb = parameters.format == SANE_FRAME_RGB;
  const int sampleBytes = parameters.depth == 16 ? 2 : 1;
  for (std::int32_t y = 0; y < height; ++y) {
    // Lines are stepped by bytesPerLine, which may include padding, while the output is packed at
    // exactly `width` pixels per line.
    const std::uint8_t* line = data.data() + static_cast<std::size_t>(y) * bytesPerLine;
    std::uint32_t* out = page.Pixels.data() + static_cast<std::size_t>(y) * width;
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint32_t r, g, b;
      if (parameters.depth == 1) {
        // Line art: a set bit is black.
        const bool black = (line[x / 8] >> (7 - x % 8)) & 1;
        r = g = b = black ? 0 : 255;
      } else if (rgb) {
        // At 16 bits pixel 2 starts at byte 2 * 3 * 2 = 12, and red, green and blue are taken from
        // offsets 1, 3 and 5 from there.
        const std::uint8_t* sample = line + static_cast<std::size_t>(x) * 3 * sampleBytes;
        // 16-bit samples are in the machine's byte order; the high byte is kept.
        const int high = sampleBytes == 2 ? 1 : 0;
        r = sample[high];
        g = sample[sampleBytes + high];
        b = sample[2 * sampleBytes + high];
      } else {
        r = g = b = line[static_cast<std::size_t>(x) * sampleBytes + (sampleBytes == 2 ? 1 : 0)];
      }
      // Alpha is always opaque; red 255, green 128, blue 0 becomes 0xFFFF8000.
      out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
  }
  return page;
}

class TSaneImageScanner : public IImageScanner {
 public:
  TSaneImageScanner() {
    SANE_Int version = 0;
    // A failed start is only remembered, so the object can still be made; Sources and Acquire
    // raise when they are called.
    FInitialised = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
  }
  ~TSaneImageScanner() override {
    if (FInitialised) sane_exit();
  }

  std::vector<std::string> Sources(const TScannerInterfaces& interfaces) override {
    if (!FInitialised) throw EQDException("Scanner access (SANE) is not available");
    const SANE_Device** devices = nullptr;
    // SANE_TRUE limits the list to devices attached to this machine. The array ends with a null
    // pointer and belongs to SANE, so the names are copied out.
    CheckSane(sane_get_devices(&devices, SANE_TRUE), "Unable to list the scanners");
    std::vector<std::string> sources;
    for (int index = 0; devices && devices[index]; ++index) {
      const std::string type = devices[index]->type ? devices[index]->type : "";
      const bool camera = type.find("camera") != std::string::npos;
      // A device counts as a camera when its type contains "camera" in lower case; all others,
      // including those without a type, count as scanners.
      if (camera ? interfaces.Cameras : interfaces.Scanners)
        sources.push_back(devices[index]->name);
    }
    return sources;
  }

  void Acquire(const std::string& source, int maxPages,
               const std::function<void(TScannedPage&& page)>& deliver) override {
    if (!FInitialised) throw EQDException("Scanner access (SANE) is not available");
    TSaneDevice device(source);
    for (int pages = 0; pages < maxPages; ++pages) {
      const SANE_Status status = sane_start(device.Handle());
      // An empty feeder ends the run normally only after a page was read; on the first page it is
      // raised as an error. Three sheets with a limit of 10 deliver three pages, and the fourth
      // start breaks the loop.
      if (status == SANE_STATUS_NO_DOCS && pages > 0) break;
      CheckSane(status, "Unable to start the scan");
      TScannedPage page;
      try {
        page = ReadSaneFrame(device.Handle());
      } catch (...) {
        sane_cancel(device.Handle());
        throw;
      }
      // Runs on the calling thread, so the next page is not started until the receiver returns.
      deliver(std::move(page));
    }
    // Cancelled once after the last page and not between pages, since SANE takes this call as the
    // end of the whole batch.
    sane_cancel(device.Handle());
  }

 private:
  bool FInitialised = false;
};

}  // namespace

std::unique_ptr<IImageScanner> CreateSaneImageScanner() {
  return std::make_unique<TSaneImageScanner>();
}

IImageScanner* InstalledImageScanner() {
  std::lock_guard<std::mutex> guard(gScannerLock);
  // The flag, not the pointer, tells whether a scanner was set, so a null installed through
  // SetImageScanner is returned as null and not replaced by the SANE one. The returned pointer
  // stays owned by gScanner and is valid until the next SetImageScanner.
  if (!gScannerMade) {
    gScanner = CreateSaneImageScanner();
    gScannerMade = true;
  }
  return gScanner.get();
}

void SetImageScanner(std::unique_ptr<IImageScanner> scanner) {
  std::lock_guard<std::mutex> guard(gScannerLock);
  gScanner = std::move(scanner);
  gScannerMade = true;
}

std::vector<std::string> CameraFolders(const std::vector<std::string>& mountRoots) {
  std::vector<std::string> folders;
  std::error_code error;
  for (const std::string& root : mountRoots) {
    for (const auto& volume : FolderEntries(root, error)) {
      // The error_code overloads keep an unreadable or vanished entry from throwing; it merely
      // counts as no directory and the search goes on.
      if (!volume.is_directory(error)) continue;
      const std::filesystem::path dcim = volume.path() / "DCIM";
      if (std::filesystem::is_directory(dcim, error)) folders.push_back(dcim.string());
      // Removable media are often mounted one level deeper, under the user's name.
      for (const auto& inner : FolderEntries(volume.path(), error)) {
        // For the root /media this finds /media/user/CARD/DCIM, while the test above finds
        // /media/CARD/DCIM.
        const std::filesystem::path innerDcim = inner.path() / "DCIM";
        if (inner.is_directory(error) && std::filesystem::is_directory(innerDcim, error))
          folders.push_back(innerDcim.string());
      }
    }
  }
  return folders;
}

}  // namespace halyard
