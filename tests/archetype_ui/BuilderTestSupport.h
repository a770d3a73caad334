// The framework the result builder and segment panel tests run in: the editing model's test
// framework (registrar, logged-in provider, settings in memory) with the archetype settings, and
// helpers that read a built message.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "archetype/ArchetypeCollection.h"
#include "archetype/RegisterArchetype.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "editing/EditingTestSupport.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"

namespace halyard {

class TBuilderTest : public TEditingTest {
 protected:
  void SetUp() override {
    TEditingTest::SetUp();
    RegisterArchetype();
    ReleaseFrameworkConfig();
  }
  // A setting of "ARCHETYPE_SETUP", read by the next configuration made.
  void ArchetypeSetting(const std::string& key, const std::string& value) {
    Storage->Set("ARCHETYPE_SETUP", key, value);
    ReleaseFrameworkConfig();
  }
  // The ER7 line of the first segment named `name` in `combo`; "" without one.
  static std::string SegmentLine(THL7ComboBase& combo, const std::string& name) {
    THL7MsgTranslator& translator = combo.HL7Decoder();
    for (std::int32_t index = 0; index < translator.GetCount(); ++index)
      if (translator.GetSegmentName(index) == name)
        return THL7ComboBase::SegmentString(name, translator.GetSegment(index));
    return {};
  }
  // A result builder for an empty collection with the PIT display off, so that the message
  // holds only what the test put in.
  static TRef<THL7ResultBuilder> PlainBuilder(TResultingMessage kind) {
    TRef<THL7ResultBuilder> builder =
        THL7ResultBuilder::CreateForEngine(nullptr, TMetadataType::mdQDXML, kind);
    builder->SetAddPITDisplay(false);
    return builder;
  }
};

}  // namespace halyard
