// The loopback messaging server as the coded-element and provider combos meet it: value sets,
// the test master file, personnel resources and an HL7 table answered by query content, the
// threaded look-up over the real request thread, and the look-up tables in a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

#include "dialogs_ui/DialogsLoopbackFixture.h"
#include "hl7client/caches/DLookupTables.h"
#include "hl7client/lookups/DThreadedLookup.h"
#include "hl7client/lookups/HL7LookupProducers.h"
#include "hl7client/masterfiles/ebValueSet.h"
#include "hl7/model/HL7RDTIntf.h"

namespace halyard {


inline constexpr const char* kCodedLoopbackHeader =
    "MSH|^~\\&|SRV|FAC||C|20240601||MFR^M05|R1|P|2.3.1\rMSA|AA|1\r";

// A segment line with `values` at their field numbers.
inline std::string CodedLoopbackSegment(const std::string& name,
                                 std::initializer_list<std::pair<int, std::string>> values) {
  std::vector<std::string> fields(1, name);
  for (const auto& [field, value] : values) {
    if (static_cast<int>(fields.size()) <= field) fields.resize(field + 1);
    fields[field] = value;
  }
  std::string line;
  for (std::size_t index = 0; index < fields.size(); ++index)
    line += (index ? "|" : "") + fields[index];
  return line + "\r";
}

// One value-set row: a CE value with its identifier, text and first value.
inline std::string CodedLoopbackValueRow(const std::string& set, const std::string& identifier,
                                  const std::string& text, const std::string& value1) {
  TRef<TebValueSet> entry = TebValueSet::CreateForRDT(nullptr);
  entry->SetValueSetName(set);
  entry->SetDataType("CE");
  entry->SetDescription(text);
  entry->asCE()->SetIdentifier(identifier);
  entry->asCE()->SetText(text);
  entry->asCE()->SetNameOfCodingSystem("L");
  entry->SetValue1(value1);
  TRef<IRDT> row = entry->asRDT();
  std::string line = "RDT";
  for (std::int32_t column = 0; column < row->GetField_Count(); ++column)
    line += "|" + row->GetField_Value(column);
  return line + "\r";
}

class TCodedComboLoopbackTest : public TDialogsLoopbackTest {
 protected:
  void SetUp() override {
    TDialogsLoopbackTest::SetUp();
    RegisterHL7RequestProducers();
    ReleaseThreadedLookup();
    RunningTestFramework().SetBaseDirectory(FFolder.string() + "/");
    HL7TableLookupStart();
    FResponder = [](const std::string&, const std::string& body) -> std::string {
      if (body.find("|VALUESET|") != std::string::npos) {
        if (body.find("PROCEDURES") != std::string::npos)
          return kCodedLoopbackHeader + CodedLoopbackValueRow("PROCEDURES", "C1", "Consult", "15") +
                 CodedLoopbackValueRow("PROCEDURES", "C2", "Long consult", "40");
        return kCodedLoopbackHeader + CodedLoopbackValueRow("ROOMS", "R1", "Room one", "");
      }
      if (body.find("BATTERY") != std::string::npos)
        return kCodedLoopbackHeader +
               CodedLoopbackSegment("OM1", {{1, "1"}, {7, "FBC^^L"}, {11, "Full blood count"}});
      if (body.find("ALL_OM1_CODES") != std::string::npos)
        return kCodedLoopbackHeader +
               CodedLoopbackSegment("OM1", {{1, "1"}, {7, "FBC^Blood count^L"}}) +
               CodedLoopbackSegment("OM1", {{1, "2"}, {7, "HB^^L"}, {11, "Haemoglobin"}});
      if (body.find("AIP") != std::string::npos)
        return kCodedLoopbackHeader +
               CodedLoopbackSegment("AIP", {{1, "1"}, {3, "0411111D^DOCTOR^Dee"}}) +
               CodedLoopbackSegment("AIP", {{1, "2"}, {3, "0422222E^MEDIC^Max"}});
      return {};
    };
    Script("VQQ", "MSH|^~\\&|SRV|FAC||C|20240601||TBR|R1|P|2.3.1\rMSA|AA\rQAK|T|OK\r"
                  "RDF|3|CODE^ST~DESC^ST~SCHEME^ST\rRDT|A|Alpha|HL74711\rRDT|B|Beta|HL74711\r");
  }
  void TearDown() override {
    HL7TableLookupStop();
    ReleaseThreadedLookup();
    SetHL7RequestProducers(nullptr);
    TDialogsLoopbackTest::TearDown();
  }
  template <class C>
  void Arrive(C& combo) {
    EXPECT_TRUE(DialogsPump([&combo] { return !combo.Waiting(); }));
  }
  // The requests whose text holds `part`.
  std::size_t RequestsWith(const std::string& part) {
    std::size_t found = 0;
    for (const std::string& body : Bodies())
      if (body.find(part) != std::string::npos) ++found;
    return found;
  }
  static QStringList Items(const QComboBox& combo) {
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i) texts << combo.itemText(i);
    return texts;
  }
};

}  // namespace halyard
