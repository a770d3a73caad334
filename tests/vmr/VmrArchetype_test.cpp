// Archetype roots and node searches: which codings make a root, the most recent root of an
// archetype, every root of one, and the search of observation trees for node identifiers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vmr_support.h"

namespace halyard::HL7_v2_VMR_V1 {
namespace {

using namespace test;

// Builds small observation trees and patients in memory and checks what the archetype look-ups
// return for them. Root gives the coding that makes an observation a root, PatientWith hangs a
// list of observations on a patient, and the tests compare the references found with the ones they
// put in. The patient's searches pick roots by archetype and date; the searches on an observation
// or a sequence go down to single nodes.
constexpr const char* kEntrySystem = "2.16.840.1.113883.2.3.3.10.16.2";
constexpr const char* kLoinc = "2.16.840.1.113883.6.1";

TRef<ICD> Root() { return Code("ENTRY", kEntrySystem); }

TEST(VmrArchetype, RootCodings) {
  struct TCase {
    const char* Code;
    const char* System;
    bool Root;
  };
  // Code and system count as a pair and case matters: ENTRY is a root in the entry system but not
  // under LOINC, and 60572-5 the other way round.
  const std::vector<TCase> cases = {
      {"ENTRY", kEntrySystem, true}, {"60572-5", kLoinc, true},   {"entry", kEntrySystem, false},
      {"60572-5", kEntrySystem, false}, {"60572-5", "2.16.840.1.113883.6.96", false},
      {"ENTRY", kLoinc, false},        {"", kEntrySystem, false}, {"ENTRY", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Observation(Code(c.Code, c.System))->isArchetypeRoot(), c.Root) << c.Code << " " << c.System;
  }
  // With no code set at all the answer is a plain false, not an error.
  EXPECT_FALSE(MakeRef<TObservation>()->isArchetypeRoot());
}

TRef<TSinglePatient> PatientWith(const std::vector<TRef<IObservation>>& observations) {
  auto patient = MakeRef<TSinglePatient>();
  patient->Setobservations(Observations(observations));
  return patient;
}

TEST(VmrArchetype, MostRecentRoot) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Dates;  // "" for an undated root
    // An index into Dates that also fits roots, since the dated roots are pushed first and in the
    // same order.
    int Winner;
  };
  // A later root takes over only when both dates are there and its own is greater. In the first
  // row 2021 replaces 2019 and 2020 then fails to replace 2021, so index 1 wins.
  const std::vector<TCase> cases = {
      {"latest wins", {"2019", "2021", "2020"}, 1},
      {"equal dates: the first", {"20200101", "20200101"}, 0},
      {"an undated first root stays", {"", "2021", ""}, 0},
      {"a later undated root does not replace", {"2019", ""}, 0},
  };
  for (const auto& c : cases) {
    std::vector<TRef<IObservation>> roots;
    for (const auto& d : c.Dates) roots.push_back(TRef<IObservation>(Observation(Root(), "arch.v1", d).get()));
    // Noise: another archetype and a node that is no root, both later.
    roots.push_back(TRef<IObservation>(Observation(Root(), "other.v1", "2030").get()));
    // It carries the right archetype, so only its code keeps it out; by its date of 2030 it would
    // win.
    roots.push_back(TRef<IObservation>(Observation(Code("x", kEntrySystem), "arch.v1", "2030").get()));
    auto patient = PatientWith(roots);
    EXPECT_EQ(patient->archetypeByID(S("arch.v1")), roots[c.Winner]) << c.Name;
    TRef<ISequence_Observation_> all = patient->archetypesByID(S("arch.v1"));
    ASSERT_TRUE(all) << c.Name;
    // Three dates make five observations, of which three must come back, in the order they were
    // added.
    ASSERT_EQ(all->GetCount(), static_cast<int>(c.Dates.size())) << c.Name;
    for (size_t i = 0; i < c.Dates.size(); ++i) EXPECT_EQ(all->GetItemsTyped(static_cast<int>(i)), roots[i]);
  }
}

TEST(VmrArchetype, WithoutObservationsOrMatches) {
  auto none = MakeRef<TSinglePatient>();
  EXPECT_FALSE(none->archetypeByID(S("arch.v1")));
  // Null here, where the patient has no observation list; a list without a match gives an empty
  // sequence instead, as checked below.
  EXPECT_FALSE(none->archetypesByID(S("arch.v1")));
  // A valued observation has no templateID: never an archetype's root.
  auto valued = TObservation::CreateValued(nullptr, Root(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                           Date("2020"), nullptr);
  auto patient = PatientWith({TRef<IObservation>(valued.get())});
  EXPECT_FALSE(patient->archetypeByID(S("arch.v1")));
  TRef<ISequence_Observation_> empty = patient->archetypesByID(S("arch.v1"));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->GetCount(), 0);
}

TEST(VmrArchetype, NodeSearch) {
  // root "arch.v1": a (at0001) with the nested b (at0002); c without translations holding d.
  auto node = [](const std::string& id, const std::string& system,
                 const std::vector<TRef<IObservation>>& components = {}) {
    // The node's own code is a mere filler: the search reads the translation, whose code is the
    // node identifier and whose system is the archetype.
    return TRef<IObservation>(
        Observation(Code("local", "local", {Code(id, system)}), "", "", components).get());
  };
  TRef<IObservation> b = node("at0002", "arch.v1");
  TRef<IObservation> a = node("at0001", "arch.v1", {b});
  TRef<IObservation> d = node("at0004", "arch.v1");
  TRef<IObservation> c = TRef<IObservation>(Observation(Code("plain", "local"), "", "", {d}).get());
  TRef<IObservation> e = node("at0005", "elsewhere.v1");
  // c comes first so that passing over it must not end the search: a, behind it, still has to be
  // found.
  auto root = Observation(Root(), "arch.v1", "", {c, a, e});
  // The sequence's search is told the archetype and whether to descend; the root's own search
  // looks at direct children within its own archetype.
  TRef<ISequence_Observation_> top = root->Getcomponents();

  struct TCase {
    const char* Name;
    std::function<TRef<IObservation>()> Search;
    TRef<IObservation> Expected;
  };
  const std::vector<TCase> cases = {
      {"direct child", [&] { return root->findObservationByID(S("at0001")); }, a},
      {"nested: not direct", [&] { return root->findObservationByID(S("at0002")); }, nullptr},
      {"nested: recursive", [&] { return top->findObservationByID(S("arch.v1"), S("at0002"), true); }, b},
      {"other system", [&] { return root->findObservationByID(S("at0005")); }, nullptr},
      {"empty templateID: any system", [&] { return top->findObservationByID(nullptr, S("at0005"), false); }, e},
      {"skipped with its components", [&] { return top->findObservationByID(S("arch.v1"), S("at0004"), true); },
       nullptr},
      {"no components", [&] { return Observation(Root(), "arch.v1")->findObservationByID(S("at0001")); }, nullptr},
  };
  for (const auto& t : cases) EXPECT_EQ(t.Search(), t.Expected) << t.Name;
}

}  // namespace
}  // namespace halyard::HL7_v2_VMR_V1
