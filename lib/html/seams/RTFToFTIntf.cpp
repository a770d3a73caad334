// The process's RTF to formatted-text converter, installed once at start-up and read from any
// thread.
#include "html/seams/RTFToFTIntf.h"

#include "core/InstalledRef.h"

namespace halyard {

namespace {

TInstalledRef<IRTFToFT>& RTFToFTSlot() {
  static TInstalledRef<IRTFToFT> slot;
  return slot;
}

}  // namespace

void SetRTFToFT(TRef<IRTFToFT> converter) { RTFToFTSlot().Set(std::move(converter)); }

TRef<IRTFToFT> RTFToFT() { return RTFToFTSlot().Get(); }

}  // namespace halyard
