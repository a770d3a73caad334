// The accessor of the result-to-referral conversion and its refusing default.
#include "hl7client/send/ORUToREFConversion.h"

#include <mutex>

#include "hl7/model/HL7ComboBase.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// Stands in until a conversion is installed: every form refuses and changes nothing.
class TNoORUToREFConversion : public TebInterfacedObject, public virtual IORUToREFConversion {
 public:
  std::string ConvertMsg2Ref(const std::string&, const TReferralConversionOptions&) override {
    Refuse();
  }
  void ConvertMsg2Ref(const std::string&, THL7MsgTranslator&,
                      const TReferralConversionOptions&) override {
    Refuse();
  }

 private:
  // The noreturn mark lets the string form above end without a return value, so this must throw on
  // every path.
  [[noreturn]] static void Refuse() {
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ValidationError>(),
                                      kReferralConversionNotAvailable);
  }
};

std::mutex& ConversionLock() {
  static std::mutex lock;
  return lock;
}

// Built on first use, so a conversion may be installed even during another unit's static
// initialisation.
TRef<IORUToREFConversion>& Installed() {
  static TRef<IORUToREFConversion> conversion;
  return conversion;
}

}  // namespace

void SetORUToREFConversion(const TRef<IORUToREFConversion>& conversion) {
  std::lock_guard<std::mutex> guard(ConversionLock());
  Installed() = conversion;
}

TRef<IORUToREFConversion> ORUToREFConversion() {
  {
    std::lock_guard<std::mutex> guard(ConversionLock());
    // The returned reference is copied while the lock is held, so the caller's conversion stays
    // alive if another thread replaces it.
    if (Installed()) return Installed();
  }
  // This object is not stored, so ORUToREFConversionAvailable still answers false.
  return MakeRef<TNoORUToREFConversion>();
}

bool ORUToREFConversionAvailable() {
  std::lock_guard<std::mutex> guard(ConversionLock());
  return static_cast<bool>(Installed());
}

void ConvertComboToREF(THL7ComboBase& combo, const TReferralConversionOptions& options) {
  // The result goes to a local first: if the conversion raises, LoadFromString is not reached and
  // the container keeps its message.
  const std::string converted = ORUToREFConversion()->ConvertMsg2Ref(combo.AsString(), options);
  combo.LoadFromString(converted);
}

}  // namespace halyard
