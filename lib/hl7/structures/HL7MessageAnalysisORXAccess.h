// Read access to received result messages (one message, patient, order and observation selected
// at a time), which the message intake subsystem installs as "IORXAccess". The result-group
// analysers, the signer and the renderers read results through it.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IFHS;
class IMSH;
class INTE;
class IOBR;
class IOBX;
class IORC;
class IPID;
class IPV1;
class IPV2;
class THL7Translator;
class TdmORXHandler;

inline constexpr const char* kORXAccessInterface = "IORXAccess";
inline constexpr const char* kNoORXAccessInstalled = "No result-message access installed";

// One result message: its patients, their orders and the orders' observations, each level with
// a current index (0-based). Counts are those under the enclosing current indexes.
class IMESSAGE_ORX : public virtual IInterface {
 public:
  virtual TRef<IPID> GetPID() = 0;
  // MSH-9.1 of the message, such as "ORU" or "ORF".
  virtual std::string GetMessageType() = 0;
  virtual std::int32_t GetPIDCount() = 0;
  virtual std::int32_t GetPIDIndex() = 0;
  virtual void SetPIDIndex(std::int32_t value) = 0;
  virtual TRef<IOBX> GetOBX() = 0;
  virtual std::int32_t GetOBXCount() = 0;
  virtual std::int32_t GetOBXIndex() = 0;
  virtual void SetOBXIndex(std::int32_t value) = 0;
  virtual TRef<IOBR> GetOBR() = 0;
  virtual std::int32_t GetOBRCount() = 0;
  virtual std::int32_t GetOBRIndex() = 0;
  virtual void SetOBRIndex(std::int32_t value) = 0;
  virtual TRef<IMSH> GetMSH() = 0;
  // Null when the order has none.
  virtual TRef<IORC> GetORC() = 0;
  virtual std::int32_t GetORCCount() = 0;
  // Null when the patient has none.
  virtual TRef<IPV1> GetPV1() = 0;
  virtual std::int32_t GetPV1Count() = 0;
  virtual std::int32_t GetPV2Count() = 0;
  virtual TRef<IPV2> GetPV2() = 0;
};

// An observation cursor.
class IOBXSequence : public virtual IInterface {
 public:
  virtual TRef<IOBX> GetOBX() = 0;
  virtual std::int32_t GetOBXCount() = 0;
  virtual std::int32_t GetOBXIndex() = 0;
  virtual void SetOBXIndex(std::int32_t value) = 0;
};

// An observation cursor with the notes of the current observation.
class IOBX_NTESequence : public virtual IInterface {
 public:
  virtual TRef<IOBX> GetOBX() = 0;
  virtual std::int32_t GetOBXCount() = 0;
  virtual std::int32_t GetOBXIndex() = 0;
  virtual TRef<INTE> GetOBX_NTE(std::int32_t index) = 0;
  virtual std::int32_t GetOBX_NTECount() = 0;
  virtual void SetOBXIndex(std::int32_t value) = 0;
};

// An order cursor with the notes of the current order.
class IOBR_NTESequence : public virtual IInterface {
 public:
  virtual TRef<IOBR> GetOBR() = 0;
  virtual std::int32_t GetOBRCount() = 0;
  virtual std::int32_t GetOBRIndex() = 0;
  virtual TRef<INTE> GetOBR_NTE(std::int32_t index) = 0;
  virtual std::int32_t GetOBR_NTECount() = 0;
  virtual void SetOBRIndex(std::int32_t value) = 0;
};

// A loaded result text (one message or a batch) and the cursor over it.
class IORXAccess : public virtual IInterface {
 public:
  // Selects message `msgIndex`, then the order and the patient, and returns the message view
  // (the same object: moving its cursor moves this one).
  virtual TRef<IMESSAGE_ORX> ORX(std::int32_t msgIndex, std::int32_t wantedPIDIndex,
                                 std::int32_t wantedOBRIndex) = 0;
  virtual void CheckMessageIsValid() = 0;
  // Replaces what the access reads by the parsed ER7 text.
  virtual void ProcessMessage(const std::string& hl7Message) = 0;
  virtual std::int32_t MessageCount() = 0;
  // -1 before the first selection.
  virtual std::int32_t GetMessageIndex() = 0;
  virtual void SetMessageIndex(std::int32_t value) = 0;
  virtual std::int32_t GetOBRCount() = 0;
  virtual std::int32_t GetOBRIndex() = 0;
  virtual std::int32_t GetOBXCount() = 0;
  virtual std::int32_t GetOBXIndex() = 0;
  virtual std::int32_t GetPIDCount() = 0;
  virtual std::int32_t GetPIDIndex() = 0;
  virtual void SetOBRIndex(std::int32_t value) = 0;
  virtual void SetOBXIndex(std::int32_t value) = 0;
  virtual void SetPIDIndex(std::int32_t value) = 0;
  // The segment view, owned by the access and valid while it lives.
  virtual THL7Translator& GetHL7Decoder() = 0;
  // The implementing object, for what only the class offers.
  virtual TdmORXHandler* GetORXHandler() = 0;
  // The text's file header, or a new empty one; a copy either way.
  virtual TRef<IFHS> FHS() = 0;
  // MSH-10 of a text that starts with its MSH, FHS-9 of a batch, "" for an empty text.
  virtual std::string GetMessageID() = 0;
};

// The installed access loaded with `hl7Message`; without one, EHL7UnknownMethod
// "No result-message access installed" (an analyser must not answer "no" for a message it could
// not read).
TRef<IORXAccess> CreateORXAccess(const std::string& hl7Message);

}  // namespace halyard
