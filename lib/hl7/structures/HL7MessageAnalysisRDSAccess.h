// Read access to a dispense message (RDS): the patient block and the orders by index, each an ORC
// with its OBX segments. Declared for readers of such messages; no handler of the program serves
// it yet.
#pragma once

#include <cstdint>

#include "core/ebInterface.h"

namespace halyard {

class IMSH;
class IOBX;
class IORC;
class IPID;
class IPV1;

class IMESSAGE_RDS : public virtual IInterface {
 public:
  virtual TRef<IMSH> GetMSH() = 0;
  virtual TRef<IPID> GetPID() = 0;
  virtual std::int32_t GetPV1Count() = 0;
  virtual TRef<IPV1> GetPV1() = 0;
  virtual std::int32_t GetOrderCount() = 0;
  virtual std::int32_t GetOrderIndex() = 0;
  virtual void SetOrderIndex(std::int32_t value) = 0;
  // The ORC and the OBX segments of the selected order.
  virtual TRef<IORC> GetORC() = 0;
  virtual std::int32_t GetOBXCount() = 0;
  virtual std::int32_t GetOBXIndex() = 0;
  virtual void SetOBXIndex(std::int32_t value) = 0;
  virtual TRef<IOBX> GetOBX() = 0;
};

}  // namespace halyard
