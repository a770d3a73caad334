// Status reports: the interface of a status client and of the process-wide status manager
// that broadcasts reports to the registered clients.
#pragma once

#include <string>

#include "core/VarRec.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

class TObject;

// Receives status reports: status-bar texts, status glyphs and state changes. The status clients
// of forms queue them and raise them on the main thread. The formatted forms format their text
// with the arguments and then act as the plain ones.
class IStatusClient : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{6F7C1C20-F527-11D2-8F2E-D8FD07C10000}";
  virtual void SetStatusGlyph(const std::string& newMessage, int target, int glyphNumber) = 0;
  virtual void SetStatusText(const std::string& newMessage, int panel) = 0;
  virtual void SetStatusEvent(int eventType, const std::string& stringParam, int newValue,
                              TObject* object) = 0;
  virtual void SetStatusEvent(int eventType, const std::string& stringParamFmt,
                              const TArgs& stringParamArgs, int newValue, TObject* object) = 0;
  virtual void SetStatusGlyph(const std::string& newMessageFmt, const TArgs& newMessageArgs,
                              int target, int glyphNumber) = 0;
  virtual void SetStatusText(const std::string& newMessageFmt, const TArgs& newMessageArgs,
                             int panel) = 0;
};

// The process-wide broadcaster of status reports: each report is logged and handed, on the
// reporting thread, to every registered status client in registration order. The formatted forms
// reach the clients unformatted. ("Gylph" is the operation's historic spelling.)
class IStatusManager : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{637795C0-E74B-11D1-8F2C-444553540000}";
  // Reaches the clients as the status text of panel 1.
  virtual void SetText(const std::string& newValue) = 0;
  virtual void SetStatusGylph(const std::string& newMessage, int target, int glyphNumber) = 0;
  virtual void SetStatusText(const std::string& newMessage, int panel) = 0;
  // A null client or one already registered is not added again.
  virtual void RegisterStatusClient(const TRef<IStatusClient>& client) = 0;
  virtual void SetStatusGylph(const std::string& newMessageFmt, const TArgs& newMessageArgs,
                              int target, int glyphNumber) = 0;
  virtual void SetStatusText(const std::string& newMessageFmt, const TArgs& newMessageArgs,
                             int panel) = 0;
  // A client that is not registered is ignored.
  virtual void UnregisterStatusClient(const TRef<IStatusClient>& client) = 0;
  virtual void TriggerStatusEvent(int eventType, const std::string& stringParam, int newValue,
                                  TObject* object) = 0;
  virtual void TriggerStatusEvent(int eventType, const std::string& stringParamFmt,
                                  const TArgs& stringParamArgs, int newValue, TObject* object) = 0;
};

}  // namespace halyard
