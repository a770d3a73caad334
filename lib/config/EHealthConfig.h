// Settings of the national e-health services: the healthcare identifier service, uploads to and
// viewing of the national health record, and electronic prescribing.
#pragma once

#include <string>

#include "config/ElectronicPrescribingConfigGen.h"
#include "config/HIServiceConfigGen.h"
#include "config/MyHealthRecordConfigGen.h"
#include "config/PCEHRServiceConfigGen.h"

namespace halyard {

class TStringList;

class IHIServiceConfig : public virtual IHIServiceConfigGen {};

class THIServiceConfig : public THIServiceConfigGen, public virtual IHIServiceConfig {
 public:
  using THIServiceConfigGen::THIServiceConfigGen;

  // The common name of the stored certificate subject (the stored text when it holds no "CN=");
  // written unchanged.
  std::string GetHIClientCertificate() override;
  void SetHIClientCertificate(const std::string& value) override;
};

class IPCEHRServiceConfig : public virtual IPCEHRServiceConfigGen {};

class TPCEHRServiceConfig : public TPCEHRServiceConfigGen, public virtual IPCEHRServiceConfig {
 public:
  using TPCEHRServiceConfigGen::TPCEHRServiceConfigGen;
};

// The codes of the document types filtered when no filter is stored, in the order of the
// national health record's document-type table.
inline constexpr const char* kDefaultMHRFilters[] = {
    "60591-5",   "57133-1",   "51852-2",   "18842-5",   "34133-9",
    "56445-0",   "100.16671", "100.16659", "100.17042", "100.16789",
    "100.16685", "100.16696", "100.16764", "100.16765", "100.16975"};
// The views displayed when none is stored.
inline constexpr const char* kDefaultMHRViews[] = {"Pathology Report", "Diagnostic Imaging"};

// The two lists are stored in one key each as delimited text ("," between items, an item with a
// blank, comma, quote or control character quoted); the getters replace the list's items.
class IMyHealthRecordConfig : public virtual IMyHealthRecordConfigGen {
 public:
  // The stored codes; the default codes when that gives no item.
  virtual void GetDefaultFilters(TStringList& list) = 0;
  // The stored views; the two default views only while the key is missing.
  virtual void GetDisplayedViews(TStringList& list) = 0;
  virtual void SetDefaultFilters(const TStringList& list) = 0;
  virtual void SetDisplayedViews(const TStringList& list) = 0;
};

class TMyHealthRecordConfig : public TMyHealthRecordConfigGen,
                              public virtual IMyHealthRecordConfig {
 public:
  using TMyHealthRecordConfigGen::TMyHealthRecordConfigGen;

  void GetDefaultFilters(TStringList& list) override;
  void GetDisplayedViews(TStringList& list) override;
  void SetDefaultFilters(const TStringList& list) override;
  void SetDisplayedViews(const TStringList& list) override;
};

class IElectronicPrescribing : public virtual IElectronicPrescribingGen {};

class TElectronicPrescribingConfig : public TElectronicPrescribingConfigGen,
                                     public virtual IElectronicPrescribing {
 public:
  using TElectronicPrescribingConfigGen::TElectronicPrescribingConfigGen;
};

}  // namespace halyard
