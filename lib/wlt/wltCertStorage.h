// Certificate stores and certificates as reference-counted interfaces over the certificate engine
// (wlt/wltX509.h): memory stores, the system's trusted CA store, hot-swappable stores and
// certificates, PKCS#12 loading, issuer look-up and TLS validation with host-name check. Callers
// hold the interfaces; asSBBCertStorage and asX509Certificate give the engine objects when an
// engine call needs them. Failures raise EwltException with fixed texts.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "core/DateUtils.h"
#include "core/ebCriticalSection.h"
#include "core/ebInterfaceBase.h"
#include "wlt/wltX509.h"

namespace halyard {

class TStream;
class IwltCertStorage;
class IwltX509Certificate;

// What RegisterHotSwap hands a swappable store or certificate to.
class IwltHotSwapRegistry : public virtual IInterface {
 public:
  virtual void RegisterCertificate(const TRef<IwltX509Certificate>& certificate) = 0;
  virtual void RegisterCertStorage(const TRef<IwltCertStorage>& storage) = 0;
};

class IwltCertStorage : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{D3A1DEEA-4976-41F0-BF37-69030E00768D}";
  virtual void Add(const TX509Cert& certificate, bool copyPrivateKey) = 0;
  virtual void Clear() = 0;
  // A new empty certificate owned by the caller.
  virtual std::unique_ptr<TX509Cert> CreateCertificate() = 0;
  // Adds every certificate, with its private key, to `other`, in index order.
  virtual void ExportTo(const TRef<IwltCertStorage>& other) = 0;
  virtual TX509Cert* Certificates(int index) = 0;
  virtual int Count() = 0;
  virtual int GetIssuerCertificate(const TX509Cert& certificate) = 0;
  virtual TX509Store& asSBBCertStorage() = 0;
  virtual bool TrustSystemStorages() = 0;
  // Compares the DER bytes with every certificate in index order.
  virtual bool HasCertificate(const TX509Cert& certificate) = 0;
  virtual TRef<IwltCertStorage> HotSwap() = 0;
  virtual void ImportFrom(const TX509Chain& chain) = 0;
  virtual void ImportFrom(const TX509Chain& chain, bool importEndEntity) = 0;
  // The engine's result code: 0 on success; nothing is raised for bad data or a wrong password.
  virtual int LoadFromBufferPFX(const void* buffer, int size, const std::string& password) = 0;
  // Reads `count` bytes (0: to the end) from the stream's position.
  virtual int LoadFromStreamPFX(TStream& stream, const std::string& password, int count) = 0;
  virtual void RegisterHotSwap(const TRef<IwltHotSwapRegistry>& registry) = 0;
  virtual void SBBCertStorageChanged() = 0;
  virtual void SetHotSwap(const TRef<IwltCertStorage>& value) = 0;
  virtual void SetTrustSystemStorages(bool value) = 0;
  // Validation against this store's certificates (no host check); `reasons` gets the reasons.
  virtual int Validate(const TX509Cert& certificate, TSBCertificateValidityReasons& reasons,
                       bool checkCADates, TDateTime moment) = 0;
  virtual void TLS_Validate(const TX509Cert& certificate, bool completeChain, bool resetCache,
                            TDateTime moment, int& validity,
                            TSBCertificateValidityReasons& reasons) = 0;
  // `additional` is accepted and not used; revocation is never checked.
  virtual void TLS_ValidateForSSL(const TX509Cert& certificate, const std::string& domainName,
                                  const std::string& ipAddress, TSBHostRole hostRole,
                                  TX509Store* additional, bool completeChain, bool resetCache,
                                  TDateTime moment, int& validity,
                                  TSBCertificateValidityReasons& reasons) = 0;
};

class IwltX509Certificate : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{DF7EE0ED-B704-4793-AD0D-EDBEE96F9028}";
  // A plain (not swappable) copy.
  virtual TRef<IwltX509Certificate> Clone() = 0;
  virtual void CloneTo(const TRef<IwltX509Certificate>& destination) = 0;
  virtual bool Equals(const TRef<IwltX509Certificate>& other) = 0;
  virtual TX509Cert& asX509Certificate() = 0;
  virtual TX509Chain* Chain() = 0;
  virtual TRef<IwltX509Certificate> HotSwap() = 0;
  virtual std::string IssuerName() = 0;
  virtual std::string SKI() = 0;
  virtual std::string SubjectName() = 0;
  virtual TDateTime ValidFrom() = 0;
  virtual TDateTime ValidTo() = 0;
  virtual bool EqualsSKI(const TRef<IwltX509Certificate>& other) = 0;
  virtual void RegisterHotSwap(const TRef<IwltHotSwapRegistry>& registry) = 0;
  virtual void SetHotSwap(const TRef<IwltX509Certificate>& value) = 0;
};

// Base of the plain stores: owns its engine store and, from the first TLS validation on, a
// verification store that is rebuilt after the next change.
class TwltCustomCertStorage : public TebInterfacedObject, public virtual IwltCertStorage {
 public:
  ~TwltCustomCertStorage() override;

  void Add(const TX509Cert& certificate, bool copyPrivateKey) override;
  void Clear() override;
  std::unique_ptr<TX509Cert> CreateCertificate() override;
  void ExportTo(const TRef<IwltCertStorage>& other) override;
  TX509Cert* Certificates(int index) override;
  int Count() override;
  int GetIssuerCertificate(const TX509Cert& certificate) override;
  TX509Store& asSBBCertStorage() override { return *FasSBBCertStorage; }
  bool TrustSystemStorages() override { return FTrustSystemStorages; }
  bool HasCertificate(const TX509Cert& certificate) override;
  TRef<IwltCertStorage> HotSwap() override { return TRef<IwltCertStorage>(this); }
  void ImportFrom(const TX509Chain& chain) override;
  void ImportFrom(const TX509Chain& chain, bool importEndEntity) override;
  int LoadFromBufferPFX(const void* buffer, int size, const std::string& password) override;
  int LoadFromStreamPFX(TStream& stream, const std::string& password, int count) override;
  void RegisterHotSwap(const TRef<IwltHotSwapRegistry>& registry) override;
  void SBBCertStorageChanged() override;
  void SetHotSwap(const TRef<IwltCertStorage>& value) override;
  void SetTrustSystemStorages(bool value) override;
  int Validate(const TX509Cert& certificate, TSBCertificateValidityReasons& reasons,
               bool checkCADates, TDateTime moment) override;
  void TLS_Validate(const TX509Cert& certificate, bool completeChain, bool resetCache,
                    TDateTime moment, int& validity,
                    TSBCertificateValidityReasons& reasons) override;
  void TLS_ValidateForSSL(const TX509Cert& certificate, const std::string& domainName,
                          const std::string& ipAddress, TSBHostRole hostRole,
                          TX509Store* additional, bool completeChain, bool resetCache,
                          TDateTime moment, int& validity,
                          TSBCertificateValidityReasons& reasons) override;

  // How often the verification store was (re)built; for tests of the lazy update.
  int ValidatorBuilds() const { return FValidatorBuilds; }

 protected:
  explicit TwltCustomCertStorage(std::unique_ptr<TX509Store> store);

 private:
  // Under CS_Validator: rebuilds the verification store when the store changed.
  X509_STORE* TLS_Validator();

  TCriticalSection CS_Validator;
  std::unique_ptr<TX509Store> FasSBBCertStorage;
  X509_STORE* FTLS_Validator = nullptr;
  std::atomic<bool> FTrustSystemStorages{false};
  std::atomic<bool> ValidatorUpdateNeeded{true};
  int FValidatorBuilds = 0;
};

class TwltInternalMemoryCertStorage : public TwltCustomCertStorage {
 public:
  TwltInternalMemoryCertStorage();
  // A new store with a copy of every certificate of `other`, private keys included.
  static TRef<IwltCertStorage> CreateClone(const TRef<IwltCertStorage>& other);
};

// The system's trusted CA certificates (the system CA bundle); read-only by use.
class TwltWinCertStorage : public TwltCustomCertStorage {
 public:
  TwltWinCertStorage();
};

class TwltInternalX509Certificate : public TebInterfacedObject, public virtual IwltX509Certificate {
 public:
  // Holds a copy (with key) of `certificate`, or of its whole chain when it belongs to one; an
  // empty certificate without one.
  explicit TwltInternalX509Certificate(const TX509Cert* certificate = nullptr);
  ~TwltInternalX509Certificate() override;

  TRef<IwltX509Certificate> Clone() override;
  void CloneTo(const TRef<IwltX509Certificate>& destination) override;
  bool Equals(const TRef<IwltX509Certificate>& other) override;
  TX509Cert& asX509Certificate() override;
  TX509Chain* Chain() override { return FChain.get(); }
  TRef<IwltX509Certificate> HotSwap() override { return TRef<IwltX509Certificate>(this); }
  std::string IssuerName() override { return asX509Certificate().IssuerName(); }
  std::string SKI() override { return asX509Certificate().SKI(); }
  std::string SubjectName() override { return asX509Certificate().SubjectName(); }
  TDateTime ValidFrom() override { return asX509Certificate().ValidFrom(); }
  TDateTime ValidTo() override { return asX509Certificate().ValidTo(); }
  bool EqualsSKI(const TRef<IwltX509Certificate>& other) override;
  void RegisterHotSwap(const TRef<IwltHotSwapRegistry>& registry) override;
  void SetHotSwap(const TRef<IwltX509Certificate>& value) override;

 private:
  std::unique_ptr<TX509Cert> FasX509Certificate;
  std::unique_ptr<TX509Chain> FChain;
};

// A store whose current plain store can be replaced at run time; every operation runs on the
// store that was current when it started.
class TwltMemoryCertStorage : public TebInterfacedObject, public virtual IwltCertStorage {
 public:
  TwltMemoryCertStorage();
  static TRef<IwltCertStorage> CreateClone(const TRef<IwltCertStorage>& other);

  void Add(const TX509Cert& c, bool k) override { Current()->Add(c, k); }
  void Clear() override { Current()->Clear(); }
  std::unique_ptr<TX509Cert> CreateCertificate() override { return Current()->CreateCertificate(); }
  void ExportTo(const TRef<IwltCertStorage>& other) override { Current()->ExportTo(other); }
  TX509Cert* Certificates(int index) override { return Current()->Certificates(index); }
  int Count() override { return Current()->Count(); }
  int GetIssuerCertificate(const TX509Cert& c) override {
    return Current()->GetIssuerCertificate(c);
  }
  TX509Store& asSBBCertStorage() override { return Current()->asSBBCertStorage(); }
  bool TrustSystemStorages() override { return Current()->TrustSystemStorages(); }
  bool HasCertificate(const TX509Cert& c) override { return Current()->HasCertificate(c); }
  TRef<IwltCertStorage> HotSwap() override { return Current(); }
  void ImportFrom(const TX509Chain& chain) override { Current()->ImportFrom(chain); }
  void ImportFrom(const TX509Chain& chain, bool endEntity) override {
    Current()->ImportFrom(chain, endEntity);
  }
  int LoadFromBufferPFX(const void* buffer, int size, const std::string& password) override {
    return Current()->LoadFromBufferPFX(buffer, size, password);
  }
  int LoadFromStreamPFX(TStream& stream, const std::string& password, int count) override {
    return Current()->LoadFromStreamPFX(stream, password, count);
  }
  void RegisterHotSwap(const TRef<IwltHotSwapRegistry>& registry) override;
  void SBBCertStorageChanged() override { Current()->SBBCertStorageChanged(); }
  void SetHotSwap(const TRef<IwltCertStorage>& value) override;
  void SetTrustSystemStorages(bool value) override { Current()->SetTrustSystemStorages(value); }
  int Validate(const TX509Cert& c, TSBCertificateValidityReasons& reasons, bool checkCADates,
               TDateTime moment) override {
    return Current()->Validate(c, reasons, checkCADates, moment);
  }
  void TLS_Validate(const TX509Cert& c, bool completeChain, bool resetCache, TDateTime moment,
                    int& validity, TSBCertificateValidityReasons& reasons) override {
    Current()->TLS_Validate(c, completeChain, resetCache, moment, validity, reasons);
  }
  void TLS_ValidateForSSL(const TX509Cert& c, const std::string& domainName,
                          const std::string& ipAddress, TSBHostRole hostRole,
                          TX509Store* additional, bool completeChain, bool resetCache,
                          TDateTime moment, int& validity,
                          TSBCertificateValidityReasons& reasons) override {
    Current()->TLS_ValidateForSSL(c, domainName, ipAddress, hostRole, additional, completeChain,
                                  resetCache, moment, validity, reasons);
  }

 private:
  TRef<IwltCertStorage> Current();

  TCriticalSection CS;
  TRef<IwltCertStorage> FHotSwap;
};

// A certificate whose current plain certificate can be replaced at run time.
class TwltX509Certificate : public TebInterfacedObject, public virtual IwltX509Certificate {
 public:
  explicit TwltX509Certificate(const TX509Cert* certificate = nullptr);

  TRef<IwltX509Certificate> Clone() override { return Current()->Clone(); }
  void CloneTo(const TRef<IwltX509Certificate>& d) override { Current()->CloneTo(d); }
  bool Equals(const TRef<IwltX509Certificate>& o) override { return Current()->Equals(o); }
  TX509Cert& asX509Certificate() override { return Current()->asX509Certificate(); }
  TX509Chain* Chain() override { return Current()->Chain(); }
  TRef<IwltX509Certificate> HotSwap() override { return Current(); }
  std::string IssuerName() override { return Current()->IssuerName(); }
  std::string SKI() override { return Current()->SKI(); }
  std::string SubjectName() override { return Current()->SubjectName(); }
  TDateTime ValidFrom() override { return Current()->ValidFrom(); }
  TDateTime ValidTo() override { return Current()->ValidTo(); }
  bool EqualsSKI(const TRef<IwltX509Certificate>& o) override { return Current()->EqualsSKI(o); }
  void RegisterHotSwap(const TRef<IwltHotSwapRegistry>& registry) override;
  void SetHotSwap(const TRef<IwltX509Certificate>& value) override;

 private:
  TRef<IwltX509Certificate> Current();

  TCriticalSection CS;
  TRef<IwltX509Certificate> FHotSwap;
};

}  // namespace halyard
