// Helpers of the master-file query and provider cache tests: a reply header, the parts of a sent
// query that the tests compare, and staff records from text.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "hl7/ISTFGen.h"
#include "hl7/model/HL7ComboBase.h"

namespace halyard::mfqtest {

inline constexpr const char* kReplyMSH =
    "MSH|^~\\&|SRV|REMOTEFAC^1.2.3^ISO||C|20240601||MFR^M02|R1|P|2.3.1\r";

// The segments after the first (the MSH).
inline std::string AfterMSH(const std::string& text) { return text.substr(text.find('\r') + 1); }
// MSH-9 of a message text.
inline std::string MSH9(const std::string& text) {
  std::size_t at = 0;
  for (int field = 0; field < 8; ++field) at = text.find('|', at) + 1;
  return text.substr(at, text.find('|', at) - at);
}

// A staff record from its ER7 line.
inline TRef<ISTF> STF(const std::string& line) {
  TRef<ISTF> stf;
  EXPECT_TRUE(THL7ComboBase::SegmentFromString("STF", line, stf)) << line;
  return stf;
}

}  // namespace halyard::mfqtest
