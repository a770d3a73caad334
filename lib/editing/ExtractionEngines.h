// Free-text extraction: engines that read the text of a letter or report and find the patient's
// name, date of birth and the sender's reference (TPIDExtractGeneric), the provider numbers of the
// doctors it names (TXCNExtract) and the patient's postal addresses (TXADExtract). Each writes
// into a scratch segment of its own; the caller copies what it wants. Australian conventions:
// dates day first, addresses end in a state and a four-digit postcode.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/StringList.h"
#include "core/ebInterface.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"

namespace halyard {

class THL7ComboBase;

inline constexpr const char* kInvalidMonthText = "Invalid Month";
inline constexpr const char* kInvalidDayOfMonth = "Invalid day of month";
inline constexpr const char* kInvalidMonthNumber = "Invalid month";

// The year two-digit years of birth are read against; the system's by default. Null restores it.
using TExtractionYearClock = std::function<int()>;
void SetExtractionYearClock(TExtractionYearClock clock);
// A two-digit year in the current century, or the one before when that would be in the future;
// any other length as written.
std::string ExpandTwoDigitYear(const std::string& year);

class IPIDExtractEngine : public virtual IInterface {
 public:
  virtual TRef<IPID> GetPID() = 0;
  // Raises "Invalid Month", "Invalid day of month" or "Invalid month" for an impossible date of
  // birth; what was found until then stays in the PID.
  virtual void Execute(const std::string& reportText) = 0;
};

class IXCNExtractEngine : public virtual IInterface {
 public:
  virtual TRef<IHL7XCN> GetXCN(std::int32_t index) = 0;
  virtual void Execute(const std::string& reportText) = 0;
  // Built at the first read and kept.
  virtual TStringList& GetIDNumber_List() = 0;
  virtual TStringList& GetIgnoredProvderList() = 0;
  virtual std::int32_t GetXCN_Count() = 0;
  virtual TRef<IHL7XCNList> GetXCN_List() = 0;
};

class IXADExtractEngine : public virtual IInterface {
 public:
  virtual TRef<IHL7XAD> GetXAD(std::int32_t index) = 0;
  virtual void Execute(const std::string& reportText) = 0;
  virtual std::int32_t GetXAD_Count() = 0;
  virtual TRef<IHL7XADList> GetXAD_List() = 0;
};

// The scratch PID segment every patient engine writes into.
class TPIDExtractBase : public TebInterfacedObject, public virtual IPIDExtractEngine {
 public:
  explicit TPIDExtractBase(bool detectREPORTKeyword);
  ~TPIDExtractBase() override;
  TRef<IPID> GetPID() override { return FPID; }
  TRef<IPID> PID() { return FPID; }

 private:
  std::unique_ptr<THL7ComboBase> FScratch;
  TRef<IPID> FPID;
};

class TPIDExtractGeneric : public TPIDExtractBase {
 public:
  // `detectREPORTKeyword`: "REPORT" starts a name label too.
  explicit TPIDExtractGeneric(bool detectREPORTKeyword);

  void Execute(const std::string& reportText) override;
  // One labelled-name search after another over `text` until a name with a given and a family
  // name is stored in PID-5.
  bool ExtractPID(const std::string& text);
  // Splits one name text into a new person name; sets Alias.
  TRef<IHL7XPN> DoNames(const std::string& names);
  std::string SearchSection_PatientDetails(const std::string& reportText);
  std::string TruncateTerminators(const std::string& input);
  std::string RemovePrefix(const std::string& names, std::string& prefix);
  static bool IsMultiPartNamePrefix(const std::string& name);
  TRef<IHL7XPN> CreateBlankXPN();

  // The alias ("A") the last DoNames found in double quotes, or null.
  TRef<IHL7XPN> Alias() const { return FAlias; }
  bool AllowNumbersInNames() const { return FAllowNumbersInNames; }
  void SetAllowNumbersInNames(bool value) { FAllowNumbersInNames = value; }
  bool AllowBracketsInNames() const { return FAllowBracketsInNames; }
  void SetAllowBracketsInNames(bool value) { FAllowBracketsInNames = value; }
  bool MiddleNames() const { return FMiddleNames; }
  void SetMiddleNames(bool value) { FMiddleNames = value; }
  // One name word, after the two Allow properties.
  std::string NameRegEx() const;

 private:
  void ExtractDOB(const std::string& text);
  std::string FindDOBLine(const std::string& text);
  void ExtractReferenceNumber(const std::string& text);

  TRef<IHL7XPN> FAlias;
  bool FAllowNumbersInNames = false;
  bool FAllowBracketsInNames = false;
  bool FDetectReportKeyword = false;
  bool FMiddleNames = true;
};

class TXCNExtractBase : public TebInterfacedObject, public virtual IXCNExtractEngine {
 public:
  TXCNExtractBase();
  ~TXCNExtractBase() override;
  TRef<IHL7XCN> GetXCN(std::int32_t index) override;
  TStringList& GetIDNumber_List() override;
  TStringList& GetIgnoredProvderList() override { return FIgnoredProvderList; }
  std::int32_t GetXCN_Count() override;
  TRef<IHL7XCNList> GetXCN_List() override;

 protected:
  TRef<IPV1> PV1() { return FPV1; }

 private:
  std::unique_ptr<THL7ComboBase> FScratch;
  TRef<IPV1> FPV1;
  std::unique_ptr<TStringList> FIDNumber_List;
  TStringList FIgnoredProvderList;
};

class TXCNExtract : public TXCNExtractBase {
 public:
  // Every Medicare provider number or Quandrel provider identifier in the text, normalised, in
  // text order, into PV1-8; ignored ones (setting "IGNORED_PROV_IDs") go to the ignored list.
  void Execute(const std::string& reportText) override;
  bool ProviderIDIgnored(const std::string& providerID);
};

class TXADExtractBase : public TebInterfacedObject, public virtual IXADExtractEngine {
 public:
  TXADExtractBase();
  ~TXADExtractBase() override;
  TRef<IHL7XAD> GetXAD(std::int32_t index) override;
  std::int32_t GetXAD_Count() override;
  TRef<IHL7XADList> GetXAD_List() override;
  // The scratch segment: addresses in PID-11, the phones found with them in PID-13.
  TRef<IPID> PID() { return FPID; }

 protected:

 private:
  std::unique_ptr<THL7ComboBase> FScratch;
  TRef<IPID> FPID;
};

class TXADExtract : public TXADExtractBase {
 public:
  // Addresses in the five lines from each line holding "re:", into PID-11 (phones into PID-13).
  void Execute(const std::string& reportText) override;
};

// The state of an Australian postcode by its first digit; "UNKNOWN" otherwise.
std::string StateFromPostcode(const std::string& postcode);
// A provider identifier in its stored form: a Quandrel identifier expanded to 11 characters, a
// Medicare provider number padded to 8; anything else as it was.
std::string NormaliseProviderID(const std::string& text);

}  // namespace halyard
