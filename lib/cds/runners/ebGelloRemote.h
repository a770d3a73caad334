// Remote GELLO: a GELLO compiler front end that runs the text on a decision-support server. The
// request and the reply are JSON bodies; a transport carries them (HTTPS here, HL7 in
// ebGelloRemoteHL7.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/StringList.h"
#include "gello/GelloExecutionLog.h"
#include "gello/ebGellov2Parser.h"
#include "ocl/IOCLTupleGen.h"
#include "rtti/model/RttiGlobals.h"
#include "rtti/model/RttiPackageManagers.h"

namespace halyard {

class IHTTPSClient;
class IHTTPSClientPool;
class IwltCertStorage;
class IwltX509Certificate;

inline constexpr const char* kRemoteCompileNotImplemented =
    "TGellov2Remote.CompileGello not implemented outside of Gello IDE.";
inline constexpr const char* kRemoteAbstractTransport =
    "abstract TGellov2Remote.CreateTransport called.";
inline constexpr const char* kRemoteHTTPError = "HTTP error - %d %s";
inline constexpr const char* kRemoteStatusHTTPError = "HTTP error - ";
inline constexpr const char* kRemoteStatusRequestTo = "Remote Request to ";
inline constexpr const char* kRemoteStatusModelsFailed = "Failed to get server models.";
inline constexpr const char* kRemoteStatusSuccess = "Success.";
inline constexpr const char* kRemoteStatusFailed = "Failed: ";
inline constexpr const char* kRemoteStatusNoResponse =
    "Failed: empty response from server (probably access is restricted)";
inline constexpr const char* kRemoteStatusErrors = "Errors detected.";
inline constexpr const char* kRemoteHashWarning =
    "Warning: package %s does not match server hash - compilation and execution results might "
    "vary.";
inline constexpr const char* kRemoteModelsPath = "/rest/gellov2/installedmodels";
inline constexpr const char* kRemotePatientQueryPath = "/rest/gellov2/patientquery";
inline constexpr const char* kRemoteGenericPath = "/rest/gellov2/generic";
inline constexpr const char* kRemoteModelsName = "Remote Models";
inline constexpr const char* kRemoteMainPackage = "Main";
inline constexpr const char* kRemoteResultName = "_Result";
inline constexpr const char* kRemoteNeedsHTTPS = "Remote GELLO needs an https: address";
inline constexpr const char* kRemoteReplyTooLarge = "reply larger than 64 MB";
inline constexpr const char* kRemoteRequestTooLarge = "Remote GELLO request too large";
inline constexpr const char* kRemoteInflateFailed = "reply could not be inflated (%s)";

// A run carries a patient's data: replies and requests are bounded, and a request that hangs
// ends after two minutes.
inline constexpr std::int64_t kRemoteMaxReplyBytes = std::int64_t{64} * 1024 * 1024;
inline constexpr std::int64_t kRemoteMaxRequestBytes = std::int64_t{16} * 1024 * 1024;
inline constexpr int kRemoteRequestTimeoutMs = 120000;
inline constexpr int kRemoteHTTPSPoolSize = 5;

using TGelloRemoteStatusEvent = std::function<void(const std::string& status)>;

// The carrier of one exchange: posts a request body to a URL and hands back the reply body.
class IGelloRemoteTransport : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{0A7C77B5-05E3-4E0B-9E54-4C1D5B8A3E61}";
  // The status of the last exchange (200: a reply is in the body).
  virtual int ResponseNo() = 0;
  virtual std::string ResponseText() = 0;
  virtual void Post(const std::string& url, const std::string& request, std::string& reply) = 0;
  virtual void PostRequest() = 0;
  virtual std::string PostReply() = 0;
};

// The remote front end's own settings beside those of the compiler front end.
class IGelloParserRemote : public virtual IGellov2Parser {
 public:
  static constexpr const char* kGuid = "{3F0B1E64-7D0C-4F5B-A1F9-2C6E0F8D9B27}";
  virtual bool GetAcceptGZIPEncoding() = 0;
  // The server's model list: fetched on first read, kept until RemoteURL is written.
  virtual TRef<IRTTIGlobals> GetBaseGlobals() = 0;
  virtual std::string GetContextID() = 0;
  virtual TStringList& GetErrorMessages() = 0;
  virtual TGelloRemoteStatusEvent GetOnDoStatus() = 0;
  virtual std::string GetPID() = 0;
  virtual std::string GetRemoteURL() = 0;
  virtual TRef<IRTTIPackageManager> GetPackageManager() = 0;
  virtual void SetAcceptGZIPEncoding(bool value) = 0;
  // Ignored: the model list is the server's.
  virtual void SetBaseGlobals(const TRef<IRTTIGlobals>& value) = 0;
  virtual void SetContextID(const std::string& value) = 0;
  // The list the error lines go to (not owned; null: the object's own).
  virtual void SetErrorMessages(TStringList* value) = 0;
  virtual void SetOnDoStatus(TGelloRemoteStatusEvent value) = 0;
  virtual void SetPID(const std::string& value) = 0;
  virtual void SetRemoteURL(const std::string& value) = 0;
  virtual void SetPackageManager(const TRef<IRTTIPackageManager>& value) = 0;
};

// The carrier-independent remote run: builds the JSON request, asks a transport to carry it and
// turns the reply into Globals and Vars. Operations of the local front end without a remote
// meaning answer nothing.
class TGellov2Remote : public TebInterfacedObject, public virtual IGelloParserRemote {
 public:
  TGellov2Remote();
  ~TGellov2Remote() override;

  // ---- IParser: no grammar behind a remote run
  SSLex* GetLexer() override { return nullptr; }
  THaveLexeme GetOnLexeme() override { return {}; }
  THaveLexeme GetOnError() override { return {}; }
  THaveCodeInsight GetOnCodeInsight() override { return {}; }
  SSYacc* GetParser() override { return nullptr; }
  bool Parse(const std::string&) override { return false; }
  bool ParseFile(const std::string&) override { return false; }
  THighlight SelectTextAttribute(int) override { return hlNormal; }
  void SetOnLexeme(THaveLexeme) override {}
  void SetOnError(THaveLexeme) override {}
  void SetOnCodeInsight(THaveCodeInsight) override {}

  // ---- IGellov2Parser
  TRef<IGelloVM> Build(bool) override { return nullptr; }
  Gello_rev2a_norwYaccClass* GetGelloYacc() override { return nullptr; }
  // The remote run; answers null (the caller reads Globals and Vars).
  TRef<IOCLAny> ExecuteGello(const std::string& gelloCode, const TRef<IOCLAny>& modelData,
                             const TRef<IOCLSequence>& params,
                             TGelloRuntimeVersion version) override;
  bool CompileGello(const std::string& gelloCode, const TRef<IRTTIClass>& defaultContext) override;
  TRef<IRTTIClass> GetContextClass() override { return FContextClass; }
  int GetErrorCount() override { return FErrorCount; }
  TRef<IGelloLog> GetGelloLog() override { return FGelloLog; }
  TRef<IRTTIGlobals> GetGlobals() override { return FGlobals; }
  std::string GetHL7Data() override { return FHL7Data; }
  std::string GetModuleURI() override { return FModuleURI; }
  TRef<IRTTIClass> GetResultClass() override { return nullptr; }
  TRef<IOCLTuple> GetVars() override { return FVars; }
  TRef<IOCLAny> RunGello(const TRef<IOCLAny>&) override { return nullptr; }
  void SetGelloLog(const TRef<IGelloLog>& value) override { FGelloLog = value; }
  void SetGlobals(const TRef<IRTTIGlobals>& value) override { FGlobals = value; }
  void SetHL7Data(const std::string& value) override { FHL7Data = value; }
  void SetModuleURI(const std::string& value) override { FModuleURI = value; }
  void SetVars(const TRef<IOCLTuple>& value) override { FVars = value; }

  // ---- IGelloParserRemote
  bool GetAcceptGZIPEncoding() override { return FAcceptGZIPEncoding; }
  TRef<IRTTIGlobals> GetBaseGlobals() override;
  std::string GetContextID() override { return FContextID; }
  TStringList& GetErrorMessages() override { return *FErrorMessages; }
  TGelloRemoteStatusEvent GetOnDoStatus() override { return FOnDoStatus; }
  std::string GetPID() override { return FPID; }
  std::string GetRemoteURL() override { return FRemoteURL; }
  TRef<IRTTIPackageManager> GetPackageManager() override { return FPackageManager; }
  void SetAcceptGZIPEncoding(bool value) override { FAcceptGZIPEncoding = value; }
  void SetBaseGlobals(const TRef<IRTTIGlobals>&) override {}
  void SetContextID(const std::string& value) override { FContextID = value; }
  void SetErrorMessages(TStringList* value) override;
  void SetOnDoStatus(TGelloRemoteStatusEvent value) override { FOnDoStatus = std::move(value); }
  void SetPID(const std::string& value) override { FPID = value; }
  void SetRemoteURL(const std::string& value) override;
  void SetPackageManager(const TRef<IRTTIPackageManager>& value) override {
    FPackageManager = value;
  }

  void DoStatus(const std::string& value);
  // The next request number as decimal text; the first is "1".
  std::string NewRequestID();
  // The server's model list, or null when the server reported a failure.
  virtual TRef<IRTTIGlobals> GetInstalledModels();
  virtual TRef<IGelloRemoteTransport> CreateTransport();

 protected:
  void ClearErrors();
  // Builds the request body of a run; exceptions reach the caller.
  std::string BuildRunRequest(const std::string& gelloCode, const TRef<IOCLAny>& modelData,
                              const TRef<IRTTIGlobals>& callerGlobals);
  // Turns a run reply body into Vars and Globals; exceptions are the caller's.
  void ReadRunReply(const std::string& reply, const TRef<IRTTIGlobals>& callerGlobals);

 private:
  bool FAcceptGZIPEncoding = true;
  TRef<IRTTIGlobals> FBaseGlobals;
  TRef<IRTTIClass> FContextClass;
  std::string FContextID;
  int FErrorCount = 0;
  TStringList FOwnErrorMessages;
  TStringList* FErrorMessages = &FOwnErrorMessages;
  TRef<IGelloLog> FGelloLog;
  TRef<IRTTIGlobals> FGlobals;
  std::string FHL7Data;
  std::string FModuleURI;
  TGelloRemoteStatusEvent FOnDoStatus;
  TRef<IRTTIPackageManager> FPackageManager;
  std::string FPID;
  std::string FRemoteURL;
  std::int64_t FRequestID = 0;
  TRef<IOCLTuple> FVars;
};

// Inflates a compressed reply body (gzip, RFC 1952, or zlib, RFC 1950) with zlib, never past
// `maxBytes` of output: more raises EGelloRemoteException "reply larger than 64 MB", damaged or
// cut data "reply could not be inflated (...)".
std::string InflateRemoteGelloReply(const std::string& compressed, bool gzip,
                                    std::int64_t maxBytes = kRemoteMaxReplyBytes);
// The reply body as the caller reads it: inflated when `contentEncoding` is exactly "gzip" or
// "deflate", else unchanged.
std::string DecodeRemoteGelloReply(const std::string& body, const std::string& contentEncoding,
                                   std::int64_t maxBytes = kRemoteMaxReplyBytes);
// Raises EGelloRemoteException "Remote GELLO needs an https: address" for an "http:" URL (any
// case) whose host is not a loopback one.
void CheckRemoteGelloAddress(const std::string& url);

using TRemoteClientCertificateSource = std::function<TRef<IwltX509Certificate>()>;

// Posts over HTTPS with a client from the pool, asks for deflate (and gzip) replies and inflates
// what comes; the client goes back to the pool after the reply was read, and is dropped after a
// failure.
class TGelloRemoteHTTPTransport : public TebInterfacedObject, public virtual IGelloRemoteTransport {
 public:
  TGelloRemoteHTTPTransport(bool acceptGZIPEncoding, const TRef<IwltCertStorage>& caCertStorage,
                            const TRef<IHTTPSClientPool>& httpsClientPool,
                            TRemoteClientCertificateSource clientCertificate,
                            int timeoutMs = kRemoteRequestTimeoutMs);
  ~TGelloRemoteHTTPTransport() override;

  int ResponseNo() override { return FResponseNo; }
  // The status text of the last reply; empty before a request.
  std::string ResponseText() override { return FResponseText; }
  void Post(const std::string& url, const std::string& request, std::string& reply) override;
  void PostRequest() override {}
  std::string PostReply() override;

 private:
  bool FAcceptGZIPEncoding;
  TRef<IwltCertStorage> FCACertStorage;
  TRef<IHTTPSClientPool> FHTTPSClientPool;
  TRemoteClientCertificateSource FClientCertificate;
  int FTimeoutMs;
  int FResponseNo = 0;
  std::string FResponseText;
};

// The remote front end over HTTPS. Trust is the system's CA store unless another is set; the
// client certificate is the PKI default key's.
class TGellov2RemoteOverHTTP : public TGellov2Remote {
 public:
  TGellov2RemoteOverHTTP();
  TRef<IGelloRemoteTransport> CreateTransport() override;

  TRef<IwltCertStorage> CACertStorage();
  void SetCACertStorage(const TRef<IwltCertStorage>& value);
  const TRef<IHTTPSClientPool>& HTTPSClientPool() const { return FHTTPSClientPool; }
  // Where the client certificate comes from (default: the PKI default key's, none when no
  // default key is set).
  void SetClientCertificateSource(TRemoteClientCertificateSource value) {
    FClientCertificate = std::move(value);
  }
  int RequestTimeoutMs() const { return FRequestTimeoutMs; }
  void SetRequestTimeoutMs(int value) { FRequestTimeoutMs = value; }

 private:
  TRef<IwltCertStorage> FCACertStorage;
  TRef<IHTTPSClientPool> FHTTPSClientPool;
  TRemoteClientCertificateSource FClientCertificate;
  int FRequestTimeoutMs = kRemoteRequestTimeoutMs;
};

// The client certificate of the PKI's default key, or null when no default key is named.
TRef<IwltX509Certificate> RemoteGelloDefaultClientCertificate();

}  // namespace halyard
