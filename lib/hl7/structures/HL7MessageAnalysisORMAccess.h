// Read access to the orders of an order message (ORM), which the order-entry subsystem supplies:
// the orders by index, each an ORC with its OBR part or its RXO part and their OBX segments.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IMSH;
class IOBR;
class IOBX;
class IORC;
class IPID;
class IPV1;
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
  // The selected order: -1 until one is selected.
  virtual std::int32_t OrderIndex() = 0;
  virtual void SetOrderIndex(std::int32_t index) = 0;
  virtual TRef<IORC> ORC() = 0;
  // kORMOrderRXO, kORMOrderOBR, or another number for an order of another kind.
  virtual std::int32_t OrderType() = 0;
  virtual TRef<IMESSAGE_OBR> OBRPart() = 0;
  virtual TRef<IMESSAGE_RXO> RXOPart() = 0;
  virtual TRef<IMSH> MSH() = 0;
  virtual TRef<IPID> PID() = 0;
  virtual std::int32_t PV1Count() = 0;
  virtual TRef<IPV1> PV1() = 0;
  // See ORMHasImage and ORMIsScannedImageOrder below.
  virtual bool HasImage() = 0;
  virtual bool IsScannedImageOrder() = 0;
};

// True when some OBX of some OBR or RXO order has value type "RP" or "ED" and its first value is
// of an image data type (IM, NS, SI or a MIME image), or is neither a pointer nor encapsulated
// data. The selected order is put back afterwards, also when a read raises, and so is a
// medication order's selected OBX.
bool ORMHasImage(IMESSAGE_ORM& orm);

// True when the first order's ORC-1 is "NW" and its OBR-4 is exactly
// "ScannedOrder^Scanned order^QD". The selected order is put back afterwards.
bool ORMIsScannedImageOrder(IMESSAGE_ORM& orm);

// A loaded order text (one message or a batch) with one message selected at a time, which the
// order-entry subsystem installs as "IORMAccess". The object also answers IMESSAGE_ORM (the
// selected message's orders) and IDisplayData (kind dtORM).
inline constexpr const char* kORMAccessInterface = "IORMAccess";
inline constexpr const char* kNoORMAccessInstalled = "No order-message access installed";

class IORMAccess : public virtual IInterface {
 public:
  // Replaces what the access reads by the parsed ER7 text.
  virtual void ProcessMessage(const std::string& hl7Message) = 0;
  // Raises when the loaded text is no order message.
  virtual void CheckMessageIsValid() = 0;
  virtual std::int32_t MessageCount() = 0;
  // -1 before the first selection.
  virtual std::int32_t GetMessageIndex() = 0;
  virtual void SetMessageIndex(std::int32_t value) = 0;
  // The orders of the selected message; null when none is selected.
  virtual TRef<IMESSAGE_ORM> ORM() = 0;
};

// The installed access loaded with `hl7Message`, owned by nobody but its references; without one,
// EHL7UnknownMethod "No order-message access installed".
TRef<IORMAccess> CreateORMAccess(const std::string& hl7Message);

// The retrieval key of an order message, printed on its request form; the order-entry subsystem's
// message-key unit installs the function that makes it. MessageKeyHash selects the first order and
// gives the installed function's key, or an empty key while none is installed.
using TMessageKeyHashFunction = std::function<std::string(const TRef<IMESSAGE_ORM>& orm)>;
void SetMessageKeyHashFunction(TMessageKeyHashFunction function);
std::string MessageKeyHash(const TRef<IMESSAGE_ORM>& orm);

}  // namespace halyard
