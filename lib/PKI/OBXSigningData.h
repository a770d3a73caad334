// The canonical signing text of an observation (OBX) and of the order segments: signer and
// checker of a message signature build exactly this text from the same segments. UTF-8; the
// strategies sign its bytes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "PKI/PKIObjects.h"
#include "core/ebInterface.h"

namespace halyard {

class IOBX;
class IORC;
class IOBR;
class IRXO;
class IRXR;
class IRXC;

// The writer of one OBX value type. The common part (the OBX fields other than OBX-5) in the
// kind's form, then, in the subclasses, the OBX-5 values. Values are read as the owning message
// reads them at the time (raw or decoded: the strategy sets that up), without word wrapping; an
// absent field gives the empty string. `separator` is the kind's separator character (no
// separator is written in the form of sgQDV1).
class TOBXSigningData {
 public:
  virtual ~TOBXSigningData() = default;
  virtual void AddOBXData(const TRef<IOBX>& obx, std::string& buffer, TSignatureType signatureType,
                          char separator);
};

class TOBXFTSD : public TOBXSigningData {
 public:
  void AddOBXData(const TRef<IOBX>& obx, std::string& buffer, TSignatureType signatureType,
                  char separator) override;
};
class TOBXSTSD : public TOBXFTSD {};
class TOBXNMSD : public TOBXFTSD {};
class TOBXTSSD : public TOBXNMSD {};
class TOBXDTSD : public TOBXNMSD {};

#define HALYARD_OBX_WRITER(Name)                                                             \
  class Name : public TOBXSigningData {                                                      \
   public:                                                                                   \
    void AddOBXData(const TRef<IOBX>& obx, std::string& buffer, TSignatureType signatureType, \
                    char separator) override;                                                \
  };
HALYARD_OBX_WRITER(TOBXSNSD)
HALYARD_OBX_WRITER(TOBXXCNSD)
HALYARD_OBX_WRITER(TOBXEDSD)
HALYARD_OBX_WRITER(TOBXXPNSD)
HALYARD_OBX_WRITER(TOBXRPSD)
HALYARD_OBX_WRITER(TOBXEISD)
#undef HALYARD_OBX_WRITER

// The writers by OBX-2 value type, compared without regard to case: "ANY" (entry 0, every type
// without a writer of its own), "FT", "ST", "NM", "TS", "DT", "SN", "XCN", "ED", "XPN", "RP", "EI".
class TOBXClassMap {
 public:
  TOBXClassMap();
  ~TOBXClassMap();
  TOBXClassMap(const TOBXClassMap&) = delete;
  TOBXClassMap& operator=(const TOBXClassMap&) = delete;
  TOBXSigningData& WriterFor(std::string_view valueType) const;

 private:
  struct TEntry;
  std::unique_ptr<TEntry[]> FEntries;
};

// The separator of a kind: NUL for sgQDV1, "&" for sgETAV2, "." otherwise.
char SignatureSeparator(TSignatureType signatureType);

// The order segments' texts, each ending with CR LF. ORC and OBR switch the message that owns
// them into raw mode, which stays on until the caller's scope guard switches it off.
void AddORCSigningData(const TRef<IORC>& orc, std::string& buffer, char separator);
void AddOBRSigningData(const TRef<IOBR>& obr, std::string& buffer, char separator);
void AddRXOSigningData(const TRef<IRXO>& rxo, std::string& buffer, TSignatureType signatureType,
                       char separator);
void AddRXRSigningData(const TRef<IRXR>& rxr, std::string& buffer, char separator);
void AddRXCSigningData(const TRef<IRXC>& rxc, std::string& buffer, char separator);

}  // namespace halyard
