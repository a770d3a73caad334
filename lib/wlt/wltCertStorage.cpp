#include "wlt/wltCertStorage.h"

#include <mutex>
#include <vector>

#include "core/Streams.h"
#include "ebobj/EbobjExceptions.h"

namespace halyard {

namespace {
constexpr const char* kStoreNotSwappable = "cert storage is not hot swappable";
constexpr const char* kStoreNoRegister = "unable to register - cert storage is not hot swappable";
constexpr const char* kCertNotSwappable = "certificate is not hot swappable.";
constexpr const char* kCertNoRegister = "unable to register - certificate is not hot swappable";
}  // namespace

// ---- TwltCustomCertStorage

TwltCustomCertStorage::TwltCustomCertStorage(std::unique_ptr<TX509Store> store)
    : FasSBBCertStorage(std::move(store)) {}

TwltCustomCertStorage::~TwltCustomCertStorage() {
  X509_STORE_free(FTLS_Validator);
}

void TwltCustomCertStorage::Add(const TX509Cert& certificate, bool copyPrivateKey) {
  FasSBBCertStorage->Add(certificate, copyPrivateKey);
  ValidatorUpdateNeeded = true;
}

void TwltCustomCertStorage::Clear() {
  FasSBBCertStorage->Clear();
  ValidatorUpdateNeeded = true;
}

std::unique_ptr<TX509Cert> TwltCustomCertStorage::CreateCertificate() {
  return std::make_unique<TX509Cert>();
}

void TwltCustomCertStorage::ExportTo(const TRef<IwltCertStorage>& other) {
  if (!other) return;
  TX509Store& target = other->asSBBCertStorage();
  for (int i = 0; i < FasSBBCertStorage->Count(); ++i) {
    target.Add(*FasSBBCertStorage->Certificates(i), true);
  }
  other->SBBCertStorageChanged();
}

TX509Cert* TwltCustomCertStorage::Certificates(int index) {
  return FasSBBCertStorage->Certificates(index);
}

int TwltCustomCertStorage::Count() {
  return FasSBBCertStorage->Count();
}

int TwltCustomCertStorage::GetIssuerCertificate(const TX509Cert& certificate) {
  return FasSBBCertStorage->GetIssuerCertificate(certificate);
}

bool TwltCustomCertStorage::HasCertificate(const TX509Cert& certificate) {
  const std::string der = certificate.DER();
  for (int i = 0; i < Count(); ++i) {
    if (FasSBBCertStorage->Certificates(i)->DER() == der) return true;
  }
  return false;
}

void TwltCustomCertStorage::ImportFrom(const TX509Chain& chain) {
  ImportFrom(chain, true);
}

void TwltCustomCertStorage::ImportFrom(const TX509Chain& chain, bool importEndEntity) {
  FasSBBCertStorage->ImportFrom(chain, importEndEntity);
  SBBCertStorageChanged();
}

int TwltCustomCertStorage::LoadFromBufferPFX(const void* buffer, int size,
                                             const std::string& password) {
  const int result = FasSBBCertStorage->LoadFromBufferPFX(
      std::string_view(static_cast<const char*>(buffer), buffer && size > 0 ? size : 0), password);
  SBBCertStorageChanged();
  return result;
}

int TwltCustomCertStorage::LoadFromStreamPFX(TStream& stream, const std::string& password,
                                             int count) {
  std::int64_t want = count > 0 ? count : stream.Size() - stream.Position();
  if (want < 0) want = 0;
  std::string bytes(static_cast<std::size_t>(want), '\0');
  const std::int64_t got = want > 0 ? stream.Read(bytes.data(), want) : 0;
  bytes.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return LoadFromBufferPFX(bytes.data(), static_cast<int>(bytes.size()), password);
}

void TwltCustomCertStorage::RegisterHotSwap(const TRef<IwltHotSwapRegistry>&) {
  throw EwltException(kStoreNoRegister);
}

void TwltCustomCertStorage::SBBCertStorageChanged() {
  std::lock_guard lock(CS_Validator);
  ValidatorUpdateNeeded = true;
}

void TwltCustomCertStorage::SetHotSwap(const TRef<IwltCertStorage>&) {
  throw EwltException(kStoreNotSwappable);
}

void TwltCustomCertStorage::SetTrustSystemStorages(bool value) {
  std::lock_guard lock(CS_Validator);
  if (FTrustSystemStorages != value) {
    FTrustSystemStorages = value;
    if (FTLS_Validator) ValidatorUpdateNeeded = true;
  }
}

X509_STORE* TwltCustomCertStorage::TLS_Validator() {
  if (!FTLS_Validator || ValidatorUpdateNeeded) {
    X509_STORE* fresh = FasSBBCertStorage->NewVerifyStore(FTrustSystemStorages);
    X509_STORE_free(FTLS_Validator);
    FTLS_Validator = fresh;
    ValidatorUpdateNeeded = false;
    ++FValidatorBuilds;
  }
  return FTLS_Validator;
}

int TwltCustomCertStorage::Validate(const TX509Cert& certificate,
                                    TSBCertificateValidityReasons& reasons, bool checkCADates,
                                    TDateTime moment) {
  X509_STORE* store = FasSBBCertStorage->NewVerifyStore(false);
  const TX509Validation result =
      X509Validate(store, certificate, {}, {}, hrNone, checkCADates, moment);
  X509_STORE_free(store);
  reasons = result.Reasons;
  return result.Validity;
}

void TwltCustomCertStorage::TLS_Validate(const TX509Cert& certificate, bool /*completeChain*/,
                                         bool /*resetCache*/, TDateTime moment, int& validity,
                                         TSBCertificateValidityReasons& reasons) {
  std::lock_guard lock(CS_Validator);
  const TX509Validation result =
      X509Validate(TLS_Validator(), certificate, {}, {}, hrNone, true, moment);
  validity = result.Validity;
  reasons = result.Reasons;
}

void TwltCustomCertStorage::TLS_ValidateForSSL(const TX509Cert& certificate,
                                               const std::string& domainName,
                                               const std::string& ipAddress, TSBHostRole hostRole,
                                               TX509Store* /*additional*/, bool /*completeChain*/,
                                               bool /*resetCache*/, TDateTime moment, int& validity,
                                               TSBCertificateValidityReasons& reasons) {
  std::lock_guard lock(CS_Validator);
  const TX509Validation result =
      X509Validate(TLS_Validator(), certificate, domainName, ipAddress, hostRole, true, moment);
  validity = result.Validity;
  reasons = result.Reasons;
}

TwltInternalMemoryCertStorage::TwltInternalMemoryCertStorage()
    : TwltCustomCertStorage(std::make_unique<TX509Store>()) {}

TRef<IwltCertStorage> TwltInternalMemoryCertStorage::CreateClone(
    const TRef<IwltCertStorage>& other) {
  TRef<IwltCertStorage> clone = MakeRef<TwltInternalMemoryCertStorage>();
  if (other) other->ExportTo(clone);
  return clone;
}

TwltWinCertStorage::TwltWinCertStorage()
    : TwltCustomCertStorage(std::make_unique<TX509SystemStore>()) {
  SBBCertStorageChanged();
}

// ---- TwltInternalX509Certificate

TwltInternalX509Certificate::TwltInternalX509Certificate(const TX509Cert* certificate) {
  if (!certificate) {
    FasX509Certificate = std::make_unique<TX509Cert>();
  } else if (TX509Chain* chain = certificate->Chain()) {
    FChain = std::make_unique<TX509Chain>();
    for (int i = 0; i < chain->Count(); ++i) FChain->Add(*chain->Certificates(i));
  } else {
    FasX509Certificate = certificate->Clone(true);
  }
}

TwltInternalX509Certificate::~TwltInternalX509Certificate() = default;

TX509Cert& TwltInternalX509Certificate::asX509Certificate() {
  if (FChain && FChain->Count() > 0) return *FChain->Certificates(0);
  if (!FasX509Certificate) FasX509Certificate = std::make_unique<TX509Cert>();
  return *FasX509Certificate;
}

TRef<IwltX509Certificate> TwltInternalX509Certificate::Clone() {
  TX509Cert& cert = asX509Certificate();
  const std::unique_ptr<TX509Cert> single = cert.Clone(true);
  return MakeRef<TwltInternalX509Certificate>(single.get());
}

void TwltInternalX509Certificate::CloneTo(const TRef<IwltX509Certificate>& destination) {
  if (!destination) return;
  destination->asX509Certificate().Assign(asX509Certificate(), true);
}

bool TwltInternalX509Certificate::Equals(const TRef<IwltX509Certificate>& other) {
  return other && asX509Certificate().Equals(other->asX509Certificate());
}

bool TwltInternalX509Certificate::EqualsSKI(const TRef<IwltX509Certificate>& other) {
  return other && SKI() == other->SKI();
}

void TwltInternalX509Certificate::RegisterHotSwap(const TRef<IwltHotSwapRegistry>&) {
  throw EwltException(kCertNoRegister);
}

void TwltInternalX509Certificate::SetHotSwap(const TRef<IwltX509Certificate>&) {
  throw EwltException(kCertNotSwappable);
}

// ---- hot-swappable objects

TwltMemoryCertStorage::TwltMemoryCertStorage()
    : FHotSwap(MakeRef<TwltInternalMemoryCertStorage>()) {}

TRef<IwltCertStorage> TwltMemoryCertStorage::CreateClone(const TRef<IwltCertStorage>& other) {
  TRef<IwltCertStorage> clone = MakeRef<TwltMemoryCertStorage>();
  if (other) other->ExportTo(clone);
  return clone;
}

TRef<IwltCertStorage> TwltMemoryCertStorage::Current() {
  std::lock_guard lock(CS);
  return FHotSwap;
}

void TwltMemoryCertStorage::SetHotSwap(const TRef<IwltCertStorage>& value) {
  if (!value) throw EwltException(kStoreNotSwappable);
  TRef<IwltCertStorage> old;
  {
    std::lock_guard lock(CS);
    old = std::move(FHotSwap);
    FHotSwap = value;
  }
}

void TwltMemoryCertStorage::RegisterHotSwap(const TRef<IwltHotSwapRegistry>& registry) {
  if (registry) registry->RegisterCertStorage(TRef<IwltCertStorage>(this));
}

TwltX509Certificate::TwltX509Certificate(const TX509Cert* certificate)
    : FHotSwap(MakeRef<TwltInternalX509Certificate>(certificate)) {}

TRef<IwltX509Certificate> TwltX509Certificate::Current() {
  std::lock_guard lock(CS);
  return FHotSwap;
}

void TwltX509Certificate::SetHotSwap(const TRef<IwltX509Certificate>& value) {
  if (!value) throw EwltException(kCertNotSwappable);
  TRef<IwltX509Certificate> old;
  {
    std::lock_guard lock(CS);
    old = std::move(FHotSwap);
    FHotSwap = value;
  }
}

void TwltX509Certificate::RegisterHotSwap(const TRef<IwltHotSwapRegistry>& registry) {
  if (registry) registry->RegisterCertificate(TRef<IwltX509Certificate>(this));
}

}  // namespace halyard
