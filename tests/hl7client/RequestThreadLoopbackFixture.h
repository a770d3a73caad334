// The loopback fixture with the global thread pool running and the main-thread dispatcher
// posting to a queue the test pumps: for tests of the real request thread against the fake
// messaging server.
#pragma once

#include <chrono>
#include <memory>

#include "collections/ebPxaPool.h"
#include "hl7client/FakeRequestThread.h"
#include "hl7client/HL7LoopbackFixture.h"

namespace halyard {

class TRequestThreadLoopbackTest : public THL7LoopbackTest {
 protected:
  void SetUp() override {
    RegisterGlobalThreadPool();
    THL7LoopbackTest::SetUp();
    SetMainThreadDispatcherFactory(
        [this] { return std::make_unique<TPostingDispatcher>(FMainThread); });
  }
  void TearDown() override {
    // Work still queued for the main thread goes before the dispatcher does.
    FMainThread.PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    SetMainThreadDispatcherFactory(nullptr);
    THL7LoopbackTest::TearDown();
  }

  TTestMainThread FMainThread;
};

}  // namespace halyard
