// A request-thread component that runs nothing: it keeps the messages it is asked to send, and
// the test answers them on its own thread when it wants, as the real component would on the main
// thread. Objects and jobs are dropped; it is never active.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/Exception.h"
#include "hl7client/lookups/HL7InThreadIntf.h"

namespace halyard {

class TRecordingRequestThread : public TebInterfacedObject, public virtual IHL7RequestThread {
 public:
  struct TRequest {
    std::int32_t Token;
    std::string Message;
  };
  void ExecuteObject(std::int32_t, const TRef<IHL7Executer>&) override {}
  void ExecuteHL7InThread(std::int32_t token, const std::string& hl7Message,
                          THL7MessageType) override {
    Requests.push_back({token, hl7Message});
  }
  void ExecuteJob(std::int32_t, const TRef<IJobExecuter>&) override {}
  void SetOnReceiveServerResponse(TReceiveServerResponseEvent event) override {
    FResponse = std::move(event);
  }
  void SetOnJobDone(TJobDoneEvent) override {}
  void SetOnExecutionObjectback(TExecutionObjectEvent) override {}
  void SetOnDataNotify(TDataNotifyEvent) override {}
  std::string LastError() override { return ""; }
  [[noreturn]] void RaiseLastError() override { throw EQDException("No request has failed"); }
  bool Active() override { return false; }
  void Disconnect() override {}
  // Raises the response event for `request` as a successful exchange with `reply`.
  void Answer(const TRequest& request, const std::string& reply) {
    if (FResponse) FResponse(nullptr, true, request.Token, reply);
  }

  std::vector<TRequest> Requests;

 private:
  TReceiveServerResponseEvent FResponse;
};

}  // namespace halyard
