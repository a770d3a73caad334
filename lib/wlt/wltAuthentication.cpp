#include "wlt/wltAuthentication.h"

#include "core/Exception.h"
#include "core/StrCase.h"
#include "util/ebBase64.h"
#include "wlt/wltUtil.h"

namespace halyard {

namespace {

constexpr const char* kUsernameEntry = "Username";
constexpr const char* kPasswordEntry = "Password";
constexpr std::string_view kBasicPrefix = "Basic ";

constexpr std::string_view kBearerPrefix = "Bearer ";
constexpr std::string_view kBearerWord = "Bearer";

}  // namespace

TwltAuthentication::~TwltAuthentication() = default;

std::string TwltAuthentication::GetCredentials() const {
  return {};
}

void TwltAuthentication::SetCredentials(const std::string&) {}

std::string TwltAuthentication::GetAuthentication() const {
  return {};
}

void TwltAuthentication::SetAuthentication(const std::string&) {}

std::string TwltAuthentication::Username() const {
  return FParams.Values(kUsernameEntry);
}

void TwltAuthentication::SetUsername(std::string_view value) {
  FParams.SetValue(kUsernameEntry, value);
}

std::string TwltAuthentication::Password() const {
  return FParams.Values(kPasswordEntry);
}

void TwltAuthentication::SetPassword(std::string_view value) {
  FParams.SetValue(kPasswordEntry, value);
}

std::string TwltBasicAuthentication::GetAuthentication() const {
  std::string user = Username();
  if (user.empty()) return {};
  return std::string(kBasicPrefix) + MimeBase64EncodeString(user + ":" + Password());
}

void TwltBasicAuthentication::SetAuthentication(const std::string& value) {
  if (!SameText(std::string_view(value).substr(0, kBasicPrefix.size()), kBasicPrefix)) {
    throw Exception(kNotBasicAuthentication);
  }
  // Decoded in full before anything changes, so a broken value leaves the credentials as they
  // were.
  std::string decoded = Base64DecodeString(std::string_view(value).substr(kBasicPrefix.size()));
  std::size_t colon = decoded.find(':');
  if (colon == std::string::npos) {
    SetUsername(decoded);
    SetPassword({});
    return;
  }
  SetUsername(std::string_view(decoded).substr(0, colon));
  SetPassword(std::string_view(decoded).substr(colon + 1));
}

std::string TwltOAuthAuthentication::GetAuthentication() const {
  return std::string(kBearerPrefix) + FCredentials;
}

void TwltOAuthAuthentication::SetAuthentication(const std::string& value) {
  std::string rest = value;
  if (!SameText(wlt::FetchToken(rest, ' '), kBearerWord)) {
    throw Exception(kNotOAuthAuthentication);
  }
  FCredentials = std::move(rest);
}

}  // namespace halyard
