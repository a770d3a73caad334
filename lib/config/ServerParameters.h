// The settings of a messaging server installation: identity and port, folders, subscribers,
// monitored and proxy servers, routing, REST and HTTP limits, replication markers and the rate
// limit of periodic tasks.
#pragma once

#include "config/ServerParametersGen.h"
#include "hl7/HL7EnumsGen.h"

namespace halyard {

class TStringList;

class IServerParameters : public virtual IServerParametersGen {
 public:
  static constexpr const char* kGuid = "{AC816216-D8FF-40C7-B4EC-99CF4E192B91}";
  // True when "MESSAGEDIR" / "TOLVANE_OUTPUT" hold a non-empty text.
  virtual bool GetActiveDirectorySet() = 0;
  virtual bool GetTolvaneOutputDirectorySet() = 0;
  // "SERVER_TYPE" as the server kind; a number outside the kinds reads stPractice.
  virtual THL7ServerType GetServerType() = 0;
  virtual void SetServerType(THL7ServerType value) = 0;
  // "XHTMLDisplayEncoding" as its ordinal; a number outside the encodings reads enASCII.
  virtual THL7ED_Encoding GetXHTMLDisplayEncoding() = 0;
  virtual void SetXHTMLDisplayEncoding(THL7ED_Encoding value) = 0;
  virtual void Reset_XHTMLDisplayEncoding() = 0;
  // Kept in the object only.
  virtual bool GetUpdatingSTFFromMaster() = 0;
  virtual void SetUpdatingSTFFromMaster(bool value) = 0;
  // True, and now stored under "TASKLIMIT" / `taskName` of the state view, when the task never
  // ran or ran at least `minuteInterval` whole minutes ago; otherwise false and nothing stored.
  virtual bool OkToExecuteTaskNow(const std::string& taskName, int minuteInterval) = 0;
  // The proxy servers of "CINDRAL_SERVER": a text without double quotes is one entry (the
  // older form, "host:port"); otherwise comma text.
  virtual void ProxyServers(TStringList& list) = 0;
  // One entry is stored bare; two or more each in double quotes, joined by commas.
  virtual void UpdateProxyServers(const TStringList& list) = 0;
  // Comma-text address lists.
  virtual void WebAccessIPList(TStringList& list) = 0;
  virtual void SaveWebAccessIPList(const TStringList& list) = 0;
  virtual void HL7LocalNetworkDomainAccessIPList_PlainText(TStringList& list) = 0;
  virtual void SaveHL7LocalNetworkDomainAccessIPList_PlainText(const TStringList& list) = 0;
  virtual void HL7LocalNetworkDomainAccessIPList_TLS(TStringList& list) = 0;
  virtual void SaveHL7LocalNetworkDomainAccessIPList_TLS(const TStringList& list) = 0;
  virtual void UDPKeys(TStringList& list) = 0;
};

class TServerParameters : public TServerParametersGen, public virtual IServerParameters {
 public:
  using TServerParametersGen::TServerParametersGen;

  // "MONITOR_SERVERS" is text: "True"/"False" in any case or a number (non-zero true); any
  // other text reads false. Written "True" or "False".
  bool GetMonitorUptime() override;
  void SetMonitorUptime(bool value) override;
  // The shared store's true wins; otherwise the global store's value (default true). Written to
  // the global store.
  bool GetRESTHandling_Availability_Enabled() override;
  void SetRESTHandling_Availability_Enabled(bool value) override;
  // A value below 1 raises Exception "MaxSaveWorkLists must be >= 1" and stores nothing.
  int GetMaxSaveWorkLists() override;
  void SetMaxSaveWorkLists(int value) override;

  bool GetActiveDirectorySet() override;
  bool GetTolvaneOutputDirectorySet() override;
  THL7ServerType GetServerType() override;
  void SetServerType(THL7ServerType value) override;
  THL7ED_Encoding GetXHTMLDisplayEncoding() override;
  void SetXHTMLDisplayEncoding(THL7ED_Encoding value) override;
  void Reset_XHTMLDisplayEncoding() override;
  bool GetUpdatingSTFFromMaster() override;
  void SetUpdatingSTFFromMaster(bool value) override;
  bool OkToExecuteTaskNow(const std::string& taskName, int minuteInterval) override;
  void ProxyServers(TStringList& list) override;
  void UpdateProxyServers(const TStringList& list) override;
  void WebAccessIPList(TStringList& list) override;
  void SaveWebAccessIPList(const TStringList& list) override;
  void HL7LocalNetworkDomainAccessIPList_PlainText(TStringList& list) override;
  void SaveHL7LocalNetworkDomainAccessIPList_PlainText(const TStringList& list) override;
  void HL7LocalNetworkDomainAccessIPList_TLS(TStringList& list) override;
  void SaveHL7LocalNetworkDomainAccessIPList_TLS(const TStringList& list) override;
  void UDPKeys(TStringList& list) override;

 protected:
  std::string DefaultActiveDirectory() override;
  std::string DefaultTolvaneOutputFolder() override;
  std::string DefaultUploadDirectory() override;
  bool DefaultCheckForBadEscaping() override;
  bool DefaultHTTPCompressionDEFLATE() override;
  // The local time now (tests replace it).
  virtual TDateTime CurrentTime();
  // True for the messaging-server product, whose HTTP server does not deflate by default. The
  // program kinds this build knows are none of it.
  virtual bool IsMessagingServerApplication();

 private:
  std::string BaseFolder(const char* name);
  bool KeyHoldsText(const char* key);
  void ReadCommaList(const char* section, TStringList& list);
  void WriteCommaList(const char* section, const TStringList& list);

  bool FUpdatingSTFFromMaster = false;
};

}  // namespace halyard
