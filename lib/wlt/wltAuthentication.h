// Credentials turned into the value of an HTTP "Authorization" header and back: none, Basic (user
// name and password in base64) and OAuth (a bearer token).
#pragma once

#include <string>
#include <string_view>

#include "wlt/wltHeaderList.h"

namespace halyard {

inline constexpr const char* kNotBasicAuthentication = "Not basic authentication";
inline constexpr const char* kNotOAuthAuthentication = "Not OAuth authentication";

// The base of the authentication kinds: it keeps the credentials as the entries "Username" and
// "Password" of Params and yields an empty header value.
class TwltAuthentication {
 public:
  TwltAuthentication() = default;
  TwltAuthentication(const TwltAuthentication&) = delete;
  TwltAuthentication& operator=(const TwltAuthentication&) = delete;
  virtual ~TwltAuthentication();

  virtual std::string GetCredentials() const;
  virtual void SetCredentials(const std::string& value);
  virtual std::string GetAuthentication() const;
  virtual void SetAuthentication(const std::string& value);

  // The value of the Authorization header; empty when none is to be sent.
  std::string Authentication() const { return GetAuthentication(); }
  std::string Credentials() const { return GetCredentials(); }

  TwltHeaderList& Params() { return FParams; }
  const TwltHeaderList& Params() const { return FParams; }
  // Looked up without regard to case; empty when absent. Writing an empty value removes the
  // entry.
  std::string Username() const;
  void SetUsername(std::string_view value);
  std::string Password() const;
  void SetPassword(std::string_view value);

 private:
  TwltHeaderList FParams;
};

class TwltNoAuthentication : public TwltAuthentication {};

// "Basic " and the base64 of the UTF-8 text user name ":" password.
class TwltBasicAuthentication : public TwltAuthentication {
 public:
  // Empty while there is no user name, so that no Authorization line is written.
  std::string GetAuthentication() const override;
  // Takes a Basic value apart into user name and password; raises Exception "Not basic
  // authentication" for another scheme and EBase64DecodeException for broken base64, changing
  // nothing in either case.
  void SetAuthentication(const std::string& value) override;
};

// "Bearer " and the token, which is the object's credentials.
class TwltOAuthAuthentication : public TwltAuthentication {
 public:
  std::string GetCredentials() const override { return FCredentials; }
  void SetCredentials(const std::string& value) override { FCredentials = value; }
  std::string GetAuthentication() const override;
  // Takes the token of a Bearer value (the scheme word in any case); raises Exception "Not OAuth
  // authentication" for another scheme, changing nothing.
  void SetAuthentication(const std::string& value) override;

 private:
  std::string FCredentials;
};

}  // namespace halyard
