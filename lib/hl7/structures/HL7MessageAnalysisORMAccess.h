// Read access to the orders of an order message (ORM), which the order-entry subsystem supplies:
// the orders by index, each an ORC with its OBR part or its RXO part and their OBX segments.
#pragma once

#include <cstdint>

#include "core/ebInterface.h"

namespace halyard {

class IOBR;
class IOBX;
class IORC;
class IRXC;
class IRXO;
class IRXR;

// The OBR of an order with its OBX segments, one selected at a time.
class IMESSAGE_OBR : public virtual IInterface {
 public:
  virtual TRef<IOBR> OBR() = 0;
  virtual std::int32_t OBXCount() = 0;
  virtual void SetOBXIndex(std::int32_t index) = 0;
  virtual TRef<IOBX> OBX() = 0;
};

// The RXO of a medication order with its ORC, RXR, RXC and OBX segments, one of each selected at
// a time.
class IMESSAGE_RXO : public virtual IInterface {
 public:
  virtual TRef<IRXO> GetRXO() = 0;
  virtual TRef<IRXR> GetRXR() = 0;
  virtual std::int32_t GetRXRCount() = 0;
  virtual std::int32_t GetRXRIndex() = 0;
  virtual void SetRXRIndex(std::int32_t value) = 0;
  virtual TRef<IRXC> GetRXC() = 0;
  virtual std::int32_t GetRXCCount() = 0;
  virtual std::int32_t GetRXCIndex() = 0;
  virtual void SetRXCIndex(std::int32_t value) = 0;
  virtual TRef<IOBX> GetRXO_OBX() = 0;
  virtual std::int32_t GetRXO_OBXCount() = 0;
  virtual std::int32_t GetRXO_OBXIndex() = 0;
  virtual TRef<IORC> GetRXO_ORC() = 0;
  virtual void SetRXO_OBXIndex(std::int32_t value) = 0;
};

// The kinds of order.
inline constexpr std::int32_t kORMOrderRXO = 1;
inline constexpr std::int32_t kORMOrderOBR = 2;

// The orders of one order message, one selected at a time.
class IMESSAGE_ORM : public virtual IInterface {
 public:
  virtual std::int32_t ORCCount() = 0;
  virtual void SetOrderIndex(std::int32_t index) = 0;
  virtual TRef<IORC> ORC() = 0;
  // kORMOrderRXO, kORMOrderOBR, or another number for an order of another kind.
  virtual std::int32_t OrderType() = 0;
  virtual TRef<IMESSAGE_OBR> OBRPart() = 0;
  virtual TRef<IMESSAGE_RXO> RXOPart() = 0;
};

}  // namespace halyard
