// A fixture for the catalogue tests: a running framework with the fake HL7 registrar and display
// settings ("/" between the parts of a date), a message held by a fake editing model, and the
// catalogues of that model.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/metadata/HL7MetadataModelFake.h"
#include "hl7/metadata/HL7SegmentMetadataSet.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

namespace halyard {

// The text a value carries; "<not a text>" for a value without IHL7SimpleTypes.
inline std::string CarriedText(const TRef<IInterface>& value) {
  TRef<IHL7SimpleTypes> text = Supports<IHL7SimpleTypes>(value);
  return text ? text->GetSimpleTypeValue(false) : "<not a text>";
}

class THL7MetadataFixture : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    TRef<TFakeStorage> storage = MakeRef<TFakeStorage>();
    storage->Set("HTML", "DateSeparator", "/");
    TTestServices services;
    services.HL7Registrar = Registrar;
    services.GlobalStorage = storage;
    StartTestFramework(services);
  }
  // The message: an MSH line and `segments` (each ended by CR).
  void LoadMessage(const std::string& segments) {
    Use(MakeRef<TFakeMetadataModel>(Header + segments));
  }
  void Use(const TRef<TFakeMetadataModel>& model) {
    Model = model;
    Set.reset(new THL7SegmentMetadataSet(Model.get()));
  }
  TRef<IInterface> GetValue(THL7SegmentType kind, THL7DataTypes set, const std::string& name) {
    return Set->GetFieldValue(kind, set, name);
  }
  void PutValue(THL7SegmentType kind, THL7DataTypes set, const std::string& name,
                const TRef<IInterface>& value, TStringList* signal = nullptr) {
    Set->SetFieldValue(kind, set, name, value, signal);
  }
  // The first line of segment `name` in the message.
  std::string SegmentLine(const std::string& name) {
    const std::string text = "\r" + Model->Text();
    const std::size_t found = text.find("\r" + name + "|");
    if (found == std::string::npos) return {};
    const std::size_t start = found + 1;
    return text.substr(start, text.find('\r', start) - start);
  }

  std::string Header = "MSH|^~\\&|APP|FAC|||20240102030405||ORU^R01|CTRL1|P|2.3.1\r";
  TRef<TFakeMetadataModel> Model;
  std::unique_ptr<THL7SegmentMetadataSet> Set;
};

}  // namespace halyard
