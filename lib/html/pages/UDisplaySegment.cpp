// Display segments and their list.
#include "html/pages/UDisplaySegment.h"

#include "core/Exception.h"
#include "core/Streams.h"

namespace halyard {

// Releases the image streams a display segment owns and keeps segments in a list addressed by
// position. Each image object must be a TStream or null, because the cast is unchecked; clearing
// the slot afterwards leaves no dangling pointer behind.
TDisplaySegment::~TDisplaySegment() {
  for (int index = FImages.Count() - 1; index >= 0; --index) {
    delete static_cast<TStream*>(FImages.Objects(index));
    FImages.SetObject(index, nullptr);
  }
}

TRef<IDisplaySegment> TDisplaySegmentList::GetDisplaySegment(std::int32_t index) {
  if (index < 0 || index >= GetCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FSegments[static_cast<std::size_t>(index)];
}

std::int32_t TDisplaySegmentList::Add(const TRef<IDisplaySegment>& displaySegment) {
  FSegments.push_back(displaySegment);
  return GetCount() - 1;
}

}  // namespace halyard
