// The PIT tests' fixture: the HL7 and PIT libraries registered, a test framework with a settings
// store (the doctor-name form is a setting) and a fixed clock, so that listings compare byte for
// byte; and the readers of the golden files.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pit/PathUtil.h"
#include "support/FakeStore.h"
#include "support/LinesLog.h"
#include "support/PITFramework.h"

namespace halyard {

// 04/03/2026 05:06:07, the "now" of every test listing.
inline TDateTime PITTestNow() {
  return EncodeDate(2026, 3, 4) + EncodeTime(5, 6, 7, 0);
}

class PITTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TTestServices services;
    services.GlobalStorage = FGlobal;
    services.Log = FLog;
    StartPITFramework(services);
    SetPITClock(PITTestNow);
  }
  void TearDown() override {
    SetPITClock(nullptr);
    StopTestFramework();
  }

  TRef<TFakeGlobalStorage> FGlobal = MakeRef<TFakeGlobalStorage>();
  TRef<TLinesLog> FLog = MakeRef<TLinesLog>();
};

inline std::string ReadFixture(const std::string& name) {
  std::ifstream file(std::string(HALYARD_PIT_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file.good()) << name;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// HL7 fixtures are kept one segment a line; the message has CR alone between segments.
inline std::string ReadHL7Fixture(const std::string& name) {
  std::string text = ReadFixture(name);
  std::string message;
  for (char ch : text) {
    if (ch == '\r') continue;
    message += ch == '\n' ? '\r' : ch;
  }
  return message;
}

inline std::vector<std::string> PITLines(const std::string& listing) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < listing.size()) {
    const std::size_t end = listing.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(listing.substr(start));
      break;
    }
    lines.push_back(listing.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace halyard
