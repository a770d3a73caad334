"""The record's class generator: the real table generates the interfaces, classes, visitor and
registration in the right order, and a mistake in the table stops the build naming the table and
line."""

import argparse
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(__file__)
sys.path.insert(0, os.path.join(HERE, ".."))
import vmrgen  # noqa: E402
from halyard_tables import TableError  # noqa: E402

TABLE = os.path.join(HERE, "..", "..", "..", "lib", "vmr", "tables", "vmr_classes.tsv")
HEADER = "\t".join(vmrgen.COLUMNS) + "\n"
GUID = "{00000000-0000-0000-0000-000000000001}"
BASE = f"HL7V2VMRClass\tOCLAny\t-\tOCLAny\tbase nointerface\t{GUID}\nHL7V2VMRClass\t-\tid\tString\t-\t-\n"


class Generate(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)

    def generate(self, path):
        vmrgen.generate(argparse.Namespace(out=self.folder, name="vmr", tables=[path]))

    def generated(self, name):
        with open(os.path.join(self.folder, name), encoding="utf-8") as handle:
            return handle.read()

    def table(self, text):
        path = os.path.join(self.folder, "vmr_classes.tsv")
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(HEADER + BASE + text)
        return path

    def test_the_real_table(self):
        self.generate(TABLE)
        intf = self.generated("HL7_v2_VMR_V1IntfGen.h")
        # Operations before the getters, isArchetypeRoot between getters and setters.
        observation = intf[intf.index("class IObservation :"):intf.index("extern const TNativeInterfaceDesc IObservationDesc")]
        order = [observation.index(n) for n in ("BreakCycles", "findObservationByID", "Getencounter",
                                                "Getunique_id", "isArchetypeRoot", "Setencounter")]
        self.assertEqual(order, sorted(order))
        self.assertIn("class ISmokingHistory : public virtual IOCLAny", intf)
        self.assertIn("class IBloodPressure : public virtual IObservation", intf)
        self.assertNotIn("GetFactory", intf)
        register = self.generated("HL7_v2_VMR_V1RegisterGen.cpp")
        declared = [line for line in register.splitlines() if "AddIntf" in line]
        self.assertEqual(len(declared), 50)
        self.assertLess(register.index('AddIntf("HL7_v2_VMR_V1::SinglePatient"'),
                        register.index('AddIntf("HL7_v2_VMR_V1::Sequence(SinglePatient)"'))
        self.assertEqual(register.count("RegisterRTTIInterface"), 51)
        visitor = self.generated("HL7_v2_VMR_V1_VisitorGen.h")
        self.assertEqual(visitor.count("virtual void Visit("), 22)
        self.assertNotIn("IAllergy", visitor)

    def test_mistakes_name_table_and_line(self):
        cases = [
            ("Alert\tHL7V2VMRClass\t-\tHL7V2VMRClass\town\t-\n", "identity"),
            (f"Alert\tHL7V2VMRClass\t-\tHL7V2VMRClass\tsometimes\t{GUID}\n", "first word"),
            (f"Alert\tNowhere\t-\tHL7V2VMRClass\town\t{GUID}\n", "unknown class 'Nowhere'"),
            (f"Alert\tHL7V2VMRClass\t-\tHL7V2VMRClass\town\t{GUID}\nAlert\t-\tactive\tBoolish\t-\t-\n",
             "unknown type 'Boolish'"),
            (f"Alert\tHL7V2VMRClass\t-\tHL7V2VMRClass\town\t{GUID}\nAlert\t-\tactive\tBL\t-\t-\n"
             "Alert\t-\tactive\tBL\t-\t-\n", "declared twice"),
            ("Alert\t-\tactive\tBL\t-\t-\n", "no class row"),
            (f"Sequence(Nothing)\tSequence\t-\tNothing\tbase\t{GUID}\n", "element class 'Nothing'"),
        ]
        for text, message in cases:
            with self.subTest(message=message):
                path = self.table(text)
                with self.assertRaises(TableError) as raised:
                    self.generate(path)
                self.assertIn(path + ":", str(raised.exception))
                self.assertIn(message, str(raised.exception))


if __name__ == "__main__":
    unittest.main()
