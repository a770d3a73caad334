#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "core/DateUtils.h"
#include "core/ebLogIntf.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "wlt/RegisterWlt.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltHex.h"
#include "wlt/wltLog.h"
#include "wlt/wltThreadControl.h"
#include "wlt/wltUtil.h"

namespace halyard {
namespace {

TEST(WltHex, IntToHex8AndHexToInt) {
  EXPECT_EQ(IntToHex8(255), "000000FF");
  EXPECT_EQ(IntToHex8(-1), "FFFFFFFF");
  EXPECT_EQ(IntToHex8(0x1234ABCD), "1234ABCD");
  struct Case {
    const char* Text;
    std::int32_t Value;
  } cases[] = {
      {"1a2B;ext=1", 6699}, {";1a", 0}, {"", 0}, {"ffffffff", -1}, {"0", 0},
      {"7fffffff\r\n", 0x7fffffff},
      // Nine digits do not fit: the value saturates instead of dropping the leading digit.
      {"123456789", -1}, {"10000000000000000", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(HexToInt(c.Text), c.Value);
  }
}

TEST(WltUtil, FetchTokenAndFetchQuotedToken) {
  std::string s = "a,,b";
  EXPECT_EQ(wlt::FetchToken(s, ','), "a");
  EXPECT_EQ(s, "b");
  EXPECT_EQ(wlt::FetchToken(s, ','), "b");
  EXPECT_EQ(s, "");

  std::string params = "realm=x; name=\"a;b\";; rest";
  TCharSet semicolon = CharSetOf(";");
  EXPECT_EQ(FetchQuotedToken(params, semicolon), "realm=x");
  EXPECT_EQ(params, " name=\"a;b\";; rest");
  EXPECT_EQ(FetchQuotedToken(params, semicolon), " name=\"a;b\"");
  EXPECT_EQ(params, " rest");

  std::string open = "x=\"unterminated; still";
  EXPECT_EQ(FetchQuotedToken(open, semicolon), "x=\"unterminated; still");
  EXPECT_EQ(open, "");
}

TEST(WltUtil, TokenIndexAndTrimming) {
  EXPECT_EQ(TokenIndex("c", "a b  c", ' '), 3);
  EXPECT_EQ(TokenIndex("x", "a b  c", ' '), 0);
  EXPECT_EQ(TokenIndex("a", " a", ' '), 2);
  EXPECT_EQ(TokenIndex("B", "a b", ' '), 0);
  EXPECT_EQ(AsciiLowerCase("MiXeD \xC3\x80"), "mixed \xC3\x80");
  EXPECT_EQ(TrimBlanks(" \t a b\t "), "a b");
  EXPECT_EQ(TrimControlAnsi(std::string("\r\n\0 x \x1f", 7)), "x");
}

TEST(WltUtil, StrToIntLenientAndLeadingNumber) {
  struct Case {
    const char* Text;
    std::int32_t Value;
  } cases[] = {
      {"42abc", 42},       {"$1F", 31},         {"abc", 0},          {"-7", -7},
      {"  +12", 12},       {"0x1f", 31},        {"x10", 16},         {"X10", 16},
      {"", 0},             {"-", 0},            {"2147483647", 2147483647},
      {"2147483648", 2147483647},               {"99999999999999999999", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"-99999999999", std::numeric_limits<std::int32_t>::min()},
      {"$FFFFFFFFFF", 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(StrToIntLenient(c.Text), c.Value);
  }
  std::string reply = "250 OK";
  EXPECT_EQ(LeadingNumber(reply), 250);
  EXPECT_EQ(reply, "OK");
}

class TickClock : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTickSource([this] { return FNow; });
  }
  void TearDown() override { SetTickSource({}); }
  std::uint32_t FNow = 0;
};

TEST_F(TickClock, DeadlinesStayRightAcrossTheWrap) {
  FNow = 0xFFFFFFFFu - 9;  // 10 ms before the wrap
  std::uint32_t deadline = TickDeadline(0);
  EXPECT_TRUE(TickPassed(deadline));
  std::uint32_t later = TickDeadline(20);
  EXPECT_FALSE(TickPassed(later));
  FNow = 10;  // 10 ms after the wrap: 20 ms later
  EXPECT_TRUE(TickPassed(deadline));
  EXPECT_TRUE(TickPassed(later));
  EXPECT_FALSE(TickPassed(TickDeadline(1)));
  EXPECT_EQ(CompareInt(1, 2), -1);
  EXPECT_EQ(CompareInt(2, 2), 0);
  EXPECT_EQ(CompareInt(3, 2), 1);
}

TEST(WltUtil, TickNowIsMonotonicWithoutAnInjectedSource) {
  std::uint32_t first = TickNow();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  auto elapsed = static_cast<std::int32_t>(TickNow() - first);
  EXPECT_GE(elapsed, 15);
  EXPECT_LT(elapsed, 5000);
}

TEST(WltUtil, HTTPAndMailDatesUseEnglishNames) {
  TDateTime value = EncodeDateTime(2026, 12, 15, 8, 5, 9, 999);
  EXPECT_EQ(HTTPDateGMT(value), "Tue, 15 Dec 2026 08:05:09 GMT");
  EXPECT_EQ(HTTPDateGMT(EncodeDate(2024, 2, 29)), "Thu, 29 Feb 2024 00:00:00 GMT");
  std::string mail = RFC822DateNow();
  EXPECT_EQ(mail.size(), std::string("Tue, 15 Dec 2026 08:05:09 -0000").size()) << mail;
  EXPECT_EQ(mail.substr(mail.size() - 6), " -0000");
}

TEST(WltExceptions, MessagesCodesAndRegistration) {
  EwltSocketError plain("recv", 10054);
  EXPECT_EQ(plain.Message(), "Socket error in recv: 10054");
  EwltSocketError formatted("Connect (%s,%d)", {"host", 80}, 10061, 111);
  EXPECT_EQ(formatted.Message(), "Socket error in Connect (host,80): 10061");
  EXPECT_EQ(formatted.ErrNo(), 10061);
  EXPECT_EQ(formatted.SysErrno(), 111);
  EwltProtocolReplyError reply(550, "550 no such user");
  EXPECT_EQ(reply.Message(), "550 no such user");
  EXPECT_EQ(reply.ReplyErrorCode(), 550);
  std::unique_ptr<Exception> copy = reply.Clone();
  EXPECT_EQ(copy->ClassName(), "EwltProtocolReplyError");
  EXPECT_NE(dynamic_cast<EwltException*>(copy.get()), nullptr);
  EXPECT_NO_THROW(RegisterWlt());
  EXPECT_NO_THROW(RegisterWlt());
}

TEST(WltThreadControl, ShutdownFlagIsPerThread) {
  EXPECT_NO_THROW(CheckThreadShutdown());
  std::thread other([] {
    SignalThreadShutdown();
    try {
      CheckThreadShutdown();
      ADD_FAILURE() << "nothing raised";
    } catch (const EThreadShutdown& e) {
      EXPECT_NE(e.Message().find("shutdown signalled"), std::string::npos) << e.Message();
      EXPECT_EQ(e.Message().rfind("Thread ", 0), 0u);
    }
  });
  other.join();
  EXPECT_NO_THROW(CheckThreadShutdown());
}

// The six log functions reach the framework log at level 4 once RegisterTransportLogging ran;
// before that (the stub) and without a framework they are dropped without raising.
TEST(WltLog, TransportLoggingForwardsToTheFrameworkLog) {
  EXPECT_NO_THROW(LogMessage("before registration"));
  RegisterTransportLogging();
  EXPECT_NO_THROW(LogMessage("no framework running"));
  auto log = MakeRef<TLinesLog>();
  TTestServices services;
  services.Log = log;
  StartTestFramework(services);
  LogMessage("plain message");
  LogFmt("formatted %s:%d", {"host", 80});
  LogValue("socket error on disconnect ignored.", 10054);
  LogText("text", "value");
  LogTextAnsi("ansi", "caf\xE9");
  LogFmtText("request %d", {7}, "GET / HTTP/1.1");
  LogException("failed %s", {"x"}, EwltSocketError("recv", 10054));
  StopTestFramework();
  std::string all;
  for (const std::string& line : log->Lines()) all += line + "\n";
  for (const char* part : {"plain message", "formatted host:80", "10054", "value", "caf\xC3\xA9",
                           "request 7", "GET / HTTP/1.1", "failed x", "EwltSocketError"}) {
    SCOPED_TRACE(part);
    EXPECT_NE(all.find(part), std::string::npos) << all;
  }
  for (const TLoggedCall& call : log->Calls()) EXPECT_EQ(call.Level, llDebug) << call.Message;
}

}  // namespace
}  // namespace halyard
