"""The prescribing table generator: the project's tables generate, and mistakes in a table stop
the build naming the table and line."""

import argparse
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(__file__)
sys.path.insert(0, os.path.join(HERE, ".."))
import prescribinggen  # noqa: E402
from halyard_tables import TableError  # noqa: E402

TABLES = os.path.join(HERE, "..", "..", "..", "lib", "prescribing", "tables")
DOSE_HEADER = "Code\tExpansion\n"
CODE_HEADER = "Function\tIdentifier\tText\tCodingSystem\n"
ENUM_HEADER = "Enum\tMember\tText\tDeclare\n"
STATE_HEADER = "State\tRegion\tHandWrittenNotice\tIntervalNotice\n"
RULE_HEADER = "State\tRule\tAnswer\n"
NAME_HEADER = "State\tRule\tName\n"
PART_HEADER = "State\tWhen\tPart\n"
PROJECT_TABLES = ("dose_abbreviations.tsv", "fixed_codes.tsv", "enum_texts.tsv", "states.tsv",
                  "state_rules.tsv", "state_names.tsv", "hand_written_parts.tsv")


class Generate(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.out = os.path.join(self.folder, "out")

    def run_generator(self, tables):
        prescribinggen.generate(argparse.Namespace(out=self.out, name="", tables=tables))
        texts = []
        for name in ("PrescribingTablesGen.h", "PrescribingEnumsGen.h", "PrescribingStatesGen.h",
                     "PrescribingStatesGen.cpp"):
            with open(os.path.join(self.out, name), encoding="utf-8") as handle:
                texts.append(handle.read())
        return texts

    def write(self, name, text):
        path = os.path.join(self.folder, name)
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(text)
        return path

    def tables(self, doses="", codes="", enums="", states="NSW\tNSW\t-\t-\n", rules="", names="",
               parts=""):
        return [self.write("d.tsv", DOSE_HEADER + doses), self.write("c.tsv", CODE_HEADER + codes),
                self.write("e.tsv", ENUM_HEADER + enums),
                self.write("s.tsv", STATE_HEADER + states),
                self.write("r.tsv", RULE_HEADER + rules), self.write("n.tsv", NAME_HEADER + names),
                self.write("p.tsv", PART_HEADER + parts)]

    def test_the_project_tables_generate(self):
        tables, enums, states, rules = self.run_generator(
            [os.path.join(TABLES, name) for name in PROJECT_TABLES])
        self.assertIn('{"QID", "four times a day"},', tables)
        self.assertIn('{"S8", "Schedule 8 Controlled Drugs", "L"},', tables)
        self.assertIn("X(Schedule8CE)", tables)
        self.assertIn("enum class TRestrictionType : std::uint8_t {", enums)
        self.assertNotIn("enum class TAuthorityType", enums)
        self.assertIn("nullptr,  // authRPBSUnlistedforRepat", enums)
        self.assertIn("inline constexpr int kAuthorityTypeCount = 13;", enums)
        self.assertIn("class TQDMedicationItem_ACT : public TQDMedicationItem {", states)
        self.assertIn("extern const TStateItemClass kStateItemClasses[8];", states)
        self.assertIn("return GetRepeats() > 0;", rules)  # the Northern Territory's interval
        self.assertIn("(ControlledIn(*this, TRxRegion::QLD)) ? (NamedAmong(GetName(), "
                      "kQLDDisplayApprovedNames)) : (GetRestricted());", rules)

    def test_answers_become_conditions(self):
        _, _, _, rules = self.run_generator(self.tables(
            states="WA\tWA\t-\t-\n",
            rules="WA\tDisplayNumbered\tControlled and Repeats and Restricted\n"
                  "WA\tDisplayApproved\tRepeats ? Named : UnusualOfficalDose\n",
            names="WA\tDisplayApproved\tfoo\n"))
        self.assertIn("return ControlledIn(*this, TRxRegion::WA) && GetRepeats() > 0 && "
                      "GetRestricted();", rules)
        self.assertIn("return (GetRepeats() > 0) ? (NamedAmong(GetName(), "
                      "kWADisplayApprovedNames)) : (GetUnusualOfficalDose());", rules)
        self.assertIn('constexpr const char* kWADisplayApprovedNames[] = {"foo"};', rules)
        self.assertNotIn("Validate", rules)

    def test_mistakes_name_the_table_and_line(self):
        cases = [
            (dict(doses="QID\tfour\nq.d\tx\n"), r"d\.tsv:3: code 'q\.d'"),
            (dict(doses="QID\tfour\nQID\tfour\n"), r"d\.tsv:3: code 'QID' is listed twice"),
            (dict(codes="A B\tX\tY\tL\n"), r"c\.tsv:2: function 'A B'"),
            (dict(enums="TA\ta1\tA\tyes\nTA\ta2\tB\tmaybe\n"), r"e\.tsv:3: column 'Declare'"),
            (dict(enums="TA\ta1\tA\tyes\nTB\tb1\tB\tyes\nTA\ta2\tC\tyes\n"),
             r"e\.tsv:4: enumeration 'TA' is split"),
            (dict(enums="TA\ta1\tA\tyes\nTB\ta1\tB\tyes\n"),
             r"e\.tsv:3: member 'a1' is listed twice"),
            (dict(states="NSW\tANYWHERE\t-\t-\n"), r"s\.tsv:2: region 'ANYWHERE'"),
            (dict(states="NSW\tNSW\t-\t-\nNSW\tNSW\t-\t-\n"),
             r"s\.tsv:3: state 'NSW' is listed twice"),
            (dict(states="NSW\tNSW\tWrite %s and %d\t-\n"), r"s\.tsv:2: the hand-written notice"),
            (dict(states="NSW\tNSW\tWrite this\t-\n"), r"s\.tsv:2: the hand-written notice"),
            (dict(rules="VIC\tDisplayNumbered\tControlled\n"), r"r\.tsv:2: state 'VIC' is not in"),
            (dict(rules="NSW\tDisplayNothing\tControlled\n"), r"r\.tsv:2: rule 'DisplayNothing'"),
            (dict(rules="NSW\tDisplayNumbered\tControlled or Repeats\n"),
             r"r\.tsv:2: term 'Controlled or Repeats'"),
            (dict(rules="NSW\tDisplayNumbered\tControlled ? Repeats\n"),
             r"r\.tsv:2: answer 'Controlled \? Repeats'"),
            (dict(rules="NSW\tDisplayNumbered\tNamed\n"),
             r"r\.tsv:2: 'Named' in NSW DisplayNumbered"),
            (dict(rules="NSW\tDisplayNumbered\tControlled\n", names="NSW\tDisplayNumbered\tFoo\n"),
             r"n\.tsv:2: name 'Foo' must be written in lower case"),
            (dict(names="NSW\tDisplayNumbered\tfoo\n"), r"s\.tsv:2: names are listed for NSW"),
            (dict(states="NSW\tNSW\tWrite %s.\t-\n", parts="NSW\talways\tx\n"),
             r"s\.tsv:2: NSW has a hand-written notice but never requires"),
            (dict(states="NSW\tNSW\tWrite %s.\t-\n",
                  rules="NSW\tHandWrittenSectionRequired\tControlled\n"),
             r"s\.tsv:2: NSW has a hand-written notice but no parts"),
            (dict(parts="NSW\talways\tx\n"), r"s\.tsv:2: NSW lists hand-written parts"),
            (dict(parts="NSW\tsometimes\tx\n"), r"p\.tsv:2: column 'When'"),
            (dict(states="NSW\tNSW\t-\tGive an interval.\n"),
             r"s\.tsv:2: NSW has an interval notice but never requires"),
        ]
        for cells, pattern in cases:
            with self.subTest(pattern=pattern):
                with self.assertRaisesRegex(TableError, pattern):
                    self.run_generator(self.tables(**cells))


if __name__ == "__main__":
    unittest.main()
