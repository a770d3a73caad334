// Mail helpers: the RFC 822 date with zone offsets in hours and minutes, the address checks, and
// resolution of local names only.
#include "util/ebMailUtils.h"

#include <gtest/gtest.h>

#include <regex>

#include "support/ScopedEnv.h"

namespace halyard {
namespace {

TEST(RFC822DateTime, ShowsLocalTimeAndTheOffsetInHoursAndMinutes) {
  struct Case {
    const char* zone;
    TDateTime utc;
    const char* text;
  };
  const Case cases[] = {
      {"Australia/Brisbane", EncodeDateTime(2024, 3, 4, 23, 30, 0, 0),
       "Tue, 05 Mar 2024 09:30:00 +1000"},
      {"Australia/Darwin", EncodeDateTime(2024, 3, 5, 4, 37, 9, 0),
       "Tue, 05 Mar 2024 14:07:09 +0930"},
      {"Australia/Adelaide", EncodeDateTime(2024, 1, 15, 1, 0, 0, 0),
       "Mon, 15 Jan 2024 11:30:00 +1030"},
      {"Australia/Adelaide", EncodeDateTime(2024, 7, 15, 1, 0, 0, 0),
       "Mon, 15 Jul 2024 10:30:00 +0930"},
      {"America/St_Johns", EncodeDateTime(2024, 1, 15, 1, 0, 0, 0),
       "Sun, 14 Jan 2024 21:30:00 -0330"},
      {"Asia/Kathmandu", EncodeDateTime(2024, 1, 15, 0, 0, 0, 0),
       "Mon, 15 Jan 2024 05:45:00 +0545"},
      {"UTC", EncodeDateTime(2024, 12, 31, 23, 59, 59, 0), "Tue, 31 Dec 2024 23:59:59 +0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    TScopedTimeZone zone(c.zone);
    EXPECT_EQ(RFC822DateTime(c.utc), c.text);
  }
}

TEST(RFC822DateTimeNow, HasTheHeaderForm) {
  TScopedTimeZone zone("Australia/Darwin");
  std::string text = RFC822DateTimeNow();
  EXPECT_TRUE(std::regex_match(
      text, std::regex(R"([A-Z][a-z]{2}, \d\d [A-Z][a-z]{2} \d{4} \d\d:\d\d:\d\d \+0930)")))
      << text;
}

TEST(IsPlausibleEmailAddress, AppliesTheChecks) {
  struct Case {
    const char* address;
    bool plausible;
  };
  const Case cases[] = {
      {"a@b.com", true},     {"first.last-x_y~z&co@mail.example.com.au", true},
      {"a@b@c.com", true},  // a second at sign in the domain part is let through
      {"@b.com", false},     {"", false},
      {"a@b", false},        {"a@bc", false},
      {"a@.com", false},     {"a.@b.com", false},
      {"a@b.com.", false},   {"a@b.com1", false},
      {".a@b.com", false},   {"-a@b.com", false},
      {"a b@b.com", false},  {"a@b.com ", false},
      {"a..b@b.com", false}, {"a@b..com", false},
      {"a+b@b.com", false},  {"a@.bc.com", false},
      {"a@b.c", false},      {"a@bc.d", true},
      {"abc.com", false},    {"j\xC3\xB6rg@b.com", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(IsPlausibleEmailAddress(c.address), c.plausible);
  }
}

TEST(ResolveHostAddress, ResolvesLocalNames) {
  EXPECT_EQ(ResolveHostAddress("localhost"), "127.0.0.1");
  EXPECT_EQ(ResolveHostAddress("127.0.0.1"), "127.0.0.1");
}

TEST(ResolveHostAddress, RaisesForANameThatDoesNotResolve) {
  try {
    ResolveHostAddress("");
    ADD_FAILURE() << "no exception";
  } catch (const EHostResolveError& e) {
    EXPECT_STREQ(e.what(), "HostNameToAddr ()");
    EXPECT_NE(e.ErrorCode(), 0);
  }
}

}  // namespace
}  // namespace halyard
