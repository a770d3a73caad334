// The installed order-hub consent writer and its null default.
#include "orders/OrderHubConsent.h"

#include <mutex>

#include "core/ebInterface.h"

namespace halyard {

namespace {

// Writes nothing: an order then carries no order-hub consent, which reads as withdrawn.
class TNullOrderHubConsent : public TebInterfacedObject, public virtual IOrderHubConsent {
 public:
  void Write(THL7ComboBase&, std::int32_t, const TOrderHubConsentValues&) override {}
  bool UploadWithdrawn(const TRef<IMESSAGE_ORM>&) override { return true; }
};

std::mutex& OrderHubConsentLock() {
  static std::mutex lock;
  return lock;
}

TRef<IOrderHubConsent>& InstalledOrderHubConsent() {
  static TRef<IOrderHubConsent> consent;
  return consent;
}

}  // namespace

TRef<IOrderHubConsent> OrderHubConsent() {
  std::lock_guard<std::mutex> guard(OrderHubConsentLock());
  TRef<IOrderHubConsent>& consent = InstalledOrderHubConsent();
  if (!consent) consent = MakeRef<TNullOrderHubConsent>();
  return consent;
}

void SetOrderHubConsent(const TRef<IOrderHubConsent>& consent) {
  std::lock_guard<std::mutex> guard(OrderHubConsentLock());
  InstalledOrderHubConsent() = consent;
}

bool OrderHubUploadWithdrawn(const TRef<IMESSAGE_ORM>& orm) {
  return OrderHubConsent()->UploadWithdrawn(orm);
}

}  // namespace halyard
