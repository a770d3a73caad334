// The synthetic patients of the record conversion tests (tests/vmr/fixtures), and the fixture
// that converts them (VmrHL7Test of vmr_hl7_fixture.h).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vmr_hl7_fixture.h"
#include "vmr_support.h"

namespace halyard::HL7_v2_VMR_V1::test {

// The fixture file as ER7 (its lines joined with CR).
std::string VmrFixture(const std::string& name);
// Lines joined into ER7.
std::string VmrER7(const std::vector<std::string>& lines);

// The record conversion tests share the fixture of every HL7 v2 and VMR test.
using VmrConversionTest = VmrHL7Test;

}  // namespace halyard::HL7_v2_VMR_V1::test
