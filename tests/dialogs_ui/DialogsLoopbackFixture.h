// The fixture of the dialogs that search the messaging server: the loopback server of the
// client tests, the global thread pool, the real request thread, and the Qt event loop as the
// main thread, which the test pumps while it waits for an answer.
#pragma once

#include <QApplication>
#include <QThread>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "collections/ebPxaPool.h"
#include "hl7client/HL7LoopbackFixture.h"
#include "hl7client/lookups/HL7InThread.h"
#include "hl7client/lookups/HL7InThreadIntf.h"
#include "logging/ebStatusManager.h"
#include "ui/UiTestSupport.h"
#include "ui/ebMainThreadDispatcher.h"

namespace halyard {

class TDialogsLoopbackTest : public THL7LoopbackTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    RegisterGlobalThreadPool();
    THL7LoopbackTest::SetUp();
    InstallQtMainThreadDispatcher();
    RegisterHL7RequestThread();
  }
  void TearDown() override {
    // Answers still on their way are handled before the server and the dispatcher go.
    DialogsPump([] { return false; }, std::chrono::milliseconds(50));
    SetHL7RequestThreadFactory(nullptr);
    SetMainThreadDispatcherFactory(nullptr);
    THL7LoopbackTest::TearDown();
  }
  static std::string DialogsField(const std::string& message, const std::string& segment,
                                  std::size_t field) {
    return DialogsFieldOf(message, segment, field);
  }

 public:
  // Runs the event loop until `done` holds or the time is up; whether it held.
  static bool DialogsPump(const std::function<bool()>& done,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      if (done()) return true;
      QThread::msleep(2);
    }
    return done();
  }
  // The whole field `field` of the first `segment` line of an ER7 text; "" when absent.
  static std::string DialogsFieldOf(const std::string& message, const std::string& segment,
                                    std::size_t field) {
    std::size_t start = 0;
    while (start < message.size()) {
      std::size_t end = message.find('\r', start);
      if (end == std::string::npos) end = message.size();
      const std::string line = message.substr(start, end - start);
      start = end + 1;
      if (line.rfind(segment + "|", 0) != 0) continue;
      std::vector<std::string> fields;
      std::size_t from = 0;
      for (std::size_t bar = line.find('|'); bar != std::string::npos; bar = line.find('|', from)) {
        fields.push_back(line.substr(from, bar - from));
        from = bar + 1;
      }
      fields.push_back(line.substr(from));
      return field < fields.size() ? fields[field] : std::string();
    }
    return {};
  }
};

}  // namespace halyard
