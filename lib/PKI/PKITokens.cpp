// Smart-card tokens over the card-reader layer.
#include "PKI/PKITokens.h"

#include <openssl/x509.h>

#include <algorithm>

#include "PKI/PKIExceptions.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

// Readers without a card are left out here, so putting in or taking out an empty reader does not
// count as a change when PollTokens compares lists.
std::vector<TPKICardReader> Cards(const std::vector<TPKICardReader>& readers) {
  std::vector<TPKICardReader> cards;
  std::copy_if(readers.begin(), readers.end(), std::back_inserter(cards),
               [](const TPKICardReader& reader) { return reader.HasCard; });
  return cards;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TPKIToken

TPKIToken::TPKIToken(TRef<IPKICardReaders> readers, const TPKICardReader& reader)
    : FReaders(std::move(readers)),
      FALabel(reader.Name),
      FSlotID(reader.Name),
      FSerialNumber(reader.CardSerial) {}

// Ends a log-in that Connect left open. Whatever Logout raises is swallowed, because an exception
// leaving a destructor would end the program.
TPKIToken::~TPKIToken() {
  if (!FConnected) return;
  try {
    FReaders->Logout(FSerialNumber);
  } catch (...) {  // the card may be gone already; nothing to end then
  }
}

void TPKIToken::ValueList(TStringList& list) {
  list.SetValue("Serial Number", FSerialNumber);
  list.SetValue("Label", FALabel);
  list.SetValue("Slot ID", FSlotID);
}

void TPKIToken::Connect(std::string_view pin) {
  FReaders->Login(FSerialNumber, pin);
  // Set only after Login has returned, so a Login that raises leaves the flag false and PrivateKey
  // still refuses.
  FConnected = true;
}

// The flag is cleared after Logout. If Logout raises, the token still counts as connected and the
// destructor tries once more. Without a log-in this does nothing.
void TPKIToken::Disconnect() {
  if (FConnected) FReaders->Logout(FSerialNumber);
  FConnected = false;
}

EVP_PKEY* TPKIToken::PrivateKey(X509* certificate) {
  if (!FConnected)
    throw EPKITokenNotLoggedin(Format("The token \"%s\" is not logged in", {FALabel}));
  EVP_PKEY* key = FReaders->CardPrivateKey(FSerialNumber, certificate);
  // A null key becomes an exception naming the label, so a caller never receives null.
  if (!key)
    throw EPKIException(
        Format("The token \"%s\" holds no private key for the certificate", {FALabel}));
  return key;
}

bool TPKIToken::Holds(X509* certificate) const {
  return certificate &&
         std::any_of(FCertificates.begin(), FCertificates.end(), [&](const auto& held) {
           // X509_cmp compares the certificates' contents rather than their addresses, so a second
           // copy parsed from a message matches as well. It needs two real certificates, hence the
           // null test before the search.
           return X509_cmp(held->Handle(), certificate) == 0;
         });
}

void TPKIToken::AddCertificate(TRef<TPKIX509Certificate> certificate) {
  FCertificates.push_back(std::move(certificate));
}

// ---------------------------------------------------------------------------------------------
// TPKITokens

TPKITokens::TPKITokens(TRef<IPKICardReaders> readers, IPKITokenCertificateSink& sink,
                       TPKITokenCertificateCheck accept)
    : FReaders(std::move(readers)), FSink(sink), FAccept(std::move(accept)) {}

// Callers may still hold tokens handed out by GetToken or the lookups, but the sink is left with
// no reference to certificates that could go away with them.
TPKITokens::~TPKITokens() {
  for (auto token = FTokens.rbegin(); token != FTokens.rend(); ++token) Drop(**token);
}

TRef<IPKIToken> TPKITokens::GetToken(int index) {
  if (index < 0 || index >= Count())
    throw EListError(Format("List index out of bounds (%d)", {index}));
  return FTokens[static_cast<std::size_t>(index)];
}

int TPKITokens::PollTokens() {
  std::vector<TPKICardReader> cards = Cards(FReaders->Readers());
  // Compared card by card, so a card swapped for another in the same reader is seen too.
  if (!FPolled || cards != FLastCards) {
    // FLastCards is replaced only once Rebuild has succeeded. If Rebuild raises, the next poll
    // sees the same difference and tries again.
    Rebuild(cards);
    FLastCards = std::move(cards);
    FPolled = true;
  }
  // Counted from FLastCards because `cards` may have been moved from by now. With three readers
  // and two cards the result is 2.
  return static_cast<int>(FLastCards.size());
}

void TPKITokens::Rebuild() {
  Rebuild(FReaders->Readers());
}

// Must run before the token is released: the sink holds bare references, and the token is what
// keeps these certificates alive.
void TPKITokens::Drop(TPKIToken& token) {
  for (const TRef<TPKIX509Certificate>& certificate : token.Certificates())
    FSink.RemoveReference(certificate->Handle());
}

// Tokens are matched to cards by serial number alone. A card that stays present keeps its token
// object, and with it any log-in, while a new serial gets a new token that starts disconnected.
void TPKITokens::Rebuild(const std::vector<TPKICardReader>& readers) {
  auto present = [&](const std::string& serial) {
    return std::any_of(readers.begin(), readers.end(), [&](const TPKICardReader& reader) {
      return reader.HasCard && reader.CardSerial == serial;
    });
  };
  // Runs from the back so that erasing an entry does not shift those still to be visited.
  for (std::size_t index = FTokens.size(); index-- > 0;) {
    if (present(FTokens[index]->SerialNumber())) continue;
    Drop(*FTokens[index]);
    FTokens.erase(FTokens.begin() + static_cast<std::ptrdiff_t>(index));
  }
  for (const TPKICardReader& reader : readers) {
    if (!reader.HasCard) continue;
    // Tokens added earlier in this loop are searched too, so two readers reporting the same serial
    // yield one token.
    const bool known = std::any_of(FTokens.begin(), FTokens.end(), [&](const auto& token) {
      return token->SerialNumber() == reader.CardSerial;
    });
    if (known) continue;
    auto token = MakeRef<TPKIToken>(FReaders, reader);
    for (TRef<TPKIX509Certificate>& certificate : FReaders->CardCertificates(reader.CardSerial)) {
      // Without a check function no certificate is accepted. The token is still listed, with the
      // reader's name as its label.
      if (!FAccept || !FAccept(certificate->Handle())) continue;
      const std::string commonName = certificate->CommonName();
      QDLogger().SendString("CommonName", commonName);
      // Each accepted certificate overwrites the label, so the last one names the token: common
      // names A and then B in reader R1 give "B (Reader=R1)".
      token->SetALabel(commonName + " (Reader=" + reader.Name + ")");
      FSink.AddReference(certificate->Handle());
      // Comes last because the move empties `certificate`, whose handle the lines above still
      // need.
      token->AddCertificate(std::move(certificate));
    }
    FTokens.push_back(std::move(token));
  }
}

// Labels of all tokens are tried before any common name, so an exact label wins even over a later
// token whose certificate bears that name. Both passes run backwards to favour the token added
// last.
TRef<IPKIToken> TPKITokens::TokenByName(const std::string& commonName) {
  for (auto token = FTokens.rbegin(); token != FTokens.rend(); ++token) {
    if (SameText((*token)->ALabel(), commonName)) return *token;
  }
  for (auto token = FTokens.rbegin(); token != FTokens.rend(); ++token) {
    for (const TRef<TPKIX509Certificate>& certificate : (*token)->Certificates())
      if (SameText(certificate->CommonName(), commonName)) return *token;
  }
  return nullptr;
}

TPKIToken* TPKITokens::TokenOf(X509* certificate) const {
  for (const TRef<TPKIToken>& token : FTokens)
    if (token->Holds(certificate)) return token.get();
  return nullptr;
}

TRef<IPKIToken> TPKITokens::TokenBySerialNumber(const std::string& serialNumber) {
  for (auto token = FTokens.rbegin(); token != FTokens.rend(); ++token) {
    if (SameText((*token)->SerialNumber(), serialNumber)) return *token;
  }
  return nullptr;
}

void TPKITokens::ChangeTokenPassword(int) {
  throw EPKIException("TODO: ChangeTokenPassword not implemented.");
}

}  // namespace halyard
