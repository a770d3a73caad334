// The order queries: a patient's possible orders ("POSSIBLE_ORDERS"), orders by order number
// ("ORDERS_BY_ORDER_NUMBER") and by patient name ("ORDERS_BY_PATIENT_NAME"), each answered by a
// table of RDT rows that the component holds afterwards, the first at Segment_Index.
#pragma once

#include <cstdint>
#include <string>

#include "hl7client/masterfiles/DMFQCreate.h"

namespace halyard {

class IPID;

class TMFQOrders : public TMFQCreate {
 public:
  using TMFQCreate::TMFQCreate;

  // Each sends with mtORU_W to `serverName` ("DEFAULT" or "": the component's server) and is true
  // when the reply holds an RDT, whose index then goes to Segment_Index (else left as it was).
  // Transport failures and error replies are raised.
  // With a patient: the first PID-5's names in QRD-8 and a QRF whose QRF-8 is PID-7's text.
  bool GetPotentialOrders(const TRef<IPID>& pid, const std::string& serverName);
  bool LookupOrdersByNumber(const std::string& orderNumber, bool unfilled,
                            std::int32_t maxMatches, const std::string& serverName);
  bool LookupOrdersByName(const std::string& surname, const std::string& firstName,
                          bool unfilled, std::int32_t maxMatches, const std::string& serverName);

 private:
  bool SendOrderQuery(const std::string& serverName);
};

}  // namespace halyard
