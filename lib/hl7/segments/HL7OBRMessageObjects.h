// The observation request segment (OBR): the generated fields with the entries of OBR-20, the
// PKI processing flag of OBR-50 and the order details kept in OBR-39 and OBR-12.
#pragma once

#include <memory>
#include <string>

#include "core/StringList.h"
#include "hl7/THL7OBRGen.h"

namespace halyard {

class TOBROrders;

// OBR-20 read as "name=value" entries: either the whole field as a comma list (the compliant
// form) or one entry per component, the name in sub-component 1 and the value in 2.
class THL7OBR20QLD : public THL7MessageBase, public virtual IHL7OBR20QLD {
 public:
  explicit THL7OBR20QLD(THL7MessageBase* segment);

  // Reads the entries again; the list stays the object's own.
  const TStringList& Values();
  TStringList GetValues() override { return Values(); }
  void SetValues(const TStringList& value) override;
  // Replaces the first entry of that name (compared without case) or appends one; an empty value
  // removes every entry of that name instead.
  void AddEntry(const std::string& name, const std::string& value) override;
  // True (the start value) writes the entries as one comma list and rewrites a field read in
  // component form that way, switching the message's rewritable mode on.
  bool GetStandardsCompliant() override { return FStandardsCompliant; }
  void SetStandardsCompliant(bool value) override;

  // The entries joined with ","; writing splits at "," and trims blanks from each entry.
  std::string CommaList();
  void SetCommaList(const std::string& value);

 private:
  void ReadEntries();
  void WriteEntries();

  TStringList FEntries;
  bool FStandardsCompliant = true;
};

// OBR: the generated fields, OBR-20 through its entries, OBR-50 as a flag stored "-1"/"0", and
// the order details (made on first use, counted through the segment).
class THL7OBR : public THL7OBRGen {
 public:
  explicit THL7OBR(const TRef<IHL7Message>& message);
  ~THL7OBR() override;

  std::string GetFiller_Field_1() override;
  void SetFiller_Field_1(const std::string& value) override;
  TRef<IHL7OBR20QLD> GetHL7QLDData() override;
  THL7OBR20QLD& QLDData() { return *FHL7QLDData; }
  // "True"/"False" in any case or a number other than 0 read true; anything else false.
  bool GetPKIProcessed() override;
  void SetPKIProcessed(bool value) override;
  TRef<IOBROrders> GetOBR_Orders() override;

 private:
  std::unique_ptr<THL7OBR20QLD> FHL7QLDData;
  std::unique_ptr<TOBROrders> FOrders;
};

}  // namespace halyard
