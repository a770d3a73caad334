// What the HTML help window does besides drawing: the page settings its first line carries, its
// first size, and its images — the logo, drug images from the reply cache, and missing ones asked
// of the server in the background and handed to the page when they arrive.
#pragma once

#include <QByteArray>
#include <QRect>
#include <functional>
#include <optional>
#include <string>

#include "hl7client/lookups/HL7InThreadIntf.h"
#include "images/ebImageCache.h"

namespace halyard {

inline constexpr std::int32_t kMimsImageToken = 15;
inline constexpr std::int32_t kServerImageToken = 19;
inline constexpr const char* kHelpImageCacheName = "GLOBAL";
inline constexpr std::int32_t kHelpImageCacheSize = 50;
inline constexpr const char* kDevModeCopyCaption = "Copy HTML (Dev Mode)";

// The window's caption and size as a page's first line sets them.
struct THelpPageSettings {
  std::string Caption;
  int Height = 0;
  int Width = 0;
};

class THelpFormPresenter {
 public:
  // An image the page now has, by the name the page uses.
  using TImageSink = std::function<void(const std::string& name, const QByteArray& bytes)>;

  // Background requests go to `requests` (the program's request thread unless given).
  explicit THelpFormPresenter(TRef<IHL7RequestThread> requests = nullptr);
  ~THelpFormPresenter();
  THelpFormPresenter(const THelpFormPresenter&) = delete;
  THelpFormPresenter& operator=(const THelpFormPresenter&) = delete;

  // "caption", "formheight" and "formwidth" tag pairs of the first line change `settings`; a size
  // pair without a number leaves that size as it was.
  static void ApplyPageSettings(const std::string& html, THelpPageSettings& settings);
  // The text between "<tag>" and the next "</tag>"; "" without the opening tag.
  static std::string TagPairText(const std::string& line, const std::string& tag);
  // Both sizes given: those, in place; otherwise three quarters of the screen, centred on it
  // when `centre`.
  static QRect InitialGeometry(int height, int width, const QRect& screen, bool centre,
                               const QRect& current);

  // The image the page names, or nothing while it is being fetched.
  std::optional<QByteArray> Image(const std::string& name);
  void SetImageSink(TImageSink sink) { FImageSink = std::move(sink); }
  // A finished background request, on the main thread.
  void ExecutionObjectback(std::int32_t token, const TRef<IHL7Producer>& producer);

  TImageCache& ImageCache() { return FImageCache; }

 private:
  void NeedImage(TImageGroup group, const std::string& imageName, TMemoryStream*& image);
  void UpdateView(const std::string& imageName, TMemoryStream& stream);
  void RequestMimsImage(const std::string& imageName, const char* imageType);

  TImageCache FImageCache;
  TRef<IHL7RequestThread> FRequests;
  TImageSink FImageSink;
  // The reply cache's image handed to the image cache, kept until the next.
  std::unique_ptr<TMemoryStream> FFound;
};

}  // namespace halyard
