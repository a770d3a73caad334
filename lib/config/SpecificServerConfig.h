// The specialised servers the client talks to and the cancer-registry settings.
#pragma once

#include "config/SpecificServerConfigGen.h"

namespace halyard {

class IHL7XCN;
class IHL7XCNList;

// The record of three strings HDFromRecord turns into an HD.
struct THDRecord {
  const char* NameSpaceID;
  const char* UniversalID;
  const char* UniversalIDType;
};

// The master-files server when none is set.
inline constexpr THDRecord kDefaultMasterServer = {
    "Master Repository Service", "F7DCADA8-AB2F-4058-BC5A-9A13ECDB594F", "GUID"};

class ISpecificServerConfig : public virtual ISpecificServerConfigGen {
 public:
  // A new HD parsed from Master (empty components when the text holds none); when Master is
  // empty, the default master server.
  virtual TRef<IHL7HD> GetMasterServerHD() = 0;
  // A new list decoded from the stored text; written as the text of a copy of the list.
  virtual TRef<IHL7XCNList> GetCancerRegistryXCNs() = 0;
  virtual void SetCancerRegistryXCNs(const TRef<IHL7XCNList>& value) = 0;
};

class TSpecificServerConfig : public TSpecificServerConfigGen,
                              public virtual ISpecificServerConfig {
 public:
  using TSpecificServerConfigGen::TSpecificServerConfigGen;
  TRef<IHL7XCNList> GetCancerRegistryXCNs() override;
  void SetCancerRegistryXCNs(const TRef<IHL7XCNList>& value) override;
  TRef<IHL7HD> GetMasterServerHD() override;
};

}  // namespace halyard
