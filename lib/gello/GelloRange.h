// Integer ranges of collection literals, expanded when the rule runs: the tree node the compiler
// makes for one (`TGelloRangeValue`, an element of a collection literal the code builder turns
// into T_ADD_RANGE), the limit on the integers one range may hold and the texts both sides give.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "rtti/values/RttiValues.h"

namespace halyard {

inline constexpr const char* kGelloRangeTooLarge = "range too large";
inline constexpr const char* kGelloRangeBoundsNotInteger = "range bounds must be Integer";
// The message of an undefined range whose bound was null without a message of its own.
inline constexpr const char* kGelloRangeBoundNull = "range bound is null";
inline constexpr std::uint64_t kGelloDefaultRangeLimit = 1000000;

namespace detail {
inline std::atomic<std::uint64_t>& GelloRangeLimitSlot() {
  static std::atomic<std::uint64_t> limit{kGelloDefaultRangeLimit};
  return limit;
}
}  // namespace detail

// The most integers one range holds (a range of literals past it does not compile). 1,000,000
// unless set (a fuzzing build sets a small one).
inline std::uint64_t GelloRangeLimit() { return detail::GelloRangeLimitSlot().load(); }
inline void SetGelloRangeLimit(std::uint64_t value) { detail::GelloRangeLimitSlot().store(value); }

// low .. high. Never constant: the collection literal holding it is constructed at run time.
class TGelloRangeValue final : public TRTTIValue {
 public:
  TGelloRangeValue(const TRef<IRTTIClass>& integer, TRef<IRTTIValue> low, TRef<IRTTIValue> high)
      : TRTTIValue(integer), FLow(std::move(low)), FHigh(std::move(high)) {}

  const TRef<IRTTIValue>& GetLow() const { return FLow; }
  const TRef<IRTTIValue>& GetHigh() const { return FHigh; }

  bool IsConstant() override { return false; }
  void Clear() override {
    FLow = nullptr;
    FHigh = nullptr;
    TRTTIValue::Clear();
  }
  void Resolve(const TRef<IRTTIScope>& scope) override {
    TRTTIValue::Resolve(scope);
    ResolvePart(FLow, scope);
    ResolvePart(FHigh, scope);
  }
  std::string Print(TOutputStyle style, bool full, int indent) override {
    return (FLow ? FLow->Print(style, full, indent) : std::string()) + " .. " +
           (FHigh ? FHigh->Print(style, full, indent) : std::string());
  }

 private:
  TRef<IRTTIValue> FLow;
  TRef<IRTTIValue> FHigh;
};

}  // namespace halyard
