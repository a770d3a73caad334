// The base of the drug-database record views: a view over one table row, made and owned by that
// row (hl7/segments/HL7RDTMessageObjects.h), whose members each return one column of the row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hl7/model/HL7AggregatedObject.h"
#include "hl7/model/HL7RDTIntf.h"

namespace halyard {

// A record view holds nothing but its row: every member reads the row at the moment of the call.
class TMimsBase : public TAggregatedObject {
 public:
  // `rdt` is the row's own IRDT, which owns the view and outlives it.
  explicit TMimsBase(IRDT* rdt) : TAggregatedObject(rdt), FRDT(rdt) {}

  TRef<IRDT> RDT() const { return TRef<IRDT>(FRDT); }
  // Every member's value in the record interface's order.
  virtual std::vector<std::string> Values() = 0;

 protected:
  std::string Column(std::int32_t index) { return FRDT->GetField_Value(index); }

 private:
  IRDT* FRDT;
};

}  // namespace halyard
