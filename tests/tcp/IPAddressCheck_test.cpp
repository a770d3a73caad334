// The address text checks and their messages, and the check of mail header values.
#include <gtest/gtest.h>

#include "support/TestHelpers.h"
#include "tcp/EMailHeaderValue.h"
#include "tcp/IPAddressCheck.h"
#include "tcp/TcpExceptions.h"

namespace halyard {
namespace {

TEST(IPAddressCheckTest, TextsAndMessages) {
  struct Case {
    std::string text;
    std::string error;  // empty: valid
  } cases[] = {
      {"0.0.0.0", ""},
      {"255.255.255.255", ""},
      {"192.0.2.10", ""},
      {"010.1.1.1", "Leading zero not allowed. IPAddressString[010.1.1.1]"},
      {"1.1.1", "Must include exactly 3 dots! [1.1.1]"},
      {"256.1.1.1", "Triplets must be of range 0..255  IPAddressString[256.1.1.1]"},
      {"1.1.1.1.1", "Must include exactly 3 dots! [1.1.1.1.1]"},
      {"", "Must include exactly 3 dots! []"},
      {"1234.1.1.1", "IPAddress must include 4 pieces of length 1..3. IPAddressString[1234.1.1.1]"},
      {"1..1.1", "IPAddress must include 4 pieces of length 1..3. IPAddressString[1..1.1]"},
      {"111.111.111.1111", "Illegal length for IPString![111.111.111.1111(16)]"},
      {"1.a.1.1", "IP Address contains illegal symbols. IPAddressString[1.a.1.1]"},
      {" 1.1.1.1", "IP Address contains illegal symbols. IPAddressString[ 1.1.1.1]"},
      {"+1.1.1.1", "IP Address contains illegal symbols. IPAddressString[+1.1.1.1]"},
      {"1.1.1.-1", "IP Address contains illegal symbols. IPAddressString[1.1.1.-1]"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text);
    // One expected text drives both functions, so the bool check and the throwing check have to
    // agree on each row.
    EXPECT_EQ(IsValidIPAddress(test.text), test.error.empty());
    if (test.error.empty()) {
      EXPECT_NO_THROW(CheckIPAddress(test.text));
    } else {
      ExpectRaises<EInvalidIPAddress>([&] { CheckIPAddress(test.text); }, test.error);
    }
  }
}

// The message spells CR, LF and NUL as \r, \n and \0, which keeps it on one line. A tab and UTF-8
// bytes are accepted. The NUL row passes its length of 4, because a plain C string would end at
// the NUL and leave "nul", a value with nothing to refuse.
TEST(EMailHeaderValueTest, LineBreaksAndNulAreRefused) {
  struct Case {
    std::string value;
    std::string error;  // empty: accepted
  } cases[] = {
      {"Encrypted Medical Data", ""},
      {"tab\there and unicode \xC3\xA9", ""},
      {"x\r\nBcc: all@example.org", "Invalid e-mail header value: x\\r\\nBcc: all@example.org"},
      {"lone\nLF", "Invalid e-mail header value: lone\\nLF"},
      {std::string("nul\0", 4), "Invalid e-mail header value: nul\\0"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.error);
    EXPECT_EQ(IsSafeEMailHeaderValue(test.value), test.error.empty());
    if (test.error.empty()) {
      EXPECT_NO_THROW(CheckEMailHeaderValue(test.value));
    } else {
      ExpectRaises<EInvalidEMailHeader>([&] { CheckEMailHeaderValue(test.value); }, test.error);
    }
  }
}

}  // namespace
}  // namespace halyard
