// The process's observation layout rules, installed once at start-up and read from any thread.
#include "html/seams/SpecificFormattingIntf.h"

#include "core/InstalledRef.h"

namespace halyard {

namespace {

// Callers get the installed layout rules or, failing those, one shared fallback whose answers are
// fixed, so they need no null check.
class TPlainSpecificFormatting : public TebInterfacedObject, public virtual ISpecificFormatting {
 public:
  void DisplayProperties(const TRef<IHL7CE>&, const std::string&, bool& suppressObservationID,
                         bool& addBlankLineBefore, bool& createHeader) override {
    // All three outputs are written, so values the caller passed in do not survive.
    suppressObservationID = false;
    addBlankLineBefore = false;
    createHeader = false;
  }
};

TInstalledRef<ISpecificFormatting>& SpecificFormattingSlot() {
  static TInstalledRef<ISpecificFormatting> slot;
  return slot;
}

}  // namespace

void SetSpecificFormatting(TRef<ISpecificFormatting> formatting) {
  SpecificFormattingSlot().Set(std::move(formatting));
}

TRef<ISpecificFormatting> SpecificFormatting() {
  // The reference tested is the one returned, so another thread changing the rules in between
  // cannot turn the result null.
  if (TRef<ISpecificFormatting> installed = SpecificFormattingSlot().Get()) return installed;
  static const TRef<ISpecificFormatting> plain = MakeRef<TPlainSpecificFormatting>();
  return plain;
}

}  // namespace halyard
