// The HL7 monitor as senders and the monitor window see it: the recorded request and response
// pair, the recorder, and the process's one monitor.
#pragma once

#include <cstdint>
#include <string>

#include "core/VarRec.h"
#include "core/ebInterfaceBase.h"
#include "hl7/er7/HL7DecoderIntf.h"

namespace halyard {

class Exception;
class TStream;

// What a sender gets back for a request and hands in with its response: the identity of the
// stored set, a number never given to another set of the process (an address would be, once the
// set is trimmed and freed, and a late response would then land in a stranger's set); 0 when
// nothing was recorded.
using THL7MonitorToken = std::intptr_t;

// The status event the monitor raises when a set is added or answered; its value is the set's
// position.
constexpr int kHL7MonitorStatusEvent = 43;

// One request and its response.
class IHL7MessageSet : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{1DFC5483-FE45-40EE-A322-3962C529D3F8}";
  virtual std::int32_t MessageID() = 0;
  // The text, else the encoded form converted to text, else empty.
  virtual std::string Request() = 0;
  virtual THL7EncodedData RequestEncoded() = 0;
  virtual std::string Response() = 0;
  virtual THL7EncodedData ResponseEncoded() = 0;
  virtual void SetMessageID(std::int32_t value) = 0;
  virtual void SetRequest(const std::string& value) = 0;
  virtual void SetRequestEncoded(const THL7EncodedData& value) = 0;
  virtual void SetResponse(const std::string& value) = 0;
  virtual void SetResponseEncoded(const THL7EncodedData& value) = 0;
};

// The recorder senders call: SendingMessage when a request goes out (a token back), then
// AddingResponse with that token. Records nothing while not Active.
class IHL7Monitor : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{B56F9CDC-6229-4CBC-BE76-123C0D49600C}";
  // `e` may be null (no exception).
  virtual void AddingResponse(THL7MonitorToken token, const std::string& message,
                              const Exception* e) = 0;
  virtual void AddingResponse(THL7MonitorToken token, TStream& messageStream,
                              const Exception* e) = 0;
  virtual void AddingResponseEncoded(THL7MonitorToken token, const THL7EncodedData& message,
                                     const Exception* e) = 0;
  virtual THL7MonitorToken SendingMessage(const std::string& message) = 0;
  virtual bool Active() = 0;
  virtual void SetActive(bool value) = 0;
  virtual int MaximumMessageCount() = 0;
  virtual void SetMaximumMessageCount(int value) = 0;
  virtual int Count() = 0;
  virtual void Clear() = 0;
  // The set at `index`; the expired-set stand-in at or past Count; EListError below 0.
  virtual TRef<IHL7MessageSet> GetMessageSet(int index) = 0;
  // The stream read as text (a string stream's own text; any other from its start to its end).
  virtual THL7MonitorToken SendingMessage(TStream& messageStream) = 0;
  virtual THL7MonitorToken SendingMessage(const std::string& messageFmt,
                                          const TArgs& messageArgs) = 0;
  virtual THL7MonitorToken SendingMessageEncoded(const THL7EncodedData& message) = 0;
};

// The process's monitor, made on first use (inactive, maximum 50); it lives to the end of the
// process.
TRef<IHL7Monitor> GetHL7Monitor();
// `request` with the value of every SPR-4 parameter named "Password" shown as "<<masked>>": what
// the monitor records and logs of a request never holds a secret in clear.
std::string MaskHL7RequestSecrets(const std::string& request);
// Always null: for callers that record nothing.
TRef<IHL7Monitor> NilHL7Monitor();

}  // namespace halyard
