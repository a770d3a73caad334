// The AS2 server kind: the enciphered HTTP exchange, whose request is wrapped once more in a
// signed and enciphered S/MIME entity and posted with the AS2 headers (RFC 4130).
#pragma once

#include <string>

#include "connection/HTTPServers.h"

namespace halyard {

inline constexpr const char* kAS2ContentType = "application/PKCS7-signature";
// The addresses the AS2 headers and the S/MIME wrapping name; peers do not read them.
inline constexpr const char* kAS2PlaceholderAddress = "as2@halyard.invalid";
inline constexpr const char* kAS2FileName = "query.hl7";

// Keeps the characters "#" to "~" except "\" (header names and subjects).
std::string HeaderTextFilter(const std::string& text);

class TAS2HTTPServer : public THTTPServer {
 public:
  TAS2HTTPServer(std::string serverName, TRef<IFramework> framework);
  // After the common keys: "AS2FROMNAME" and "AS2TONAME".
  void LoadConfig(IebStorage& store) override;
  void SaveConfig(IebStorage& store) override;
  void InternalSendMessage(const std::string& url, TStream& request, TStream& reply) override;
  // Treated as always reachable.
  bool Internal_IsServerContactable() override { return true; }
  bool ServerAlive() override { return true; }
  bool ServerAliveNow() override { return true; }

  const std::string& AS2FromName() const { return FAS2FromName; }
  void SetAS2FromName(const std::string& value) { FAS2FromName = value; }
  const std::string& AS2ToName() const { return FAS2ToName; }
  void SetAS2ToName(const std::string& value) { FAS2ToName = value; }
  const std::string& ReceiptDeliveryURLorEmailAddress() const {
    return FReceiptDeliveryURLorEmailAddress;
  }
  void SetReceiptDeliveryURLorEmailAddress(const std::string& value) {
    FReceiptDeliveryURLorEmailAddress = value;
  }

 private:
  std::string FAS2FromName;
  std::string FAS2ToName;
  std::string FReceiptDeliveryURLorEmailAddress;
};

void RegisterAS2ServerKind();

}  // namespace halyard
