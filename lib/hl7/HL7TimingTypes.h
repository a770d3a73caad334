// Timing and quantity: the generated members of tables/timing.tsv and the coded occurrence
// duration at component 11.
#pragma once

#include <memory>

#include "hl7/HL7CEParts.h"
#include "hl7/THL7TQGen.h"

namespace halyard {

class THL7TQ : public THL7TQGen {
 public:
  explicit THL7TQ(THL7MessageBase* segment);
  ~THL7TQ() override;

  TRef<IHL7CE> GetOccurrenceDuration() override;
  void SetOccurrenceDuration(const TRef<IHL7CE>& value) override;

 private:
  std::unique_ptr<THL7ComponentCE> FOccurrenceDuration;
};

}  // namespace halyard
