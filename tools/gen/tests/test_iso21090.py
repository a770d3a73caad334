"""The ISO data-type generator: the real table generates interfaces, bases and registration that
fit together, and a mistake in a table stops the build naming the table and line."""

import argparse
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(__file__)
sys.path.insert(0, os.path.join(HERE, ".."))
import iso21090  # noqa: E402
from halyard_tables import TableError  # noqa: E402

TABLE = os.path.join(HERE, "..", "..", "..", "lib", "iso21090", "tables", "isotypes.tsv")
HEADER = "\t".join(iso21090.COLUMNS) + "\n"


def row(**cells):
    return "\t".join(cells.get(column, "-") or "-" for column in iso21090.COLUMNS)


ANY = row(kind="class", **{"class": "ANY"}, name="IANY", ancestor="OCLAny", impl="TANY")
ANY_FIELD = row(kind="field", **{"class": "ANY"}, name="flavorId", type="IOCLString")
ANY_GETTER = row(kind="getter", **{"class": "ANY"}, name="flavorId", type="IOCLString", body="field")


class Generate(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)

    def generate(self, path):
        iso21090.generate(argparse.Namespace(out=self.folder, name="iso21090", tables=[path]))

    def generated(self, name):
        with open(os.path.join(self.folder, name), encoding="utf-8") as handle:
            return handle.read()

    def table(self, rows):
        path = os.path.join(self.folder, "isotypes.tsv")
        with open(path, "w", encoding="utf-8") as handle:
            handle.write("# a test table\n" + HEADER + "".join(r + "\n" for r in rows))
        return path

    def failure(self, rows):
        path = self.table(rows)
        with self.assertRaises(TableError) as caught:
            self.generate(path)
        return str(caught.exception)

    def test_pq_interface_slots_follow_the_table_after_its_ancestors(self):
        self.generate(TABLE)
        header = self.generated("IsoTypesGen.h")
        self.assertIn("class IPQ : public virtual IQTY {", header)
        self.assertIn('GUIDLiteral("DD4C0AA4-FF0F-4B17-871B-85C85F97182C")', header)
        # ANY has 8 slots, QTY 20: PQ's first own slot is 28 after IOCLAny's.
        self.assertIn("constexpr int kIPQ_abs = kIOCLAnySlotCount + 28;", header)
        self.assertIn("constexpr int kIPQ__PLUS_ = kIOCLAnySlotCount + 58;", header)
        self.assertIn("constexpr int kIPQ__DIVIDE__IPQ = kIOCLAnySlotCount + 48;", header)
        # IINT's comparable is QTY's operation: its slot calls the inherited virtual.
        intf = header[header.index("class IINT "):header.index("extern const TNativeInterfaceDesc IINTDesc")]
        self.assertNotIn("comparable", intf)
        self.assertIn("constexpr int kIINT_comparable = kIOCLAnySlotCount + 37;", header)
        source = self.generated("IsoTypesGen.cpp")
        self.assertIn('{"Get_unit_", "_unit_", TNativeSlotKind::Getter, {}', source)
        self.assertIn('{"_LT_", 1, 0, kDescParams24, "IOCLBoolean", &IOCLBooleanDesc}', source)

    def test_an_own_overload_beside_a_reused_slot_keeps_the_ancestors_forms_visible(self):
        self.generate(TABLE)
        header = self.generated("IsoTypesGen.h")
        intf = header[header.index("class IIVL_PQ "):header.index("extern const TNativeInterfaceDesc IIVL_PQDesc")]
        # contains(IIVL_PQ) is IVL_QTY's operation; contains(IPQ) is PQ's own and would hide it.
        self.assertIn("  using IIVL_QTY::contains;", intf)
        self.assertIn("virtual TRef<IBL> contains(const TRef<IPQ>& x) = 0;", intf)
        self.assertNotIn("contains(const TRef<IIVL_PQ>& x) = 0;", intf)
        self.assertIn("virtual TRef<IPQ> GetlowTyped() = 0;", intf)
        # IINT reuses comparable and declares no other form of it: no using line.
        self.assertNotIn("using IQTY::comparable;", header)

    def test_bases_hold_the_fields_and_registration_lists_every_class(self):
        self.generate(TABLE)
        bases = self.generated("IsoBasesGen.h")
        self.assertIn("class TPQGen : public Parent, public virtual IPQ {", bases)
        self.assertIn("  TAtomicRef<IGelloMeasure> FasMeasure;", bases)
        # CreateValued over the own fields, alphabetical.
        self.assertIn("static TRef<Self> CreateValued(const TRef<IOCLString>& A_unit_, "
                      "const TRef<IGelloMeasure>& AasMeasure, const TRef<IOCLString>& AcodingRationale, "
                      "const TRef<ISequence_PQR_>& Atranslation, const TRef<IOCLReal>& Avalue)", bases)
        # Setters marked field are generated; the hand-written ones are not.
        self.assertIn("void SetcodingRationale(const TRef<IOCLString>& value) override", bases)
        self.assertNotIn("void Set_unit_(const TRef<IOCLString>& value) override", bases)
        register = self.generated("IsoRegisterGen.cpp")
        self.assertIn('registry.RegisterRTTIInterface("iso_21090_datatypes::PQ", IPQDesc, &TPQ::Factory(), nullptr);',
                      register)
        self.assertIn('registry.RegisterRTTIEnumeration("iso_21090_datatypes::NullFlavor"', register)
        self.assertIn('"iso_21090_datatypes::Sequence(PQR)", ISequence_PQR_Desc, &TSequence_PQR_::Factory(), &IPQRDesc',
                      register)
        self.assertIn('      {"iso_21090_datatypes::PQ", "method", "<"},', register)
        self.assertIn('      {"iso_21090_datatypes::PQ", "property", "unit"},', register)
        self.assertNotIn('"property", "Units"', register)
        self.assertIn("class TED : public TEDGen<TANY, TED> {};", self.generated("IsoStubsGen.h"))

    def test_a_collection_row_makes_its_class_and_registers_its_element_and_aliases(self):
        self.generate(self.table([ANY, row(kind="collection", **{"class": "Set(Code)"}, name="ISet_Code_",
                                           type="IOCLString", ancestor="Set", impl="TSet_Code_",
                                           flags="alias=set_Code")]))
        register = self.generated("IsoRegisterGen.cpp")
        self.assertIn("class ISet_Code_ : public virtual IOCLSet {", self.generated("IsoTypesGen.h"))
        self.assertIn("class TSet_Code_ final : public TIsoTypedCollection<TOCLSet, TSet_Code_, ISet_Code_, "
                      "IOCLString> {", self.generated("IsoFamiliesGen.h"))
        # The indexed slots of the element interface, outside the class model.
        self.assertIn("virtual TRef<IOCLString> GetItemsTyped(std::int32_t index) = 0;", self.generated("IsoTypesGen.h"))
        self.assertNotIn("GetItems", register[register.index("IsoTableOperations"):])
        self.assertIn('"iso_21090_datatypes::Set(Code)", ISet_Code_Desc, &TSet_Code_::Factory(), &IOCLStringDesc);',
                      register)
        self.assertIn('registry.RegisterRTTIInterface("iso_21090_datatypes::set_Code", ISet_Code_Desc, '
                      '&TSet_Code_::Factory(), nullptr);', register)

    def test_rows_waiting_for_their_element_class_are_left_out_until_it_has_a_row(self):
        bag_pq = row(kind="collection", **{"class": "Bag(PQ)"}, name="IBag_PQ_", type="PQ", ancestor="Bag",
                     impl="TBag_PQ_")
        member = row(kind="member", **{"class": "BAG_PQ"}, name="IBAG_PQ", type="PQ", params="Value",
                     ancestor="BAG", impl="TBAG_PQ")
        glist = row(kind="member", **{"class": "GLIST_PQ"}, name="IGLIST_PQ", type="PQ", ancestor="GLIST",
                    impl="TGLIST_PQ")
        bases = [ANY] + [row(kind="class", **{"class": name}, name=intf, ancestor=parent, impl=impl)
                         for name, intf, parent, impl in (("QTY", "IQTY", "ANY", "TQTY"),
                                                          ("COLL_T", "ICOLL_T_", "ANY", "TCOLL_T_"),
                                                          ("BAG_T", "IBAG_T_", "COLL_T", "TBAG_T_"))]
        pq = row(kind="class", **{"class": "PQ"}, name="IPQ", ancestor="QTY", impl="TPQ")
        # Without PQ: the collection and both members wait, and nothing names them.
        self.generate(self.table(bases + [bag_pq, member, glist]))
        register = self.generated("IsoRegisterGen.cpp")
        self.assertNotIn("Bag(PQ)\", IBag_PQ_Desc", register)
        self.assertNotIn("IBAG_PQ", self.generated("IsoTypesGen.h"))
        self.assertIn('{"iso_21090_datatypes::Bag(PQ)", "iso_21090_datatypes::PQ"},', register)
        self.assertIn('{"iso_21090_datatypes::BAG_PQ", "iso_21090_datatypes::PQ"},', register)
        self.assertIn('{"iso_21090_datatypes::GLIST_PQ", "iso_21090_datatypes::PQ"},', register)
        self.assertIn("//   BAG_PQ waits for PQ", self.generated("IsoFamiliesGen.h"))
        # With PQ they are generated over their templates and registered.
        self.generate(self.table(bases + [pq, bag_pq, member, glist]))
        families = self.generated("IsoFamiliesGen.h")
        self.assertIn("class TBag_PQ_ final : public TIsoTypedCollection<TOCLBag, TBag_PQ_, IBag_PQ_, IPQ> {", families)
        self.assertIn("class TBAG_PQ final : public TIsoCollectionMember<TBAG_PQGen<TBAG_T_, TBAG_PQ>, TBAG_PQ, "
                      "IBag_PQ_, TBag_PQ_> {};", families)
        self.assertIn("class TGLIST_PQ final : public TGLIST_PQGen<TANY, TGLIST_PQ> {};", families)
        types = self.generated("IsoTypesGen.h")
        self.assertIn("class IBAG_PQ : public virtual IBAG_T_ {", types)
        self.assertIn("virtual TRef<IBag_PQ_> GetitemTyped() = 0;", types)
        self.assertIn('{0, "Value", "IBag_PQ_", &IBag_PQ_Desc}', self.generated("IsoTypesGen.cpp"))
        self.assertIn("CreateValued(const TRef<IOCLInteger>& Adenominator, const TRef<IPQ>& Ahead, "
                      "const TRef<IQTY>& Aincrement, const TRef<IOCLInteger>& Aperiod)", self.generated("IsoBasesGen.h"))
        register = self.generated("IsoRegisterGen.cpp")
        self.assertIn('"iso_21090_datatypes::Bag(PQ)", IBag_PQ_Desc, &TBag_PQ_::Factory(), &IPQDesc);', register)
        self.assertIn('"iso_21090_datatypes::BAG_PQ", IBAG_PQDesc, &TBAG_PQ::Factory(), nullptr);', register)
        self.assertIn("  return {};", register[register.index("IsoDeferredClasses"):])

    def test_a_collection_named_by_two_groups_is_generated_once(self):
        by_name = row(kind="collection", **{"class": "Sequence(ANY)"}, name="ISequence_ANY_", type="ANY",
                      ancestor="Sequence", impl="TSequence_ANY_")
        by_interface = row(kind="collection", **{"class": "Sequence(ANY)"}, name="ISequence_ANY_", type="IANY",
                           ancestor="Sequence", impl="TSequence_ANY_", guid="{0A3592CB-2DA7-483B-A99F-DC9A567944AC}")
        self.generate(self.table([ANY, by_name, by_interface]))
        self.assertEqual(self.generated("IsoRegisterGen.cpp").count('RegisterRTTIInterface("iso_21090_datatypes::Sequence(ANY)"'), 1)
        self.assertIn('GUIDLiteral("0A3592CB-2DA7-483B-A99F-DC9A567944AC")', self.generated("IsoTypesGen.h"))

    def test_a_plain_record_is_generated_whole_and_declared_keeps_the_table_order(self):
        xcn = [row(kind="class", **{"class": "XCN"}, name="IXCN", ancestor="OCLAny", impl="TXCN",
                   flags="plain declared"),
               row(kind="field", **{"class": "XCN"}, name="IDNumber", type="IOCLString"),
               row(kind="field", **{"class": "XCN"}, name="AssigningAuthority", type="IOCLString"),
               row(kind="getter", **{"class": "XCN"}, name="IDNumber", type="IOCLString", body="field")]
        hd = [row(kind="class", **{"class": "HD"}, name="IHD", ancestor="OCLAny", impl="THD", flags="plain"),
              row(kind="field", **{"class": "HD"}, name="UniversalID", type="IOCLString"),
              row(kind="field", **{"class": "HD"}, name="NamespaceID", type="IOCLString")]
        self.generate(self.table([ANY] + xcn + hd))
        bases = self.generated("IsoBasesGen.h")
        self.assertIn("CreateValued(const TRef<IOCLString>& AIDNumber, const TRef<IOCLString>& AAssigningAuthority)",
                      bases)
        self.assertIn("CreateValued(const TRef<IOCLString>& ANamespaceID, const TRef<IOCLString>& AUniversalID)",
                      bases)
        stubs = self.generated("IsoStubsGen.h")
        self.assertIn("class TXCN : public TXCNGen<TOCLAny, TXCN> {};", stubs)
        self.assertIn("class THD : public THDGen<TOCLAny, THD> {};", stubs)
        self.assertNotIn("TANYGen", stubs)

    def test_an_enumeration_base_carries_its_name_and_literals_in_order(self):
        self.generate(self.table([row(kind="class", **{"class": "PostalAddressUse"}, name="IPostalAddressUse",
                                      ancestor="OCLEnumeration", impl="TPostalAddressUse", flags="enum=H,DIR,WP")]))
        bases = self.generated("IsoBasesGen.h")
        self.assertIn('static constexpr std::string_view kEnumerationName = "PostalAddressUse";', bases)
        self.assertIn('static constexpr std::string_view literals[] = {"H", "DIR", "WP"};', bases)
        self.assertIn('registry.RegisterRTTIEnumeration("iso_21090_datatypes::PostalAddressUse", '
                      'IPostalAddressUseDesc, &TPostalAddressUse::Factory(), {"H", "DIR", "WP"});',
                      self.generated("IsoRegisterGen.cpp"))

    def test_a_guid_left_empty_is_derived_from_the_class_name(self):
        self.generate(self.table([ANY]))
        first = self.generated("IsoTypesGen.h")
        self.generate(self.table([ANY]))
        self.assertEqual(first, self.generated("IsoTypesGen.h"))
        self.assertIn("kIID = GUIDLiteral(", first)

    def test_make_rows_call_the_constructor_and_wait_for_missing_classes(self):
        bl = row(kind="class", **{"class": "BL"}, name="IBL", ancestor="ANY", impl="TBL")
        ts = row(kind="class", **{"class": "TS"}, name="ITS", ancestor="ANY", impl="TTS", flags="stub")
        factory = row(kind="class", **{"class": "Factory"}, name="IFactory", ancestor="OCLAny", impl="TFactory")

        def make(name, result, params, body="make"):
            return row(kind="method", **{"class": "Factory"}, name=name, type=result, params=params, body=body)

        self.generate(self.table([ANY, ANY_FIELD, bl, ts, factory,
                                  make("BL", "IBL", "value:IOCLBoolean", "make=Shared"),
                                  make("MO", "IMO", "currency:IOCLString,value:IOCLReal"),
                                  make("TS", "ITS", "value:IOCLString"),
                                  make("ANY", "IANY", "flavorId:IOCLString")]))
        made = self.generated("IsoFactoryGen.h")
        self.assertIn("class TFactoryMade : public Base {", made)
        self.assertIn("  TRef<IBL> BL(const TRef<IOCLBoolean>& value) override {\n"
                      "    return TRef<IBL>(TBL::Shared(value).get());", made)
        self.assertIn("    return TRef<IANY>(TANY::CreateValued(flavorId).get());", made)
        # MO has no row, TS is a stub: both wait, and the interface has neither slot.
        self.assertIn("//   Factory.MO waits for IMO", made)
        self.assertIn("//   Factory.TS waits for TS", made)
        header = self.generated("IsoTypesGen.h")
        self.assertIn("constexpr int kIFactory_BL = kIOCLAnySlotCount + 0;", header)
        self.assertIn("constexpr int kIFactory_ANY = kIOCLAnySlotCount + 1;", header)
        self.assertNotIn("kIFactory_MO", header)
        register = self.generated("IsoRegisterGen.cpp")
        self.assertIn('{"iso_21090_datatypes::Factory", "MO", "IMO"},', register)
        self.assertIn('{"iso_21090_datatypes::Factory", "TS", "TS"},', register)

    def test_mistakes_name_the_table_and_line(self):
        cases = [
            ([ANY, row(kind="widget", **{"class": "ANY"}, name="x")], 4, "column 'kind'"),
            ([ANY, ANY], 4, "declared twice"),
            ([row(kind="class", **{"class": "BL"}, name="IBL", ancestor="NOPE", impl="TBL")], 3, "ancestor NOPE"),
            ([ANY, row(kind="field", **{"class": "XX"}, name="f", type="IOCLString")], 4, "class XX has no class row"),
            ([ANY, row(kind="field", **{"class": "ANY"}, name="f", type="IUnknown")], 4, "unknown type 'IUnknown'"),
            ([ANY, row(kind="method", **{"class": "ANY"}, name="_LT_", params="o:IANY", type="IANY")], 4,
             "column 'operator' of _LT_ must be '\"<\"'"),
            ([ANY, row(kind="method", **{"class": "ANY"}, name="size", type="IANY", operator='"<"')], 4,
             "size is no operator name"),
            ([ANY, ANY_GETTER], 4, "reads or stores field flavorId, which ANY lacks"),
            ([ANY, ANY_FIELD, ANY_GETTER, ANY_GETTER], 6, "declared twice with these parameters"),
            ([ANY, row(kind="setter", **{"class": "ANY"}, name="a", params="x:IANY,y:IANY")], 4,
             "a setter takes one parameter"),
            ([row(kind="class", **{"class": "ANY"}, name="IANY", ancestor="OCLAny", impl="TANY", guid="{123}")], 3,
             "column 'guid'"),
            ([row(kind="class", **{"class": "ANY"}, name="IANY", ancestor="OCLAny", impl="TANY", flags="odd")], 3,
             "unknown flag 'odd'"),
            ([ANY, row(kind="class", **{"class": "ED"}, name="IED", ancestor="ANY", impl="TED", flags="stub"),
              row(kind="field", **{"class": "ED"}, name="data", type="IOCLString")], 4, "ED is a stub"),
            ([ANY, row(kind="class", **{"class": "HD"}, name="IHD", ancestor="OCLAny", impl="THD", flags="plain"),
              row(kind="method", **{"class": "HD"}, name="size", type="IANY")], 5, "HD is plain: size"),
            ([ANY, row(kind="class", **{"class": "HD"}, name="IHD", ancestor="OCLAny", impl="THD", flags="plain"),
              row(kind="field", **{"class": "HD"}, name="f", type="IOCLString"),
              row(kind="getter", **{"class": "HD"}, name="f", type="IOCLString")], 6, "HD is plain: Getf"),
            ([row(kind="class", **{"class": "HD"}, name="IHD", ancestor="OCLAny", impl="THD", flags="plain stub")],
             3, "either a stub or plain"),
            ([ANY, row(kind="collection", **{"class": "Bag(ANY)"}, name="IBag_ANY_", type="IANY", ancestor="List",
                       impl="TBag_ANY_")], 4, "must be Bag, Sequence or Set"),
            ([ANY, row(kind="member", **{"class": "BAG_ANY"}, name="IBAG_ANY", type="ANY", ancestor="HEAP",
                       impl="TBAG_ANY")], 4, "must be one of BAG, DSET, LIST, NPPD, GLIST"),
            ([ANY, row(kind="member", **{"class": "BAG_ANY"}, name="IBAG_ANY", type="Bag(ANY)", ancestor="BAG",
                       impl="TBAG_ANY")], 4, "must be its element's GELLO class"),
            ([ANY, row(kind="collection", **{"class": "Bag(ANY)"}, name="IBag_ANY_", type="ANY", ancestor="Bag",
                       impl="TBag_ANY_"),
              row(kind="collection", **{"class": "Bag(ANY)"}, name="IBag_ANY_", type="IOCLString", ancestor="Bag",
                  impl="TBag_ANY_")], 5, "is named again and differs from"),
            ([ANY, row(kind="method", **{"class": "ANY"}, name="f", type="IOCLString", body="make")], 4,
             "f makes no class of this table"),
            ([ANY, row(kind="method", **{"class": "ANY"}, name="f", type="IANY", body="make=a-b")], 4,
             "'a-b' is no constructor name"),
            ([ANY, row(kind="getter", **{"class": "ANY"}, name="f", type="IANY", body="make")], 4,
             "column 'body' must be"),
            # Only make rows wait: any other row naming an unknown type is a mistake.
            ([ANY, row(kind="method", **{"class": "ANY"}, name="f", type="IMO")], 4, "unknown type 'IMO'"),
        ]
        for rows, line, message in cases:
            with self.subTest(message=message):
                error = self.failure(rows)
                self.assertIn(f"isotypes.tsv:{line}:", error)
                self.assertIn(message, error)


if __name__ == "__main__":
    unittest.main()
