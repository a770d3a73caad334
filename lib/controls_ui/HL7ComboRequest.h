// A combo's request to the server through the threaded look-up, and the query text the
// master-file query builder makes for it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/ebInterface.h"
#include "ebobj/HL7MessageType.h"

namespace halyard {

class ISubScribe;
class TMFQCreate;

// The text of the query `build` makes with the master-file query builder, taken before it is
// sent, and the message type it would be sent with.
std::string CapturedMFQText(const std::function<void(TMFQCreate&)>& build,
                            THL7MessageType* messageType = nullptr);

// A server's answer on its way through the threaded look-up: one subscriber per request, so the
// answer of a replaced request (or one for a combo already gone) finds no one.
class TCodedComboRequest {
 public:
  TCodedComboRequest();
  ~TCodedComboRequest();
  TCodedComboRequest(const TCodedComboRequest&) = delete;
  TCodedComboRequest& operator=(const TCodedComboRequest&) = delete;
  // Sends `message`; `arrived` runs on the main thread with the answer text.
  void Send(const std::string& message, THL7MessageType messageType,
            std::function<void(const std::string& reply)> arrived);
  // Loads an HL7 table into the look-up tables; `arrived` runs once it is there.
  void LoadTable(std::int32_t table, std::function<void(const std::string& reply)> arrived);
  // Forgets the request under way; its answer is dropped.
  void Release();
  bool Waiting() const { return FWaiting; }

 private:
  void Subscribe(std::function<void(const std::string& reply)> arrived, bool withReply);
  TRef<ISubScribe> FSubscriber;
  bool FWaiting = false;
};

}  // namespace halyard
