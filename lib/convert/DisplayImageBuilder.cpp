// The installed result image builder.
#include "convert/DisplayImageBuilder.h"

#include <mutex>

#include "core/Exception.h"
#include "images/HL7ImageBuilderIntf.h"

namespace halyard {

namespace {

std::mutex gBuilderLock;

TRef<IORUMessageImage>& InstalledBuilder() {
  static TRef<IORUMessageImage> builder;
  return builder;
}

}  // namespace

void SetDisplayImageBuilder(TRef<IORUMessageImage> builder) {
  std::lock_guard<std::mutex> lock(gBuilderLock);
  InstalledBuilder() = std::move(builder);
}

TRef<IORUMessageImage> DisplayImageBuilder() {
  std::lock_guard<std::mutex> lock(gBuilderLock);
  if (!InstalledBuilder()) throw EQDException(kNoResultImageBuilder);
  return InstalledBuilder();
}

}  // namespace halyard
