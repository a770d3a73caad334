// The sealed acknowledgements of the fake messaging servers.
#include "support/net/SealedAckPeer.h"

#include <openssl/x509.h>

#include <thread>

#include "support/net/TestCms.h"

namespace halyard::testnet {
namespace {

// The buffer starts zeroed, so a certificate without a common name gives an empty string; a longer
// name is cut to 255 characters.
std::string CommonNameOf(const TTestCert& cert) {
  X509_NAME* name = X509_get_subject_name(cert.Cert.get());
  char text[256] = {};
  X509_NAME_get_text_by_NID(name, NID_commonName, text, sizeof(text));
  return text;
}

}  // namespace

// Gives the first component of a field, from the first segment of that name, or nothing when there
// is no such segment. In "PID|1||77||Smith^Ann" field 5 follows the fifth bar and gives "Smith".
std::string ER7Field(const std::string& message, const std::string& segment, int field) {
  // A segment counts only at the message's start or after a carriage return, so the same letters
  // inside a field are not taken for one.
  std::size_t at = message.rfind(segment + "|", 0) == 0 ? 0 : message.find("\r" + segment + "|");
  if (at == std::string::npos) return {};
  if (message[at] == '\r') ++at;
  // MSH-1 is the bar itself, so MSH-10 lies after the ninth bar, not the tenth.
  const int bars = segment == "MSH" ? field - 1 : field;
  for (int count = 0; count < bars && at != std::string::npos; ++count)
    at = message.find('|', at + 1);
  if (at == std::string::npos) return {};
  const std::size_t end = message.find_first_of("^|\r", at + 1);
  return message.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

// For control ID "42", code "AE" and text "No" the reply holds "MSA|AE|42|No" and "ERR|^^^&No";
// its own control ID is "A42". With "AA" the text is ignored.
std::string SealedAckText(const std::string& controlID, const std::string& code,
                          const std::string& errorText) {
  std::string ack = "MSH|^~\\&|Tolvane|Server|Halyard|Clinic|20260101120000||ACK|A" + controlID +
                    "|P|2.3.1\rMSA|" + code + "|" + controlID;
  if (code != "AA") ack += "|" + errorText + "\rERR|^^^&" + errorText;
  return ack + "\r";
}

TSealedAckResponder::TSealedAckResponder(const TTestCert& server, const TTestCert& practice,
                                         const TTestCert* wrongKey)
    : FServer(server), FPractice(practice), FWrongKey(wrongKey) {}

void TSealedAckResponder::SetAnswer(TSealedAnswer answer, std::string errorText) {
  std::lock_guard<std::mutex> guard(FLock);
  FAnswer = answer;
  FErrorText = std::move(errorText);
}

void TSealedAckResponder::SetDelay(std::chrono::milliseconds delay) {
  std::lock_guard<std::mutex> guard(FLock);
  FDelay = delay;
}

// An empty family turns the patient check off.
void TSealedAckResponder::ExpectPatient(std::string family) {
  std::lock_guard<std::mutex> guard(FLock);
  FPatient = std::move(family);
}

// Opens the request, records it, waits out the delay and seals a reply; nullopt means no answer.
// Requests are recorded before the answer is chosen, so Requests() also shows those met with
// silence.
std::optional<std::string> TSealedAckResponder::Answer(const std::string& payload) {
  TSealedRequest request;
  request.Plain = CmsOpen(payload, FServer, request.Signer);
  request.Patient = ER7Field(request.Plain, "PID", 5);
  request.ControlID = ER7Field(request.Plain, "MSH", 10);
  std::chrono::milliseconds delay;
  {
    std::lock_guard<std::mutex> guard(FLock);
    // A benchmark sends thousands: the latest are kept.
    if (FRequests.size() >= kSealedRequestsKept) FRequests.erase(FRequests.begin());
    FRequests.push_back(request);
    delay = FDelay;
  }
  // Slept without the lock, so that other requests and the setters are not held up. The answer is
  // read afterwards: a SetAnswer() made during the delay applies to this request.
  if (delay.count() > 0) std::this_thread::sleep_for(delay);
  std::lock_guard<std::mutex> guard(FLock);
  if (FAnswer == TSealedAnswer::Silent) return std::nullopt;
  std::string code = "AA";
  std::string text;
  // The request's own faults come before the answer set: a request with another signer gets "AR"
  // even when Error is set. WrongKey passes through with "AA", as it changes only the recipient
  // below.
  if (request.Plain.empty()) {
    code = "AR";
    text = "Request could not be opened";
  } else if (request.Signer != CommonNameOf(FPractice)) {
    code = "AR";
    text = "Request signed by " + request.Signer;
  } else if (!FPatient.empty() && request.Patient != FPatient) {
    code = "AR";
    text = "Unknown patient " + request.Patient;
  } else if (FAnswer == TSealedAnswer::Error) {
    code = "AE";
    text = FErrorText;
  } else if (FAnswer == TSealedAnswer::Reject) {
    code = "AR";
    text = FErrorText;
  }
  const std::string ack = SealedAckText(request.ControlID, code, text);
  // A wrong key: enveloped for a key the practice does not hold.
  const TTestCert& recipient =
      FAnswer == TSealedAnswer::WrongKey && FWrongKey ? *FWrongKey : FPractice;
  return CmsSeal(ack, recipient, FServer);
}

// A copy taken under the lock, oldest first, holding at most the last kSealedRequestsKept
// requests.
std::vector<TSealedRequest> TSealedAckResponder::Requests() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FRequests;
}

}  // namespace halyard::testnet
