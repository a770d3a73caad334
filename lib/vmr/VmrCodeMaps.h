// OID roots, the code-system map between HL7 v2 coding-system names and OIDs, local hash codes
// and the HL7 v2 to UCUM unit map. Free functions; the map rows are constant data generated from
// tables/code_systems.tsv and tables/ucum_units.tsv, and the exact-name and unit look-ups go
// through indexes made once from those rows (the first row of a key wins).
#pragma once

#include <cstddef>
#include <string>

#include "vmr/VmrExceptions.h"

namespace halyard {

// Whether `oid` begins with `root` followed by "." (exact, case-sensitive).
bool OIDHasRoot(const std::string& oid, const std::string& root);
// Everything after `root` and its dot; EAssertionFailed "OID is not of OIDRoot" outside the root.
std::string OIDWithoutRoot(const std::string& oid, const std::string& root);

inline constexpr const char* kLocalHashCodeRoot = "2.16.840.1.113883.2.3.3.10.16.4";

// "99A-" followed by 16 characters.
bool IsLocalHashCode(const std::string& code);
// The local root, ".", the 64-bit value of the 16 hexadecimal digits in decimal. Text that is not
// a local hash code fails the assertion "Local Hash code must be 20 hex chars eg.
// 99A-B759ABA87FEFC4A1"; digits that are not hexadecimal raise EConvertError.
std::string LocalHashCodeToOID(const std::string& code);
bool IsLocalHashCodeOID(const std::string& oid);
// The OID's number under the local root as "99A-" and 16 upper-case hexadecimal digits; fails the
// assertion "Invalid Local Hash code: <oid>" outside the root; a number that is not a 64-bit
// decimal raises EConvertError.
std::string OIDToLocalHashCode(const std::string& oid);

// The OID of a coding-system name (names compare trimmed). Unknown: empty when `quiet`, else
// ECodeSystemUnknown "CodingSystemName unknown : <name>".
std::string CodingSystemNameToOID(const std::string& name, bool quiet);
// The coding-system name of an OID; empty (and a diagnostic message) when unknown.
std::string CodeSystemOIDToCodingSystemName(const std::string& oid);
// The display of an OID; ECodeSystemUnknown "CodeSystemOID unknown : <oid>" when unknown.
std::string CodeSystemOIDToDisplay(const std::string& oid);
// The display of the first row of that exact name, else the name itself.
std::string CodingSystemNameToDisplay(const std::string& name);

// The UCUM code of an HL7 v2 unit code (exact, case-sensitive).
bool FindUCUMUnit(const std::string& code, std::string& ucum);
// The UCUM code when the table has one, else `code` unchanged.
std::string UnitToUCUM(const std::string& code);

namespace vmr_maps {
struct TCodeSystemRow {
  const char* oid;
  const char* name;
  const char* display;
  bool canReasonOID;  // the name and the OID may carry a numeric suffix
};
struct TUnitRow {
  const char* hl7;
  const char* ucum;
};
extern const TCodeSystemRow kCodeSystemRows[];
extern const std::size_t kCodeSystemRowCount;
extern const TUnitRow kUnitRows[];
extern const std::size_t kUnitRowCount;
}  // namespace vmr_maps

}  // namespace halyard
