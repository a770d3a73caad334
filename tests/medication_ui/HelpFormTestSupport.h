// A request thread for the help window's tests: each request runs at once against the fake drug
// server, and its end is handed back only when the test says, as a late answer would come.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <utility>
#include <vector>

#include "hl7client/lookups/HL7ImageProducers.h"
#include "hl7client/lookups/HL7InThreadIntf.h"
#include "medication_ui/HelpFormPresenter.h"
#include "medication/MedicationTestSupport.h"

namespace halyard {

class TLateRequests : public TebInterfacedObject, public virtual IHL7RequestThread {
 public:
  void ExecuteObject(std::int32_t token, const TRef<IHL7Executer>& executionObject) override {
    executionObject->ExecuteInCallingThread(nullptr);
    Started.emplace_back(token, Supports<IHL7Producer>(executionObject));
  }
  void ExecuteHL7InThread(std::int32_t, const std::string&, THL7MessageType) override {}
  void ExecuteJob(std::int32_t, const TRef<IJobExecuter>&) override {}
  void SetOnReceiveServerResponse(TReceiveServerResponseEvent) override {}
  void SetOnJobDone(TJobDoneEvent) override {}
  void SetOnExecutionObjectback(TExecutionObjectEvent event) override { FEvent = std::move(event); }
  void SetOnDataNotify(TDataNotifyEvent) override {}
  std::string LastError() override { return {}; }
  [[noreturn]] void RaiseLastError() override { throw std::logic_error("no error"); }
  bool Active() override { return !Started.empty(); }
  void Disconnect() override { Started.clear(); }

  // Hands every started request's end to the window.
  void Deliver() {
    auto started = std::move(Started);
    Started.clear();
    for (const auto& [token, producer] : started) {
      if (FEvent) FEvent(nullptr, token, producer);
    }
  }

  std::vector<std::pair<std::int32_t, TRef<IHL7Producer>>> Started;

 private:
  TExecutionObjectEvent FEvent;
};

// Hands the first modal window of type Window that comes up to `seen`, from inside the window's
// own loop (a modal window holds its caller until it closes, so `seen` must close it). Past
// `timeout` without one, every dialog open is rejected so that the caller comes back.
template <class Window>
class TModalWatch {
 public:
  explicit TModalWatch(std::function<void(Window&)> seen,
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(20000)) {
    FWaited.start();
    QObject::connect(&FPoll, &QTimer::timeout, [this, seen = std::move(seen), timeout] {
      auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
      if (window) {
        FPoll.stop();
        FSeen = true;
        seen(*window);
      } else if (FWaited.elapsed() > timeout.count()) {
        FPoll.stop();
        for (QWidget* widget : QApplication::topLevelWidgets())
          if (auto* dialog = qobject_cast<QDialog*>(widget)) dialog->reject();
      }
    });
    FPoll.start(10);
  }
  bool Seen() const { return FSeen; }

 private:
  QTimer FPoll;
  QElapsedTimer FWaited;
  bool FSeen = false;
};

// A drug-database picture answer of a kind the window does not know: fetched as `imageType`,
// it reports the type "SKETCH".
class TOddTypeProducer : public TMimsImageProducer {
 public:
  TOddTypeProducer(const std::string& imageName, const std::string& imageType)
      : TMimsImageProducer(kMimsImageToken, THL7MessageType::mtMASTER, imageName, imageType) {}
  std::string GetImageType() override { return "SKETCH"; }
};

}  // namespace halyard
