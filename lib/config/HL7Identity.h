// The installation's own HL7 identity: its assigning authority and facility, each kept as three
// keys of "MASTER IDENTIFIERS", and its other assigning facilities.
#pragma once

#include "config/HL7IdentityGen.h"

namespace halyard {

inline constexpr const char* kIdentitySection = "MASTER IDENTIFIERS";
inline constexpr const char* kAssigningAuthorityPrefix = "AA";
inline constexpr const char* kAssigningFacilityPrefix = "AF";

class IHL7Identity : public virtual IHL7IdentityGen {
 public:
  // A new HD filled by the read rule: unchanged (empty) unless <prefix>_NAMESPACEID exists.
  virtual TRef<IHL7HD> GetMyAssigningAuthority() = 0;
  virtual TRef<IHL7HD> GetMyAssigningFacility() = 0;
  // Fill the caller's HD by the read rule; without <prefix>_NAMESPACEID it is left untouched.
  virtual void ReadMyAssigningAuthority(const TRef<IHL7HD>& hd) = 0;
  virtual void ReadMyAssigningFacility(const TRef<IHL7HD>& hd) = 0;
  // Write the three keys, then flush the global store.
  virtual void SetMyAssigningAuthority(const TRef<IHL7HD>& value) = 0;
  virtual void SetMyAssigningFacility(const TRef<IHL7HD>& value) = 0;
};

class THL7Identity : public THL7IdentityGen, public virtual IHL7Identity {
 public:
  using THL7IdentityGen::THL7IdentityGen;

  TRef<IHL7HD> GetMyAssigningAuthority() override;
  TRef<IHL7HD> GetMyAssigningFacility() override;
  void ReadMyAssigningAuthority(const TRef<IHL7HD>& hd) override;
  void ReadMyAssigningFacility(const TRef<IHL7HD>& hd) override;
  void SetMyAssigningAuthority(const TRef<IHL7HD>& value) override;
  void SetMyAssigningFacility(const TRef<IHL7HD>& value) override;
  // Writes <hdType>_NAMESPACEID, _UNIVERSALID and _UNIVERSALID_TYPE, then flushes.
  void SaveHDtoStorage(const TRef<IHL7HD>& hd, const std::string& hdType);

 private:
  void ReadHD(const std::string& prefix, const TRef<IHL7HD>& hd);
};

}  // namespace halyard
