// A message's letters on every road to a messaging server, against recording peers on the
// loopback: the server kinds of the connection manager (HTTP, HTTPS, MLLP, MLLP over TLS) and the
// routing connections (HTTP, HTTPS, MLLP, MLLP over TLS, e-mail), each in clear and enciphered
// with the PKI engine for the server's key (the peer opens it with OpenSSL's CMS functions). Over
// HTTP, HTTPS and SMTP the bytes that arrive are those the message's MSH-18 names; an MLLP frame
// carries Windows-1252, and MSH-18 says so. Whatever a road sends, MSH-18 names it: a message
// that names no character set keeps none while its text is ASCII. The peer's answer holds the
// same letters, in the bytes its own MSH-18 names, and reads back as sent. Every expected byte is
// written out from the encodings' tables, not made by the code under test.
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "PKI/PKIEncryptionEngine.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKIService.h"
#include "PKI/RegisterPKI.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "connection/HTTPServers.h"
#include "connection/LLPServers.h"
#include "connection/ClientObj.h"
#include "connection/ServerBase.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "encrypt/ebEncrypt.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "platform/KeyStore.h"
#include "routing/HTTPConnections.h"
#include "routing/RoutingConnections.h"
#include "routing/RoutingExceptions.h"
#include "routing/WireMail.h"
#include "support/FakeStorage.h"
#include "support/FakeStore.h"
#include "support/LinesLog.h"
#include "support/PKISendWorld.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/MllpPeer.h"
#include "support/net/TestCms.h"
#include "support/net/TestPKI.h"
#include "support/net/TestPKIKeyring.h"
#include "util/ebBase64.h"
#include "wlt/FakePKISource.h"
#include "wlt/wltPKISource.h"

namespace halyard {
namespace {

namespace net = testnet;

// One text of the table: as the program holds it (UTF-8), and as Windows-1252 and ISO-8859-1
// carry it ('?' for each character they have no byte for), all written out by hand.
struct TWireText {
  const char* Name;
  std::string Utf8;
  std::string Windows1252;
  // What a Windows-1252 frame's letters read back as.
  std::string FromWindows1252;
  std::string Latin1;
  std::string FromLatin1;
};

const TWireText kWireTexts[] = {
    {"Latin-1 letters", "Zo\xC3\xAB Ana\xC3\xAFs Ng-Brennan-\xC3\xB8stergaard",
     "Zo\xEB Ana\xEFs Ng-Brennan-\xF8stergaard",
     "Zo\xC3\xAB Ana\xC3\xAFs Ng-Brennan-\xC3\xB8stergaard",
     "Zo\xEB Ana\xEFs Ng-Brennan-\xF8stergaard",
     "Zo\xC3\xAB Ana\xC3\xAFs Ng-Brennan-\xC3\xB8stergaard"},
    // Y acute (C3 9D) and a macron (C4 81): UTF-8 bytes that Windows-1252 leaves undefined.
    {"other European letters", "\xC3\x9Dr J\xC4\x81nis \xC5\xA0\xC5\xA5" "astn\xC3\xBD \xC5\x81ukasz",
     "\xDDr J?nis \x8A?astn\xFD ?ukasz", "\xC3\x9Dr J?nis \xC5\xA0?astn\xC3\xBD ?ukasz",
     "\xDDr J?nis ??astn\xFD ?ukasz", "\xC3\x9Dr J?nis ??astn\xC3\xBD ?ukasz"},
    // The euro sign is in Windows-1252 (0x80), not in ISO-8859-1; omega and an emoji are in
    // neither.
    {"outside Windows-1252", "Fee \xE2\x82\xAC" "20 \xCE\xA9 \xF0\x9F\x99\x82", "Fee \x80" "20 ? ?",
     "Fee \xE2\x82\xAC" "20 ? ?", "Fee ?20 ? ?", "Fee ?20 ? ?"},
};

// A text every encoding carries alike.
const TWireText kASCIIText = {"ASCII letters", "Ng-Brennan-Ostergaard", "Ng-Brennan-Ostergaard",
                              "Ng-Brennan-Ostergaard", "Ng-Brennan-Ostergaard",
                              "Ng-Brennan-Ostergaard"};

constexpr const char* kUtf8MSH18 = "UNICODE UTF-8";

// A result for the patient named `name` whose letter is `name` too, MSH-18 `charset`.
std::string WireMessage(const std::string& name, const std::string& charset = kUtf8MSH18) {
  return "MSH|^~\\&|Halyard|Clinic|Lab|Lab|20240102||ORU^R01|CTL1|P|2.3.1||||||" + charset +
         "\rPID|1||P1||" + name + "^Jane\rOBX|1|FT|||" + name + "\r";
}

// The peer's acknowledgement, its text `text`.
std::string WireAck(const std::string& text, const std::string& charset = kUtf8MSH18) {
  return "MSH|^~\\&|Lab|Lab|Halyard|Clinic|20240102||ACK^R01|R1|P|2.3.1||||||" + charset +
         "\rMSA|AA|CTL1|" + text + "\r";
}

enum class TWireEngine { Clear, PKI };

// What one road made of one message: the payload's plain bytes as they arrived (deciphered for
// the PKI engine), and what the road handed back of the peer's answer.
struct TWireExchange {
  std::string Arrived;
  std::string Reply;
};

class WireTextTest : public ::testing::Test {
 protected:
  static const TPKISendKeys& Keys() {
    static const TPKISendKeys* keys = new TPKISendKeys();
    return *keys;
  }

  void SetUp() override {
    RegisterHL7();
    RegisterConfig();
    RegisterPKI();
    RegisterRouting();
    SetKeyStoreFiles(FFolder.File("user-registry"), FFolder.File("machine-registry"));
    FGlobal->FileName = FFolder.File("Halyard.db3");
    FGlobal->Set("PKI", "DEFAULT KEY", "Practice Key");
    FGlobal->Set("EMAIL", "SMTPHOST", "127.0.0.1");
    TTestServices services;
    services.Log = FLog;
    services.GlobalStorage = FGlobal;
    services.SharedStorage = FShared;
    services.UserStorage = MakeRef<TFakeStorage>();
    services.StorageSync = FSync;
    services.HL7Registrar = FRegistrar;
    services.BaseDirectory = FFolder.Path() + "/";
    StartTestFramework(services);
    StartEncryptionManager();
    RegisterPKIEnginesWithManager();
    ReleaseFrameworkConfig();
    CreateHTTPSClientPool();
    Keys().Load(*FRing, FFolder.File("ring.pfx"));
    SetPKIFactory([this]() -> TRef<IPKI> { return FRing; });
    // The peers' TLS certificates are the test PKI's; the transport trusts its root.
    const net::TTestPKI& tls = net::TTestPKI::Shared();
    auto source = MakeRef<TFakePKISource>();
    source->Add(tls.Root(), false, true);
    source->Add(tls.Intermediate(), false, true);
    SetPKICertificateSourceAccessor([source] { return TRef<IPKICertificateSource>(source); });
    SetHostResolver([](const std::string& host) {
      return host == "127.0.0.1" ? std::vector<std::string>{"127.0.0.1"}
                                 : std::vector<std::string>{};
    });
  }
  void TearDown() override {
    GetSocketPool()->UpdateServers();
    SetHostResolver(nullptr);
    FreeHTTPSClientPool();
    SetPKICertificateSourceAccessor(nullptr);
    SetPKIFactory(nullptr);
    ReleasePKIGlobals();
    ReleaseFrameworkConfig();
    ShutdownEncryptionManager();
    StopTestFramework();
    SetKeyStoreFiles("", "");
  }

  // The plain payload of what arrived, and the peer's answer to it (`answer` sealed for the
  // practice for the PKI engine), as text of the transport.
  std::string Open(const std::string& payload, TWireEngine engine) {
    if (engine == TWireEngine::Clear) return payload;
    std::string signer;
    const std::string plain = net::CmsOpen(payload, *Keys().Server, signer);
    EXPECT_EQ(signer, "Practice Key");
    return plain;
  }
  std::string Seal(const std::string& answer, TWireEngine engine) {
    return engine == TWireEngine::Clear ? answer
                                        : net::CmsSeal(answer, *Keys().Practice, *Keys().Server);
  }
  void Keep(const std::string& arrived) {
    std::lock_guard<std::mutex> guard(FLock);
    FArrived = arrived;
  }
  std::string Arrived() {
    std::lock_guard<std::mutex> guard(FLock);
    return FArrived;
  }

  // An HTTP(S) peer on "/hl7/": keeps what arrived and answers `answer` (UTF-8, as its charset
  // says).
  std::unique_ptr<net::TFakeHttpServer> HttpPeer(bool tls, TWireEngine engine,
                                                 const std::string& answer) {
    auto peer = std::make_unique<net::TFakeHttpServer>(net::TFamily::IPv4,
                                                       tls ? &FTlsOptions : nullptr);
    peer->OnRequest("POST", "/hl7/", [this, engine, answer](const net::THttpRequest& request) {
      Keep(Open(request.Body, engine));
      return net::THttpReply::Text(200, "OK", Seal(answer, engine),
                                   engine == TWireEngine::Clear ? "application/hl7; charset=utf-8"
                                                                : "application/x-pki");
    });
    return peer;
  }
  std::unique_ptr<net::TMllpPeer> MllpPeer(TWireEngine engine, const std::string& answer,
                                           bool tls = false) {
    return std::make_unique<net::TMllpPeer>(
        [this, engine, answer](const std::string& payload) -> std::optional<std::string> {
          Keep(Open(payload, engine));
          return Seal(answer, engine);
        },
        tls ? &FTlsOptions : nullptr);
  }
  static const char* EncryptionValue(TWireEngine engine) {
    return engine == TWireEngine::Clear ? "etNone" : "etPKI";
  }
  void DefineServer(const std::string& name, int port, TWireEngine engine, bool unicodeAware) {
    GetSocketPool()->UpdateServers();
    const std::string section = "SERVERS\\" + name;
    FShared->EraseSection(section);
    FShared->Set(section, "HOSTNAME", "127.0.0.1");
    FShared->Set(section, "PORT", std::to_string(port));
    FShared->Set(section, "ENCRYPTION", EncryptionValue(engine));
    FShared->Set(section, "KEY", "Server Key");
    FShared->Set(section, "SIGNING_KEY", "Practice Key");
    FShared->Set(section, "LOCAL_LAN_MASK", "127.");
    FShared->Set(section, "UNICODE_AWARE", unicodeAware ? "1" : "0");
  }
  static TTCPConnectionArgs RoutingArgs(int port, TWireEngine engine) {
    TTCPConnectionArgs args;
    args.IPAddress = "127.0.0.1";
    args.Port = port;
    args.EncryptionType = engine == TWireEngine::Clear ? "None" : "PKI";
    args.ServerKeyName = "Server Key";
    args.UnicodeAware = true;
    args.TimeoutSeconds = 10;
    return args;
  }

  // The roads, each one exchange of `message` with a peer answering `answer`.
  template <class TKind>
  TWireExchange ThroughHTTPKind(bool tls, TWireEngine engine, const std::string& message,
                                const std::string& answer, bool unicodeAware = true) {
    const auto peer = HttpPeer(tls, engine, answer);
    DefineServer("Wire", peer->Port(), engine, unicodeAware);
    auto server = TCommonServer::CreateForServer<TKind>("Wire", nullptr);
    server->SetLocalLANMask("127.");
    const std::string reply = server->SendHL7Message(message, THL7MessageType::mtORU_W);
    return {Arrived(), reply};
  }
  template <class TKind>
  TWireExchange ThroughMLLPKind(bool tls, TWireEngine engine, const std::string& message,
                                const std::string& answer) {
    const auto peer = MllpPeer(engine, answer, tls);
    DefineServer("Wire", peer->Port(), engine, true);
    auto server = TCommonServer::CreateForServer<TKind>("Wire", nullptr);
    server->SetLocalLANMask("127.");
    const std::string reply = server->SendHL7Message(message, THL7MessageType::mtORU_W);
    return {Arrived(), reply};
  }
  template <class TConnection>
  TWireExchange ThroughRoutedHTTP(bool tls, TWireEngine engine, const std::string& message,
                                  const std::string& answer) {
    const auto peer = HttpPeer(tls, engine, answer);
    const std::string reply =
        MakeRef<TConnection>(RoutingArgs(peer->Port(), engine))->SendHL7Message(message);
    return {Arrived(), reply};
  }
  TWireExchange ThroughRoutedMLLP(bool tls, TWireEngine engine, const std::string& message,
                                  const std::string& answer) {
    const auto peer = MllpPeer(engine, answer, tls);
    const TTCPConnectionArgs args = RoutingArgs(peer->Port(), engine);
    const std::string reply =
        tls ? MakeRef<TSMLLPConnection>(args, "", false)->SendHL7Message(message)
            : MakeRef<TLLPConnection>(args)->SendHL7Message(message);
    return {Arrived(), reply};
  }
  // The mail, in its body (the PKI engine's armour), as an attachment or as S/MIME: what arrived
  // is the message in it, opened for the PKI engine; the reply the acknowledgement made here. A
  // mail's lines end in CR LF, as SMTP has them; a segment's line end is its CR.
  TWireExchange ThroughRoutedMail(TWireEngine engine, TWireMailForm form,
                                  const std::string& message) {
    const TWireMail mail =
        MailThroughRouting(engine == TWireEngine::Clear ? "None" : "PKI", form, message);
    std::string arrived;
    if (form == TWireMailForm::SMime) {
      arrived = OpenSMime(mail.Body);
    } else if (form == TWireMailForm::Attachment) {
      arrived = engine == TWireEngine::Clear ? Base64DecodeAnsi(mail.Body) : Open(mail.Body, engine);
    } else if (engine == TWireEngine::Clear) {
      for (std::size_t at = 0; at < mail.Body.size(); ++at)
        if (mail.Body[at] != '\n' || at == 0 || mail.Body[at - 1] != '\r') arrived += mail.Body[at];
    } else {
      arrived = OpenArmoured(mail.Body);
    }
    return {arrived, mail.Reply};
  }
  // S/MIME posted over HTTP: what arrived is the message in the posted body.
  TWireExchange ThroughRoutedSMime(const std::string& message) {
    net::TFakeHttpServer peer;
    peer.On("POST", "/mime/hl7/", {net::THttpReply::Text(200, "OK", "")});
    const std::string reply = SMimeThroughRouting(peer.Port(), message);
    const std::vector<net::THttpRequest> requests = peer.Requests();
    return {requests.empty() ? std::string() : OpenSMime(requests[0].Body), reply};
  }
  // The HL7 part of an S/MIME message, opened with the server's own key ring as the server opens
  // it, its signer the practice.
  std::string OpenSMime(const std::string& mime) {
    if (!FServerRing) {
      FServerRing = MakeRef<TPKIService>();
      FServerRing->CreateKeyRing(FFolder.File("server.pfx"), "server-ring-pass");
      FServerRing->ImportCertificateintoStore(
          PKISendBytes(Keys().Root->Der()),
          PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_AllowRootCA));
      FServerRing->ImportP12IntoStore(
          PKISendBytes(net::KeyringPkcs12({Keys().Server.get()}, "p12", false)), "p12",
          PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_allowExpired));
    }
    TRef<IPKIMimeResult> result;
    FServerRing->MimeDecode(mime, result);
    if (!result) return {};
    EXPECT_EQ(result->SignatureCount(), 1);
    if (result->SignatureCount() > 0) {
      EXPECT_EQ(result->GetSignature(0)->CommonName(), "Practice Key");
    }
    for (int part = 0; part < result->PartCount(); ++part)
      if (result->GetPart(part).Part.rfind("MSH", 0) == 0) return result->GetPart(part).Part;
    return {};
  }
  // The PKI engine's armour: after its head line and header lines up to an empty line, the base64
  // of the enciphered DER, up to the check line ("=" and the CRC) or the end line.
  std::string OpenArmoured(const std::string& body) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < body.size();) {
      std::size_t end = body.find("\r\n", start);
      if (end == std::string::npos) end = body.size();
      lines.push_back(body.substr(start, end - start));
      start = end + 2;
    }
    std::size_t at = 0;
    while (at < lines.size() && lines[at].rfind("-----BEGIN", 0) != 0) ++at;
    while (at < lines.size() && !lines[at].empty()) ++at;
    std::string base64;
    for (++at; at < lines.size() && !lines[at].empty() && lines[at][0] != '=' &&
               lines[at].rfind("-----", 0) != 0;
         ++at)
      base64 += lines[at];
    return Open(base64, TWireEngine::PKI);
  }

  ScopedFolder FFolder{"wire-text"};
  TRef<TLinesLog> FLog = MakeRef<TLinesLog>();
  TRef<TFakeStorage> FGlobal = MakeRef<TFakeStorage>();
  TRef<TFakeSharedStorage> FShared = MakeRef<TFakeSharedStorage>();
  TRef<TCountingSync> FSync = MakeRef<TCountingSync>();
  TRef<TFakeHL7Registrar> FRegistrar = MakeRef<TFakeHL7Registrar>();
  TRef<TPKISendRing> FRing = MakeRef<TPKISendRing>();
  // The server's own key ring, which opens S/MIME; made on first use.
  TRef<TPKIService> FServerRing;
  net::TTlsOptions FTlsOptions;
  std::mutex FLock;
  std::string FArrived;
};

const TWireEngine kWireEngines[] = {TWireEngine::Clear, TWireEngine::PKI};

const char* EngineName(TWireEngine engine) {
  return engine == TWireEngine::Clear ? "in clear" : "enciphered";
}

// HTTP, HTTPS and SMTP: the message's own bytes arrive, those its MSH-18 names (UTF-8), and the
// peer's UTF-8 answer reads back letter for letter.
TEST_F(WireTextTest, OverHTTPAndHTTPSAndSMTPTheBytesAreThoseTheMessageNames) {
  for (const TWireText& text : kWireTexts) {
    const std::string message = WireMessage(text.Utf8);
    const std::string answer = WireAck(text.Utf8);
    for (TWireEngine engine : kWireEngines) {
      SCOPED_TRACE(std::string(text.Name) + ", " + EngineName(engine));
      const struct {
        const char* Road;
        TWireExchange Exchange;
        bool Replies;
      } roads[] = {
          {"HTTP server", ThroughHTTPKind<THTTPServer>(false, engine, message, answer), true},
          {"HTTPS server", ThroughHTTPKind<THTTPS_Server>(true, engine, message, answer), true},
          {"routed HTTP", ThroughRoutedHTTP<THTTPConnection>(false, engine, message, answer), true},
          {"routed HTTPS", ThroughRoutedHTTP<THTTPSConnection>(true, engine, message, answer),
           true},
          {"routed e-mail", ThroughRoutedMail(engine, TWireMailForm::Body, message), false},
          {"routed e-mail attachment",
           ThroughRoutedMail(engine, TWireMailForm::Attachment, message), false},
      };
      for (const auto& road : roads) {
        SCOPED_TRACE(road.Road);
        EXPECT_EQ(road.Exchange.Arrived, message);
        if (road.Replies) {
          EXPECT_EQ(road.Exchange.Reply, answer);
        }
      }
    }
  }
}

// S/MIME, posted over HTTP or mailed, holds the message's own bytes, as its MSH-18 names them.
TEST_F(WireTextTest, SMimeHoldsTheBytesTheMessageNames) {
  for (const TWireText& text : kWireTexts) {
    SCOPED_TRACE(text.Name);
    const std::string message = WireMessage(text.Utf8);
    EXPECT_EQ(ThroughRoutedSMime(message).Arrived, message) << "posted";
    EXPECT_EQ(ThroughRoutedMail(TWireEngine::PKI, TWireMailForm::SMime, message).Arrived, message)
        << "mailed";
  }
}

// A server that does not read UTF-8 gets Windows-1252 bytes, and MSH-18 says so; its answer in
// Windows-1252 reads back as the letters that encoding carries.
TEST_F(WireTextTest, AServerThatReadsNoUTF8GetsWindows1252AndMSH18SaysIt) {
  for (const TWireText& text : kWireTexts) {
    for (TWireEngine engine : kWireEngines) {
      SCOPED_TRACE(std::string(text.Name) + ", " + EngineName(engine));
      const TWireExchange exchange = ThroughHTTPKind<THTTPServer>(
          false, engine, WireMessage(text.Utf8), WireAck(text.Windows1252, "Windows-1252"), false);
      EXPECT_EQ(exchange.Arrived, WireMessage(text.Windows1252, "Windows-1252"));
      EXPECT_EQ(exchange.Reply, WireAck(text.FromWindows1252, "Windows-1252"));
    }
  }
}

// MLLP, plain and over TLS: the frame carries Windows-1252, and MSH-18 says so; a character it has
// no byte for becomes "?" and the log says so. The peer answers in the bytes its own MSH-18 names,
// and the answer reads back by that name: UTF-8 and ISO-8859-1 as named, Windows-1252 as named or
// where MSH-18 names nothing.
TEST_F(WireTextTest, AnMLLPFrameCarriesWindows1252AndMSH18SaysIt) {
  for (const TWireText& text : kWireTexts) {
    const std::string message = WireMessage(text.Utf8);
    const struct {
      const char* Charset;
      std::string Bytes;
      std::string ReadsAs;
    } answers[] = {
        {"Windows-1252", text.Windows1252, text.FromWindows1252},
        {kUtf8MSH18, text.Utf8, text.Utf8},
        {"8859/1", text.Latin1, text.FromLatin1},
        {"", text.Windows1252, text.FromWindows1252},
    };
    for (TWireEngine engine : kWireEngines) {
      for (const auto& answer : answers) {
        SCOPED_TRACE(std::string(text.Name) + ", " + EngineName(engine) + ", answer in \"" +
                     answer.Charset + "\"");
        const std::string sent = WireAck(answer.Bytes, answer.Charset);
        const struct {
          const char* Road;
          TWireExchange Exchange;
        } roads[] = {
            {"MLLP server", ThroughMLLPKind<TIdHL7Server>(false, engine, message, sent)},
            {"MLLP server over TLS", ThroughMLLPKind<TIdHL7TLSServer>(true, engine, message, sent)},
            {"routed MLLP", ThroughRoutedMLLP(false, engine, message, sent)},
            {"routed MLLP over TLS", ThroughRoutedMLLP(true, engine, message, sent)},
        };
        for (const auto& road : roads) {
          SCOPED_TRACE(road.Road);
          EXPECT_EQ(road.Exchange.Arrived, WireMessage(text.Windows1252, "Windows-1252"));
          EXPECT_EQ(road.Exchange.Reply, WireAck(answer.ReadsAs, answer.Charset));
        }
        const bool lossy = text.FromWindows1252 != text.Utf8;
        EXPECT_EQ(FLog->LinesWith("Characters outside Windows-1252 replaced in message CTL1 sent "
                                  "over MLLP").size(),
                  lossy ? std::size(roads) : 0u);
        FLog->Clear();
      }
    }
  }
}

// A message that names no character set (or names ASCII) goes as ASCII while its text is ASCII,
// MSH-18 as it was. Letters beyond ASCII go as the road's own bytes, MSH-18 naming them: UTF-8
// over HTTP, HTTPS, SMTP and S/MIME, Windows-1252 over MLLP and to a server that reads no UTF-8;
// none is lost but those Windows-1252 has no byte for, and MLLP logs those.
TEST_F(WireTextTest, AMessageNamingNoCharacterSetGoesAsTheBytesItsMSH18ComesToName) {
  std::vector<TWireText> texts(std::begin(kWireTexts), std::end(kWireTexts));
  texts.push_back(kASCIIText);
  for (const TWireText& text : texts) {
    const bool ascii = text.Utf8 == kASCIIText.Utf8;
    for (const char* charset : {"", "ASCII"}) {
      const std::string message = WireMessage(text.Utf8, charset);
      const std::string asUtf8 = ascii ? message : WireMessage(text.Utf8, kUtf8MSH18);
      const std::string asWindows1252 =
          ascii ? message : WireMessage(text.Windows1252, "Windows-1252");
      const std::string answer = WireAck(text.Utf8);
      const std::string mllpAnswer = WireAck(text.Windows1252, "Windows-1252");
      for (TWireEngine engine : kWireEngines) {
        SCOPED_TRACE(std::string(text.Name) + ", MSH-18 \"" + charset + "\", " +
                     EngineName(engine));
        const struct {
          const char* Road;
          TWireExchange Exchange;
          const std::string& Expected;
          std::string Reply;
        } roads[] = {
            {"HTTP server", ThroughHTTPKind<THTTPServer>(false, engine, message, answer), asUtf8,
             answer},
            {"HTTPS server", ThroughHTTPKind<THTTPS_Server>(true, engine, message, answer), asUtf8,
             answer},
            {"routed HTTP", ThroughRoutedHTTP<THTTPConnection>(false, engine, message, answer),
             asUtf8, answer},
            {"routed HTTPS", ThroughRoutedHTTP<THTTPSConnection>(true, engine, message, answer),
             asUtf8, answer},
            {"HTTP server that reads no UTF-8",
             ThroughHTTPKind<THTTPServer>(false, engine, message, mllpAnswer, false),
             asWindows1252, WireAck(text.FromWindows1252, "Windows-1252")},
            {"routed e-mail", ThroughRoutedMail(engine, TWireMailForm::Body, message), asUtf8,
             ""},
            {"routed e-mail attachment",
             ThroughRoutedMail(engine, TWireMailForm::Attachment, message), asUtf8, ""},
            {"MLLP server", ThroughMLLPKind<TIdHL7Server>(false, engine, message, mllpAnswer),
             asWindows1252, WireAck(text.FromWindows1252, "Windows-1252")},
            {"routed MLLP", ThroughRoutedMLLP(false, engine, message, mllpAnswer), asWindows1252,
             WireAck(text.FromWindows1252, "Windows-1252")},
        };
        for (const auto& road : roads) {
          SCOPED_TRACE(road.Road);
          EXPECT_EQ(road.Exchange.Arrived, road.Expected);
          if (!road.Reply.empty()) {
            EXPECT_EQ(road.Exchange.Reply, road.Reply);
          }
        }
        const bool lossy = text.FromWindows1252 != text.Utf8;
        EXPECT_EQ(FLog->LinesWith("Characters outside Windows-1252 replaced in message CTL1 sent "
                                  "over MLLP").size(),
                  lossy ? 2u : 0u);
        FLog->Clear();
      }
      SCOPED_TRACE(std::string(text.Name) + ", MSH-18 \"" + charset + "\", S/MIME");
      EXPECT_EQ(ThroughRoutedSMime(message).Arrived, asUtf8) << "posted";
      EXPECT_EQ(ThroughRoutedMail(TWireEngine::PKI, TWireMailForm::SMime, message).Arrived, asUtf8)
          << "mailed";
    }
  }
}

}  // namespace
}  // namespace halyard
