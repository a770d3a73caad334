// Read access to one document message (MDM): its header, event, patient, visit, document
// description (TXA) and the OBX that carries the document.
#pragma once

#include <cstdint>

#include "core/ebInterface.h"

namespace halyard {

class IEVN;
class IMSH;
class IOBX;
class IPID;
class IPV1;
class ITXA;

class IMESSAGE_MDM : public virtual IInterface {
 public:
  virtual TRef<IEVN> EVN() = 0;
  virtual TRef<ITXA> TXA() = 0;
  virtual TRef<IMSH> MSH() = 0;
  // The OBX at OBXIndex; EHL7ParameterError "Invalid OBX Index" when there is none.
  virtual TRef<IOBX> OBX() = 0;
  virtual std::int32_t OBXIndex() = 0;
  virtual TRef<IPID> PID() = 0;
  // Null when the message has no PV1.
  virtual TRef<IPV1> PV1() = 0;
  virtual std::int32_t PV1Count() = 0;
  virtual std::int32_t OBXCount() = 0;
  virtual void SetOBXIndex(std::int32_t value) = 0;
};

}  // namespace halyard
