// The messaging server's answer to an enciphered send, for the fake HTTP server and the MLLP
// peer alike: the request opened with OpenSSL's CMS functions (its signer and its patient
// checked), and an acknowledgement for its first message sealed for the practice. What it
// answers is set per test: accept, an error or rejection acknowledgement with ERR text, a reply
// sealed with a wrong key, or no reply at all.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/net/TestPKI.h"

namespace halyard::testnet {

enum class TSealedAnswer { Accept, Error, Reject, WrongKey, Silent };

// What the peer found in one request.
struct TSealedRequest {
  std::string Plain;    // the deciphered HL7 text (empty when it did not open)
  std::string Signer;   // the common name that signed the envelope
  std::string Patient;  // PID-5's family name
  std::string ControlID;  // MSH-10 of the first message
};

// Field `field` (1-based; MSH counts its separator as field 1) of the first `segment` line of an
// ER7 text, up to the first component separator; empty when absent.
std::string ER7Field(const std::string& message, const std::string& segment, int field);

// The acknowledgement of a request with control ID `controlID`: MSA with `code`, and for a code
// other than "AA" an ERR whose text is `errorText`.
std::string SealedAckText(const std::string& controlID, const std::string& code,
                          const std::string& errorText);

class TSealedAckResponder {
 public:
  // `server` opens the requests, `practice` is the expected signer and the replies' recipient;
  // replies are signed by `server`. WrongKey replies are enveloped for `wrongKey` instead.
  TSealedAckResponder(const TTestCert& server, const TTestCert& practice,
                      const TTestCert* wrongKey = nullptr);

  void SetAnswer(TSealedAnswer answer, std::string errorText = {});
  // How long the peer waits before it answers (a peer slower than the client's time-out).
  void SetDelay(std::chrono::milliseconds delay);
  // The family name the request's patient must have; empty: any.
  void ExpectPatient(std::string family);

  // The sealed reply to `payload` (base64 of DER), or nothing for no reply. A request whose
  // signer or patient is not the expected one is rejected ("AR").
  std::optional<std::string> Answer(const std::string& payload);

  // The requests in the order they came, at most the latest kSealedRequestsKept.
  std::vector<TSealedRequest> Requests() const;
  static constexpr std::size_t kSealedRequestsKept = 1000;

 private:
  const TTestCert& FServer;
  const TTestCert& FPractice;
  const TTestCert* FWrongKey;
  mutable std::mutex FLock;
  TSealedAnswer FAnswer = TSealedAnswer::Accept;
  std::string FErrorText;
  std::string FPatient;
  std::chrono::milliseconds FDelay{0};
  std::vector<TSealedRequest> FRequests;
};

}  // namespace halyard::testnet
