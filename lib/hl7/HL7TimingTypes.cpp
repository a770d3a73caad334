// Timing and quantity.
#include "hl7/HL7TimingTypes.h"

#include "hl7/HL7AssignGen.h"

namespace halyard {

namespace {
// Adds a coded occurrence duration to the generated timing type; the setter passes the component
// made in the constructor to AssignCE as the destination and never replaces it.
constexpr std::int32_t kOccurrenceDurationComponent = 11;
}  // namespace

THL7TQ::THL7TQ(THL7MessageBase* segment)
    : THL7TQGen(segment),
      FOccurrenceDuration(std::make_unique<THL7ComponentCE>(segment, kOccurrenceDurationComponent)) {
  // AddChild gets a bare pointer; the unique_ptr member keeps ownership.
  AddChild(FOccurrenceDuration.get());
}

THL7TQ::~THL7TQ() = default;

TRef<IHL7CE> THL7TQ::GetOccurrenceDuration() {
  return TRef<IHL7CE>(static_cast<IHL7CE*>(FOccurrenceDuration.get()));
}

void THL7TQ::SetOccurrenceDuration(const TRef<IHL7CE>& value) {
  AssignCE(value, GetOccurrenceDuration(), THL7Version::hl7v_unknown);
}

}  // namespace halyard
