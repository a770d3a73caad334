// OID roots, the code-system map, local hash codes and the unit map.
#include "vmr/VmrCodeMaps.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "core/SysUtils.h"
#include "core/ebLogIntf.h"

namespace halyard {

using vmr_maps::kCodeSystemRowCount;
using vmr_maps::kCodeSystemRows;
using vmr_maps::kUnitRowCount;
using vmr_maps::kUnitRows;

namespace {

bool BeginsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

std::uint64_t ReadUnsigned(const std::string& text, int base) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
  if (text.empty() || ec != std::errc() || ptr != end)
    throw EConvertError("'" + text + "' is not a valid " + (base == 16 ? "hexadecimal" : "decimal") +
                        " 64-bit number");
  return value;
}

struct TFound {
  const vmr_maps::TCodeSystemRow* row = nullptr;
  std::string rest;  // the OID's text after the row's OID and its dot, for a suffix row
};

TFound FindByOID(const std::string& oid) {
  const std::string key = Trim(oid);
  for (std::size_t i = 0; i < kCodeSystemRowCount; ++i) {
    const auto& row = kCodeSystemRows[i];
    if (key == row.oid) return {&row, {}};
    // A suffix follows the row's OID after a dot: 2.16.840.1.113883.123 is not an HL7 table.
    if (row.canReasonOID && OIDHasRoot(oid, row.oid)) return {&row, OIDWithoutRoot(oid, row.oid)};
  }
  return {};
}

// The maps' indexes over the generated rows, each made once on first use (a function's static:
// its first use on two threads makes it once). A key held by several rows keeps its first row,
// as a walk in row order finds it; the keys point into the rows' constant texts.
using TNameIndex = std::unordered_map<std::string_view, const vmr_maps::TCodeSystemRow*>;
using TUnitIndex = std::unordered_map<std::string_view, const char*>;

const TNameIndex& NameIndex() {
  static const TNameIndex index = [] {
    TNameIndex made(2 * kCodeSystemRowCount);
    for (std::size_t i = 0; i < kCodeSystemRowCount; ++i)
      made.emplace(kCodeSystemRows[i].name, &kCodeSystemRows[i]);
    return made;
  }();
  return index;
}

const TUnitIndex& UnitIndex() {
  static const TUnitIndex index = [] {
    TUnitIndex made(2 * kUnitRowCount);
    for (std::size_t i = 0; i < kUnitRowCount; ++i)
      made.emplace(kUnitRows[i].hl7, kUnitRows[i].ucum);
    return made;
  }();
  return index;
}

// The first row of exactly that (already trimmed) name; null when no row has it.
const vmr_maps::TCodeSystemRow* FindByName(std::string_view key) {
  const TNameIndex& index = NameIndex();
  const auto found = index.find(key);
  return found == index.end() ? nullptr : found->second;
}

}  // namespace

bool OIDHasRoot(const std::string& oid, const std::string& root) {
  const std::string prefix = root + ".";
  return oid.size() >= prefix.size() && oid.compare(0, prefix.size(), prefix) == 0;
}

std::string OIDWithoutRoot(const std::string& oid, const std::string& root) {
  HALYARD_ASSERT(OIDHasRoot(oid, root), "OID is not of OIDRoot");
  return oid.substr(root.size() + 1);
}

bool IsLocalHashCode(const std::string& code) { return code.size() == 20 && BeginsWith(code, "99A-"); }

std::string LocalHashCodeToOID(const std::string& code) {
  HALYARD_ASSERT(IsLocalHashCode(code), "Local Hash code must be 20 hex chars eg. 99A-B759ABA87FEFC4A1");
  return std::string(kLocalHashCodeRoot) + "." + std::to_string(ReadUnsigned(code.substr(4), 16));
}

bool IsLocalHashCodeOID(const std::string& oid) { return OIDHasRoot(oid, kLocalHashCodeRoot); }

std::string OIDToLocalHashCode(const std::string& oid) {
  if (!IsLocalHashCodeOID(oid)) AssertionFailed(("Invalid Local Hash code: " + oid).c_str(), __FILE__, __LINE__);
  const std::uint64_t value = ReadUnsigned(OIDWithoutRoot(oid, kLocalHashCodeRoot), 10);
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llX", static_cast<unsigned long long>(value));
  return std::string("99A-") + digits;
}

std::string CodingSystemNameToOID(const std::string& name, bool quiet) {
  if (IsLocalHashCode(name)) return LocalHashCodeToOID(name);
  const std::string key = Trim(name);
  // A row of exactly that name wins over a suffix reading of an earlier row, so HL7v2CX is the
  // map's own HL7v2CX row and not HL7 table 2.
  if (const auto* row = FindByName(key)) return row->oid;
  for (std::size_t i = 0; i < kCodeSystemRowCount; ++i) {
    const auto& row = kCodeSystemRows[i];
    if (!row.canReasonOID || !BeginsWith(name, row.name)) continue;
    const std::string rest = name.substr(std::char_traits<char>::length(row.name));
    std::string digits;
    for (std::size_t k = 0; k < rest.size(); ++k) {
      const char c = rest[k];
      if ((c >= '0' && c <= '9') || (k == 0 && c == '-')) digits += c;
    }
    const std::size_t nonZero = digits.find_first_not_of('0');
    digits = nonZero == std::string::npos ? std::string() : digits.substr(nonZero);
    if (!digits.empty()) return std::string(row.oid) + "." + digits;
  }
  if (quiet) return {};
  throw ECodeSystemUnknown("CodingSystemName unknown : %s", {name});
}

std::string CodeSystemOIDToCodingSystemName(const std::string& oid) {
  if (oid.empty()) return {};
  if (IsLocalHashCodeOID(oid)) return OIDToLocalHashCode(oid);
  const TFound found = FindByOID(oid);
  if (!found.row) {
    QDLogger().SendFmtMsg("CodeSystemOID unknown : %s", {oid});
    return {};
  }
  std::string name = found.row->name;
  if (found.rest.empty()) return name;
  if (name == "HL7") {
    std::string rest = found.rest;
    if (rest.size() < 4) rest.insert(0, 4 - rest.size(), '0');
    return name + rest;
  }
  return name + "." + found.rest;
}

std::string CodeSystemOIDToDisplay(const std::string& oid) {
  if (oid.empty()) return {};
  if (IsLocalHashCodeOID(oid)) return OIDToLocalHashCode(oid);
  const TFound found = FindByOID(oid);
  if (!found.row) throw ECodeSystemUnknown("CodeSystemOID unknown : %s", {oid});
  if (found.rest.empty()) return found.row->display;
  return std::string(found.row->display) + "." + found.rest;
}

std::string CodingSystemNameToDisplay(const std::string& name) {
  if (name.empty()) return {};
  const auto* row = FindByName(Trim(name));
  return row ? row->display : name;
}

bool FindUCUMUnit(const std::string& code, std::string& ucum) {
  const TUnitIndex& index = UnitIndex();
  const auto found = index.find(std::string_view(code));
  if (found == index.end()) return false;
  ucum = found->second;
  return true;
}

std::string UnitToUCUM(const std::string& code) {
  std::string ucum;
  return FindUCUMUnit(code, ucum) ? ucum : code;
}

}  // namespace halyard
