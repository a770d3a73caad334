// The built-in presets as loaded: their number, names, kinds, member counts and character-set
// decorators against a table of their own, the shared lists, the regularities of the lists, the
// offered classes and the chain of "Tolvane Modifier".
#include "modifiers/ModifierPresets.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ModifierTestSupport.h"
#include "modifiers/DecoratedMessage.h"
#include "modifiers/HL7OutgoingMessageModify.h"
#include "modifiers/ModifiersExceptions.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Only the overridable charset classes start this way. The fixed ones begin with TSetMSH18Charset
// and are not picked up by the prefix tests.
constexpr const char* kCharsetPrefix = "TOverridableSetMSH18Charset";

// A row is written by hand and not derived from the presets, so a change to a built-in list has to
// be repeated here. Members leaves out the class that loading appends, and SameAs holds a preset
// number, which starts at 1.
struct PresetRow {
  int Number;
  const char* Name;
  TpmsApplication Application;
  std::size_t Members;
  // The suffix after kCharsetPrefix of its character-set decorator; empty: none.
  const char* Charset;
  // The earlier preset with the same members; 0: none.
  int SameAs;
};

// Presets 26 and 29 count the member kept while the referral folder is empty.
const PresetRow kPresetRows[] = {
    {1, "Medical Director MSH Fixup", TpmsApplication::pmsMD, 16, "ToASCII", 0},
    {2, "Medical Director Fixup (Results)", TpmsApplication::pmsMD, 16, "ToASCII", 1},
    {3, "Medical Director Fixup (Letters)", TpmsApplication::pmsMD, 16, "ToASCII", 0},
    {4, "Standard HL72PIT", TpmsApplication::pmsGenericPIT, 9, "ToUnicodeUTF8", 0},
    {5, "Medical Director HL72PIT (Results)", TpmsApplication::pmsMD, 12, "ToASCII", 0},
    {6, "Medical Director HL72PIT (Letters)", TpmsApplication::pmsMD, 12, "ToASCII", 0},
    {7, "Tolvane Modifier", TpmsApplication::pmsGenericHL7, 8, "LeaveAsIs", 0},
    {8, "Spectrum HL7 Modifier", TpmsApplication::pmsSpectrum, 13, "LeaveAsIs", 0},
    {9, "Standard Brannock Modifier", TpmsApplication::pmsGenericHL7, 11, "LeaveAsIs", 0},
    {10, "MD Results - Batch hack", TpmsApplication::pmsMD, 24, "ToASCII", 0},
    {11, "MD Letters - Batch Hack", TpmsApplication::pmsMD, 24, "ToASCII", 0},
    {12, "Add PIT Display Segment", TpmsApplication::pmsGenericHL7, 9, "LeaveAsIs", 0},
    {13, "Total Care", TpmsApplication::pmsTotalCare, 14, "LeaveAsIs", 0},
    {14, "Totalcare 2", TpmsApplication::pmsTotalCare, 17, "LeaveAsIs", 0},
    {15, "Genie", TpmsApplication::pmsGenie, 29, "ToUnicodeUTF8", 0},
    {16, "Genie V8", TpmsApplication::pmsGenie, 28, "ToUnicodeUTF8", 0},
    {17, "PractiX HL7 Modifier", TpmsApplication::pmsPractix, 21, "LeaveAsIs", 0},
    {18, "Stat Health", TpmsApplication::pmsStatHealth, 22, "ToASCII", 0},
    {19, "Stat Health 3.11.16 and higher", TpmsApplication::pmsStatHealth, 23, "ToASCII", 0},
    {20, "MD Results - Change MSH ID", TpmsApplication::pmsMD, 24, "ToASCII", 0},
    {21, "MD Letters - Change MSH ID", TpmsApplication::pmsMD, 24, "ToASCII", 0},
    {22, "MD3 Results - Change MSH ID", TpmsApplication::pmsMD, 31, "ToASCII", 0},
    {23, "MD3 Letters - Change MSH ID", TpmsApplication::pmsMD, 31, "ToASCII", 0},
    {24, "MD3 Helix", TpmsApplication::pmsMDHelix, 15, "ToASCII", 0},
    {25, "MedTech32", TpmsApplication::pmsMedtech32, 21, "To88591", 0},
    {26, "Medtech 32 NZ", TpmsApplication::pmsMedtechNZ, 24, "To88591", 0},
    {27, "Medtech Artia", TpmsApplication::pmsMedtech32, 18, "ToWindows1252", 0},
    {28, "Medtech EVO", TpmsApplication::pmsMedtech32, 21, "ToASCII", 0},
    {29, "Medtech EVO NZ", TpmsApplication::pmsMedtechNZ, 24, "ToASCII", 0},
    {30, "Tolvane PIT Preserve Sender", TpmsApplication::pmsGenericPIT, 6, "LeaveAsIs", 0},
    {31, "Tolvane PIT Quandrel Sender", TpmsApplication::pmsGenericPIT, 6, "LeaveAsIs", 0},
    {32, "Best Practice", TpmsApplication::pmsBP, 24, "ToWindows1252", 0},
    {33, "Best Practice 1.11.1.934 and higher", TpmsApplication::pmsBP, 23, "ToWindows1252", 0},
    {34, "Best Practice ASCII HTML", TpmsApplication::pmsBP, 23, "ToWindows1252", 0},
    {35, "Best Practice Detach Oversize AUSPDI", TpmsApplication::pmsBP, 25, "ToWindows1252", 0},
    {36, "Best Practice NZ", TpmsApplication::pmsBP, 23, "ToWindows1252", 0},
    {37, "Best Practice v1 (old)", TpmsApplication::pmsBP, 15, "ToWindows1252", 0},
    {38, "ZedMed Modifier", TpmsApplication::pmsZedmed, 15, "To88591", 0},
    {39, "ZedMed v29 Up", TpmsApplication::pmsZedMedv29Up, 18, "To88591", 0},
    {40, "Genie REF", TpmsApplication::pmsGenie, 29, "ToUnicodeUTF8", 0},
    {41, "Genie REF V8", TpmsApplication::pmsGenie, 28, "ToUnicodeUTF8", 0},
    {42, "Gentu", TpmsApplication::pmsGentu, 16, "LeaveAsIs", 0},
    {43, "CareRight", TpmsApplication::pmsCareRight, 11, "LeaveAsIs", 0},
    {44, "Tolvane REF Modifier", TpmsApplication::pmsGenericREFHL7, 10, "LeaveAsIs", 0},
    {45, "Monet", TpmsApplication::pmsMonet, 7, "LeaveAsIs", 0},
    {46, "VIP Modifier", TpmsApplication::pmsGenericREFHL7, 14, "ToUnicodeUTF8", 0},
    {47, "VIP.net NZ", TpmsApplication::pmsGenericHL7, 14, "ToUnicodeUTF8", 46},
    {48, "Shexie Modifier (old)", TpmsApplication::pmsGenericHL7, 14, "ToASCII", 0},
    {49, "Shexie Modifier", TpmsApplication::pmsShexie, 15, "ToASCII", 0},
    {50, "The Specialist Modifier", TpmsApplication::pmsGenericHL7, 14, "LeaveAsIs", 0},
    {51, "PDF Reports Modifier", TpmsApplication::pmsGenericHL7, 11, "LeaveAsIs", 0},
    {52, "HTML Reports Modifier", TpmsApplication::pmsGenericHL7, 11, "ToUnicodeUTF8", 0},
    {53, "Tolvane Hl7 to HL7 V2 XML Modifier", TpmsApplication::pmsGenericXML, 7, "LeaveAsIs", 0},
    {54, "GP Complete", TpmsApplication::pmsGPComplete, 10, "LeaveAsIs", 0},
    {55, "Audit4", TpmsApplication::pmsAudit4, 18, "LeaveAsIs", 0},
    {56, "Audit4 NZ", TpmsApplication::pmsAudit4NZ, 19, "LeaveAsIs", 0},
    {57, "Communicare", TpmsApplication::pmsCommunicare, 15, "LeaveAsIs", 0},
    {58, "Incisive", TpmsApplication::pmsGenericHL7, 8, "LeaveAsIs", 7},
    {59, "Incisive NZ", TpmsApplication::pmsGenericHL7, 8, "LeaveAsIs", 7},
    {60, "Jamsoft", TpmsApplication::pmsGenericHL7, 8, "LeaveAsIs", 7},
    {61, "Medilink", TpmsApplication::pmsGenericHL7, 8, "ToUnicodeUTF8", 0},
    {62, "MMEX", TpmsApplication::pmsMMEX, 10, "LeaveAsIs", 0},
    {63, "Profile", TpmsApplication::pmsProfile, 10, "LeaveAsIs", 0},
    {64, "Expect Maternity", TpmsApplication::pmsGenericHL7, 8, "LeaveAsIs", 7},
    {65, "Profile NZ PIT", TpmsApplication::pmsProfile, 9, "LeaveAsIs", 0},
    {66, "Profile NZ", TpmsApplication::pmsProfile, 10, "LeaveAsIs", 0},
    {67, "Healthtrack", TpmsApplication::pmsHealthtrack, 12, "ToASCII", 0},
    {68, "MyPractice", TpmsApplication::pmsGenericHL7, 8, "LeaveAsIs", 7},
    {69, "MyPractice NZ", TpmsApplication::pmsGenericHL7, 8, "LeaveAsIs", 7},
    {70, "Gensolve NZ", TpmsApplication::pmsGenericHL7, 8, "LeaveAsIs", 7},
    {71, "Indici NZ", TpmsApplication::pmsIndiciNZ, 11, "LeaveAsIs", 0},
    {72, "Expect Maternity NZ", TpmsApplication::pmsGenericHL7, 8, "LeaveAsIs", 7},
    {73, "Maternity Plus", TpmsApplication::pmsMaternityPlus, 6, "LeaveAsIs", 0},
    {74, "Xestro", TpmsApplication::pmsXestro, 17, "ToUnicodeUTF8", 0},
    {75, "MediTrust", TpmsApplication::pmsMediTrust, 9, "To88591", 0},
    {76, "Elixir NZ", TpmsApplication::pmsGenericHL7, 7, "LeaveAsIs", 0},
    {77, "Direct CONTROL", TpmsApplication::pmsDirectControl, 11, "LeaveAsIs", 0},
    {78, "WebPas", TpmsApplication::pmsWebPas, 5, "", 0},
    {79, "Work Life Health", TpmsApplication::pmsWorkLifeHealth, 13, "", 0},
    {80, "HealthMax", TpmsApplication::pmsHealthMax, 10, "LeaveAsIs", 0},
    {81, "Capstone System", TpmsApplication::pmsCapstone, 10, "LeaveAsIs", 80},
    {82, "Halaxy", TpmsApplication::pmsHalaxy, 10, "LeaveAsIs", 80},
};

// Each test gets its own factory, initialised after the classes are registered, so a reload in one
// test does not reach another.
class ModifierPresetsTest : public TModifierFrameworkTest {
 protected:
  void SetUp() override {
    RegisterModifiers();
    TModifierFrameworkTest::SetUp();
    FFactory = MakeRef<TMessageModifierFactory>();
    FFactory->Init();
  }
  // Returns a reference to the list the factory holds. The false asks for the ordinary list:
  // "VIP.net NZ" has a different one under true. An unknown name records a failure and yields an
  // empty list, so the caller carries on without a null pointer.
  const std::vector<std::string>& List(const std::string& name) {
    const std::vector<std::string>* list = FFactory->DecoratorListForName(name, false);
    EXPECT_NE(list, nullptr) << name;
    // The empty list is static because a reference to it is returned and has to stay valid after
    // the call.
    static const std::vector<std::string> none;
    return list ? *list : none;
  }

  TRef<TMessageModifierFactory> FFactory;
};

// Compares three things row by row: the table here, the presets as built in, and the lists as the
// factory loaded them.
TEST_F(ModifierPresetsTest, BuiltInPresetsMatchTheirTable) {
  const std::vector<TBuiltInPreset> presets = BuiltInPresets(true);
  // The sizes are asserted, not just expected, because the loop below uses one index for both the
  // presets and the table.
  ASSERT_EQ(presets.size(), std::size(kPresetRows));
  ASSERT_EQ(presets.size(), static_cast<std::size_t>(kBuiltInPresetCount));
  for (std::size_t index = 0; index < presets.size(); ++index) {
    const PresetRow& row = kPresetRows[index];
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(presets[index].Number, row.Number);
    EXPECT_EQ(presets[index].Name, row.Name);
    EXPECT_EQ(presets[index].Application, row.Application);
    // The application is checked a second time through the factory, which finds it by name.
    EXPECT_EQ(FFactory->DecoratorTypeForName(row.Name), row.Application);
    const std::vector<std::string>& loaded = List(row.Name);
    // The extra one is the appended class: Tolvane Modifier has 8 members and loads as 9. This
    // stops the test on a mismatch, so the calls to back and end() - 1 below never meet an empty
    // list.
    ASSERT_EQ(loaded.size(), row.Members + 1);
    EXPECT_EQ(loaded.back(), kAppendedPresetClass);
    // Everything ahead of the appended class has to equal the built-in list, in the same order.
    EXPECT_EQ(std::vector<std::string>(loaded.begin(), loaded.end() - 1),
              presets[index].Decorators);
    std::vector<std::string> charsets;
    // A find that may only match at position 0 is a starts-with test. Copying all matches, not
    // just the first, makes a second charset decorator fail the comparison.
    std::copy_if(loaded.begin(), loaded.end(), std::back_inserter(charsets),
                 [](const std::string& name) { return name.rfind(kCharsetPrefix, 0) == 0; });
    // The test is for an empty suffix. WebPas and Work Life Health have one and must carry no
    // charset decorator at all.
    if (*row.Charset)
      EXPECT_EQ(charsets, std::vector<std::string>{kCharsetPrefix + std::string(row.Charset)});
    else
      EXPECT_TRUE(charsets.empty());
    // Numbers start at 1 and the table at 0, so the SameAs value 46 of VIP.net NZ leads to row 45,
    // VIP Modifier.
    if (row.SameAs) {
      EXPECT_EQ(loaded, List(kPresetRows[row.SameAs - 1].Name));
    }
  }
  // The true asks for the separate v21 lists, of which just one preset is expected.
  TStringList v21;
  FFactory->AvailableModifiersForApp(v21, TQDApplication::qaAny, true);
  EXPECT_EQ(ListLines(v21), std::vector<std::string>{"VIP.net NZ"});
  // The flag selects between two lists under the same name: with true it is this single class,
  // without the appended one, and with false it is the 14 members of the table plus the appended
  // class.
  EXPECT_EQ(*FFactory->DecoratorListForName("VIP.net NZ", true),
            std::vector<std::string>{"TUpperCaseMSH4"});
}

// These rules tie the lists together where a table of sizes would not notice a swap. The totals at
// the end fail when a preset gains or loses one of the shared classes.
TEST_F(ModifierPresetsTest, ListsKeepTheirRegularities) {
  const std::string substitute = "TSubstituteCharactersIncompatibleWithMSH18Charset";
  int withSubstitute = 0, substituteFirst = 0, withZDL = 0, withMDM = 0, withSignature = 0;
  for (const PresetRow& row : kPresetRows) {
    // Both calls return a reference to the same stored list, which is why their iterators may be
    // combined. If List returned a copy, begin and end would belong to different vectors. The last
    // entry, the appended class, is left out.
    const std::vector<std::string> members(List(row.Name).begin(), List(row.Name).end() - 1);
    SCOPED_TRACE(row.Name);
    // This returns how often the name occurs and not merely whether it does, which the check for
    // two RTF removals below relies on.
    const auto has = [&](const std::string& name) {
      return std::count(members.begin(), members.end(), name);
    };
    // Substitution goes with a declared charset: a list that has the substitute class must have
    // exactly one charset decorator.
    if (has(substitute)) {
      ++withSubstitute;
      EXPECT_EQ(
          std::count_if(members.begin(), members.end(),
                        [](const std::string& name) { return name.rfind(kCharsetPrefix, 0) == 0; }),
          1);
    }
    // The substitute class heads its list in every preset that has it except Profile, where it
    // stands further down. The front of a list is the end of its chain, as the Tolvane chain test
    // shows.
    if (members.front() == substitute) {
      ++substituteFirst;
    } else if (has(substitute)) {
      EXPECT_EQ(std::string(row.Name), "Profile");
    }
    // The comparison adds 1 or 0, so a class that occurs twice in a preset still counts that
    // preset once.
    withZDL += has("TZDLDrivenAddXHTMLDisplay") > 0;
    withMDM += has("TConvertMDM2ORU") > 0;
    withSignature += has("TReplaceSignatureWithEvaluation") > 0;
    const bool zedMed = row.Number == 38 || row.Number == 39;
    // This holds in both directions: the two ZedMed presets list the class exactly twice, and no
    // other preset does.
    EXPECT_EQ(has("TRemoveRTFDisplaySegment") == 2, zedMed);
  }
  // Of the 82 presets, two declare no charset, and these are the two without the substitute class,
  // which leaves 80.
  EXPECT_EQ(withSubstitute, 80);
  // Together with Profile, which has the class in a later place, the 79 make up the 80 above.
  EXPECT_EQ(substituteFirst, 79);
  EXPECT_EQ(withZDL, 81);
  EXPECT_EQ(withMDM, 80);
  EXPECT_EQ(withSignature, 77);
}

// Checks the order in which the members are chained, and that the presets meant to be equal to
// this one load the same list.
TEST_F(ModifierPresetsTest, TolvaneModifierChainRunsInItsOrder) {
  std::vector<std::string> all = OfferedModifierClasses();
  TStandInClasses standIns(all);
  TRef<IMessage_modifier> modifier =
      FFactory->CreateModifier(TestMessage("M1"), "Tolvane Modifier", false);
  TStringList names;
  // The cast is to a reference, so a modifier without this interface throws here and does not give
  // a null pointer.
  dynamic_cast<IDecoratorDisplay&>(*modifier).ActionClassNames(names);
  // The chain reads in the opposite direction to the stored list: the substitute class, at the
  // front of the list, comes last here. The nine names are the preset's eight members and the
  // appended class.
  EXPECT_EQ(ListLines(names),
            (std::vector<std::string>{
                "TReplaceInsecureOBXRPLinks", "TOverridableSetMSH18CharsetLeaveAsIs",
                "TReplaceSignatureWithEvaluation", "TConvertMDM2ORU", "TZDLDrivenAddXHTMLDisplay",
                "TRemoveRTFDisplaySegment", "TRemoveOBXUnitCodingSystem", "TRemoveBatchNumbers",
                "TSubstituteCharactersIncompatibleWithMSH18Charset"}));
  // Equal lists are enough here, so no chain is built for these presets. They also have to share
  // the generic application.
  for (const char* sameAsTolvane : {"Incisive", "Jamsoft", "Gensolve NZ"}) {
    SCOPED_TRACE(sameAsTolvane);
    EXPECT_EQ(List(sameAsTolvane), List("Tolvane Modifier"));
    EXPECT_EQ(FFactory->PMSApplication(sameAsTolvane), TpmsApplication::pmsGenericHL7);
  }
  EXPECT_EQ(FFactory->DecoratorTypeForName("Best Practice NZ"), TpmsApplication::pmsBP);
  EXPECT_EQ(FFactory->DecoratorTypeForName("Medilink"), TpmsApplication::pmsGenericHL7);
}

// The offered list is checked at its ends and for its size, so a class added or removed changes
// the numbers here.
TEST_F(ModifierPresetsTest, OffersEveryRegisteredClassInItsOrder) {
  const std::vector<std::string>& offered = OfferedModifierClasses();
  // The size is asserted first because the entries at 0 and 134 are read by position below.
  ASSERT_EQ(offered.size(), 135u);
  TStandInClasses standIns(offered);
  TRef<TMessageModifierFactory> factory = MakeRef<TMessageModifierFactory>();
  factory->Init();
  TStringList classes;
  factory->AvailableModifierClasses(classes);
  ASSERT_EQ(classes.Count(), 135);
  // Entries have the form class=display name. Matching up to the equals sign checks the whole
  // class name and leaves the display text open.
  EXPECT_EQ(classes[0].rfind("TSetMSHAcceptAckTypeToAlwaysIfUnvalued=", 0), 0u);
  // Values returns the text after the equals sign for that class name.
  EXPECT_EQ(classes.Values("TRemoveBatchNumbers"), "Remove batch Numbers");
  // This is the last of the 135 entries.
  EXPECT_EQ(classes[134],
            "TQualifyAUSIHI=Qualify PID-3 Australian IHI in each individual message");
  // This class can be used in a preset but is not offered for selection, so looking it up by name
  // finds nothing.
  EXPECT_EQ(classes.IndexOfName("TPRDSegmentPerRole"), -1);
}

TEST_F(ModifierPresetsTest, ClassesNamedOnlyInPresetsWorkOnceRegistered) {
  FGlobal->Set("CUSTOM_MODIFIERS", "Roles", "TPRDSegmentPerRole");
  // The factory was initialised in SetUp, before the Roles preset was stored, so it has to load
  // the presets again to know that name.
  FFactory->ReloadModifiers();
  // A built-in preset still has to work after the reload.
  EXPECT_NO_THROW(FFactory->CreateModifier(TestMessage("M1"), "Tolvane Modifier", false));
  // Never offered, yet made from its registered class: a result passes its PRD fix-up as it is.
  EXPECT_EQ(FFactory->CreateModifier(TestMessage("M1"), "Roles", false)->HL7Response(false),
            TestMessage("M1"));
}

}  // namespace
}  // namespace halyard
