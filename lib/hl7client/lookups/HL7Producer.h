// The producer base: a request that builds its message in a message object of its own, sends it
// as UTF-8, and parses the server's reply back into the same object, which it checks for error
// acknowledgements and ERR segments.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "hl7client/lookups/HL7Executer.h"
#include "hl7client/lookups/HL7InThreadIntf.h"

namespace halyard {

class IHL7EI;
class THL7ComboBase;
class THL7MsgTranslator;

// The check of a server's reply: raises for the first ERR segment of any of its messages, and
// for an MSA whose code is not exactly "AA" (from the ERR right after it, else EHL7FailedMethod
// with MSA-6's text), `sender` as the object that failed. `eachSegment`, when given, sees every
// segment checked (index within its message, name) before the next is read. The translator's
// message index and mode are put back afterwards.
void CheckReplyAcknowledgements(
    THL7MsgTranslator& decoder, TObject* sender,
    const std::function<void(std::int32_t index, const std::string& name)>& eachSegment = {});

// What a finished producer offers beside its message: the entity identifier of its request, the
// result object it built from the reply (null when none) and a patient identifier.
class IServerResponse : public virtual IInterface {
 public:
  virtual TRef<IHL7EI> GetID() = 0;
  virtual TRef<IInterface> GetServerResponse() = 0;
  virtual std::string GetPatientID() = 0;
};

class THL7Producer : public THL7Executer,
                     public virtual IHL7Producer,
                     public virtual IServerResponse {
 public:
  THL7Producer(std::int32_t token, THL7MessageType messageType);
  ~THL7Producer() override;

  // --- IHL7Producer
  THL7MsgTranslator& GetHL7Decoder() override;
  THL7Message& GetHL7Message() override;

  // --- IServerResponse
  TRef<IHL7EI> GetID() override { return FID; }
  TRef<IInterface> GetServerResponse() override { return FServerResponse; }
  std::string GetPatientID() override { return FPatientID; }

  // The reply checks raise whatever its value; kept for callers that set it.
  bool Exception_on_Error() const { return FException_on_Error; }
  void SetException_on_Error(bool value) { FException_on_Error = value; }
  // Builds the request again and gives it as ER7 text.
  std::string HL7MessageAsString();
  // Empties the translator and the message.
  virtual void Clear();

 protected:
  // Builds the request into the message; nothing here.
  virtual void ProduceHL7Now() {}
  // Fails the run on the first ERR segment of any message of the reply, or on an MSA whose code
  // is not exactly "AA" (from the ERR right after it, else EHL7FailedMethod with MSA-6's text).
  // The translator's message index and mode are put back afterwards.
  virtual void CheckResponse();
  void PrepareHL7ToSend() override;
  // The reply load of ProcessResponse: Clear, the reply into the message (and, when
  // `emptyResponse`, Response emptied), the translator re-read, CheckResponse.
  void LoadResponse(bool emptyResponse);
  THL7ComboBase& Container() { return *FContainer; }

  TRef<IInterface> FServerResponse;

 private:
  std::unique_ptr<THL7ComboBase> FContainer;
  bool FException_on_Error = true;
  TRef<IHL7EI> FID;
  std::string FPatientID;
};

// The base of the requests answered in RDT rows.
class TRDTProducer : public THL7Producer {
 public:
  using THL7Producer::THL7Producer;
};

}  // namespace halyard
