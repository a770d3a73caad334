// The remote run: the JSON request of the models list and of a run, the reply read into Globals
// and Vars, and the HTTPS transport with its bounded inflation.
#include "cds/runners/ebGelloRemote.h"

#include <zlib.h>

#include "PKI/PKIGlobal.h"
#include "cds/CdsExceptions.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "json/JSONExceptions.h"
#include "json/JSONParser.h"
#include "json/JSONValues.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLJSON.h"
#include "ocl/ebOCLTuple.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiSupport.h"
#include "util/ebString.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltHTTP.h"
#include "wlt/wltHTTP_SB_SSL_Pool.h"

namespace halyard {

namespace {

constexpr const char* kPreambleTimer = "timer: remote gello preamble";
constexpr const char* kQueryTimer = "timer: remote gello query";
constexpr const char* kPostambleTimer = "timer: remote gello postamble";
constexpr const char* kResponseSizeLog = "Remote Gello Response size";
constexpr const char* kCompressedSizeLog = "Remote Gello compressed response size";
constexpr const char* kRemoteGlobalsName = "Globals";
constexpr const char* kRemotePackageName = "Remote";
// Post compares the start of the HTTP client's error message with this text, so it must stay in
// step with that message.
constexpr const char* kResponseTooLargePrefix = "Response too large";

[[noreturn]] void RemoteMemberMissing(const std::string& name) {
  throw EJSONError("Object member \"" + name + "\" not found.");
}

TRef<IJSONObject> RemoteReplyObject(const std::string& reply) {
  TRef<IJSONValue> parsed = ParseJSONText(reply);
  return parsed->GetasObject();
}

// The lines of `text` appended to `list` (one line at least, as the text of a list would).
void AppendRemoteLines(TStringList& list, const std::string& text) {
  TStringList lines;
  lines.SetText(text);
  // An empty message still adds one blank line, so the error it stands for leaves a trace in the
  // list.
  if (lines.Count() == 0) {
    list.Add(std::string());
    return;
  }
  list.AddStrings(lines);
}

// The host of a URL: after "//" and any user part, up to the port, path, query or fragment; an
// IPv6 literal keeps its brackets.
std::string RemoteURLHost(const std::string& url) {
  std::size_t start = url.find("//");
  start = start == std::string::npos ? url.find(':') + 1 : start + 2;
  std::size_t end = url.find_first_of("/?#", start);
  std::string authority =
      url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // The last "@" is the one that counts, so an "@" inside the user part cannot be taken for the
  // start of the host.
  const std::size_t at = authority.rfind('@');
  if (at != std::string::npos) authority.erase(0, at + 1);
  // Cutting at the first colon would break an IPv6 literal: "[::1]:8080" has to give "[::1]".
  // Without a closing bracket npos + 1 wraps to 0 and the host is empty.
  if (!authority.empty() && authority[0] == '[')
    return authority.substr(0, authority.find(']') + 1);
  return authority.substr(0, authority.find(':'));
}

}  // namespace

// ---- The front end ------------------------------------------------------------------------

TGellov2Remote::TGellov2Remote() = default;
TGellov2Remote::~TGellov2Remote() = default;

// There is no separate compile step in a remote run; the source goes to the server with
// ExecuteGello.
bool TGellov2Remote::CompileGello(const std::string&, const TRef<IRTTIClass>&) {
  throw EGelloRemoteException(kRemoteCompileNotImplemented);
}

// The list is borrowed, so it must outlive its use here; null switches back to the object's own
// list. Messages already collected are not carried over.
void TGellov2Remote::SetErrorMessages(TStringList* value) {
  FErrorMessages = value ? value : &FOwnErrorMessages;
}

void TGellov2Remote::SetRemoteURL(const std::string& value) {
  FRemoteURL = value;
  // The cached models list describes the previous server, so it is dropped and fetched again on
  // the next GetBaseGlobals.
  FBaseGlobals = nullptr;
}

// Can post to the server, so a read may raise whatever GetInstalledModels raises. After a success
// the same list answers until the URL changes.
TRef<IRTTIGlobals> TGellov2Remote::GetBaseGlobals() {
  // A list the server could not give is asked for again on the next read.
  if (!FBaseGlobals) FBaseGlobals = GetInstalledModels();
  return FBaseGlobals;
}

void TGellov2Remote::DoStatus(const std::string& value) {
  if (FOnDoStatus) FOnDoStatus(value);
}

std::string TGellov2Remote::NewRequestID() {
  return std::to_string(++FRequestID);
}

// The base class has no transport of its own; a descendant such as TGellov2RemoteOverHTTP must
// override this before a request can be made.
TRef<IGelloRemoteTransport> TGellov2Remote::CreateTransport() {
  throw EGelloRemoteException(kRemoteAbstractTransport);
}

// Clears whichever list is current, including one supplied through SetErrorMessages, and keeps the
// count in step with it.
void TGellov2Remote::ClearErrors() {
  FErrorMessages->Clear();
  FErrorCount = 0;
}

// A status other than 200 raises, while a reply that reports failure returns null and leaves its
// message in the error list. GetBaseGlobals does not keep that null.
TRef<IRTTIGlobals> TGellov2Remote::GetInstalledModels() {
  const std::string url = FRemoteURL + kRemoteModelsPath;
  TRef<IGelloRemoteTransport> transport = CreateTransport();
  DoStatus(kRemoteStatusRequestTo + url);
  ClearErrors();
  auto request = MakeRef<TJSONObject>();
  request->Add("namesOnly", true);
  std::string reply;
  transport->Post(url, request->GetcompactText(), reply);
  if (transport->ResponseNo() != 200) {
    DoStatus(kRemoteStatusHTTPError);
    throw EGelloRemoteException(kRemoteHTTPError,
                                {transport->ResponseNo(), transport->ResponseText()});
  }
  TRef<IJSONObject> object = RemoteReplyObject(reply);
  if (!object->GetMemberBoolean("wasSuccessful")) {
    DoStatus(kRemoteStatusModelsFailed);
    const std::string message = object->GetMemberStringDef("message", std::string());
    FErrorMessages->SetText(message);
    // Here the count is the number of message lines, unlike ReadRunReply, which counts one per
    // error entry.
    FErrorCount = FErrorMessages->Count();
    return nullptr;
  }
  TRef<IRTTIGlobals> result;
  // Though only names were asked for, a reply may hold full models instead; that form is read in
  // the else branch.
  if (TRef<IJSONArray> names = object->ArraybyName("names")) {
    auto globals = MakeRef<TRTTIGlobals>(kRemoteModelsName);
    TRef<IJSONArray> hashes = object->ArraybyName("hashes");
    for (int index = 0; index < names->GetCount(); ++index) {
      const std::string name = names->GetElements(index)->GetasString();
      // A repeated name reuses its package and the later hash wins: names A, B, A with hashes 1,
      // 2, 3 give package A with 3 and B with 2.
      TRef<IRTTIPackage> package = globals->FindPackage(name);
      if (!package) {
        auto made = MakeRef<TRTTIPackage>(name);
        package = TRef<IRTTIPackage>(static_cast<IRTTIPackage*>(made.get()));
        globals->AddMember(TRef<IRTTIElement>(static_cast<IRTTIPackage*>(made.get())));
      }
      // Hashes pair with names by position. A missing or shorter hash array leaves the remaining
      // packages without one being set.
      if (hashes && index < hashes->GetCount())
        package->SetSourceHash(hashes->GetElements(index)->GetasString());
    }
    result = TRef<IRTTIGlobals>(static_cast<IRTTIGlobals*>(globals.get()));
  } else {
    TRef<IJSONValue> models = object->GetMember("models");
    if (!models) RemoteMemberMissing("models");
    // The reader names the globals as the JSON does.
    auto globals = MakeRef<TRTTIGlobals>();
    globals->SetasJSON(models);
    result = TRef<IRTTIGlobals>(static_cast<IRTTIGlobals*>(globals.get()));
  }
  DoStatus(kRemoteStatusSuccess);
  return result;
}

// Decides for each of the caller's packages whether the server has it already or its source must
// travel along. callerGlobals may be null, in which case "Packages" is sent empty. The finished
// text is also checked against the request size limit.
std::string TGellov2Remote::BuildRunRequest(const std::string& gelloCode,
                                            const TRef<IOCLAny>& modelData,
                                            const TRef<IRTTIGlobals>& callerGlobals) {
  auto request = MakeRef<TJSONObject>();
  if (!FPID.empty()) request->Add("PatientId", FPID);
  if (!FContextID.empty()) request->Add("ContextID", FContextID);
  request->Add("Debug", std::string("V,I"));
  auto packages = MakeRef<TJSONArray>();
  TRef<IRTTIElementList> members = callerGlobals ? callerGlobals->GetMembers() : nullptr;
  for (int index = 0; members && index < members->GetCount(); ++index) {
    TRef<IRTTIPackage> package = Supports<IRTTIPackage>(members->GetItems(index));
    if (!package) continue;
    const std::string name = package->GetName();
    // Asked for inside the loop, so a run without packages never fetches the models list.
    TRef<IRTTIGlobals> server = GetBaseGlobals();
    // Without the server's list nothing can be said to be missing: nothing is sent for it.
    if (!server) continue;
    if (TRef<IRTTIPackage> installed = server->FindPackage(name)) {
      // A differing hash adds a warning but does not raise FErrorCount, and the source is not
      // sent: the run uses the server's own copy.
      if (installed->GetSourceHash() != package->GetSourceHash())
        FErrorMessages->Add(Format(kRemoteHashWarning, {name}));
      continue;
    }
    // The text being run travels as "GelloCode" below, so the main package is left out. Without a
    // package manager there is no source to look up.
    if (name == kRemoteMainPackage || !FPackageManager) continue;
    std::string fileName;
    const std::string code = FPackageManager->GetPackageSource(name, fileName, true);
    // A package that is neither on the server nor available as source is passed over without a
    // message.
    if (code.empty()) continue;
    TRef<IJSONObject> sent = packages->AddObject();
    sent->Add("Name", name);
    sent->Add("URI", fileName);
    sent->Add("Code", code);
  }
  if (modelData) request->Add("ModelData", modelData->GetasCompactJSON());
  request->Add("Packages", TRef<IJSONValue>(static_cast<IJSONArray*>(packages.get())));
  TRef<IJSONArray> requests = request->AddArray("Requests");
  TRef<IJSONObject> run = requests->AddObject();
  run->Add("RequestId", NewRequestID());
  run->Add("GelloCode", gelloCode);
  std::string text = request->GetcompactText();
  // The limit is measured on the finished JSON, so escaping and attached packages count too; a
  // text of exactly the limit is accepted.
  if (static_cast<std::int64_t>(text.size()) > kRemoteMaxRequestBytes)
    throw EGelloRemoteException(kRemoteRequestTooLarge);
  return text;
}

// Turns the first entry of "Results" into FVars and, when a debug model came along, FGlobals.
// callerGlobals supplies the classes by which the values are typed.
void TGellov2Remote::ReadRunReply(const std::string& reply,
                                  const TRef<IRTTIGlobals>& callerGlobals) {
  QDLogger().SendInteger(kResponseSizeLog, static_cast<int>(reply.size()));
  TRef<IJSONObject> object = RemoteReplyObject(reply);
  TRef<IJSONArray> results = object->ArraybyName("Results");
  if (!results) RemoteMemberMissing("Results");
  // BuildRunRequest sends a single request, so only the first result is read.
  TRef<IJSONObject> result = results->GetElements(0)->GetasObject();
  if (!result->GetMemberBoolean("wasSuccessful")) {
    DoStatus(kRemoteStatusErrors);
    if (TRef<IJSONArray> errors = result->ArraybyName("errors")) {
      for (int index = 0; index < errors->GetCount(); ++index) {
        // One entry may fill several lines but counts once: "a" and "b" on two lines add two
        // messages and raise the count by one.
        AppendRemoteLines(*FErrorMessages, errors->GetElements(index)->GetasString());
        ++FErrorCount;
      }
    }
    return;
  }
  DoStatus(kRemoteStatusSuccess);
  TRef<IRTTIClass> tupleClass = TOCLTuple::AnonymousTupleClass();
  TRef<IOCLTuple> vars;
  if (TRef<IJSONObject> debugVars = result->ObjectByName("debugVars")) {
    // The types array has entries only for names that do not start with "#". With names "#t", "x",
    // "y" and two types, "x" takes type 0 and "y" type 1, which is why typeIndex runs apart from
    // index.
    TRef<IJSONArray> types = result->ArraybyName("debugVarTypes");
    int typeIndex = 0;
    for (int index = 0; index < debugVars->GetCount(); ++index) {
      const std::string name = debugVars->GetNames(index);
      if (!name.empty() && name[0] == '#') continue;
      TRef<IRTTIClass> type;
      if (types && typeIndex < types->GetCount()) {
        TRef<IJSONValue> typeName = types->GetElements(typeIndex);
        if (typeName && typeName->GetJSONType() == jt_string && callerGlobals)
          type = callerGlobals->FindClass(typeName->GetasString());
      }
      // Moves on even when no class was found, so that later names stay paired with their own
      // types. Such a property is simply made with a null type.
      ++typeIndex;
      auto property = MakeRef<TRTTIProperty>(name, type);
      tupleClass->AddMember(TRef<IRTTIElement>(static_cast<IRTTIProperty*>(property.get())));
    }
    TRef<IRTTIClassInstance> made =
        OCLCreateFromJSON(TRef<IJSONValue>(static_cast<IJSONObject*>(debugVars.get())), tupleClass,
                          nullptr, callerGlobals);
    vars = TRef<IOCLTuple>(InterfaceCast<IOCLTuple>(made.get()));
    TRef<IRTTIClass> madeClass = made ? made->GetInstanceType() : nullptr;
    // A debugVars object that yields no properties counts as absent, so the plain result is used
    // below instead.
    if (!madeClass || madeClass->GetPropertyCount() == 0) vars = nullptr;
  }
  // Without usable debug variables the answer is wrapped in a tuple with one property, so callers
  // read Vars the same way in both cases. The value stays null when the reply has no "result".
  if (!vars) {
    tupleClass = TOCLTuple::AnonymousTupleClass();
    auto tuple = MakeRef<TOCLTuple>(tupleClass);
    vars = TRef<IOCLTuple>(static_cast<IOCLTuple*>(tuple.get()));
    auto property =
        MakeRef<TRTTIProperty>(kRemoteResultName, OCLSystemClass(&TOCLSystemClasses::Any));
    tupleClass->AddMember(TRef<IRTTIElement>(static_cast<IRTTIProperty*>(property.get())));
    TRef<IRTTIClassInstance> value;
    if (TRef<IJSONValue> resultValue = result->GetMember("result"))
      value = OCLCreateFromJSON(resultValue, nullptr, nullptr, callerGlobals);
    tuple->SetPropertyByName(kRemoteResultName, value);
  }
  FVars = vars;
  if (TRef<IJSONObject> debugModel = result->ObjectByName("debugModel")) {
    auto globals = MakeRef<TRTTIGlobals>();
    globals->SetasJSON(TRef<IJSONValue>(static_cast<IJSONObject*>(debugModel.get())));
    TRef<IRTTIGlobals> read(static_cast<IRTTIGlobals*>(globals.get()));
    read->Resolve(TRef<IRTTIScope>(static_cast<IRTTIScope*>(globals.get())));
    // Assigned only once reading and resolving have succeeded; an exception before this leaves
    // FGlobals as ExecuteGello set it.
    FGlobals = read;
  }
}

// The return value is null on every path: the outcome is read from Vars, Globals, the error list
// and the status callback. The sequence and runtime version arguments are not used.
TRef<IOCLAny> TGellov2Remote::ExecuteGello(const std::string& gelloCode,
                                           const TRef<IOCLAny>& modelData,
                                           const TRef<IOCLSequence>&, TGelloRuntimeVersion) {
  ClearErrors();
  TRef<IInterface> timer = StartMethodTimer(kPreambleTimer);
  // The caller's globals must be saved before FGlobals is replaced, because both the package list
  // of the request and the types of the reply come from them.
  TRef<IRTTIGlobals> callerGlobals = FGlobals;
  auto globals = MakeRef<TRTTIGlobals>(kRemoteGlobalsName);
  globals->AddMember(TRef<IRTTIElement>(
      static_cast<IRTTIPackage*>(MakeRef<TRTTIPackage>(kRemotePackageName).get())));
  FGlobals = TRef<IRTTIGlobals>(static_cast<IRTTIGlobals*>(globals.get()));
  TRef<IGelloRemoteTransport> transport = CreateTransport();
  // Built before the try, so an oversized request or a models list that fails over HTTP raises to
  // the caller. Failures from Post onwards are reported through DoStatus instead.
  const std::string request = BuildRunRequest(gelloCode, modelData, callerGlobals);
  const std::string url =
      FRemoteURL + (FPID.empty() ? kRemoteGenericPath : kRemotePatientQueryPath);
  DoStatus(kRemoteStatusRequestTo + url);
  try {
    std::string reply;
    transport->Post(url, request, reply);
    if (transport->ResponseNo() != 200) {
      DoStatus(kRemoteStatusNoResponse);
      return nullptr;
    }
    ReadRunReply(reply, callerGlobals);
  } catch (const Exception& e) {
    DoStatus(kRemoteStatusFailed + e.Message());
  }
  return nullptr;
}

// ---- Bounded inflation ------------------------------------------------------------------------

std::string InflateRemoteGelloReply(const std::string& compressed, bool gzip,
                                    std::int64_t maxBytes) {
  z_stream stream{};
  // Adding 16 to MAX_WBITS makes zlib expect a gzip header and trailer; MAX_WBITS alone expects
  // the zlib wrapper, which is what HTTP calls "deflate".
  if (inflateInit2(&stream, gzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK)
    throw EGelloRemoteException(kRemoteInflateFailed, {std::string("zlib initialisation")});
  // Releases zlib's state on every exit, including the throws in the loop. It is declared after
  // the initialisation check, so it runs only for a stream that was set up.
  struct TInflateEnd {
    z_stream& Stream;
    ~TInflateEnd() { inflateEnd(&Stream); }
  } end{stream};
  std::string output;
  char buffer[64 * 1024];
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  for (;;) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    const int status = inflate(&stream, Z_NO_FLUSH);
    const std::size_t produced = sizeof buffer - stream.avail_out;
    // Checked before appending, so the output never grows past maxBytes and a small body that
    // expands enormously stops within one 64 KB buffer of the limit. Exactly maxBytes is accepted.
    if (static_cast<std::int64_t>(output.size() + produced) > maxBytes)
      throw EGelloRemoteException(kRemoteReplyTooLarge);
    output.append(buffer, produced);
    if (status == Z_STREAM_END) return output;
    // Z_BUF_ERROR means no progress was possible. With no input left the stream ended before its
    // end marker, so the partial output is not returned.
    if (status == Z_BUF_ERROR && stream.avail_in == 0)
      throw EGelloRemoteException(kRemoteInflateFailed, {std::string("data cut short")});
    // Covers damaged data and a stream that needs a preset dictionary; zlib may leave msg null,
    // hence the fallback text.
    if (status != Z_OK && status != Z_BUF_ERROR) {
      throw EGelloRemoteException(kRemoteInflateFailed,
                                  {std::string(stream.msg ? stream.msg : "damaged data")});
    }
    if (stream.avail_in == 0 && produced == 0 && status == Z_OK && stream.avail_out != 0)
      throw EGelloRemoteException(kRemoteInflateFailed, {std::string("data cut short")});
  }
}

// maxBytes bounds inflated output alone; a body with another content encoding is returned as
// received.
std::string DecodeRemoteGelloReply(const std::string& body, const std::string& contentEncoding,
                                   std::int64_t maxBytes) {
  if (contentEncoding == "gzip" || contentEncoding == "deflate") {
    QDLogger().SendInteger(kCompressedSizeLog, static_cast<int>(body.size()));
    return InflateRemoteGelloReply(body, contentEncoding == "gzip", maxBytes);
  }
  return body;
}

void CheckRemoteGelloAddress(const std::string& url) {
  const std::string scheme = LowerCase(TextBeforeChar(':', url));
  if (url.find(':') == std::string::npos || scheme != "http") return;
  if (!IsLoopbackHost(RemoteURLHost(url))) throw EGelloRemoteException(kRemoteNeedsHTTPS);
}

// ---- The HTTPS transport ----------------------------------------------------------------------

TGelloRemoteHTTPTransport::TGelloRemoteHTTPTransport(
    bool acceptGZIPEncoding, const TRef<IwltCertStorage>& caCertStorage,
    const TRef<IHTTPSClientPool>& httpsClientPool, TRemoteClientCertificateSource clientCertificate,
    int timeoutMs)
    : FAcceptGZIPEncoding(acceptGZIPEncoding),
      FCACertStorage(caCertStorage),
      FHTTPSClientPool(httpsClientPool),
      FClientCertificate(std::move(clientCertificate)),
      FTimeoutMs(timeoutMs) {}

TGelloRemoteHTTPTransport::~TGelloRemoteHTTPTransport() = default;

void TGelloRemoteHTTPTransport::Post(const std::string& url, const std::string& request,
                                     std::string& reply) {
  // Must come first, before a certificate is fetched or a client is taken from the pool.
  CheckRemoteGelloAddress(url);
  TRef<IwltX509Certificate> certificate = FClientCertificate ? FClientCertificate() : nullptr;
  // The pool keys its clients by URL and certificate: asked with the certificate the client will
  // carry, it hands back the one this transport returned last time.
  TRef<IHTTPSClient> client = FHTTPSClientPool->AcquireClient(url, certificate);
  try {
    TwltHTTP_SB_SSL& http = client->http();
    // A pooled client may have been used with other settings, so each exchange sets all of these
    // again.
    http.Request().AcceptEncoding = FAcceptGZIPEncoding ? "deflate,gzip" : "deflate";
    http.SetCACertStorage(FCACertStorage);
    http.SetClientCertificate(certificate);
    http.SetTimeout(FTimeoutMs);
    http.SetConnectTimeout(FTimeoutMs);
    TStringStream input(request);
    TStringStream output;
    {
      // The inner block ends this timer with the exchange; decoding is timed separately below.
      TRef<IInterface> timer = StartMethodTimer(kQueryTimer);
      try {
        FResponseNo = http.Post(url, input, output);
      } catch (const EwltBadHTTPResponse& e) {
        // Gives a reply over the size limit the same exception as one that grows too large while
        // inflating. Other bad responses pass through unchanged.
        if (e.Message().rfind(kResponseTooLargePrefix, 0) == 0)
          throw EGelloRemoteException(kRemoteReplyTooLarge);
        throw;
      }
    }
    FResponseText = http.Response().ResponseText;
    // An exchange that produced no response carries the client's reason (a time-out, a cut
    // connection), not a server's status.
    if (FResponseNo == kHTTPFailedExchange)
      throw EGelloRemoteException(FResponseText.empty() ? kNoHTTPResponseOrEOF : FResponseText);
    TRef<IInterface> timer = StartMethodTimer(kPostambleTimer);
    reply = DecodeRemoteGelloReply(output.DataString(), http.Response().ContentEncoding);
  } catch (...) {
    // After any failure, decoding included, the connection's state is not relied on: the client is
    // discarded instead of returned for reuse.
    FHTTPSClientPool->DiscardClient(client);
    throw;
  }
  FHTTPSClientPool->ReturnClient(client);
}

std::string TGelloRemoteHTTPTransport::PostReply() {
  throw EGelloRemoteException("PostReply is not supported over HTTP");
}

// ---- The HTTPS front end ----------------------------------------------------------------------

TRef<IwltX509Certificate> RemoteGelloDefaultClientCertificate() {
  const std::string keyName = GetPKIConfig()->GetPKI_DefaultKeyName();
  // Without a configured key name the connection is made with no client certificate.
  if (keyName.empty()) return nullptr;
  return LoadTLSCertificateBySubject(keyName);
}

TGellov2RemoteOverHTTP::TGellov2RemoteOverHTTP()
    : FHTTPSClientPool(MakeRef<THTTPSClientPool>(kRemoteHTTPSPoolSize, nullptr, true)),
      FClientCertificate(&RemoteGelloDefaultClientCertificate) {
  // Limits the body as the HTTP client receives it; DecodeRemoteGelloReply separately limits what
  // it inflates to.
  FHTTPSClientPool->SetMaxResponseSize(kRemoteMaxReplyBytes);
}

TRef<IwltCertStorage> TGellov2RemoteOverHTTP::CACertStorage() {
  // The system store is read on first need only.
  if (!FCACertStorage) SetCACertStorage(MakeRef<TwltWinCertStorage>());
  return FCACertStorage;
}

// Sets the field and the pool together, so that the transports and the pool's clients trust the
// same certificates.
void TGellov2RemoteOverHTTP::SetCACertStorage(const TRef<IwltCertStorage>& value) {
  FCACertStorage = value;
  FHTTPSClientPool->SetCACertStorage(value);
}

// Each request gets a new transport, but all of them share this object's pool, so connections can
// be reused between requests.
TRef<IGelloRemoteTransport> TGellov2RemoteOverHTTP::CreateTransport() {
  return MakeRef<TGelloRemoteHTTPTransport>(GetAcceptGZIPEncoding(), CACertStorage(),
                                            FHTTPSClientPool, FClientCertificate,
                                            FRequestTimeoutMs);
}

}  // namespace halyard
