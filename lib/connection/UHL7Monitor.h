// The HL7 monitor's classes: the kept request and response pairs, written to the log and
// trimmed to the most recent ones.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "connection/HL7MonitorIntf.h"
#include "core/ebInterface.h"

namespace halyard {

class THL7MessageSet : public TebInterfacedObject, public virtual IHL7MessageSet {
 public:
  std::int32_t MessageID() override;
  std::string Request() override;
  THL7EncodedData RequestEncoded() override;
  std::string Response() override;
  THL7EncodedData ResponseEncoded() override;
  void SetMessageID(std::int32_t value) override;
  void SetRequest(const std::string& value) override;
  void SetRequestEncoded(const THL7EncodedData& value) override;
  void SetResponse(const std::string& value) override;
  void SetResponseEncoded(const THL7EncodedData& value) override;

 private:
  // A sender's thread fills the response while the monitor window reads.
  std::mutex FLock;
  std::int32_t FMessageID = 0;
  std::string FResponse;
  std::string FRequest;
  THL7EncodedData FRequestEncoded;
  THL7EncodedData FResponseEncoded;
};

class THL7Monitor : public TebInterfacedObject, public virtual IHL7Monitor {
 public:
  static constexpr int kDefaultMaximumMessageCount = 50;

  THL7Monitor();
  ~THL7Monitor() override;

  void AddingResponse(THL7MonitorToken token, const std::string& message,
                      const Exception* e) override;
  void AddingResponse(THL7MonitorToken token, TStream& messageStream,
                      const Exception* e) override;
  void AddingResponseEncoded(THL7MonitorToken token, const THL7EncodedData& message,
                             const Exception* e) override;
  THL7MonitorToken SendingMessage(const std::string& message) override;
  bool Active() override;
  void SetActive(bool value) override;
  int MaximumMessageCount() override;
  void SetMaximumMessageCount(int value) override;
  int Count() override;
  void Clear() override;
  TRef<IHL7MessageSet> GetMessageSet(int index) override;
  THL7MonitorToken SendingMessage(TStream& messageStream) override;
  THL7MonitorToken SendingMessage(const std::string& messageFmt, const TArgs& messageArgs) override;
  THL7MonitorToken SendingMessageEncoded(const THL7EncodedData& message) override;

 private:
  // Stores the set under `token`, raises the status event for it and trims the list.
  THL7MonitorToken Record(THL7MonitorToken token, const TRef<IHL7MessageSet>& set);
  // Stores the response in the set the token names, if it is still kept, and raises the status
  // event for it. With an exception the response gets the exception's description in front.
  void Answer(THL7MonitorToken token, const std::string& text, const THL7EncodedData* encoded,
              const Exception* e);
  void RaiseStatusEvent(int position);

  struct TKeptSet {
    THL7MonitorToken Token;
    TRef<IHL7MessageSet> Set;
  };

  std::mutex FLock;  // the list and the settings below
  bool FActive = false;
  std::vector<TKeptSet> FMessageList;  // oldest first
  TRef<IHL7MessageSet> FInvalidSet;
  int FMaximumMessageCount = kDefaultMaximumMessageCount;
};

}  // namespace halyard
