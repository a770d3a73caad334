// HTTP authentication: the Basic and Bearer header values both ways, the credentials kept in the
// parameter list, and the values of the wrong scheme or with broken base64.
#include "wlt/wltAuthentication.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/Exception.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

TEST(WltAuthentication, BasicValueIsBase64OfUserColonPasswordInUtf8) {
  struct Case {
    const char* User;
    const char* Password;
    const char* Expected;
  } cases[] = {
      {"Aladdin", "open sesame", "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
      // No password: the colon is still there.
      {"user", "", "Basic dXNlcjo="},
      // No user name: no value at all, whatever the password.
      {"", "secret", ""},
      {"", "", ""},
      // Text beyond ASCII goes as its UTF-8 bytes.
      {"J\xC3\xBCrgen", "\xE2\x82\xAC", "Basic SsO8cmdlbjrigqw="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.User);
    TwltBasicAuthentication auth;
    auth.SetUsername(c.User);
    auth.SetPassword(c.Password);
    EXPECT_EQ(auth.Authentication(), c.Expected);
  }
}

TEST(WltAuthentication, BasicValueReadsBackIntoUserAndPassword) {
  struct Case {
    std::string Value;
    const char* User;
    const char* Password;
    int ParamCount;
  } cases[] = {
      {"Basic " + MimeBase64EncodeString("Aladdin:open sesame"), "Aladdin", "open sesame", 2},
      // The scheme word in any case; the first colon splits, later ones stay in the password.
      {"basic " + MimeBase64EncodeString("u:p:q"), "u", "p:q", 2},
      {"BASIC " + MimeBase64EncodeString("u:"), "u", "", 1},
      // Without a colon the whole text is the user name and the password goes.
      {"bAsIc " + MimeBase64EncodeString("only"), "only", "", 1},
      // Line breaks and blanks inside the base64 are allowed.
      {"Basic dXNl\r\ncjpw YXNz", "user", "pass", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    TwltBasicAuthentication auth;
    auth.SetUsername("old");
    auth.SetPassword("old-password");
    auth.SetAuthentication(c.Value);
    EXPECT_EQ(auth.Username(), c.User);
    EXPECT_EQ(auth.Password(), c.Password);
    EXPECT_EQ(auth.Params().Count(), c.ParamCount);
  }
}

TEST(WltAuthentication, WrongSchemeOrBrokenBase64ChangesNothing) {
  struct Case {
    const char* Value;
    bool Oauth;
    const char* Message;
  } cases[] = {
      {"Bearer abc", false, "Not basic authentication"},
      {"Basic", false, "Not basic authentication"},
      {"Basicx dXNlcg==", false, "Not basic authentication"},
      {"", false, "Not basic authentication"},
      {"Basic dXNl\tcjpw", false, "Invalid character in base64"},
      {"Basic dXNlcjpw-_", false, "Invalid character in base64"},
      {"Basic QQ==QQ==", false, "Invalid character in base64"},
      {"Basic dXNlcg==", true, "Not OAuth authentication"},
      {"Bearerx token", true, "Not OAuth authentication"},
      {" Bearer token", true, "Not OAuth authentication"},
      {"", true, "Not OAuth authentication"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    std::unique_ptr<TwltAuthentication> auth;
    if (c.Oauth) {
      auth = std::make_unique<TwltOAuthAuthentication>();
      auth->SetCredentials("kept-token");
    } else {
      auth = std::make_unique<TwltBasicAuthentication>();
    }
    auth->SetUsername("kept");
    auth->SetPassword("kept-password");
    const std::string before = auth->Authentication();
    try {
      auth->SetAuthentication(c.Value);
      ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Message);
      // The scheme errors are the plain class-library exception; base64 ones the codec's own.
      if (std::string(c.Message).rfind("Not ", 0) == 0) {
        EXPECT_EQ(e.ClassName(), "Exception");
      } else {
        EXPECT_NE(dynamic_cast<const EBase64DecodeException*>(&e), nullptr);
      }
    }
    EXPECT_EQ(auth->Username(), "kept");
    EXPECT_EQ(auth->Password(), "kept-password");
    EXPECT_EQ(auth->Authentication(), before);
  }
}

TEST(WltAuthentication, BearerValueCarriesTheTokenBothWays) {
  TwltOAuthAuthentication auth;
  EXPECT_EQ(auth.Authentication(), "Bearer ");
  auth.SetCredentials("abc.def");
  EXPECT_EQ(auth.Authentication(), "Bearer abc.def");
  EXPECT_EQ(auth.Credentials(), "abc.def");

  struct Case {
    const char* Value;
    const char* Token;
  } cases[] = {
      {"Bearer xyz", "xyz"},
      {"bearer xyz", "xyz"},
      // The run of spaces after the scheme word goes with it; the rest is the token as it is.
      {"BEARER    two words ", "two words "},
      {"Bearer", ""},
      {"Bearer ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    auth.SetAuthentication(c.Value);
    EXPECT_EQ(auth.Credentials(), c.Token);
  }
  // The token is not a user name: the parameter list stays empty.
  EXPECT_EQ(auth.Params().Count(), 0);
}

TEST(WltAuthentication, CredentialsLiveInTheParamsWithoutRegardToCase) {
  TwltNoAuthentication none;
  none.Params().Add("username:alice");
  none.Params().Add("PASSWORD:pw:with:colons");
  EXPECT_EQ(none.Username(), "alice");
  EXPECT_EQ(none.Password(), "pw:with:colons");
  // Writing replaces the entry found under any case instead of adding a second one.
  none.SetUsername("bob");
  EXPECT_EQ(none.Params().Count(), 2);
  EXPECT_EQ(none.Params()[0], "Username:bob");
  // Writing an empty value removes the entry.
  none.SetUsername("");
  none.SetPassword("");
  EXPECT_EQ(none.Params().Count(), 0);
  EXPECT_EQ(none.Username(), "");

  // The base and the "none" kind yield no header and ignore what they are given.
  none.SetUsername("carol");
  none.SetAuthentication("Basic dXNlcjpw");
  none.SetCredentials("token");
  EXPECT_EQ(none.Authentication(), "");
  EXPECT_EQ(none.Credentials(), "");
  EXPECT_EQ(none.Username(), "carol");
  TwltAuthentication base;
  base.SetUsername("dave");
  EXPECT_EQ(base.Authentication(), "");
}

}  // namespace
}  // namespace halyard
