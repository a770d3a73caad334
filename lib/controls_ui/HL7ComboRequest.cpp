/*
 * Takes the text of a master-file query from its builder and carries one request at a time through
 * the threaded look-up. Send and LoadTable both subscribe first, then start the work with that
 * subscriber; Release breaks the link again.
 */
#include "controls_ui/HL7ComboRequest.h"

#include <utility>

#include "core/Exception.h"
#include "core/ebSubNotify.h"
#include "hl7client/lookups/DThreadedLookup.h"
#include "hl7client/masterfiles/DMFQCreate.h"

namespace halyard {

std::string CapturedMFQText(const std::function<void(TMFQCreate&)>& build,
                            THL7MessageType* messageType) {
  std::string request;
  // The handler writes to local variables, so the query must execute within build(). If it does
  // not, the text stays empty and messageType is unchanged.
  TMFQCreate query;
  query.SetOnCustomExecute(
      [&request, messageType](THL7Combo& combo, THL7MessageType type, const std::string&) {
        request = combo.AsString();
        if (messageType) *messageType = type;
        combo.Clear();
      });
  build(query);
  return request;
}

// ----------------------------------------------------------------------------
// TCodedComboRequest

TCodedComboRequest::TCodedComboRequest() = default;

TCodedComboRequest::~TCodedComboRequest() {
  Release();
}

void TCodedComboRequest::Subscribe(std::function<void(const std::string& reply)> arrived,
                                   bool withReply) {
  // Comes first because Release resets FWaiting, which is set for the new request below.
  Release();
  FWaiting = true;
  FSubscriber = TSubscriber::CreateForEvent(
      [this, arrived = std::move(arrived), withReply](const std::string&, ISignalServer&) {
        if (!FWaiting) return;
        const std::string reply =
            withReply ? GetThreadedLookup()->GetResponse(FSubscriber) : std::string();
        // Cleared before the callback, so a combo that writes its parked value there no longer
        // counts as waiting.
        FWaiting = false;
        arrived(reply);
      });
}

void TCodedComboRequest::Send(const std::string& message, THL7MessageType messageType,
                              std::function<void(const std::string& reply)> arrived) {
  Subscribe(std::move(arrived), true);
  GetThreadedLookup()->ExecuteHL7InThread(FSubscriber, message, messageType);
}

void TCodedComboRequest::LoadTable(std::int32_t table,
                                   std::function<void(const std::string& reply)> arrived) {
  Subscribe(std::move(arrived), false);
  GetThreadedLookup()->RetrieveHL7LookupinThread(FSubscriber, table);
}

void TCodedComboRequest::Release() {
  FWaiting = false;
  if (!FSubscriber) return;
  try {
    GetThreadedLookup()->UnregisterObject(FSubscriber);
  } catch (const Exception&) {
    // No broker (already gone at shut-down): nothing can reach this request any more.
  }
  // The handler holds a pointer to this object, so it is removed even when unregistering failed.
  FSubscriber->RemoveEvent();
  FSubscriber = nullptr;
}

}  // namespace halyard
