// Writes the seeds of tls_client_records and x509_load from a fresh test PKI:
//   make_tls_seeds <corpus folder>      (the repository's fuzz/corpus; built with scripts/fuzz.sh)
// The server flights are what a TLS 1.2 and a TLS 1.3 server answered the library's TLS client,
// set up as the target sets it up, so their hellos carry what that client offers. Only
// certificates and handshake bytes are written, never a private key.
#include <openssl/pkcs12.h>
#include <openssl/ssl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/net/TestPKI.h"
#include "wlt/ssl/wltTLSClient.h"

namespace {

using namespace halyard;
using testnet::TTestCert;
using testnet::TTestPKI;

void Write(const std::filesystem::path& folder, const std::string& name, const std::string& bytes) {
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out << bytes;
  std::printf("%s (%zu bytes)\n", (folder / name).string().c_str(), bytes.size());
}

std::string Drain(BIO* bio) {
  std::string bytes;
  char buffer[4096];
  for (int n; (n = BIO_read(bio, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  return bytes;
}

// The bytes a server of the PKI's Server certificate (with the intermediate) sends in answer to
// the client's hello: its whole first flight.
std::string ServerFlight(const TTestPKI& pki, bool tls13) {
  TwltElSSLClient client;
  if (tls13) client.SetVersions(VersionBit(sbTLS12) | VersionBit(sbTLS13));
  TX509Store noTrust;
  client.SetCertStorage(&noTrust);
  client.Extensions().ServerName = "localhost";
  std::string hello;
  client.OnSend = [&](TObject&, const void* buffer, int size) {
    hello.append(static_cast<const char*>(buffer), static_cast<std::size_t>(size));
  };
  client.Open();

  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  const int version = tls13 ? TLS1_3_VERSION : TLS1_2_VERSION;
  SSL_CTX_set_min_proto_version(context, version);
  SSL_CTX_set_max_proto_version(context, version);
  SSL_CTX_use_certificate(context, pki.Server().Cert.get());
  SSL_CTX_use_PrivateKey(context, pki.Server().Key.get());
  SSL_CTX_add1_chain_cert(context, pki.Intermediate().Cert.get());
  SSL* server = SSL_new(context);
  BIO* in = BIO_new(BIO_s_mem());
  BIO* out = BIO_new(BIO_s_mem());
  SSL_set_bio(server, in, out);
  SSL_set_accept_state(server);
  BIO_write(in, hello.data(), static_cast<int>(hello.size()));
  SSL_do_handshake(server);
  std::string flight = Drain(out);
  SSL_free(server);
  SSL_CTX_free(context);
  client.Close(true);
  return flight;
}

std::string Pkcs12WithoutKey(const TTestPKI& pki, const char* password) {
  STACK_OF(X509)* issuers = sk_X509_new_null();
  sk_X509_push(issuers, pki.Intermediate().Cert.get());
  PKCS12* p12 = PKCS12_create(password, "seed", nullptr, pki.Client().Cert.get(), issuers, 0, 0,
                              0, 0, 0);
  sk_X509_free(issuers);
  std::string bytes;
  if (p12) {
    unsigned char* der = nullptr;
    const int length = i2d_PKCS12(p12, &der);
    if (length > 0) bytes.assign(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);
    PKCS12_free(p12);
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path corpus = argv[1];
  const TTestPKI& pki = TTestPKI::Shared();

  // tls_client_records: the server's bytes, then the byte whose low bit chooses TLS 1.3 (the
  // target takes it from the end).
  const std::filesystem::path tls = corpus / "tls_client_records";
  const std::string flight12 = ServerFlight(pki, false);
  const std::string flight13 = ServerFlight(pki, true);
  if (flight12.empty() || flight13.empty()) {
    std::fprintf(stderr, "no server flight\n");
    return 1;
  }
  Write(tls, "tls12_flight", flight12 + '\0');
  Write(tls, "tls13_flight", flight13 + '\1');
  Write(tls, "tls12_flight_cut", flight12.substr(0, flight12.size() / 2) + '\0');
  // A fatal handshake_failure alert in place of the server hello.
  Write(tls, "tls12_alert", std::string("\x15\x03\x03\x00\x02\x02\x28", 7) + '\0');

  // x509_load: the password (ended by a backslash and another byte), the bytes, then the byte
  // that chooses the loader (0 certificate, 2 PKCS#12), taken from the end.
  const std::filesystem::path x509 = corpus / "x509_load";
  auto certificate = [&](const std::string& name, const std::string& bytes) {
    Write(x509, name, "\\x" + bytes + '\0');
  };
  const std::string serverDer = pki.Server().Der();
  certificate("server.pem", pki.Server().Pem());
  certificate("server.der", serverDer);
  certificate("root.der", pki.Root().Der());
  certificate("chain.pem", pki.ChainPem(pki.Server()));
  certificate("expired.pem", pki.Expired().Pem());
  certificate("self_signed.der", pki.SelfSigned().Der());
  certificate("cut.der", serverDer.substr(0, serverDer.size() * 2 / 3));
  std::string flipped = serverDer;
  flipped[flipped.size() - 10] = static_cast<char>(flipped[flipped.size() - 10] ^ 0x5A);
  certificate("bad_signature.der", flipped);
  std::string wrongLength = serverDer;
  wrongLength[3] = static_cast<char>(wrongLength[3] + 1);  // the outer SEQUENCE's length
  certificate("wrong_length.der", wrongLength);
  certificate("bad_base64.pem",
              "-----BEGIN CERTIFICATE-----\nMIIB*not base64*\n-----END CERTIFICATE-----\n");
  const std::string pem = pki.Server().Pem();
  certificate("no_end.pem", pem.substr(0, pem.size() / 2));
  const char* password = "seed-password";
  Write(x509, "no_key.p12", std::string(password) + "\\x" + Pkcs12WithoutKey(pki, password) + '\2');
  return 0;
}
