// The order-hub consent archetype "CEN-OrderHubConsent.v1": the consent group every order of a
// pathology or radiology order message carries, a read view over one instance of it, the writer
// that makes sure every order has the group and sets one order's values, and whether a stored
// order withdrew its upload.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "archetype/ArchetypeOBXGroups.h"
#include "archetype/ArchetypedMessageReader.h"
#include "archetype/ebArchetypeIntfBase.h"
#include "core/StringList.h"
#include "core/ebInterface.h"
// The view hands its item OBX out by value.
#include "hl7/IOBXGen.h"

namespace halyard {

class IMESSAGE_ORM;
class THL7ComboBase;
class THL7Translator;

inline constexpr const char* kOrderHubConsentArchetype = "CEN-OrderHubConsent.v1";
inline constexpr const char* kOrderHubConsentDescription = "Order Hub Consent";

inline constexpr const char* kConsentNotWithdrawnCode = "728321000168105";
inline constexpr const char* kConsentNotWithdrawnText = "Patient consent not withdrawn";
inline constexpr const char* kConsentWithdrawnCode = "728311000168103";
inline constexpr const char* kConsentWithdrawnText = "Patient consent withdrawn";
inline constexpr const char* kEmailConsentGivenCode = "705025004";
inline constexpr const char* kEmailConsentGivenText = "Consent given for communication by email";
inline constexpr const char* kSMSConsentGivenCode = "699237001";
inline constexpr const char* kSMSConsentGivenText =
    "Consent given for communication by short message service text messaging";
inline constexpr const char* kConsentCodingSystem = "SCT";

inline constexpr const char* kOrderMessageHoldsNoOrder = "Order message holds no order";
inline constexpr const char* kOrderHubConsentItemMissing =
    "Order hub consent item %s of instance %d is missing";

// ArchetypeId "CEN-OrderHubConsent.v1", Description "Order Hub Consent".
const TArchetypeDefinition& OrderHubConsentDefinition();
// The five items: upload consent, e-mail consent status, e-mail address, SMS consent status,
// mobile number (sub-IDs "1" to "5"; items 2 and 4 share code and text).
std::span<const TArchetypeItemDefinition> ConsentItems();

// ---------------------------------------------------------------------------------------------
// The read view

class IArchOrderHubConsent : public virtual IInterface {
 public:
  virtual std::string GetRootSubID() = 0;
  virtual void SetRootSubID(const std::string& value) = 0;
  virtual const TStringList& GetParentIndexes() = 0;
  // The item OBX of the selected instance, each null when the message lacks it.
  virtual TRef<IOBX> GetPatientConsentToUploadHealthCareDocument() = 0;
  virtual TRef<IOBX> GetEmailConsentStatus() = 0;
  virtual std::int32_t GetInstanceIndex() = 0;
  virtual TRef<IOBX> GetPatientEmailAddress() = 0;
  virtual TRef<IOBX> GetSMSConsentStatus() = 0;
  virtual TRef<IOBX> GetPatientMobileTelephoneNumber() = 0;
  virtual void SetInstanceIndex(std::int32_t value) = 0;
};

// One consent instance of a message, instance 0 unless set otherwise.
class TArchOrderHubConsent : public TebArchetypeIntfBase, public virtual IArchOrderHubConsent {
 public:
  using TebArchetypeIntfBase::TebArchetypeIntfBase;
  // An empty `archetypeID` is "CEN-OrderHubConsent.v1". `parentIndexes` (may be null) is copied;
  // `myIndex` other than -1 adds its 1-based text to the parent indexes. The view counts its own
  // references and keeps `container` (may be null) alive while it lives.
  static TRef<TArchOrderHubConsent> CreateForCENObject(
      TRef<IInterface> container, TRef<IArchetypedMessageReader> reader,
      const TStringList* parentIndexes, std::int32_t myIndex, const std::string& archetypeID);

  std::string GetRootSubID() override { return RootSubID(); }
  void SetRootSubID(const std::string& value) override;
  const TStringList& GetParentIndexes() override { return ParentIndexes(); }
  TRef<IOBX> GetPatientConsentToUploadHealthCareDocument() override { return Item("1"); }
  TRef<IOBX> GetEmailConsentStatus() override { return Item("2"); }
  std::int32_t GetInstanceIndex() override { return FInstanceIndex; }
  TRef<IOBX> GetPatientEmailAddress() override { return Item("3"); }
  TRef<IOBX> GetSMSConsentStatus() override { return Item("4"); }
  TRef<IOBX> GetPatientMobileTelephoneNumber() override { return Item("5"); }
  void SetInstanceIndex(std::int32_t value) override { FInstanceIndex = value; }

  // The OBX of the node the reader finds at `path` of instance `instanceIndex`; false and null
  // when there is no node or it is structural.
  bool FindOBX(const std::string& path, std::int32_t instanceIndex, TRef<IOBX>& obx) const {
    return TebArchetypeIntfBase::FindOBX(path, obx, instanceIndex);
  }
  // OBX-5 repetition 0 as a simple value, not word-wrapped; "" when it is not one.
  static std::string GetSimpleTypeValue(const TRef<IOBX>& obx);
  static void SetSimpleTypeValue(const TRef<IOBX>& obx, const std::string& value);

 private:
  TRef<IOBX> Item(const std::string& subID);
  std::int32_t FInstanceIndex = 0;
  TRef<IInterface> FHeldContainer;
};

// Every order of the combo's message given a complete consent group, then the view of its
// first consent instance; null when the message holds none (no order).
TRef<IArchOrderHubConsent> GetOrderHubConsentArchetype(THL7ComboBase& combo);

// True when the order message has no consent group, when the first group lacks its upload item,
// or when that item holds "728311000168103" (consent withdrawn).
bool IsOrderHubConsentWithdrawn(const TRef<IMESSAGE_ORM>& message);

// ---------------------------------------------------------------------------------------------
// The writer

class IOrderHubConsentArchetypeWriter : public virtual IInterface {
 public:
  virtual std::string GetEMailAddress() = 0;
  virtual bool GetEmailConsent() = 0;
  virtual std::string GetMobileNumber() = 0;
  virtual bool GetSMSConsent() = 0;
  virtual bool GetUploadConsent() = 0;
  virtual void SetEMailAddress(const std::string& value) = 0;
  virtual void SetEmailConsent(bool value) = 0;
  virtual void SetMobileNumber(const std::string& value) = 0;
  virtual void SetSMSConsent(bool value) = 0;
  virtual void SetUploadConsent(bool value) = 0;
};

// The consent values of one order of a message. Values are written into the message the combo
// holds. Reading or writing an item the instance lacks (an instance index past the orders)
// raises EQDException kOrderHubConsentItemMissing.
class TOrderHubConsentArchetypeWriter : public TebInterfacedObject,
                                        public virtual IOrderHubConsentArchetypeWriter {
 public:
  // Completes the consent groups of every order, then works on instance `instanceIndex`.
  // Raises EQDException kOrderMessageHoldsNoOrder (the message unchanged) when it has no order.
  TOrderHubConsentArchetypeWriter(THL7ComboBase& combo, std::int32_t instanceIndex);
  // Instance 0 of a message text loaded into a container of its own, freed once made: values
  // are read from the text; values set reach no message a caller can fetch.
  explicit TOrderHubConsentArchetypeWriter(const std::string& hl7Message);

  std::string GetEMailAddress() override;
  bool GetEmailConsent() override;
  std::string GetMobileNumber() override;
  bool GetSMSConsent() override;
  bool GetUploadConsent() override;
  void SetEMailAddress(const std::string& value) override;
  void SetEmailConsent(bool value) override;
  void SetMobileNumber(const std::string& value) override;
  void SetSMSConsent(bool value) override;
  void SetUploadConsent(bool value) override;

 private:
  void Open(THL7ComboBase& combo, std::int32_t instanceIndex);
  TRef<IOBX> Required(const TRef<IOBX>& item, const char* subID);

  TRef<IArchOrderHubConsent> FOrderHubConsent;
};

// Installs the archetype writer behind the order-entry consent seam (SetOrderHubConsent):
// writes go through TOrderHubConsentArchetypeWriter, reloads ask IsOrderHubConsentWithdrawn.
void InstallOrderHubConsentArchetype();

}  // namespace halyard
