// The preview source of an ER7 result text or batch: each message rendered afresh into the
// display segments of its first order, one result page per display kind.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/ebInterface.h"
#include "html_ui/MessagePreview.h"

namespace halyard {

class IHTMLforORX;
class IORXAccess;

// Makes the result page generator of one display segment.
using TPreviewPageFactory = std::function<TRef<IHTMLforORX>()>;

inline constexpr const char* kPreviewSegmentError =
    "Unable to render segment due to error: %s (%s)";
inline constexpr const char* kPreviewSegmentLogContext = "CreateDisplaySegment";

class TER7MessagePreviewSource : public IMessagePreviewSource {
 public:
  // Reads `er7` at once: text the result reader refuses raises its error here. Without a
  // factory each segment gets the result page of no particular practice software.
  explicit TER7MessagePreviewSource(const std::string& er7,
                                    TPreviewPageFactory pageFactory = nullptr);
  ~TER7MessagePreviewSource() override;

  int MessageCount() override;
  TPreviewMessage RenderMessage(int index) override;

 private:
  TRef<IORXAccess> FAccess;
  TPreviewPageFactory FPageFactory;
};

}  // namespace halyard
