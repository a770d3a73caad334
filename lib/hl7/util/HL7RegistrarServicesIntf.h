// What the HL7 layer asks of the client queries subsystem: the installation's home identity and
// identifiers (HL7 registrar services), the provider cache and the cached HL7 look-up tables.
// All three are served by the object that Framework()->HL7Registrar() hands out.
#pragma once

#include <cstdint>
#include <string>

#include "collections/HDValue.h"
#include "core/IsOnline.h"
#include "core/ebInterfaceBase.h"
#include "ebobj/HL7MessageType.h"

namespace halyard {

class IHL7XADList;
class IHL7XCN;
class IPRD;
class ISTF;
class IZDL;
class TStringList;

// The registrar's HL7 operations. The home HDs are read-only snapshots that the registrar
// replaces whole when its identity changes.
class IHL7RegistrarServices : public virtual IInterface {
 public:
  virtual TRef<IHL7HD> MyAssigningAuthority() = 0;
  virtual TRef<IHL7HD> MyAssigningFacility() = 0;
  virtual TRef<IHL7HD> MySendingApplication() = 0;
  // True when `hd` is the home facility (all three components equal, case-sensitive) or one of
  // the installation's other facilities.
  virtual bool IsInMyServerHDGroup(const TRef<IHL7HD>& hd) = 0;
  // The display name registered for `hd` ("long|short": the part before "|" when `longName`,
  // else the part after it), else its namespace ID in words, else its universal ID.
  virtual std::string HD_DisplayName(const TRef<IHL7HD>& hd, bool longName) = 0;
  // A message control ID, different on every call.
  virtual std::string NextControlID() = 0;
  // A new sequence number on every call.
  virtual std::int64_t cdsID() = 0;
};

// The part of a staff record the HL7 layer reads: its office and home addresses. The staff
// segment class serves it beside its full segment interface.
class ISTFAddresses : public virtual IInterface {
 public:
  virtual TRef<IHL7XADList> GetOffice_Home_Address_List() = 0;
};

// The process-wide provider (staff) cache. The HL7 layer needs the first two operations; the
// others have defaults that raise EHL7UnknownMethod with the operation's name, so that stand-ins
// need not name them.
class ISTFCache : public virtual IInterface {
 public:
  // The staff record (an ISTF) of a provider number of identifier type `identifierTypeCode`, or
  // null when none is found (or the server fails and `returnNilOnUpstreamException` is set).
  virtual TRef<IInterface> STFFromProviderNo(const std::string& providerNumber,
                                             const std::string& identifierTypeCode,
                                             bool useMaster,
                                             bool returnNilOnUpstreamException) = 0;
  // Fills the name parts of `xcn` from the cached record of its ID number; false when the cache
  // holds none. With `persistInputID` the XCN keeps the ID number it came with.
  virtual bool CompleteXCN(const TRef<IHL7XCN>& xcn, bool persistInputID) = 0;

  // A detached copy of record `index`.
  virtual TRef<ISTF> GetSTF(std::int32_t index);
  // Adds or replaces the record; saves the cache file unless a batch update is open.
  virtual void AddSTF(const TRef<ISTF>& stf);
  virtual void Clear();
  // Fills the PRD's name, phones and addresses from the record of its first provider identifier.
  virtual void CompletePRD(const TRef<IPRD>& prd);
  virtual bool RetrieveXCN(const std::string& providerIDNumber, TRef<IHL7XCN>& xcn);
  virtual std::int32_t Count();
  // Whether the identifier index has `idNumber` (any case, not normalised).
  virtual bool HaveProviderinCache(const std::string& idNumber);
  // Fetches the listed providers in one query; the number of records received.
  virtual std::int32_t RetrieveSTF(const TStringList& providerNumbers);
  virtual std::int32_t RetrieveSTF(const TRef<IZDL>& zdl);
  virtual bool Initialise();
  virtual void RefreshAllRecords();
  virtual void RefreshIfNeeded(std::int32_t refreshMinutes);
  virtual std::int32_t RetrieveSTFifAbsent(const TStringList& providerNumbers);
  // Appends one display name per record.
  virtual void STFList(TStringList& list);
  virtual bool UserOnline(const std::string& idNumber);
  virtual bool UserOnline(const TRef<ISTF>& stf);
  virtual TisOnline UserOnlineEx(const std::string& idNumber);
  // Always asks the server; null for an empty number or no record.
  virtual TRef<ISTF> RetrieveRefreshedSTF(const std::string& providerNumber,
                                          THL7MessageType hl7MessageType);
};

// The cached HL7 look-up tables (code=description lines per table).
class IHL7TableLookup : public virtual IInterface {
 public:
  // The description of `code` in table `tableName`, `code` itself when the table has none, ""
  // for an empty code.
  virtual std::string LookupDescription(const std::string& tableName, const std::string& code) = 0;
  // True with `description` set when the table describes `code`, or when `code` is empty.
  virtual bool TryLookupDescription(const std::string& tableName, const std::string& code,
                                    std::string& description) = 0;
};

// The services above as the running framework's HL7 registrar serves them. Each raises Exception
// "Nothing to implement <service> with" when the registrar does not serve its interface, and
// EFrameworkShutdown outside the framework's life.
TRef<IHL7RegistrarServices> HL7RegistrarServices();
TRef<ISTFCache> HL7STFCache();
TRef<IHL7TableLookup> HL7TableLookup();

}  // namespace halyard
