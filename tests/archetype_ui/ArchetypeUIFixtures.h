// Documents the archetype editor tests share: a small blood-pressure-like archetype in native XML
// (an observation root with two quantities, a coded-name cluster holding a text and a detail item
// above the default level of detail) and received messages that carry it.
#pragma once

#include <string>

namespace halyard::archetype_ui_fixtures {

inline constexpr const char* kBPArchetypeID = "openEHR-EHR-OBSERVATION.bp_fixture.v1";

// Definition order gives the OBX sub-IDs the editor writes under an empty level: the root group
// "1", systolic "1.1", diastolic "1.2", the cuff cluster "1.3" with its size "1.3.1"; the comment
// (level of detail 3) stays hidden at the default level 2 and is not written.
inline constexpr const char* kBPArchetypeXML = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<qda:qdArchetypes xmlns:qda="http://halyard.local/archetypes">
  <archetype useage="openEHR" published="true">
    <concept>
      <identifier>openEHR-EHR-OBSERVATION.bp_fixture.v1</identifier>
      <text>Blood pressure</text>
      <nameOfCodingSystem>openEHR-EHR-OBSERVATION.bp_fixture.v1</nameOfCodingSystem>
    </concept>
    <description>
      <submission><organisation><namespaceID>QDLAB</namespaceID></organisation></submission>
      <version>1</version>
      <status>Draft</status>
      <diagnosticServiceSection>GEN</diagnosticServiceSection>
      <universalServiceID identifier="75367002" text="Blood pressure" nameOfCodingSystem="SNOMED-CT" alternateIdentifier="" alternateText="" nameOfAlternateCodingSystem=""/>
    </description>
    <definition>
      <DataGroup openEHR="OBSERVATION" id="at0000" minOccur="1" maxOccur="1">
        <DataElement openEHR="ELEMENT" id="at0001" elementType="mtQuantity">
          <quantity><HL7Datatypes>PQ</HL7Datatypes><choices property="pressure"><item units="mm[Hg]" range="0..1000"/></choices></quantity>
        </DataElement>
        <DataElement openEHR="ELEMENT" id="at0002" elementType="mtQuantity">
          <quantity><HL7Datatypes>PQ</HL7Datatypes><choices property="pressure"><item units="mm[Hg]" range="0..1000"/></choices></quantity>
        </DataElement>
        <DataGroup openEHR="CLUSTER" id="at0003" minOccur="0" maxOccur="1">
          <DataElement openEHR="ELEMENT" id="at0004" elementType="mtString"/>
        </DataGroup>
        <DataElement openEHR="ELEMENT" id="at0005" elementType="mtString" levelOfDetail="3"/>
      </DataGroup>
    </definition>
    <ontology defaultOntology="SNOMED-CT" atCodePrefix="at">
      <termDefinitions>
        <termDefinition language="en">
          <item localCode="at0000"><text>Blood pressure</text><description>Systemic arterial blood pressure</description></item>
          <item localCode="at0001"><text>Systolic</text><description>Peak systemic arterial pressure</description></item>
          <item localCode="at0002"><text>Diastolic</text><description>Minimum systemic arterial pressure</description></item>
          <item localCode="at0003"><text>Cuff</text><description>The cuff used</description></item>
          <item localCode="at0004"><text>Cuff size</text><description>Size of the cuff</description></item>
          <item localCode="at0005"><text>Comment</text><description>Anything else</description></item>
        </termDefinition>
      </termDefinitions>
      <termBindings>
        <termBinding terminology="SNOMED-CT">
          <binding localCode="at0000" targetCode="75367002"/>
          <binding localCode="at0001" targetCode="271649006"/>
          <binding localCode="at0002" targetCode="271650006"/>
          <binding localCode="at0003" targetCode="70665002"/>
        </termBinding>
        <termBinding terminology="LOINC">
          <binding localCode="at0001" targetCode="8480-6"/>
          <binding localCode="at0002" targetCode="8462-4"/>
        </termBinding>
      </termBindings>
    </ontology>
  </archetype>
</qda:qdArchetypes>
)XML";

// MSH of the received messages; the tests compare what follows it.
inline constexpr const char* kReceivedMSHORU =
    "MSH|^~\\&|LAB|QDLAB|EDITOR|CLINIC|20240301102030||ORU^R01|MSG0001|P|2.3.1\r";
inline constexpr const char* kReceivedMSHORM =
    "MSH|^~\\&|LAB|QDLAB|EDITOR|CLINIC|20240301102030||ORM^O01|MSG0002|P|2.3.1\r";
inline constexpr const char* kReceivedMSHREF =
    "MSH|^~\\&|LAB|QDLAB|EDITOR|CLINIC|20240301102030||REF^I12|MSG0003|P|2.3.1\r";

inline constexpr const char* kReceivedPID = "PID|1||77^^^QDLAB||CITIZEN^JANE||19600101|F\r";
inline constexpr const char* kReceivedPV1 = "PV1|1|O\r";

// One archetype instance of the fixture, header in the CE form; values as the editor writes them.
inline constexpr const char* kReceivedBPObservations =
    "OBX|1|CE|60572-5^^LN^ARCHETYPE^^L|1|openEHR-EHR-OBSERVATION.bp_fixture.v1^Blood pressure^"
    "QDLAB^OBSERVATION^^OpenEHR||||||F\r"
    "OBX|2|NM|271649006^Systolic^SCT|1.1|120|mm[Hg]|||||F\r"
    "OBX|3|NM|271650006^Diastolic^SCT|1.2|80|mm[Hg]|||||F\r"
    "OBX|4|CE|70949-3^^LN^CLUSTER^^EN 13606|1.3|70665002^Cuff^SCT||||||F\r"
    "OBX|5|ST|^Cuff size|1.3.1|Adult||||||F\r";

// An observation no archetype item matches: no dotted sub-ID, not an archetype entry.
inline constexpr const char* kReceivedUnmatchedOBX = "OBX|6|ST|8302-2^Body height^LN||172||||||F\r";

// A received result: PID, PV1, ORC and OBR (with the fixture and an unmatched OBX), a second OBR,
// and an RF1 that no ORU panel takes.
inline std::string ReceivedORU() {
  return std::string(kReceivedMSHORU) + kReceivedPID + kReceivedPV1 + "ORC|RE|ORD1\r" +
         "OBR|1|ORD1|LAB1|75367002^Blood pressure^SCT|||20240301100000\r" +
         kReceivedBPObservations + kReceivedUnmatchedOBX +
         "OBR|2|ORD2|LAB2|75367002^Blood pressure^SCT|||20240301100500\r" +
         "RF1|A^Accepted\r";
}

// An order: PID, two PRD, two OBR (the first with the fixture) and an RF1.
inline std::string ReceivedORM() {
  return std::string(kReceivedMSHORM) + kReceivedPID + kReceivedPV1 +
         "PRD|RP^Referring^HL70286|SMITH^JOHN\r" + "PRD|RT^Referred to^HL70286|JONES^MARY\r" +
         "ORC|NW|ORD1\r" + "OBR|1|ORD1||75367002^Blood pressure^SCT\r" + kReceivedBPObservations +
         "ORC|NW|ORD2\r" + "OBR|2|ORD2||75367002^Blood pressure^SCT\r" + "RF1|A^Accepted\r";
}

// A referral with two OBR; the same placing as an order.
inline std::string ReceivedREF() {
  return std::string(kReceivedMSHREF) + kReceivedPID + "RF1|A^Accepted\r" +
         "PRD|RP^Referring^HL70286|SMITH^JOHN\r" + "OBR|1|REF1||75367002^Blood pressure^SCT\r" +
         kReceivedBPObservations + "OBR|2|REF2||75367002^Blood pressure^SCT\r";
}

}  // namespace halyard::archetype_ui_fixtures
