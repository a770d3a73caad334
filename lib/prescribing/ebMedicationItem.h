// One prescribed medicine (`TQDMedicationItem`, used through `IQDMedicationItem`) and the list a
// prescription holds its items in (`TQDMedicationItemList`).
//
// An item holds its pack counted and its prescription weakly: the prescription's list clears the
// back pointer of every item when it goes, so prescription, list and items form no cycle. The
// state rules are virtual; the eight state classes override them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "collections/LockedInterfaceList.h"
#include "core/DateUtils.h"
#include "core/SysUtils.h"
#include "core/ebInterface.h"
#include "json/JSONValueIntf.h"
#include "medication/URxPack.h"
#include "prescribing/UMedicationUtils.h"
#include "prescribing/ebPrescriptionIntf.h"

namespace halyard {

// The empty date of an item's start and end.
inline constexpr TDateTime kEmptyItemDate = -30000;

class IQDMedicationItem;
using TItemNotifyEvent = std::function<void(IQDMedicationItem* sender)>;

// Plain stored properties: Get and Set of the same name.
#define HALYARD_QD_ITEM_PROPERTY(Type, Name) \
  virtual Type Get##Name() const = 0;        \
  virtual void Set##Name(const Type& value) = 0;

class IQDMedicationItem : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{E4076F65-F944-4C6D-80CA-36C21AC74CDF}";

  HALYARD_QD_ITEM_PROPERTY(bool, AllowBrandSubstitution)
  HALYARD_QD_ITEM_PROPERTY(std::string, AuthorityApprovalNumber)
  HALYARD_QD_ITEM_PROPERTY(std::string, AuthorisationReferenceNumber)
  HALYARD_QD_ITEM_PROPERTY(std::string, AuthorityFormNumber)
  HALYARD_QD_ITEM_PROPERTY(std::string, AuthorityIndication)
  HALYARD_QD_ITEM_PROPERTY(std::string, CTGAnnotation)
  HALYARD_QD_ITEM_PROPERTY(bool, UnusualOfficalDose)
  HALYARD_QD_ITEM_PROPERTY(bool, Restricted)
  HALYARD_QD_ITEM_PROPERTY(bool, ClosingTheGap)
  HALYARD_QD_ITEM_PROPERTY(bool, IsPastMedication)
  HALYARD_QD_ITEM_PROPERTY(bool, LongTermMedication)
  HALYARD_QD_ITEM_PROPERTY(std::string, PrescriberNumber)
  HALYARD_QD_ITEM_PROPERTY(bool, Regulation24)
  HALYARD_QD_ITEM_PROPERTY(std::string, Route)
  HALYARD_QD_ITEM_PROPERTY(std::string, StreamlinedAuthorityCode)
  HALYARD_QD_ITEM_PROPERTY(std::string, Indication)
  HALYARD_QD_ITEM_PROPERTY(TDateTime, EndDate)
  HALYARD_QD_ITEM_PROPERTY(std::string, DrugID)
  HALYARD_QD_ITEM_PROPERTY(std::int32_t, DrugSourceID)
  HALYARD_QD_ITEM_PROPERTY(TPrescribingItemState, ePrescriptionState)
  HALYARD_QD_ITEM_PROPERTY(bool, IsOutdatedMedication)
  HALYARD_QD_ITEM_PROPERTY(bool, LessThanOfficalQuantity)
  HALYARD_QD_ITEM_PROPERTY(bool, MoreThanOfficalQuantity)
  HALYARD_QD_ITEM_PROPERTY(bool, ReceivedAuthorityPreviously)
  HALYARD_QD_ITEM_PROPERTY(TItemNotifyEvent, OnAuthorityTypeChanged)
  HALYARD_QD_ITEM_PROPERTY(TItemNotifyEvent, OnPrescriptionTypeChanged)
  HALYARD_QD_ITEM_PROPERTY(TItemNotifyEvent, OnQuantityChanged)
  HALYARD_QD_ITEM_PROPERTY(TItemNotifyEvent, OnRepeatsChanged)
  HALYARD_QD_ITEM_PROPERTY(TItemNotifyEvent, OnRestrictionTypeChanged)
  HALYARD_QD_ITEM_PROPERTY(TItemNotifyEvent, OnStartDateChanged)

  // Stored with leading and trailing blanks and control characters removed.
  HALYARD_QD_ITEM_PROPERTY(std::string, Name)
  HALYARD_QD_ITEM_PROPERTY(std::string, Strength)
  HALYARD_QD_ITEM_PROPERTY(std::string, Form)
  HALYARD_QD_ITEM_PROPERTY(std::string, Instructions)
  HALYARD_QD_ITEM_PROPERTY(std::string, Frequency)
  HALYARD_QD_ITEM_PROPERTY(std::string, Interval)
  // Stored untrimmed; fires OnQuantityChanged when the text differs.
  HALYARD_QD_ITEM_PROPERTY(std::string, Quantity)
  // Fire their events when the value differs.
  HALYARD_QD_ITEM_PROPERTY(std::int32_t, Repeats)
  HALYARD_QD_ITEM_PROPERTY(TPrescriptionType, PrescriptionType)
  HALYARD_QD_ITEM_PROPERTY(TRestrictionType, RestrictionType)
  // Fire their events on every call.
  HALYARD_QD_ITEM_PROPERTY(TAuthorityType, AuthorityType)
  HALYARD_QD_ITEM_PROPERTY(TDateTime, StartDate)
  // No event.
  HALYARD_QD_ITEM_PROPERTY(std::int32_t, RepeatsInterval)

  virtual TRef<TRxPack> GetPack() const = 0;
  // A pack other than the item's own drops the sent name: the name is made from the new pack.
  virtual void SetPack(const TRef<TRxPack>& value) = 0;
  // The medicine's name as an order carried it (RXO-1's text), for an item read back from that
  // order: what it is printed under again, where the pack rebuilt from the order lacks what the
  // name was made of (its quantities). Empty for an item written here.
  virtual std::string GetSentName() const = 0;
  virtual void SetSentName(const std::string& value) = 0;
  // Not counted; null once the prescription is gone.
  virtual IQDPrescriptionData* GetPrescriptionData() const = 0;
  virtual void SetPrescriptionData(IQDPrescriptionData* value) = 0;

  // ---- Computed
  virtual bool GetIsCustomDrug() = 0;
  virtual bool GetIsSection100Drug() = 0;
  virtual bool GetAuthorityRequired() = 0;
  virtual bool GetAuthorityStreamlinedRequired() = 0;
  virtual bool GetIsValid() = 0;
  virtual std::string GetAsString() = 0;
  // A new object on every call (ebMedicationItemJSON): the item, what it needs of its
  // prescription and its pack.
  virtual TRef<IJSONObject> GetAsJSONObject() = 0;

  // ---- State rules
  virtual bool GetHandWrittenSectionRequired() = 0;
  virtual bool GetDisplayUnusualOfficalDose() = 0;
  virtual bool GetDisplayApproved() = 0;
  virtual bool GetDisplayLessThanOfficalQuantity() = 0;
  virtual bool GetDisplayMoreThanOfficalQuantity() = 0;
  virtual bool GetDisplaySpecifiedCondition() = 0;
  virtual bool GetDisplayNumbered() = 0;
  virtual bool GetIntervalRequired() = 0;
  virtual bool GetIncludeQuantityAsWords() = 0;
  virtual bool GetIncludeRepeatsAsWords() = 0;
  virtual void Validate(const TRef<IPrescriptionNotice>& APrescriptionNotice) = 0;

  // ---- Comparison, authority and copy
  virtual bool IsSame(const TRef<IQDMedicationItem>& sourceMedication) = 0;
  virtual bool IsSimilar(const TRef<IQDMedicationItem>& sourceMedication) = 0;
  virtual bool DiffersByAdministration(const TRef<IQDMedicationItem>& sourceMedication) = 0;
  virtual void UpdateAuthorityType(const TRef<TRxPack>& APack) = 0;
  virtual TRef<IQDMedicationItem> ShallowCopy() = 0;
};

#undef HALYARD_QD_ITEM_PROPERTY

#define HALYARD_QD_ITEM_FIELD(Type, Name, Default)                 \
 public:                                                           \
  Type Get##Name() const override { return F##Name; }              \
  void Set##Name(const Type& value) override { F##Name = value; }  \
                                                                   \
 private:                                                          \
  Type F##Name = Default;

#define HALYARD_QD_ITEM_TRIMMED(Name)                                     \
 public:                                                                  \
  std::string Get##Name() const override { return F##Name; }              \
  void Set##Name(const std::string& value) override { F##Name = Trim(value); } \
                                                                          \
 private:                                                                 \
  std::string F##Name;

class TQDMedicationItem : public TebInterfacedObject, public virtual IQDMedicationItem {
 public:
  TQDMedicationItem() = default;
  ~TQDMedicationItem() override;

  // A new base-class item read from its JSON form (ebMedicationItemJSON); not linked to a
  // prescription.
  static TRef<IQDMedicationItem> FromJSON(const TRef<IJSONObject>& AJSONObject);

  HALYARD_QD_ITEM_FIELD(bool, AllowBrandSubstitution, false)
  HALYARD_QD_ITEM_FIELD(std::string, AuthorityApprovalNumber, {})
  HALYARD_QD_ITEM_FIELD(std::string, AuthorisationReferenceNumber, {})
  HALYARD_QD_ITEM_FIELD(std::string, AuthorityFormNumber, {})
  HALYARD_QD_ITEM_FIELD(std::string, AuthorityIndication, {})
  HALYARD_QD_ITEM_FIELD(std::string, CTGAnnotation, {})
  HALYARD_QD_ITEM_FIELD(bool, UnusualOfficalDose, false)
  HALYARD_QD_ITEM_FIELD(bool, Restricted, false)
  HALYARD_QD_ITEM_FIELD(bool, ClosingTheGap, false)
  HALYARD_QD_ITEM_FIELD(bool, IsPastMedication, false)
  HALYARD_QD_ITEM_FIELD(bool, LongTermMedication, false)
  HALYARD_QD_ITEM_FIELD(std::string, PrescriberNumber, {})
  HALYARD_QD_ITEM_FIELD(bool, Regulation24, false)
  HALYARD_QD_ITEM_FIELD(std::string, Route, {})
  HALYARD_QD_ITEM_FIELD(std::string, StreamlinedAuthorityCode, {})
  HALYARD_QD_ITEM_FIELD(std::string, Indication, {})
  HALYARD_QD_ITEM_FIELD(TDateTime, EndDate, kEmptyItemDate)
  HALYARD_QD_ITEM_FIELD(std::string, DrugID, {})
  HALYARD_QD_ITEM_FIELD(std::int32_t, DrugSourceID, 0)
  HALYARD_QD_ITEM_FIELD(TPrescribingItemState, ePrescriptionState,
                        TPrescribingItemState::psUnknown)
  HALYARD_QD_ITEM_FIELD(bool, IsOutdatedMedication, false)
  HALYARD_QD_ITEM_FIELD(bool, LessThanOfficalQuantity, false)
  HALYARD_QD_ITEM_FIELD(bool, MoreThanOfficalQuantity, false)
  HALYARD_QD_ITEM_FIELD(bool, ReceivedAuthorityPreviously, false)
  HALYARD_QD_ITEM_FIELD(TItemNotifyEvent, OnAuthorityTypeChanged, {})
  HALYARD_QD_ITEM_FIELD(TItemNotifyEvent, OnPrescriptionTypeChanged, {})
  HALYARD_QD_ITEM_FIELD(TItemNotifyEvent, OnQuantityChanged, {})
  HALYARD_QD_ITEM_FIELD(TItemNotifyEvent, OnRepeatsChanged, {})
  HALYARD_QD_ITEM_FIELD(TItemNotifyEvent, OnRestrictionTypeChanged, {})
  HALYARD_QD_ITEM_FIELD(TItemNotifyEvent, OnStartDateChanged, {})

  HALYARD_QD_ITEM_TRIMMED(Name)
  HALYARD_QD_ITEM_TRIMMED(Strength)
  HALYARD_QD_ITEM_TRIMMED(Form)
  HALYARD_QD_ITEM_TRIMMED(Instructions)
  HALYARD_QD_ITEM_TRIMMED(Frequency)
  HALYARD_QD_ITEM_TRIMMED(Interval)

 public:
  std::string GetQuantity() const override { return FQuantity; }
  void SetQuantity(const std::string& value) override;
  std::int32_t GetRepeats() const override { return FRepeats; }
  void SetRepeats(const std::int32_t& value) override;
  TPrescriptionType GetPrescriptionType() const override { return FPrescriptionType; }
  void SetPrescriptionType(const TPrescriptionType& value) override;
  TRestrictionType GetRestrictionType() const override { return FRestrictionType; }
  void SetRestrictionType(const TRestrictionType& value) override;
  TAuthorityType GetAuthorityType() const override { return FAuthorityType; }
  void SetAuthorityType(const TAuthorityType& value) override;
  TDateTime GetStartDate() const override { return FStartDate; }
  void SetStartDate(const TDateTime& value) override;
  std::int32_t GetRepeatsInterval() const override { return FRepeatsInterval; }
  void SetRepeatsInterval(const std::int32_t& value) override { FRepeatsInterval = value; }

  TRef<TRxPack> GetPack() const override { return FPack; }
  void SetPack(const TRef<TRxPack>& value) override;
  std::string GetSentName() const override { return FSentName; }
  void SetSentName(const std::string& value) override { FSentName = value; }
  IQDPrescriptionData* GetPrescriptionData() const override { return FPrescriptionData; }
  void SetPrescriptionData(IQDPrescriptionData* value) override { FPrescriptionData = value; }

  bool GetIsCustomDrug() override;
  bool GetIsSection100Drug() override;
  bool GetAuthorityRequired() override;
  bool GetAuthorityStreamlinedRequired() override;
  bool GetIsValid() override;
  std::string GetAsString() override;
  TRef<IJSONObject> GetAsJSONObject() override;

  bool GetHandWrittenSectionRequired() override { return false; }
  bool GetDisplayUnusualOfficalDose() override { return true; }
  bool GetDisplayApproved() override { return false; }
  bool GetDisplayLessThanOfficalQuantity() override { return true; }
  bool GetDisplayMoreThanOfficalQuantity() override { return true; }
  bool GetDisplaySpecifiedCondition() override { return false; }
  bool GetDisplayNumbered() override { return false; }
  bool GetIntervalRequired() override { return false; }
  bool GetIncludeQuantityAsWords() override { return false; }
  bool GetIncludeRepeatsAsWords() override { return false; }
  void Validate(const TRef<IPrescriptionNotice>& APrescriptionNotice) override;

  bool IsSame(const TRef<IQDMedicationItem>& sourceMedication) override;
  bool IsSimilar(const TRef<IQDMedicationItem>& sourceMedication) override;
  bool DiffersByAdministration(const TRef<IQDMedicationItem>& sourceMedication) override;
  void UpdateAuthorityType(const TRef<TRxPack>& APack) override;
  TRef<IQDMedicationItem> ShallowCopy() override;

 protected:
  // The two items name the same drug: both custom with equal names, or both with packs of
  // equal keys (ASCII case ignored).
  bool SameDrug(const TRef<IQDMedicationItem>& sourceMedication);

 private:
  std::string FQuantity = "0";
  std::int32_t FRepeats = 0;
  TPrescriptionType FPrescriptionType = TPrescriptionType::ptPBS;
  TRestrictionType FRestrictionType = TRestrictionType::rtUnrestricted;
  TAuthorityType FAuthorityType = TAuthorityType::authAll;
  TDateTime FStartDate = kEmptyItemDate;
  std::int32_t FRepeatsInterval = 0;
  TRef<TRxPack> FPack;
  std::string FSentName;
  IQDPrescriptionData* FPrescriptionData = nullptr;
};

#undef HALYARD_QD_ITEM_FIELD
#undef HALYARD_QD_ITEM_TRIMMED

// The items of one prescription. Dropping the list clears every item's prescription.
class IQDMedicationItemList : public virtual IInterfaceList {
 public:
  static constexpr const char* kGuid = "{F83C444C-4992-4987-A1E1-5AEF5AC10704}";
  // Ascending by the generic name of each item's first ingredient (ordinal, case-sensitive,
  // stable); an item without a pack or ingredient keeps its place.
  virtual void GenericSort() = 0;
  // Null at or past the end and for an entry that is no item; a negative index raises EListError.
  virtual TRef<IQDMedicationItem> GetMedication(int index) = 0;
  // The first item whose name equals `name`, ASCII case ignored; null when none.
  virtual TRef<IQDMedicationItem> MedicationByName(const std::string& name) = 0;
};

class TQDMedicationItemList : public TLockedInterfaceList, public virtual IQDMedicationItemList {
 public:
  // A list that only gathers items of other lists (`clearsPrescriptions` false) leaves their
  // prescriptions alone when it goes.
  explicit TQDMedicationItemList(bool clearsPrescriptions = true)
      : FClearsPrescriptions(clearsPrescriptions) {}
  ~TQDMedicationItemList() override;

  void GenericSort() override;
  TRef<IQDMedicationItem> GetMedication(int index) override;
  TRef<IQDMedicationItem> MedicationByName(const std::string& name) override;

 private:
  bool FClearsPrescriptions;
};

}  // namespace halyard
