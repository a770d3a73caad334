// The status client component and the client it registers with the status manager.
#include "ui/ebStatusClient.h"

#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "ebobj/ebMadExceptLogger.h"
#include "ui/ebMainThreadDispatcher.h"

namespace halyard {

namespace {

std::unique_ptr<IMainThreadDispatcher> MakeDispatcher() {
  if (HasMainThreadDispatcherFactory()) return CreateMainThreadDispatcher();
  return std::make_unique<TQtMainThreadDispatcher>();
}

TRef<IEventHolder> MakeHolder(TActiveMethod event, const std::string& stringParam, int value1,
                              int value2, TObject* object) {
  TRef<IEventHolder> holder = MakeRef<TEventHolder>();
  holder->SetEvent(event);
  holder->SetStringParam(stringParam);
  holder->SetValue1(value1);
  holder->SetValue2(value2);
  holder->SetAObject(object);
  return holder;
}

}  // namespace

TCustomStatusClient::TCustomStatusClient(TComponent* owner) : TComponent(owner) {}

TCustomStatusClient::~TCustomStatusClient() {
  try {
    SetActive(false);
  } catch (...) {
    // The status manager may be gone with the framework already.
  }
  std::lock_guard<std::mutex> guard(FThreadMapLock);
  FWindowHandle.reset();
  FThreadMap.clear();
}

void TCustomStatusClient::SetActive(bool value) {
  if (value) {
    std::lock_guard<std::mutex> guard(FThreadMapLock);
    if (!FWindowHandle) FWindowHandle = MakeDispatcher();
  }
  if (value == FActive) return;
  if (value) {
    FInternalIntf = MakeRef<TebStatusClient>(this);
    Framework()->StatusManager()->RegisterStatusClient(FInternalIntf);
  } else if (FInternalIntf) {
    TRef<IStatusClient> registered = std::move(FInternalIntf);
    FInternalIntf = nullptr;
    Framework()->StatusManager()->UnregisterStatusClient(registered);
  }
  FActive = value;
}

void TCustomStatusClient::Queue(TRef<IEventHolder> holder) {
  std::lock_guard<std::mutex> guard(FThreadMapLock);
  FThreadMap.push_back(std::move(holder));
  if (FWindowHandle) FWindowHandle->Post([this] { DispatchQueued(); });
}

int TCustomStatusClient::QueuedCount() {
  std::lock_guard<std::mutex> guard(FThreadMapLock);
  return static_cast<int>(FThreadMap.size());
}

void TCustomStatusClient::DispatchQueued() {
  std::vector<TRef<IEventHolder>> batch;
  {
    std::lock_guard<std::mutex> guard(FThreadMapLock);
    batch.swap(FThreadMap);
  }
  try {
    for (const TRef<IEventHolder>& holder : batch) {
      switch (holder->GetEvent()) {
        case TActiveMethod::amGlyph:
          DoNewStatusGlyph(holder->GetStringParam(), holder->GetValue1(), holder->GetValue2());
          break;
        case TActiveMethod::amEvent:
          DoStatusChange(holder->GetValue1(), holder->GetStringParam(), holder->GetValue2(),
                         holder->GetAObject());
          break;
        case TActiveMethod::amStatusText:
          DoNewStatusText(holder->GetStringParam(), holder->GetValue1());
          break;
      }
    }
  } catch (...) {
    HandleDispatchException(std::current_exception());
  }
}

void TCustomStatusClient::DoNewStatusGlyph(const std::string& newMessage, int target,
                                           int glyphIndex) {
  if (FOnNewStatusGlyph) FOnNewStatusGlyph(this, newMessage, target, glyphIndex);
}

void TCustomStatusClient::DoStatusChange(int eventType, const std::string& stringParam,
                                         int newValue, TObject* object) {
  if (FOnStatusChange) FOnStatusChange(this, eventType, stringParam, newValue, object);
}

void TCustomStatusClient::DoNewStatusText(const std::string& newMessage, int panel) {
  if (FOnNewStatusText) FOnNewStatusText(this, newMessage, panel);
}

void TCustomStatusClient::HandleDispatchException(std::exception_ptr error) {
  CrashReporter().HandleException(std::move(error));
}

void TCustomStatusClient::SetStatusGlyph(const std::string& newMessage, int target,
                                         int glyphNumber) {
  Queue(MakeHolder(TActiveMethod::amGlyph, newMessage, target, glyphNumber, nullptr));
}

void TCustomStatusClient::SetStatusText(const std::string& newMessage, int panel) {
  Queue(MakeHolder(TActiveMethod::amStatusText, newMessage, panel, 0, nullptr));
}

void TCustomStatusClient::SetStatusEvent(int eventType, const std::string& stringParam,
                                         int newValue, TObject* object) {
  Queue(MakeHolder(TActiveMethod::amEvent, stringParam, eventType, newValue, object));
}

void TCustomStatusClient::SetStatusEvent(int eventType, const std::string& stringParamFmt,
                                         const TArgs& stringParamArgs, int newValue,
                                         TObject* object) {
  SetStatusEvent(eventType, Format(stringParamFmt, stringParamArgs), newValue, object);
}

void TCustomStatusClient::SetStatusGlyph(const std::string& newMessageFmt,
                                         const TArgs& newMessageArgs, int target, int glyphNumber) {
  SetStatusGlyph(Format(newMessageFmt, newMessageArgs), target, glyphNumber);
}

void TCustomStatusClient::SetStatusText(const std::string& newMessageFmt,
                                        const TArgs& newMessageArgs, int panel) {
  SetStatusText(Format(newMessageFmt, newMessageArgs), panel);
}

// ---------------------------------------------------------------------------------------------

void TStatusClient::SetStatusGlyph(const std::string& newMessage, int target, int glyphNumber) {
  TCustomStatusClient::SetStatusGlyph(newMessage, target, glyphNumber);
}

void TStatusClient::SetStatusText(const std::string& newMessage, int panel) {
  TCustomStatusClient::SetStatusText(newMessage, panel);
}

void TStatusClient::SetStatusEvent(int eventType, const std::string& stringParam, int newValue,
                                   TObject* object) {
  TCustomStatusClient::SetStatusEvent(eventType, stringParam, newValue, object);
}

void TStatusClient::SetStatusEvent(int eventType, const std::string& stringParamFmt,
                                   const TArgs& stringParamArgs, int newValue, TObject* object) {
  TCustomStatusClient::SetStatusEvent(eventType, stringParamFmt, stringParamArgs, newValue,
                                      object);
}

void TStatusClient::SetStatusGlyph(const std::string& newMessageFmt, const TArgs& newMessageArgs,
                                   int target, int glyphNumber) {
  TCustomStatusClient::SetStatusGlyph(newMessageFmt, newMessageArgs, target, glyphNumber);
}

void TStatusClient::SetStatusText(const std::string& newMessageFmt, const TArgs& newMessageArgs,
                                  int panel) {
  TCustomStatusClient::SetStatusText(newMessageFmt, newMessageArgs, panel);
}

// ---------------------------------------------------------------------------------------------

TebStatusClient::TebStatusClient(TCustomStatusClient* component) : FComponent(component) {
  HALYARD_ASSERT(component != nullptr, "Component must be valued");
}

void TebStatusClient::SetStatusGlyph(const std::string& newMessage, int target, int glyphNumber) {
  FComponent->SetStatusGlyph(newMessage, target, glyphNumber);
}

void TebStatusClient::SetStatusText(const std::string& newMessage, int panel) {
  FComponent->SetStatusText(newMessage, panel);
}

void TebStatusClient::SetStatusEvent(int eventType, const std::string& stringParam, int newValue,
                                     TObject* object) {
  FComponent->SetStatusEvent(eventType, stringParam, newValue, object);
}

void TebStatusClient::SetStatusEvent(int eventType, const std::string& stringParamFmt,
                                     const TArgs& stringParamArgs, int newValue, TObject* object) {
  FComponent->SetStatusEvent(eventType, stringParamFmt, stringParamArgs, newValue, object);
}

void TebStatusClient::SetStatusGlyph(const std::string& newMessageFmt, const TArgs& newMessageArgs,
                                     int target, int glyphNumber) {
  FComponent->SetStatusGlyph(newMessageFmt, newMessageArgs, target, glyphNumber);
}

void TebStatusClient::SetStatusText(const std::string& newMessageFmt, const TArgs& newMessageArgs,
                                    int panel) {
  FComponent->SetStatusText(newMessageFmt, newMessageArgs, panel);
}

}  // namespace halyard
