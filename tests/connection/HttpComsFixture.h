// A running test framework with a recording log and in-memory settings, the process's HTTPS
// client pool made for the test and freed after, for the tests of the HTTP transports and the
// administration requests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "support/net/FakeHttpServer.h"
#include "wlt/wltPKISource.h"

namespace halyard {

class HttpComsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterConfig();
    Global = MakeRef<TFakeStorage>();
    Log = MakeRef<TLinesLog>();
    TTestServices services;
    services.Log = Log;
    services.GlobalStorage = Global;
    StartTestFramework(services);
    ReleaseFrameworkConfig();
    CreateHTTPSClientPool();
  }
  void TearDown() override {
    FreeHTTPSClientPool();
    SetPKICertificateSourceAccessor(nullptr);
    ReleaseFrameworkConfig();
    StopTestFramework();
  }
  // A loopback port where nothing listens (a fake server's, closed again).
  static int ClosedPort() {
    testnet::TFakeHttpServer gone;
    return gone.Port();
  }
  int Logged(int level, const std::string& part) const {
    return static_cast<int>(Log->CallsWith(level, part).size());
  }

  TRef<TFakeStorage> Global;
  TRef<TLinesLog> Log;
};

}  // namespace halyard
