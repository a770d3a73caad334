// OID roots, the code-system map, local hash codes and the unit map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <thread>
#include <vector>

#include "core/SysUtils.h"
#include "ocl/units/ebGelloMeasure.h"
#include "vmr/VmrCodeMaps.h"

namespace halyard {
namespace {

TEST(OIDRoots, PrefixNeedsTheRootAndItsDot) {
  struct Case {
    const char* oid;
    const char* root;
    bool under;
    const char* rest;
  } cases[] = {
      {"2.25.1234", "2.25", true, "1234"},
      {"2.25", "2.25", false, ""},
      {"2.251.7", "2.25", false, ""},
      {"2.25.", "2.25", true, ""},
      {".5", "", true, "5"},
      {"2.25", "", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.oid) + " under '" + c.root + "'");
    EXPECT_EQ(OIDHasRoot(c.oid, c.root), c.under);
    if (c.under)
      EXPECT_EQ(OIDWithoutRoot(c.oid, c.root), c.rest);
    else
      EXPECT_THROW(OIDWithoutRoot(c.oid, c.root), EAssertionFailed);
  }
  try {
    OIDWithoutRoot("2.251.7", "2.25");
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(std::string(e.what()).find("OID is not of OIDRoot"), std::string::npos);
  }
}

TEST(CodeSystemMap, NamesToOIDsAndBack) {
  struct Case {
    const char* name;
    const char* oid;   // empty: unknown
    const char* back;  // the name the OID gives back
  } cases[] = {
      {"LN", "2.16.840.1.113883.6.1", "LN"},
      {"LOINC", "2.16.840.1.113883.6.1", "LN"},
      {" LOINC ", "2.16.840.1.113883.6.1", "LN"},
      {"loinc", "", ""},
      {"SNOMED CT", "2.16.840.1.113883.6.96", "SCT"},
      {"HL7", "2.16.840.1.113883.12", "HL7"},
      {"HL70000", "", ""},
      {"HL70136", "2.16.840.1.113883.12.136", "HL70136"},
      {"HL7v2CX", "2.16.840.1.113883.2.3.3.10.16.1.1.2", "HL7v2CX"},
      {"HL7v2XCN", "2.16.840.1.113883.2.3.3.10.16.1.1.3", "HL7v2XCN"},
      {"HL7PRIORITY", "2.16.840.1.113883.2.3.3.10.16.1.4.1", "HL7PRIORITY"},
      {"AUSNATA.17", "2.16.840.1.113883.2.3.3.10.16.8.17", "AUSNATA.17"},
      {"AUSNATA17", "2.16.840.1.113883.2.3.3.10.16.8.17", "AUSNATA.17"},
      {"", "2.16.840.1.113883.2.3.3.10.16.2", ""},
      {"99A-00000000000000FF", "2.16.840.1.113883.2.3.3.10.16.4.255", "99A-00000000000000FF"},
      {"99A-B759ABA87FEFC4A1", "2.16.840.1.113883.2.3.3.10.16.4.13211779722057335969",
       "99A-B759ABA87FEFC4A1"},
      {"99A-FFFFFFFFFFFFFFFF", "2.16.840.1.113883.2.3.3.10.16.4.18446744073709551615",
       "99A-FFFFFFFFFFFFFFFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.name + "'");
    EXPECT_EQ(CodingSystemNameToOID(c.name, true), c.oid);
    if (*c.oid) {
      EXPECT_EQ(CodingSystemNameToOID(c.name, false), c.oid);
      EXPECT_EQ(CodeSystemOIDToCodingSystemName(c.oid), c.back);
    } else {
      EXPECT_THROW(CodingSystemNameToOID(c.name, false), ECodeSystemUnknown);
    }
  }
  try {
    CodingSystemNameToOID("loinc", false);
    FAIL();
  } catch (const ECodeSystemUnknown& e) {
    EXPECT_STREQ(e.what(), "CodingSystemName unknown : loinc");
  }
}

TEST(CodeSystemMap, OIDsToNamesAndDisplays) {
  struct Case {
    const char* oid;
    const char* name;
    const char* display;
  } cases[] = {
      {"2.16.840.1.113883.12.5", "HL70005", "HL7 V2 TABLES.5"},
      {"2.16.840.1.113883.12.78", "HL70078", "HL7 V2 TABLES.78"},
      {"2.16.840.1.113883.12.12345", "HL712345", "HL7 V2 TABLES.12345"},
      {"2.16.840.1.113883.2.3.3.10.16.2", "", ""},
      {"2.16.840.1.113883.6.96", "SCT", "SNOMED-CT"},
      {"2.16.840.1.113883.2.3.3.10.16.8.2011", "AUSNATA.2011", "Australian Pathology Laboratory.2011"},
      {"2.16.840.1.113883.2.3.3.10.16.4.255", "99A-00000000000000FF", "99A-00000000000000FF"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.oid);
    EXPECT_EQ(CodeSystemOIDToCodingSystemName(c.oid), c.name);
    EXPECT_EQ(CodeSystemOIDToDisplay(c.oid), c.display);
  }
  // Unknown: no name, and the display raises. A number right after the HL7 root is not a table.
  for (const char* oid : {"1.2.3.4", "2.16.840.1.113883.123"}) {
    SCOPED_TRACE(oid);
    EXPECT_EQ(CodeSystemOIDToCodingSystemName(oid), "");
    EXPECT_THROW(CodeSystemOIDToDisplay(oid), ECodeSystemUnknown);
  }
  EXPECT_EQ(CodingSystemNameToDisplay("SCT"), "SNOMED-CT");
  EXPECT_EQ(CodingSystemNameToDisplay("HL70078"), "HL70078");  // exact names only
  EXPECT_EQ(CodingSystemNameToDisplay("MYLAB"), "MYLAB");
  EXPECT_EQ(CodingSystemNameToDisplay(""), "");
}

TEST(LocalHashCodes, BadInputRaises) {
  EXPECT_FALSE(IsLocalHashCode("99A-00FF"));
  EXPECT_FALSE(IsLocalHashCode("98A-00000000000000FF"));
  EXPECT_THROW(LocalHashCodeToOID("99A-00FF"), EAssertionFailed);
  EXPECT_THROW(LocalHashCodeToOID("99A-GGGGGGGGGGGGGGGG"), EConvertError);
  EXPECT_THROW(LocalHashCodeToOID("99A-+00000000000000F"), EConvertError);
  EXPECT_THROW(CodingSystemNameToOID("99A-XXXXXXXXXXXXXXXX", true), EConvertError);
  try {
    OIDToLocalHashCode("1.2.3");
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(std::string(e.what()).find("Invalid Local Hash code: 1.2.3"), std::string::npos);
  }
  // Beyond 64 bits, or not a number.
  EXPECT_THROW(OIDToLocalHashCode("2.16.840.1.113883.2.3.3.10.16.4.18446744073709551616"), EConvertError);
  EXPECT_THROW(OIDToLocalHashCode("2.16.840.1.113883.2.3.3.10.16.4.12a"), EConvertError);
}

TEST(UnitMap, HL7UnitsToUCUM) {
  struct Case {
    const char* code;
    const char* ucum;
  } cases[] = {
      {"mm(hg)", "mm[Hg]"}, {"mg/dL", "mg/dL"}, {"MG/DL", "MG/DL"}, {"sec", "s"},
      {"x10*9/L", "/nL"},   {"cig/d", "{cig}/d"}, {"Wb", "Wb"},   {" mm(hg)", " mm(hg)"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnitToUCUM(c.code), c.ucum) << c.code;
  // Rows whose UCUM code was misspelt or meant another unit, by UCUM's definitions: water is
  // H2O, pH is [pH] (pH is the picohenry), a count per field is per [HPF], a stroke index per beat
  // and per square metre, the inch the international one, Celsius Cel.
  const Case mended[] = {
      {"cm_h20", "cm[H2O]"},
      {"cm_h20.s/L", "cm[H2O].s/L"},
      {"cm_h20/(s.m)", "cm[H2O]/(s.m)"},
      {"mL/cm_h20", "mL/cm[H2O]"},
      {"(ph)", "[pH]"},
      {"/(hpf)", "/[HPF]"},
      {"mL/((hb).m2)", "mL/({hb}.m2)"},
      {"g.m/((hb).m2)", "g.m/({hb}.m2)"},
      {"g(tot_nit)", "g{tot_nit}"},
      {"ug(8hr)", "ug/(8.h)"},
      {"in", "[in_i]"},
      {"cel", "Cel"},
      // Kilohours per hour has no UCUM spelling of another meaning: it is kept as sent.
      {"kh/h", "kh/h"},
      // HL7 v2 writes the megasecond "mas", UCUM "Ms".
      {"mas", "Ms"},
      // The coulomb-metre: UCUM has no product without its dot.
      {"Cm", "C.m"},
  };
  for (const auto& c : mended) EXPECT_EQ(UnitToUCUM(c.code), c.ucum) << c.code;
  std::string ucum;
  EXPECT_TRUE(FindUCUMUnit("mg/dL", ucum));
  EXPECT_FALSE(FindUCUMUnit("MG/DL", ucum));
  // A received quantity keeps its meaning: time stays time, speed speed.
  for (const char* code : {"m/s", "10.L", "kg/ms"}) EXPECT_EQ(UnitToUCUM(code), code);
}

// Every row whose two codes the units engine reads must keep the dimension: the engine converts
// between them.
TEST(UnitMap, EveryRowTheUnitsEngineReadsKeepsItsDimension) {
  int checked = 0;
  for (std::size_t index = 0; index < vmr_maps::kUnitRowCount; ++index) {
    const vmr_maps::TUnitRow& row = vmr_maps::kUnitRows[index];
    TRef<IGelloMeasureUnits> sent = FindUnitsByName(row.hl7);
    TRef<IGelloMeasureUnits> mapped = FindUnitsByName(row.ucum);
    if (!sent || !mapped) continue;
    ++checked;
    EXPECT_TRUE(sent->Compatible(mapped.get())) << row.hl7 << " -> " << row.ucum;
  }
  EXPECT_GT(checked, 20);
  // The engine tells the mended rows' old targets apart.
  TRef<IGelloMeasureUnits> speed = GetUnitsByName("m")->Divide(GetUnitsByName("s").get());
  TRef<IGelloMeasureUnits> ratio = GetUnitsByName("ms")->Divide(GetUnitsByName("s").get());
  EXPECT_FALSE(speed->Compatible(ratio.get()));
  EXPECT_FALSE(GetUnitsByName("s")->Compatible(GetUnitsByName("rad").get()));
}

// Walks over the generated rows in order, written from the maps' rules: the reference the
// look-ups are swept against.
std::optional<std::string> ScanUnit(const std::string& code) {
  for (std::size_t i = 0; i < vmr_maps::kUnitRowCount; ++i)
    if (code == vmr_maps::kUnitRows[i].hl7) return std::string(vmr_maps::kUnitRows[i].ucum);
  return std::nullopt;
}

const vmr_maps::TCodeSystemRow* ScanName(const std::string& name) {
  const std::string key = Trim(name);
  for (std::size_t i = 0; i < vmr_maps::kCodeSystemRowCount; ++i)
    if (key == vmr_maps::kCodeSystemRows[i].name) return &vmr_maps::kCodeSystemRows[i];
  return nullptr;
}

// The OID of a name that is no local hash code: the first row of that trimmed name, else the
// first suffix row that the untrimmed name begins with and whose rest keeps a number (its digits,
// a leading "-", no leading zeros); empty when none.
std::string ScanNameToOID(const std::string& name) {
  if (const auto* row = ScanName(name)) return row->oid;
  for (std::size_t i = 0; i < vmr_maps::kCodeSystemRowCount; ++i) {
    const auto& row = vmr_maps::kCodeSystemRows[i];
    const std::string prefix = row.name;
    if (!row.canReasonOID || name.compare(0, prefix.size(), prefix) != 0) continue;
    std::string number;
    for (std::size_t k = prefix.size(); k < name.size(); ++k)
      if (std::isdigit(static_cast<unsigned char>(name[k])) || (k == prefix.size() && name[k] == '-'))
        number += name[k];
    number.erase(0, std::min(number.find_first_not_of('0'), number.size()));
    if (!number.empty()) return std::string(row.oid) + "." + number;
  }
  return {};
}

std::string Changed(std::string text, int (*change)(int)) {
  for (char& c : text) c = static_cast<char>(change(static_cast<unsigned char>(c)));
  return text;
}

// Every key of the rows and texts around them that no row holds: blanks before or after, another
// case, a character more or less, a numeric suffix of each kind.
std::vector<std::string> SweepKeys() {
  std::vector<std::string> keys = {"", " ", "\t", "MG/DL", "XYZ", "HL7v2", "HL7PRIORITY2", "HL7-",
                                   "HL70000", "AUSNATA.", "AUSNATA.0017", std::string("mg\0", 3)};
  auto around = [&keys](const std::string& key) {
    for (const std::string& k :
         {key, " " + key, key + " ", "\t" + key + "\r", Changed(key, ::toupper), Changed(key, ::tolower),
          key + "0136", key + ".17", key + "000", key + "-5", key + "7x", key + "x",
          key.empty() ? key : key.substr(0, key.size() - 1), key.empty() ? key : key.substr(1)})
      keys.push_back(k);
  };
  for (std::size_t i = 0; i < vmr_maps::kUnitRowCount; ++i) {
    around(vmr_maps::kUnitRows[i].hl7);
    around(vmr_maps::kUnitRows[i].ucum);
  }
  for (std::size_t i = 0; i < vmr_maps::kCodeSystemRowCount; ++i) {
    around(vmr_maps::kCodeSystemRows[i].name);
    around(vmr_maps::kCodeSystemRows[i].display);
  }
  return keys;
}

TEST(MapLookups, EveryRowAndEveryTextNoRowHoldsAnswerAsTheWalkInRowOrder) {
  int units = 0, names = 0, suffixed = 0, unknown = 0;
  for (const std::string& key : SweepKeys()) {
    SCOPED_TRACE("'" + key + "'");
    const std::optional<std::string> ucum = ScanUnit(key);
    std::string found = "untouched";
    EXPECT_EQ(FindUCUMUnit(key, found), ucum.has_value());
    EXPECT_EQ(found, ucum.value_or("untouched"));
    EXPECT_EQ(UnitToUCUM(key), ucum.value_or(key));
    if (IsLocalHashCode(key)) continue;
    const auto* row = ScanName(key);
    const std::string oid = ScanNameToOID(key);
    EXPECT_EQ(CodingSystemNameToOID(key, true), oid);
    if (oid.empty()) {
      EXPECT_THROW(CodingSystemNameToOID(key, false), ECodeSystemUnknown);
    }
    EXPECT_EQ(CodingSystemNameToDisplay(key), key.empty() ? "" : row ? row->display : key);
    units += ucum.has_value();
    names += row != nullptr;
    suffixed += !row && !oid.empty();
    unknown += !ucum && oid.empty();
  }
  // The sweep reaches every kind of answer.
  EXPECT_GT(units, static_cast<int>(vmr_maps::kUnitRowCount));
  EXPECT_GT(names, static_cast<int>(vmr_maps::kCodeSystemRowCount));
  EXPECT_GT(suffixed, 10);
  EXPECT_GT(unknown, 1000);
}

// The indexes are made on their first use: threads that start together all get the rows' answers.
TEST(MapLookups, FirstUseOnSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (std::size_t t = 0; t < wrong.size(); ++t)
    threads.emplace_back([t, &wrong] {
      for (std::size_t i = 0; i < vmr_maps::kUnitRowCount; ++i)
        wrong[t] += UnitToUCUM(vmr_maps::kUnitRows[i].hl7) != *ScanUnit(vmr_maps::kUnitRows[i].hl7);
      for (std::size_t i = 0; i < vmr_maps::kCodeSystemRowCount; ++i)
        wrong[t] += CodingSystemNameToDisplay(vmr_maps::kCodeSystemRows[i].name) !=
                    (*vmr_maps::kCodeSystemRows[i].name ? ScanName(vmr_maps::kCodeSystemRows[i].name)->display : "");
    });
  for (std::thread& thread : threads) thread.join();
  for (int count : wrong) EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace halyard
