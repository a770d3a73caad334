"""The record's code maps generator: the project's tables give 32 code-system rows and 271 unit
pairs, and a mistake in a table stops the build naming the table and line."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(__file__)
GEN = os.path.join(HERE, "..", "vmrmapsgen.py")
TABLES = os.path.join(HERE, "..", "..", "..", "lib", "vmr", "tables")
ENGINE = os.path.join(HERE, "..", "..", "..", "lib", "ocl", "units", "BASEUNITS.txt")


class Generate(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)

    def run_gen(self, codes, units, atoms=os.path.join(TABLES, "unit_atoms.tsv")):
        return subprocess.run([sys.executable, GEN, "--out", self.folder, codes, units, atoms, ENGINE],
                              capture_output=True, text=True)

    def write(self, name, text):
        path = os.path.join(self.folder, name)
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(text)
        return path

    def test_project_tables(self):
        result = self.run_gen(os.path.join(TABLES, "code_systems.tsv"), os.path.join(TABLES, "ucum_units.tsv"))
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(self.folder, "VmrMapsGen.cpp"), encoding="utf-8") as handle:
            text = handle.read()
        self.assertIn("kCodeSystemRows[32]", text)
        self.assertIn("kUnitRows[270]", text)
        self.assertIn('{"Cm", "C.m"},', text)
        self.assertNotIn('{"pt", ', text)
        self.assertIn('{"2.16.840.1.113883.12", "HL7", "HL7 V2 TABLES", true},', text)
        self.assertIn('{"2.16.840.1.113883.2.3.3.10.16.2", "", "", false},', text)
        self.assertIn('{"sec", "s"},', text)
        self.assertIn('{"m/s", "m/s"},', text)

    def test_mistakes_name_table_and_line(self):
        units = self.write("u.tsv", "hl7\tucum\nmm(hg)\tmm[Hg]\n")
        cases = [
            ("oid\tname\tdisplay\treason\n1.2\tX\tX\tmaybe\n", "c.tsv:2: reason must be yes or no"),
            ("oid\tname\tdisplay\treason\n-\tX\tX\tno\n", "c.tsv:2: a code-system row needs an OID"),
            ("oid\tname\tdisplay\n", "missing column 'reason'"),
        ]
        for table, message in cases:
            result = self.run_gen(self.write("c.tsv", table), units)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn(message, result.stderr)
        codes = self.write("c.tsv", "oid\tname\tdisplay\treason\n1.2\tX\tX\tno\n")
        result = self.run_gen(codes, self.write("u.tsv", "hl7\tucum\n\n\nmm\t-\n"))
        self.assertIn("u.tsv:4: a unit row needs both codes", result.stderr)

    def test_rows_that_change_a_units_meaning_are_refused(self):
        codes = self.write("c.tsv", "oid\tname\tdisplay\treason\n1.2\tX\tX\tno\n")
        arc_second = "'" * 2
        refused = [
            ("m/s\tms/s", "'m/s' (m.s-1) and 'ms/s' (1) differ in dimension"),
            ("sec\t" + arc_second, "'sec' (s) and '" + arc_second + "' (rad) differ in dimension"),
            ("10.L\t10.L/(min.m2)", "'10.L' (m3) and '10.L/(min.m2)' (m.s-1) differ in dimension"),
            ("kg/ms\tkg/m2", "'kg/ms' (kg.s-1) and 'kg/m2' (kg.m-2) differ in dimension"),
            ("mmol/L\tmg/L", "'mmol/L' (m-3.mol) and 'mg/L' (kg.m-3) differ in dimension"),
        ]
        for row, message in refused:
            result = self.run_gen(codes, self.write("u.tsv", "hl7\tucum\n" + row + "\n"))
            self.assertNotEqual(result.returncode, 0, row)
            self.assertIn("u.tsv:2: " + message, result.stderr)
        # The same dimension: accepted, ISO+ spellings, arbitrary units and prefixed bracket atoms
        # read through the atom table.
        kept = ("hl7\tucum\nmg/hr\tmg/h\nx10*9/L\t/nL\nmm(hg)\tmm[Hg]\ng.m/((hb).m2)\tg.m/({hb}.m2)\n"
                "miu/mL\tm[iU]/mL\ncm_h20.s/L\tcm[H2O].s/L\n/(hpf)\t/[HPF]\n")
        result = self.run_gen(codes, self.write("u.tsv", kept))
        self.assertEqual(result.returncode, 0, result.stderr)
        # Every row is checked: a code the check cannot read is refused, and so is a row the
        # atom table lets it read in another dimension.
        unread = ": an atom of it is in neither the units engine's vocabulary nor the atom table"
        refused = [
            ("cm_h20\tcm[H20]", "'cm[H20]' cannot be read" + unread),
            ("(ph)\tpH", "'pH' cannot be read" + unread),
            ("qq/L\tmg/L", "'qq/L' cannot be read" + unread),
            ("kh/h\tkg/h", "'kh/h' (1) and 'kg/h' (kg.s-1) differ in dimension"),
            ("mL/((hb).m2)\tmL/{hb}.m2", "'mL/((hb).m2)' (m) and 'mL/{hb}.m2' (m5) differ in dimension"),
            ("/(hpf)\t[HPF]", "'/(hpf)' ([HPF]-1) and '[HPF]' ([HPF]) differ in dimension"),
            ("iu/L\tmg/L", "'iu/L' ([iU].m-3) and 'mg/L' (kg.m-3) differ in dimension"),
            ("ug(8hr)\tug(8.h)", "'ug(8hr)' (kg.s-1) and 'ug(8.h)' (kg.s) differ in dimension"),
        ]
        for row, message in refused:
            result = self.run_gen(codes, self.write("u.tsv", "hl7\tucum\nmg\tmg\n" + row + "\n"))
            self.assertNotEqual(result.returncode, 0, row)
            self.assertIn("u.tsv:3: " + message, result.stderr)
        # An atom defined over an unknown unit is a mistake of the atom table.
        atoms = self.write("a.tsv", "atom\tdefinition\nsec\tsecond\n")
        result = self.run_gen(codes, self.write("u.tsv", "hl7\tucum\nmg\tmg\n"), atoms)
        self.assertIn("a.tsv:2: the definition 'second' of 'sec' uses an unknown unit", result.stderr)


if __name__ == "__main__":
    unittest.main()
