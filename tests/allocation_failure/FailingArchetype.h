// An archetype for the failing-allocation sweeps: a cluster with one count, its description,
// definition and ontology, so that a parse goes through every part of the grammar.
#pragma once

namespace halyard {

inline constexpr const char* kFailingArchetype = R"(archetype (adl_version = 1.2)
    openEHR-EHR-CLUSTER.dosing_schedule.v1

concept
    [local::at0000; at0001]

description
    original_author = <
        ["name"] = <"Someone Writing Archetypes">
    >
    purpose = <"A cluster with one count, for trying the parser's failure paths">
    keywords = <"dose", "schedule">

definition
    CLUSTER[at0000] matches {
        items cardinality matches {0..*; unordered} matches {
            ELEMENT[at0001] matches {
                value matches {
                    DV_COUNT matches {
                        magnitude matches {|0..100|}
                    }
                }
            }
        }
    }

ontology
    term_definitions = <
        ["en"] = <
            items = <
                ["at0000"] = <
                    text = <"Dosing schedule">
                >
            >
        >
    >
)";

}  // namespace halyard
