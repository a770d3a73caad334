// The captured order form mapper: the recognised fields of an order form read by their names into
// an editing model (patient, ordering provider, copy-to doctors, requests) and assembled into one
// HL7 v2.4 ORM^O01 order message.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "capture/UFormFieldProcessTypes.h"
#include "core/DateUtils.h"
#include "core/Guid.h"
#include "core/ebInterface.h"

namespace halyard {

class IHL7CE;
class IHL7HD;
class IHL7XAD;
class IHL7XADList;
class IHL7XCN;
class IHL7XCNList;
class IHL7XPN;
class IHL7XTN;
class THL7ComboBase;
class THL7EditingModelBase;
class TOBXItemList;
class TRequestList;
class TStream;

inline constexpr const char* kFieldsDictNotAssigned = "FieldsDict not assigned";
inline constexpr const char* kNoPatientIdentity = "Captured order not sent: no patient identity";

// The patient's choice about uploading reports to the national health record, as ticked.
enum class TPEHRConsentIndicationStatus { unstated, withdrawn, notWithdrawn };

// May replace a placeholder ordering provider number.
using TPatchProviderNoProc = std::function<void(std::string& providerNo)>;
// Upper-cased, trimmed test text to a coded term.
using TOrderedTestsTermMap = std::map<std::string, TRef<IHL7CE>>;

// Reads the fields of one captured order form and builds its order message. One thread at a
// time; the field dictionary must not change while an operation runs.
class TMetafileOrderFormORMMapper {
 public:
  TMetafileOrderFormORMMapper();
  ~TMetafileOrderFormORMMapper();
  TMetafileOrderFormORMMapper(const TMetafileOrderFormORMMapper&) = delete;
  TMetafileOrderFormORMMapper& operator=(const TMetafileOrderFormORMMapper&) = delete;

  // ---- life cycle and assembly
  // Empties the model, the combo, the request list and the message; a new form GUID.
  void Clear();
  // Rebuilds the model and the request list from the form.
  void UpdateModel();
  // Builds the order into HL7Combo and OrderMessage; true when at least one request was written.
  // `pdf` (null or empty: no "ED" observation) is read from its start. Raises what the model,
  // the container or the observation writer raise ("Unhandled OBX-3 Datatype: %s").
  bool FieldsAndModelToHL7(const std::string& nonce, TStream* pdf, TOBXItemList& obxList);
  // The model's PID names somebody: a family name or an identifier (PID-3, where the Medicare
  // number goes too); a date of birth alone names nobody.
  bool HasPatientIdentity();

  // ---- field readers
  // Raises the assertion "FieldsDict not assigned" without a dictionary.
  bool TryGetField(const std::string& fieldName, std::string& value, bool justAscii) const;
  bool TryGetYesNoField(const std::string& fieldName, bool& value) const;
  bool YesNoField(const std::string& fieldName) const;
  // "3 Jan 2021": day, short English month name (any case), year; runs of blanks allowed.
  static bool TryParseDayMonthNameYear(const std::string& text, TDateTime& date);
  // The lines of a field's text (CR LF, CR or LF end a line).
  static std::vector<std::string> TextLines(const std::string& text);
  // "dd/mm/yyyy" day first whatever the locale, with "/", "-", "." or blank between the parts.
  static bool TryParseDayMonthYear(const std::string& text, TDateTime& date);

  // Patient.
  void BuildPID();
  std::string HL7Sex() const;
  std::string GetFamilyName() const;
  std::string GetGivenNames() const;
  std::string GetGivenName() const;
  std::string GetMiddleNames() const;
  std::string GetNamePrefix() const;
  std::string GetHL7PatientDateOfBirth() const;
  std::string GetHL7MedicareNo() const;
  std::string GetHL7DVANo() const;
  std::string GetPatientReference() const;
  std::string GetPatientAddressStreet() const;
  std::string GetPatientAddressOtherDesignation() const;
  std::string GetPatientAddressCity() const;
  std::string GetPatientAddressState() const;
  std::string GetPatientAddressPostcode() const;
  std::string GetPatientAddressCountry() const;
  std::string GetPatientHomePhone() const;
  std::string GetPatientHomeMobile() const;
  std::string GetPatientWorkPhone() const;
  std::string GetPatientWorkMobile() const;
  static TRef<IHL7XAD> GetXADFromPatientAddress(const std::string& patientAddress);
  void ReadPatientNames();
  void ReadPatientAddress();
  // Completes a number whose any-text holds it as written (Australian area split for "AUS").
  void FillXTNParts(const TRef<IHL7XTN>& xtn) const;

  // Ordering provider and copy-to doctors.
  TRef<IHL7XCN> GetOrderingProviderXCN();
  TRef<IHL7XAD> GetOrderingProviderAddress() const;
  TRef<IHL7XTN> GetOrderingProviderPhone() const;
  TRef<IHL7XTN> GetOrderingProviderPhone2() const;
  TRef<IHL7XTN> GetOrderingProviderFax() const;
  TRef<IHL7XCNList> CopiesToField(TRef<IHL7XADList>& xadList) const;
  void DoPatchOrderingProviderNo(std::string& providerNo) const;

  // Requests and the order.
  std::string PlacerGroupNumberField() const;
  TRef<IHL7HD> PlacerHD_Field() const;
  std::string BarcodeField() const;
  std::string OrderdateField() const;
  std::string ClinicalNotes() const;
  std::string RequestToProviderName() const;
  bool FUrgent() const { return YesNoField("Urgent"); }
  bool FUrgentPhone() const { return YesNoField("Urgent Phone YN-"); }
  bool FUrgentFax() const { return YesNoField("Urgent Fax YN-"); }
  std::string FUrgentPhoneNumber() const;
  std::string FUrgentFaxNumber() const;
  TDateTime FUrgentByTimeTime() const;
  bool FUrgentByTime() const { return FUrgentByTimeTime() != 0; }
  void ModelBeforeSave();
  std::string GetCountry() const;
  std::string GetVIPStatus() const;
  TPEHRConsentIndicationStatus PCEHRWithdrawConsent() const;

  // Indicators read from the form; none of them reaches the message.
  bool cbCautionChecked() const { return false; }
  bool cbCervicalSmearChecked() const { return false; }
  bool IsFasting() const;
  bool cbFastingChecked() const { return IsFasting(); }
  bool cbHormTherapyChecked() const { return YesNoField("Hormone Therapy YN-"); }
  bool cbPregnantChecked() const { return YesNoField("Patient Pregnant YN-"); }
  bool cbRadioTherapyChecked() const { return YesNoField("Cervical Screening - Radiotherapy YN-"); }
  bool FCervicalSmearAbnormalBleeding() const {
    return YesNoField("Cervical Screening - Abnormal Bleeding  YN-");
  }
  bool FCervicalSmeariucd() const { return YesNoField("Cervical Screening - IUCD YN-"); }
  bool FCervicalSmearPostNatal() const { return YesNoField("Cervical Screening - Post Natal YN-"); }
  bool FCervicalSmearPostMonopausal() const { return false; }
  std::string FCervicalSmearCytologyAppearance() const { return {}; }
  std::string FCervicalSmearCytologySite() const { return {}; }

  // ---- properties
  const std::string& DefaultCountryHL7Code() const { return FDefaultCountryHL7Code; }
  void SetDefaultCountryHL7Code(const std::string& value) { FDefaultCountryHL7Code = value; }
  const TFieldDictionary* FieldsDict() const { return FFieldsDict; }
  void SetFieldsDict(const TFieldDictionary* value) { FFieldsDict = value; }
  std::string FinancialClassHL7Code() const { return {}; }
  THL7ComboBase& HL7Combo() { return *FHL7Combo; }
  // A combo other than the current one is used from now on, not owned; the mapper's own goes.
  void SetHL7Combo(THL7ComboBase& combo);
  THL7EditingModelBase& HL7Model() { return *FHL7Model; }
  const TOrderedTestsTermMap* OrderedTestsTermMap() const { return FOrderedTestsTermMap; }
  void SetOrderedTestsTermMap(const TOrderedTestsTermMap* value) { FOrderedTestsTermMap = value; }
  const std::string& OrderMessage() const { return FOrderMessage; }
  void SetOrderMessage(const std::string& value) { FOrderMessage = value; }
  std::string PCEHRExists() const { return {}; }
  std::string PriorityString() const { return {}; }
  TRequestList& Selected() { return *FSelected; }
  const TPatchProviderNoProc& PatchOrderingProviderNo() const { return FPatchOrderingProviderNo; }
  void SetPatchOrderingProviderNo(TPatchProviderNoProc value) {
    FPatchOrderingProviderNo = std::move(value);
  }
  bool PermitDefaultProviderNo() const { return FPermitDefaultProviderNo; }
  void SetPermitDefaultProviderNo(bool value) { FPermitDefaultProviderNo = value; }
  const TGUID& FormGUID() const { return FGUID; }

  // Seams for tests: the form GUIDs and the current time ("yyyymmddhhnn" and zone) fall back to
  // these; null restores the system's.
  void SetGUIDSource(std::function<TGUID()> source) { FGUIDSource = std::move(source); }
  void SetNowSource(std::function<std::string()> source) { FNowSource = std::move(source); }

 private:
  TGUID MakeGUID() const;
  void MapCode(const TRef<IHL7CE>& ce) const;
  void SetOrderingProviderFields();
  void AddRequests(const std::string& placerGroup, const std::string& orderDate);
  void AppendFormObservations(TStream* pdf, TOBXItemList& obxList, int& setID, int& subID,
                              const TRef<IHL7XADList>& copyAddresses);

  std::string FDefaultCountryHL7Code;
  const TFieldDictionary* FFieldsDict = nullptr;
  TGUID FGUID;
  std::unique_ptr<THL7EditingModelBase> FHL7Model;
  std::unique_ptr<THL7ComboBase> FOwnCombo;
  THL7ComboBase* FHL7Combo = nullptr;
  bool FLoading = false;
  const TOrderedTestsTermMap* FOrderedTestsTermMap = nullptr;
  std::string FOrderMessage;
  TPatchProviderNoProc FPatchOrderingProviderNo;
  TRef<IHL7XAD> FPatientXAD;
  TRef<IHL7XPN> FPatientXPN;
  TRef<IHL7XPN> FPatientAlias;
  bool FPermitDefaultProviderNo = false;
  TRef<TRequestList> FSelected;
  std::string FTestsOriginal;
  std::function<TGUID()> FGUIDSource;
  std::function<std::string()> FNowSource;
};

// What the print target server needs to map one captured form.
struct TCapturedOrderInput {
  const TFieldDictionary* Fields = nullptr;
  // Sorted and pruned while the order is written.
  TOBXItemList* OBXItems = nullptr;
  // The PDF of the captured page; null for none.
  TStream* PDF = nullptr;
  std::string Nonce;
  std::string DefaultCountryHL7Code;
  TPatchProviderNoProc PatchOrderingProviderNo;
};

struct TCapturedOrder {
  std::string OrderMessage;
  // ORC-4 as sent: the barcode's number, the form GUID's text or a new order identifier.
  std::string PlacerGroupNumber;
  // The MSH-27 "BARCODE" text.
  std::string Barcode;
};

// Maps one captured form. False, with "Captured order not sent: no patient identity" logged, for
// a form that names no patient (no family name, no date of birth, no identifier): such an order
// must not be sent. Mapper failures propagate.
bool MapMetafileFormFieldToORM(const TCapturedOrderInput& input, TCapturedOrder& order);

}  // namespace halyard
