// General settings: logging, file extensions, HTTP client, download-client, referral and routing
// switches, preferred recipients and the practice systems that accept MDM documents.
#pragma once

#include "config/GeneralConfigGen.h"

namespace halyard {

class IHL7XCN;
class IHL7XCNList;

class TStringList;

class IGeneralConfig : public virtual IGeneralConfigGen {
 public:
  static constexpr const char* kGuid = "{91854864-3272-4366-A17F-737793760216}";
  // Appends one HD per key of "PREFERRED_RECIPIENTS"; null fails the assertion "Assertion
  // failure" before the store is touched.
  virtual void RetrieveListOfRecipients(const TRef<IHL7HDList>& serverList) = 0;
  // Replaces the section by one key per item, named after the item's HL7 text.
  virtual void SaveListOfRecipients(const TRef<IHL7HDList>& value) = 0;
  // Fills `pmsList` with "name=1" / "name=0" lines (see the source for the three cases).
  virtual void GetMDMCompatiblePMS(TStringList& pmsList) = 0;
  virtual void SetMDMCompatiblePMS(const TStringList& pmsList) = 0;
  // The last user to log on, in the state view; null when none is stored.
  virtual TRef<IHL7XCN> GetLastLoggedOnUserXCN() = 0;
  virtual void SetLastLoggedOnUserXCN(const TRef<IHL7XCN>& value) = 0;
  virtual void Reset_MDMCompatiblePMS() = 0;
};

class TGeneralConfig : public TGeneralConfigGen, public virtual IGeneralConfig {
 public:
  using TGeneralConfigGen::TGeneralConfigGen;
  TRef<IHL7XCN> GetLastLoggedOnUserXCN() override;
  void SetLastLoggedOnUserXCN(const TRef<IHL7XCN>& value) override;

  // Reads "HTTP_CLIENT_IMPLEMENTATION" (default "INDY") as the default of
  // "HTTP_CLIENT_IMPLEMENTATION2"; the write writes the latter only.
  std::string GetHttpClientType() override;
  void SetHttpClientType(const std::string& value) override;
  // The writes remove every "." and blank first.
  std::string GetFileExtension_ORU() override;
  void SetFileExtension_ORU(const std::string& value) override;
  std::string GetFileExtension_ORM() override;
  void SetFileExtension_ORM(const std::string& value) override;
  std::string GetFileExtension_JPEG() override;
  void SetFileExtension_JPEG(const std::string& value) override;
  std::string GetFileExtension_REF() override;
  void SetFileExtension_REF(const std::string& value) override;
  std::string GetFileExtension_MDM() override;
  void SetFileExtension_MDM(const std::string& value) override;
  // False without reading its key while StripRTFDisplaySegments is true.
  bool GetUseRTFDisplaySegments() override;
  void SetUseRTFDisplaySegments(bool value) override;
  void Reset_UseRTFDisplaySegments() override;
  // A negative value is not written.
  int GetFileSizeLimit() override;
  void SetFileSizeLimit(int value) override;
  int GetRevisedMD3FileSizeLimit() override;
  void SetRevisedMD3FileSizeLimit(int value) override;
  void Reset_RevisedMD3FileSizeLimit() override;
  int GetRoutingFileSizeLimit() override;
  void SetRoutingFileSizeLimit(int value) override;

  void RetrieveListOfRecipients(const TRef<IHL7HDList>& serverList) override;
  void SaveListOfRecipients(const TRef<IHL7HDList>& value) override;
  void GetMDMCompatiblePMS(TStringList& pmsList) override;
  void SetMDMCompatiblePMS(const TStringList& pmsList) override;
  void Reset_MDMCompatiblePMS() override;

 protected:
  // The identity's assigning facility of the same framework configuration.
  TRef<IHL7HD> IdentityAssigningFacility() override;

 private:
  std::string ReadExtension(const char* key, const char* defaultValue);
  void WriteExtension(const char* key, const std::string& value);
  int ReadLimit(const char* section, const char* key, int defaultValue);
  void WriteLimit(const char* section, const char* key, int value);
};

}  // namespace halyard
