// Reading converted ER7 text in the referral conversion tests: segment names in order and
// fields by segment occurrence, and the framework the conversions run in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "convert/RegisterConvert.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/IPRDGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/handlers/DORXHandler.h"

namespace halyard {

inline std::vector<std::string> ReferralTestLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// "MSH RF1 PRD ..." : the segment names of the text.
inline std::string ReferralTestNames(const std::string& text) {
  std::string names;
  for (const std::string& line : ReferralTestLines(text)) {
    if (!names.empty()) names += ' ';
    names += line.substr(0, 3);
  }
  return names;
}

// Field `field` (numbered as HL7 numbers it, MSH-1 being the separator) of occurrence
// `occurrence` (from 0) of segment `name`; "<none>" when there is no such segment.
inline std::string ReferralTestField(const std::string& text, const std::string& name,
                                     int occurrence, int field) {
  for (const std::string& line : ReferralTestLines(text)) {
    if (line.compare(0, 3, name) != 0 || line.size() < 3) continue;
    if (occurrence-- > 0) continue;
    std::vector<std::string> fields;
    std::string current;
    for (std::size_t i = 4; i <= line.size(); ++i) {
      if (i == line.size() || line[i] == '|') {
        fields.push_back(current);
        current.clear();
      } else {
        current += line[i];
      }
    }
    const int index = name == "MSH" ? field - 2 : field - 1;
    if (line.size() <= 3) return "";
    return index >= 0 && index < static_cast<int>(fields.size()) ? fields[index] : "";
  }
  return "<none>";
}

// The test framework with the fake registrar, the HL7 layer, the result access and the
// conversions registered; CompletePRD calls are recorded.
class TReferralTestRegistrar : public TFakeHL7Registrar {
 public:
  void CompletePRD(const TRef<IPRD>& prd) override {
    FCompletedPRDs.push_back(prd->GetProvider_Identifiers(0)->GetIDNumber());
    prd->getProvider_Name(0)->SetFamilyName("FROMCACHE");
  }
  std::vector<std::string> FCompletedPRDs;
};

class TReferralConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TTestServices services;
    services.HL7Registrar = Registrar;
    StartTestFramework(services);
    RegisterHL7();
    RegisterORXAccess();
    RegisterConvert();
  }
  void TearDown() override { StopTestFramework(); }

  TRef<TReferralTestRegistrar> Registrar = MakeRef<TReferralTestRegistrar>();
};

}  // namespace halyard
