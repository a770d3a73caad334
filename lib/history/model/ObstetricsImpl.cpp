// The pregnancy history's counts, kept at unknown or 0 or more.
#include "history/model/ObstetricsImpl.h"

#include <algorithm>

namespace halyard {
namespace {

std::int32_t ObstetricCount(std::int32_t value) {
  return std::max(value, kObstetricCountUnknown);
}

}  // namespace

bool TObstetricHistory::GetUndefined() {
  return FGravida < 0 && FMiscarriages < 0 && FParity < 0 && FTerminations < 0;
}

void TObstetricHistory::SetGravida(std::int32_t value) {
  FGravida = ObstetricCount(value);
}

void TObstetricHistory::SetMiscarriages(std::int32_t value) {
  FMiscarriages = ObstetricCount(value);
}

void TObstetricHistory::SetParity(std::int32_t value) {
  FParity = ObstetricCount(value);
}

void TObstetricHistory::SetTerminations(std::int32_t value) {
  FTerminations = ObstetricCount(value);
}

}  // namespace halyard
