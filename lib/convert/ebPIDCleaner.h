// The clean-up of a patient's demographic repeats: repeated addresses of PID-11, repeated,
// contained and empty numbers of PID-13 and PID-14, and a name type for the first name. Each
// comparison is written to a test record of light XML nodes, which the cleaners read back to
// decide what to delete.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"
#include "hl7/HL7DataTypesGen.h"
#include "util/ebStreetTypes.h"

namespace halyard {

class IPID;
class TXMLNode;

// The test record's names and texts, read by callers that show it.
inline constexpr const char* kCleanRootName = "CLEAN";
inline constexpr const char* kCleanPatientName = "PATIENT";
inline constexpr const char* kCleanResultName = "RESULT";
inline constexpr const char* kCleanAddressTests = "ADDRESS_TESTS";
inline constexpr const char* kCleanAddressName = "ADDRESS";
inline constexpr const char* kCleanHomePhoneTests = "HOME_PHONE_TESTS";
inline constexpr const char* kCleanWorkPhoneTests = "WORK_PHONE_TESTS";
inline constexpr const char* kCleanPhoneName = "PHONE";
inline constexpr const char* kCleanNoAddresses = "No Addresses in list";
inline constexpr const char* kCleanNoPhones = "No Phones in list";

class ICleanPID : public virtual IInterface {
 public:
  // `aXMLNode` receives the test record; null: a "CLEAN" node made and dropped for the call.
  virtual void CleanPID(const TRef<IPID>& aPID, TXMLNode* aXMLNode) = 0;
  // Deletes nothing, but gives the first name its type and writes the test record.
  virtual bool CleanRequired(const TRef<IPID>& aPID, TXMLNode* aXMLNode) = 0;
};

class ICleanAddressPID : public virtual IInterface {
 public:
  // `aXMLNode` must be a node.
  virtual void CleanPID(const TRef<IPID>& aPID, TXMLNode* aXMLNode) = 0;
  virtual bool CleanRequired(const TRef<IPID>& aPID, TXMLNode* aXMLNode) = 0;
  // True when a repeat was found and removed.
  virtual bool CleanXADlist(const TRef<IHL7XADList>& aXADList) = 0;
};

class ICleanPhonePID : public virtual IInterface {
 public:
  // `aXMLNode` must be a node.
  virtual void CleanPID(const TRef<IPID>& aPID, TXMLNode* aXMLNode) = 0;
  virtual bool CleanRequired(const TRef<IPID>& aPID, TXMLNode* aXMLNode) = 0;
  // True for every list with an entry, whether or not anything changed.
  virtual bool CleanXTNList(const TRef<IHL7XTNList>& aList) = 0;
};

// Runs the address and the phone cleaner, each made fresh for the call.
class TPIDCleaner : public TebInterfacedObject, public virtual ICleanPID {
 public:
  void CleanPID(const TRef<IPID>& aPID, TXMLNode* aXMLNode) override;
  bool CleanRequired(const TRef<IPID>& aPID, TXMLNode* aXMLNode) override;
};

// Finds addresses that repeat an earlier one (phonetic keys at five levels of completeness, then
// the clone and merge rules, each with a vote) and deletes the later of two whose vote is over
// 50, after filling the blank components of the kept one from it; the addresses that stay are
// tidied.
class TCleanAddressPID : public TebInterfacedObject, public virtual ICleanAddressPID {
 public:
  void CleanPID(const TRef<IPID>& aPID, TXMLNode* aXMLNode) override;
  bool CleanRequired(const TRef<IPID>& aPID, TXMLNode* aXMLNode) override;
  bool CleanXADlist(const TRef<IHL7XADList>& aXADList) override;

  // The phonetic keys of the letters and digits of both texts agree.
  static bool CompareStrings(std::string_view aStr1, std::string_view aStr2);
  // Lower-cased, every word capitalised, words joined by single blanks.
  static std::string FormatString(std::string_view aStr);
  // The phonetic key of level 0 (street, city, state, postcode, country) to 4 (street).
  std::string AddressKey(const TRef<IHL7XAD>& address, int level) const;

 private:
  std::string StripUnitPrefix(std::string_view text) const;
  std::string NormaliseStreetType(std::string_view text) const;
  bool CompareAddresses(const TRef<IHL7XAD>& current, const TRef<IHL7XAD>& earlier,
                        std::string& indicator);
  void EvaluateAddresses(const TRef<IHL7XADList>& list, TXMLNode& tests);
  void RemoveDuplicateAddresses(const TRef<IHL7XADList>& list, TXMLNode& tests);
  void RemoveUntilUnique(const TRef<IHL7XADList>& list, TXMLNode& firstTests, TXMLNode* record);
  // The tests node of an evaluated list; null for an empty one (reported in the record).
  TXMLNode* EvaluateList(TXMLNode* aXMLNode, const TRef<IHL7XADList>& list);

  bool FCleanNeeded = false;
  std::int32_t FRemoveVote = 0;
  TStreetList FStreetList;
};

// Finds numbers that repeat, contain or are contained in an earlier one (digit keys of the last
// ten digits; e-mail entries by display text), deletes them and the blank and empty entries,
// and rewrites the numbers that stay in one form.
class TCleanPhonePID : public TebInterfacedObject, public virtual ICleanPhonePID {
 public:
  void CleanPID(const TRef<IPID>& aPID, TXMLNode* aXMLNode) override;
  bool CleanRequired(const TRef<IPID>& aPID, TXMLNode* aXMLNode) override;
  bool CleanXTNList(const TRef<IHL7XTNList>& aList) override;

  // Deletes, from the last entry to the first, every entry whose full number's digits and whose
  // key are both `aStr`.
  static void DeleteContainedPhone(const TRef<IHL7XTNList>& xList, std::string_view aStr);
  // The last ten characters; a ten-character text not beginning with "0" loses its first two.
  static std::string LengthCheck(std::string_view aStr);
  static std::string PhoneKey(const TRef<IHL7XTN>& number);

 private:
  bool ComparePhones(const TRef<IHL7XTN>& current, const TRef<IHL7XTN>& earlier);
  void EvaluatePhones(const TRef<IHL7XTNList>& list, TXMLNode& tests);
  void RemoveDuplicatePhones(const TRef<IHL7XTNList>& list, TXMLNode& tests);
  void ReformatPhones(const TRef<IHL7XTNList>& list);
  void CleanList(const TRef<IHL7XTNList>& list, TXMLNode& tests, TXMLNode* record);

  bool FCleanNeeded = false;
  std::string FMatchString;
  std::int32_t FRemoveVote = 0;
  std::string FIndicator;
};

TRef<ICleanPID> CreatePIDCleaner();
TRef<ICleanAddressPID> CreateAddressCleaner();
TRef<ICleanPhonePID> CreatePhoneCleaner();

}  // namespace halyard
