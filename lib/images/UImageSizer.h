// The image size steps: the machine-wide list of byte limits offered as "Size to …kb" choices
// (and "Max Size"), the limit of a choice, and the choice used last.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/ImageServerConfig.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

inline constexpr const char* kImageSizeMaxSize = "Max Size";

// One choice of the size combo and the byte limit it stands for (-1: no limit).
struct TImageSizeChoice {
  std::string Text;
  std::int64_t Limit = -1;
};

class TebImageSizer {
 public:
  // Over the installation's "IMAGESIZES" settings; a test may give its own object.
  TebImageSizer();
  explicit TebImageSizer(TRef<IImageSizes> sizes);

  // "Size to " + limit div 1000 + "kb" for every stored limit in order, then "Max Size". A
  // stored item that is not a whole number raises the conversion error naming it.
  std::vector<TImageSizeChoice> DisplayStrings() const;
  // The byte limit of choice `index`; -1 for -1 and for an index past the stored limits.
  std::int64_t ReduceImageTo(std::int32_t index) const;
  std::int32_t Index() const;
  void SetIndex(std::int32_t value);
  // The list as it was read at construction.
  const std::string& CVS() const { return FCVS; }

 private:
  std::vector<std::int64_t> Limits() const;

  TRef<IImageSizes> FSizes;
  std::string FCVS;
};

}  // namespace halyard
