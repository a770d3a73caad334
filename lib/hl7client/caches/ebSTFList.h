// An ordered list of staff records (STF segments) with an index that finds a record by its
// primary key, its Quandrel identifier or its provider number, and converts between the last two.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/StrCase.h"
#include "core/ebInterfaceBase.h"
#include "hl7/HL7EnumsGen.h"
#include "hl7/model/HL7SegmentViews.h"

namespace halyard {

// The key form of an identifier: trimmed, upper case, "0000000Y" for no number, a valid
// provider number padded with "0" to eight characters.
std::string NormalisedSTFKey(const std::string& idNumber);

// The records are the objects added (not copies); a key two records share finds the first.
class TSTFList : public TebInterfacedObject, public virtual ISTFList {
 public:
  TSTFList() = default;

  TRef<ISTF> GetSTF(std::int32_t index) override;
  // Appends and indexes the record, then drops the invalid identifiers of its STF-2.
  std::int32_t Add(const TRef<ISTF>& stf) override;
  std::int32_t Count() override { return static_cast<std::int32_t>(FItems.size()); }
  void Delete(std::int32_t index) override;
  // The position of the record that carries `idNumber` (normalised first), or -1.
  std::int32_t Indexof(const std::string& idNumber) override;
  bool STFByID(const std::string& idNumber, TRef<ISTF>& stf);
  std::string QDToProviderNumber(const std::string& qdNumber) override;
  std::string ProviderNumberToQD(const std::string& providerNumber) override;
  // Copies `value` into the record at `index`, which keeps the keys it was added under.
  void SetSTF(std::int32_t index, const TRef<ISTF>& value) override;

 private:
  struct TKeyLess {
    bool operator()(const std::string& a, const std::string& b) const {
      return CompareText(a, b) < 0;
    }
  };
  void CheckIndex(std::int32_t index) const;
  void IndexKey(const std::string& key, std::int32_t position);
  // The identifier of `kind` of the record that `idNumber` finds, as the record holds it.
  std::string ConvertTo(const std::string& idNumber, TCXType kind);

  std::map<std::string, std::int32_t, TKeyLess> FIDList;
  std::vector<TRef<ISTF>> FItems;
};

}  // namespace halyard
