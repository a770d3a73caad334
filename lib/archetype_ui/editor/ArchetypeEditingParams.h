// The inputs a caller hands to the archetyped-result editor: the archetypes, the patient model,
// the data to preload or edit, the segments of the message being edited, lab numbers, providers,
// the report name, and the message container that receives the result.
#pragma once

#include <memory>
#include <string>

#include "core/StringList.h"
#include "core/ebInterface.h"

namespace halyard {

class IArchetypeCollection;
class IArchetypedMessageReader;
class IHL7CE;
class IHL7XCN;
class IHL7XCNList;
class IOBR;
class IOCLCollection;
class IPV1;
class IPV2;
class ISinglePatient;
class THL7ComboBase;

class IArchetypeEditingParams : public virtual IInterface {
 public:
  virtual THL7ComboBase* GetACombo() = 0;
  virtual TRef<IArchetypeCollection> GetArchetypes() = 0;
  virtual std::string GetBaseLabNumber() = 0;
  virtual TRef<IHL7XCNList> GetCopyDoctors() = 0;
  virtual std::string GetDiagnosticServiceSectionID() = 0;
  virtual std::string GetEffectiveDateTS() = 0;
  virtual TRef<IOCLCollection> GetExistingData() = 0;
  virtual TRef<IArchetypedMessageReader> GetExistingHL7Data() = 0;
  virtual TStringList* GetIncludedArchetypes() = 0;
  virtual std::string GetLabNumber() = 0;
  virtual TRef<ISinglePatient> GetModel() = 0;
  virtual TRef<IHL7XCN> GetOrderingProvider() = 0;
  virtual TRef<IOBR> GetOriginalOBR() = 0;
  virtual TRef<IPV1> GetOriginalPV1() = 0;
  virtual TRef<IPV2> GetOriginalPV2() = 0;
  virtual TRef<IHL7XCN> GetPrincipleResultInterpreter() = 0;
  virtual TRef<IHL7CE> GetReportName() = 0;
  virtual std::string GetResultStatus() = 0;
  virtual bool GetShowPIDEditor() = 0;
  // The params' own container, when they still hold it, is freed; `value` is referenced, not
  // owned.
  virtual void SetACombo(THL7ComboBase* value) = 0;
  virtual void SetArchetypes(const TRef<IArchetypeCollection>& value) = 0;
  virtual void SetBaseLabNumber(const std::string& value) = 0;
  virtual void SetCopyDoctors(const TRef<IHL7XCNList>& value) = 0;
  virtual void SetDiagnosticServiceSectionID(const std::string& value) = 0;
  virtual void SetEffectiveDateTS(const std::string& value) = 0;
  virtual void SetExistingData(const TRef<IOCLCollection>& value) = 0;
  virtual void SetExistingHL7Data(const TRef<IArchetypedMessageReader>& value) = 0;
  // Replaces the list reference (not owned); the params' own list is still freed with them.
  virtual void SetIncludedArchetypes(TStringList* value) = 0;
  virtual void SetLabNumber(const std::string& value) = 0;
  virtual void SetModel(const TRef<ISinglePatient>& value) = 0;
  virtual void SetOrderingProvider(const TRef<IHL7XCN>& value) = 0;
  virtual void SetOriginalOBR(const TRef<IOBR>& value) = 0;
  virtual void SetOriginalPV1(const TRef<IPV1>& value) = 0;
  virtual void SetOriginalPV2(const TRef<IPV2>& value) = 0;
  virtual void SetPrincipleResultInterpreter(const TRef<IHL7XCN>& value) = 0;
  virtual void SetReportName(const TRef<IHL7CE>& value) = 0;
  virtual void SetResultStatus(const std::string& value) = 0;
  virtual void SetShowPIDEditor(bool value) = 0;
};

// Made with the configured report title ("COMSERVER" / "REPORTNAME"), an empty list of included
// archetypes, an empty OCL sequence of existing data, a container of its own and the PID editor
// shown.
class TArchetypedEditingParams : public TebInterfacedObject, public virtual IArchetypeEditingParams {
 public:
  TArchetypedEditingParams();
  ~TArchetypedEditingParams() override;

  THL7ComboBase* GetACombo() override { return FACombo; }
  TRef<IArchetypeCollection> GetArchetypes() override;
  std::string GetBaseLabNumber() override { return FBaseLabNumber; }
  TRef<IHL7XCNList> GetCopyDoctors() override;
  std::string GetDiagnosticServiceSectionID() override { return FDiagnosticServiceSectionID; }
  std::string GetEffectiveDateTS() override { return FEffectiveDateTS; }
  TRef<IOCLCollection> GetExistingData() override;
  TRef<IArchetypedMessageReader> GetExistingHL7Data() override;
  TStringList* GetIncludedArchetypes() override { return FIncludedArchetypes; }
  std::string GetLabNumber() override { return FLabNumber; }
  TRef<ISinglePatient> GetModel() override;
  TRef<IHL7XCN> GetOrderingProvider() override;
  TRef<IOBR> GetOriginalOBR() override;
  TRef<IPV1> GetOriginalPV1() override;
  TRef<IPV2> GetOriginalPV2() override;
  TRef<IHL7XCN> GetPrincipleResultInterpreter() override;
  TRef<IHL7CE> GetReportName() override;
  std::string GetResultStatus() override { return FResultStatus; }
  bool GetShowPIDEditor() override { return FShowPIDEditor; }
  void SetACombo(THL7ComboBase* value) override;
  void SetArchetypes(const TRef<IArchetypeCollection>& value) override;
  void SetBaseLabNumber(const std::string& value) override { FBaseLabNumber = value; }
  void SetCopyDoctors(const TRef<IHL7XCNList>& value) override;
  void SetDiagnosticServiceSectionID(const std::string& value) override {
    FDiagnosticServiceSectionID = value;
  }
  void SetEffectiveDateTS(const std::string& value) override { FEffectiveDateTS = value; }
  void SetExistingData(const TRef<IOCLCollection>& value) override;
  void SetExistingHL7Data(const TRef<IArchetypedMessageReader>& value) override;
  void SetIncludedArchetypes(TStringList* value) override { FIncludedArchetypes = value; }
  void SetLabNumber(const std::string& value) override { FLabNumber = value; }
  void SetModel(const TRef<ISinglePatient>& value) override;
  void SetOrderingProvider(const TRef<IHL7XCN>& value) override;
  void SetOriginalOBR(const TRef<IOBR>& value) override;
  void SetOriginalPV1(const TRef<IPV1>& value) override;
  void SetOriginalPV2(const TRef<IPV2>& value) override;
  void SetPrincipleResultInterpreter(const TRef<IHL7XCN>& value) override;
  void SetReportName(const TRef<IHL7CE>& value) override;
  void SetResultStatus(const std::string& value) override { FResultStatus = value; }
  void SetShowPIDEditor(bool value) override { FShowPIDEditor = value; }

  bool ComboOwned() const { return static_cast<bool>(FOwnCombo); }

 private:
  THL7ComboBase* FACombo = nullptr;
  // Set while the params hold their own container (FACombo then points at it).
  std::unique_ptr<THL7ComboBase> FOwnCombo;
  TRef<IArchetypeCollection> FArchetypes;
  std::string FBaseLabNumber;
  TRef<IHL7XCNList> FCopyDoctors;
  std::string FDiagnosticServiceSectionID;
  std::string FEffectiveDateTS;
  TRef<IOCLCollection> FExistingData;
  TRef<IArchetypedMessageReader> FExistingHL7Data;
  TStringList* FIncludedArchetypes = nullptr;
  std::unique_ptr<TStringList> FOwnIncludedArchetypes;
  std::string FLabNumber;
  TRef<ISinglePatient> FModel;
  TRef<IHL7XCN> FOrderingProvider;
  TRef<IOBR> FOriginalOBR;
  TRef<IPV1> FOriginalPV1;
  TRef<IPV2> FOriginalPV2;
  TRef<IHL7XCN> FPrincipleResultInterpreter;
  TRef<IHL7CE> FReportName;
  std::string FResultStatus;
  bool FShowPIDEditor = true;
};

// The name the result editor's callers know the parameters by.
using THL7EditedMessageParams = TArchetypedEditingParams;

}  // namespace halyard
