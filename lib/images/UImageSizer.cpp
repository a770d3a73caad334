// The image size steps over the "IMAGESIZES" settings.
#include "images/UImageSizer.h"

#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/ImageServerConfig.h"
#include "core/StringList.h"
#include "core/SysUtils.h"

namespace halyard {

// Turns the stored comma-separated byte limits into choice texts and back into the limit of a
// chosen index. Limits parses the settings text afresh on each call, so a change in the settings
// shows in the next list, while the text kept at construction stays as it was.
TebImageSizer::TebImageSizer() : TebImageSizer(FrameworkConfig()->ImageSizes()) {}

// FSizes has to stay declared before FCVS: members are initialised in declaration order, and the
// text is read through FSizes.
TebImageSizer::TebImageSizer(TRef<IImageSizes> sizes)
    : FSizes(std::move(sizes)), FCVS(FSizes->GetCVSString()) {}

std::vector<std::int64_t> TebImageSizer::Limits() const {
  TStringList items;
  items.SetCommaText(FSizes->GetCVSString());
  std::vector<std::int64_t> limits;
  for (int index = 0; index < items.Count(); ++index) limits.push_back(StrToInt(items[index]));
  return limits;
}

// The division drops the remainder: a limit of 1500 reads "Size to 1kb" but keeps 1500 as its
// limit.
std::vector<TImageSizeChoice> TebImageSizer::DisplayStrings() const {
  std::vector<TImageSizeChoice> choices;
  for (std::int64_t limit : Limits())
    choices.push_back({"Size to " + std::to_string(limit / 1000) + "kb", limit});
  choices.push_back({kImageSizeMaxSize, -1});
  return choices;
}

std::int64_t TebImageSizer::ReduceImageTo(std::int32_t index) const {
  const std::vector<std::int64_t> limits = Limits();
  // With two stored limits, indexes 0 and 1 give them and 2, the "Max Size" row, gives -1. The
  // negative test comes before the cast, which would turn -1 into a huge number.
  if (index < 0 || static_cast<std::size_t>(index) >= limits.size()) return -1;
  return limits[static_cast<std::size_t>(index)];
}

std::int32_t TebImageSizer::Index() const {
  return FSizes->GetIndex();
}

void TebImageSizer::SetIndex(std::int32_t value) {
  FSizes->SetIndex(value);
}

}  // namespace halyard
