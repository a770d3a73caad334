// Atomic observations read from an order form: one value with its OBX type, identifier and
// sub-ID, and the list of them kept in sub-ID order.
#pragma once

#include <string>
#include <vector>

namespace halyard {

class TOBXItem {
 public:
  TOBXItem() = default;
  TOBXItem(std::string aOBX2, std::string aOBX3, std::string aOBX4, std::string aOBX5,
           bool prunable)
      : OBX2(std::move(aOBX2)),
        OBX3(std::move(aOBX3)),
        OBX4(std::move(aOBX4)),
        OBX5(std::move(aOBX5)),
        Prunable(prunable) {}

  // Equal value type, identifier, sub-ID and value as exact texts; Prunable is not compared.
  bool SameAs(const TOBXItem& item) const;

  // Value type ("CE", "CWE", "CNE", "RP", "ST", "FT", "DT", "TM").
  std::string OBX2;
  // Identifier as HL7-encoded CE text.
  std::string OBX3;
  // Dotted decimal sub-ID.
  std::string OBX4;
  // Value as text (HL7-encoded for coded and RP types).
  std::string OBX5;
  // May be dropped when it heads nothing.
  bool Prunable = false;
};

class TOBXItemList {
 public:
  void Add(TOBXItem item) { FItems.push_back(std::move(item)); }
  void Clear() { FItems.clear(); }
  std::size_t Count() const { return FItems.size(); }
  bool Empty() const { return FItems.empty(); }
  TOBXItem& operator[](std::size_t index) { return FItems[index]; }
  const TOBXItem& operator[](std::size_t index) const { return FItems[index]; }
  void Delete(std::size_t index) { FItems.erase(FItems.begin() + static_cast<long>(index)); }
  std::vector<TOBXItem>& Items() { return FItems; }
  const std::vector<TOBXItem>& Items() const { return FItems; }

  // Sub-ID order; a sub-ID that is not dotted numbers raises EConvertError and leaves the list
  // as it was.
  void Sort();

 private:
  std::vector<TOBXItem> FItems;
};

}  // namespace halyard
