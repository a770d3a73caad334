/*
 * Checks which links count as trusted and how a named parameter is read out of an action link. The
 * evaluator takes its domain list from a callable, so the tests hand it lambdas over local strings
 * instead of stored settings. The tests share no state and start no framework.
 */
#include "html/UFrameworkHTMLLinkEvaluator.h"

#include <gtest/gtest.h>

#include <string>

namespace halyard {
namespace {

TEST(LinkEvaluation, SecureLinksAndTrustedDomains) {
  struct Case {
    const char* domains;
    const char* link;
    bool trusted;
  };
  // An entry matches the host itself or a name ending in a dot plus the entry, with or without a
  // leading dot in the list. So "evillab.example" fails although it ends in "lab.example". The
  // scheme is compared without case, the host with case.
  const Case cases[] = {
      {"", "HTTPS://anything.example/x", true},
      {"", "hTtPs://x", true},
      {"lab.example", "http://lab.example/report", true},
      {".lab.example", "http://lab.example/report", true},
      {"lab.example", "HTTP://www.lab.example:8080/r", true},
      {".lab.example", "http://a.b.lab.example", true},
      {"lab.example", "http://evillab.example/", false},
      {"lab.example", "http://LAB.example/", false},
      {"lab.example", "http://lab.example.evil.test/", false},
      {"other.test, lab.example", "http://x.lab.example/", true},
      {"lab.example", "ftp://lab.example/", false},
      {"lab.example", "mailto:someone@lab.example", false},
      {"lab.example", "/relative/lab.example", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.domains) + " " + c.link);
    TRef<TFrameworkHTMLLinkEvaulator> evaluator =
        MakeRef<TFrameworkHTMLLinkEvaulator>([&] { return std::string(c.domains); });
    // A non-empty start value shows that neither verdict writes to the text argument.
    std::string text = "kept";
    EXPECT_EQ(evaluator->IsLinkValid(c.link, text), c.trusted);
    EXPECT_EQ(text, "kept");
  }
  std::string text;
  EXPECT_FALSE(MakeRef<TTrustHTTPSLinkEvaulator>()->IsLinkValid("http://lab.example", text));
}

TEST(LinkEvaluation, ListIsReadAtEachCall) {
  std::string domains = "a.example";
  // The lambda captures by reference, so an evaluator that kept its first list would still trust
  // a.example below.
  TRef<TFrameworkHTMLLinkEvaulator> evaluator =
      MakeRef<TFrameworkHTMLLinkEvaulator>([&] { return domains; });
  std::string text;
  EXPECT_TRUE(evaluator->IsLinkValid("http://a.example", text));
  domains = "b.example";
  EXPECT_FALSE(evaluator->IsLinkValid("http://a.example", text));
}

TEST(LinkEvaluation, GetLinkParameterCases) {
  const std::string dial = "action=DIAL_NUMBER&hint=Click+here+to+make+a+call.&PHONENO=0299990000";
  struct Case {
    const char* link;
    const char* name;
    bool stripQuotes;
    const char* expected;
  };
  // Of two "q" parameters the first wins, with %26 decoded after the split. %FC alone is not valid
  // UTF-8, yet gives the same two bytes as %C3%BC. A name without "=" yields an empty value, not
  // the default.
  const Case cases[] = {
      {dial.c_str(), "hint", false, "Click here to make a call."},
      {dial.c_str(), "ACTION", false, "DIAL_NUMBER"},
      {dial.c_str(), "phoneno", false, "0299990000"},
      {dial.c_str(), "absent", false, "default"},
      {"action=x&q=a%26b&q=second", "q", false, "a&b"},
      {"action=x&name=\"A & B\"", "name", false, "\"A & B\""},
      {"action=x&name=\"A & B\"", "name", true, "A & B"},
      {"action=x\r\nhint=line", "hint", false, "line"},
      {"action=x&city=Z%C3%BCrich", "city", false, "Z\xC3\xBCrich"},
      {"action=x&city=Z%FCrich", "city", false, "Z\xC3\xBCrich"},
      {"action=x&flag", "flag", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.link) + " / " + c.name);
    EXPECT_EQ(GetLinkParameter(c.link, c.name, "default", c.stripQuotes), c.expected);
  }
}

}  // namespace
}  // namespace halyard
