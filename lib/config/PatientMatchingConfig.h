// Patients and clinical content: matching of incoming patient identification, the demographics
// connector, telephone dialling, archetypes, imported free-form settings and the local SNOMED CT
// tables.
#pragma once

#include <string>

#include "config/ArchetypeConfigGen.h"
#include "config/DemographicsConnectorConfigGen.h"
#include "config/DialPhoneConfigGen.h"
#include "config/PIDConfigGen.h"
#include "config/SnomedLiteGen.h"

namespace halyard {

class IPIDConfig : public virtual IPIDConfigGen {};
class TPIDConfig : public TPIDConfigGen, public virtual IPIDConfig {
 public:
  using TPIDConfigGen::TPIDConfigGen;
  // Kept as "NONE", "LOW" or "HIGH", compared with case; any other text reads as the low one.
  TSearchValStrategy GetSearchValidationStrategy() override;
  void SetSearchValidationStrategy(TSearchValStrategy value) override;
};

class IDemographicsConnectorConfig : public virtual IDemographicsConnectorConfigGen {};
class TDemographicsConnectorConfig : public TDemographicsConnectorConfigGen,
                                     public virtual IDemographicsConnectorConfig {
 public:
  using TDemographicsConnectorConfigGen::TDemographicsConnectorConfigGen;
};

class IDialPhoneConfig : public virtual IDialPhoneConfigGen {};
class TDialPhoneConfig : public TDialPhoneConfigGen, public virtual IDialPhoneConfig {
 public:
  using TDialPhoneConfigGen::TDialPhoneConfigGen;
};

class IArchetypeConfig : public virtual IArchetypeConfigGen {};
class TArchetypeConfig : public TArchetypeConfigGen, public virtual IArchetypeConfig {
 public:
  using TArchetypeConfigGen::TArchetypeConfigGen;
};

// Imported settings under names chosen by the callers, in "EPIT_IMPORTED_SETTINGS" of the global
// store; every value reads back as the text the store keeps for it.
class IePITConfig : public virtual IInterface {
 public:
  virtual std::string ReadConfigParam(const std::string& key) = 0;
  virtual void SetConfigString(const std::string& key, const std::string& value) = 0;
  virtual void SetConfigBool(const std::string& key, bool value) = 0;
  virtual void SetConfigDate(const std::string& key, TDateTime value) = 0;
  virtual void SetConfigFloat(const std::string& key, double value) = 0;
};

class TePITConfig : public TConfigObjectBase, public virtual IePITConfig {
 public:
  using TConfigObjectBase::TConfigObjectBase;
  std::string ReadConfigParam(const std::string& key) override;
  void SetConfigString(const std::string& key, const std::string& value) override;
  void SetConfigBool(const std::string& key, bool value) override;
  void SetConfigDate(const std::string& key, TDateTime value) override;
  void SetConfigFloat(const std::string& key, double value) override;
};

class ISnomedConfig : public virtual ISnomedConfigGen {};
class TSnomedLite : public TSnomedLiteGen, public virtual ISnomedConfig {
 public:
  using TSnomedLiteGen::TSnomedLiteGen;

 protected:
  // The framework's base directory + "SMLOCAL/", worked out on every read.
  std::string DefaultTablePath() override;
};

}  // namespace halyard
