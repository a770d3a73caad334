// Shared pieces of the libxml2 tests: the library set up once per test, and a listener on
// 127.0.0.1 that tells whether anything connected to it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "XML/LibxmlDocument.h"
#include "core/ScopedFd.h"

namespace halyard {

// Registers lib/XML before each test.
class LibxmlTest : public ::testing::Test {
 protected:
  void SetUp() override;
};

// A document loaded from the text.
TRef<TLibXMLDoc> Loaded(const std::string& text);

// A TCP listener on 127.0.0.1 with a port chosen by the system.
class TLoopbackListener {
 public:
  TLoopbackListener();
  int Port() const { return FPort; }
  std::string Url(const std::string& path) const;
  // Whether a connection is waiting, looking for up to `waitMs` milliseconds.
  bool Connected(int waitMs = 200);

 private:
  TScopedFd FSocket;
  int FPort = 0;
};

}  // namespace halyard
