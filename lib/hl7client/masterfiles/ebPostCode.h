// Post-code look-ups: every look-up one remote procedure call to the server's "IPOSTCODE"
// interface; nothing is kept on the client.
#pragma once

#include <string>

#include "core/ebInterface.h"
#include "core/ebPostCodeIntf.h"

namespace halyard {

inline constexpr const char* kPostCodeInterface = "IPostCode";
inline constexpr const char* kPostCodeClass = "TebPostCode";
inline constexpr const char* kPostCodeQueryTag = "IPOSTCODE";

// Each call clears its outputs, asks the "DEFAULT" server and reads the first row; a failure of
// the exchange or of the reply is logged at the method's location ("TebPostCode.GetPostCode", …)
// and answered as far as the outputs were filled.
class TebPostCode : public TebInterfacedObject, public virtual IPostCode {
 public:
  std::string GetPostCode(const std::string& country, const std::string& theState,
                          const std::string& city) override;
  bool GetLocation(const std::string& country, const std::string& postalCode,
                   std::string& theState, TStringList& city) override;
  bool GetPostcodesforCity(const std::string& country, const std::string& city,
                           TStringList& pcodes, TStringList& states) override;
  bool GetCityStateForPostcode(const std::string& country, const std::string& postalCode,
                               std::string& city, std::string& state) override;
  void Lock() override {}
  void Unlock() override {}
  void GetMatchingCities(const std::string& country, const std::string& state,
                         const std::string& cityFilter, TStringList& alist) override;
};

// "IPostCode" in mode "ANY" as "TebPostCode"; the second removes it.
void RegisterPostCode();
void UnregisterPostCode();

}  // namespace halyard
