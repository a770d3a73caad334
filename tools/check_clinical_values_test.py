"""Tests of check_clinical_values.py on small trees made for each test."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scratch_tree import ScratchTreeTest  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_clinical_values.py")
ALLOWED = "tools/clinical_values_allowed.txt"
# The accessor's name, put together here so that this file reads as no site of its own.
UNITS = "GetRequested_" + "Give_Units"

CLEAN = f"""// A page that shows an order's dose, a patient's age and whether two PIDs are one patient.
#include "hl7/util/UPrescriptionDose.h"

std::string DoseCell(IRXO& rxo) {{ return DoseShownOfRXO(rxo); }}
int Age(TDateTime birth, TDateTime at) {{
  int years = 0;
  return TryAgeInYears(birth, at, years) ? years : -1;
}}
bool Same(const TRef<IPID>& a, const TRef<IPID>& b) {{ return SameEditorPatient(a, b); }}
void Show() {{
  if (!SameVMRPatient(first, other)) {{
    Fail();
  }}
  const int days = 365;                 // a day count, not a year length
  const double factor = 1365.25;
  // rxo->{UNITS}() and 365.25 days in a comment are no sites,
  const char* text = "nor rxo->{UNITS}() or / 365 in a string";
}}
bool SameHospitalPatient(const TRef<IPID>& a, const TRef<IPID>& b);
"""


class ClinicalValuesCheckTest(ScratchTreeTest):
    SCRIPT = SCRIPT

    def setUp(self):
        super().setUp()
        self.write("lib/html/Page.cpp", CLEAN)
        self.write(ALLOWED, "# none yet\n")

    def test_a_tree_that_uses_the_one_readers_passes(self):
        result = self.run_script()
        self.assertEqual((result.returncode, result.stdout), (0, ""))

    def test_a_planted_reader_of_its_own_fails_with_path_line_and_kind(self):
        cases = [
            (f"const std::string amount = rxo->{UNITS}()->GetText();", "RXO-2 to RXO-5"),
            ("const std::string amount = rxo->GetRequested_Give_Amount_Minimum();",
             "RXO-2 to RXO-5"),
            ("auto upper = RXO->GetRequested_Give_Amount_Maximum();", "RXO-2 to RXO-5"),
            ("TRef<IHL7CE> form = rxo.GetRequested_Dosage_Form();", "RXO-2 to RXO-5"),
            ("const int age = static_cast<int>(std::floor(days / 365.25));", "a year length"),
            ("constexpr double kDaysPerYear = 365.242199;", "a year length"),
            ("constexpr std::int64_t kYear = 31557600000LL;", "a year length"),
            ("const int age = YearsBetween(now, birth);", "a year length"),
            ("const int age = days / 365;", "a year length"),
            ("const double age = span / ApproxDaysPerYear;", "a year length"),
            ("const auto age = elapsed / kMillisecondsPerYear;", "a year length"),
            ("bool SameHospitalPatient(const TRef<IPID>& a, const TRef<IPID>& b) {",
             "a same-patient function"),
            ("bool TInbox::SamePatientAs(const TRef<IPID>& pid) const {",
             "a same-patient function"),
            ("std::string ResultPatientKey(IPID* pid) {", "a same-patient function"),
        ]
        for code, kind in cases:
            with self.subTest(code=code):
                self.write("lib/html/Planted.cpp", f"void F() {{\n  {code}\n}}\n")
                result = self.run_script()
                self.assertEqual(result.returncode, 1)
                lines = result.stdout.splitlines()
                self.assertEqual(len(lines), 2, result.stdout)
                self.assertTrue(lines[0].startswith("lib/html/Planted.cpp:2: " + kind), lines[0])
                self.assertTrue(lines[0].endswith(": " + code), lines[0])

    def test_the_one_readers_own_files_may_read_their_value(self):
        self.write("lib/hl7/util/UPrescriptionDose.cpp",
                   f"std::string Shown(IRXO& rxo) {{ return rxo.{UNITS}()->GetText(); }}\n")
        self.write("lib/util/UDateTimeUtils.cpp", "int Years(double days) { return days / 365; }\n")
        self.write("lib/hl7/util/HL7PatientIdentity.cpp",
                   "bool SameRecordPatient(const TRef<IPID>& a, const TRef<IPID>& b) {\n}\n")
        result = self.run_script()
        self.assertEqual((result.returncode, result.stdout), (0, ""))

    def test_a_listed_site_passes_and_an_entry_that_matches_nothing_is_reported(self):
        code = "TRef<IHL7CE> form = rxo->GetRequested_Dosage_Form();"
        self.write("lib/html/Form.cpp", f"void F() {{\n  {code}\n}}\n")
        self.write(ALLOWED, f"lib/html/Form.cpp | {code} | the form column, not the dose\n"
                            "lib/html/Gone.cpp | int Old(); | a site since removed\n"
                            "lib/html/Form.cpp | no reason given\n")
        result = self.run_script()
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.splitlines()[:2], [
            f"{ALLOWED}:3: not \"path | code | why\": lib/html/Form.cpp | no reason given",
            f"{ALLOWED}:2: matches no site: lib/html/Gone.cpp | int Old();",
        ])

    def test_projects_are_read_and_build_folders_are_not(self):
        planted = "int F(double days) { return days / 365.25; }\n"
        self.write("projects/Halyard/Planted.cpp", planted)
        self.write("lib/html/build-x/Planted.cpp", planted)
        self.write("tests/html/Planted_test.cpp", planted)
        result = self.run_script()
        self.assertEqual(result.returncode, 1)
        self.assertEqual([line.split(":")[0] for line in result.stdout.splitlines()[:-1]],
                         ["projects/Halyard/Planted.cpp"])


if __name__ == "__main__":
    unittest.main()
