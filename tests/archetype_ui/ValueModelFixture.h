// A small archetype with terms and SNOMED CT bindings, elements of the value types made on
// request, and standalone OBX segments, for the tests of the value panels and their models.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archetype/Archetype.h"
#include "archetype/ArchetypeCollection.h"
#include "archetype/ArchetypeConstraintDefinitions.h"
#include "archetype/ArchetypeGroups.h"
#include "archetype/ArchetypeOntology.h"
#include "archetype/ArchetypeTerms.h"
#include "archetype/RegisterArchetype.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/IOBXGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "ocl/RegisterOCL.h"
#include "parsers/RegisterParsers.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "config/ConfigObjects.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "terminology/SnomedCTParser.h"
#include "vmr/ebGelloVMR.h"

namespace halyard {

// Gives the tests of value elements a ready archetype and checks what they read or write in OBX
// segments. SetUp registers the libraries, starts the test framework on fake services and fills
// one archetype with terms, bindings and a constraint. A test then asks for an element of a match
// type, narrows its domain data through the typed accessor, and compares coded results as six
// plain strings. Elements point into the shared document and archetype, so teardown releases them
// before it stops the framework.
struct TValueCE {
  std::string Identifier, Text, System, AltIdentifier, AltText, AltSystem;
  bool operator==(const TValueCE&) const = default;
};

// Empty parts keep their separators: a code with just its first three parts prints as
// "a^b^SCT^^^", so a failure shows which part is off.
inline std::ostream& operator<<(std::ostream& out, const TValueCE& ce) {
  return out << ce.Identifier << "^" << ce.Text << "^" << ce.System << "^" << ce.AltIdentifier
             << "^" << ce.AltText << "^" << ce.AltSystem;
}

// A null CE becomes the identifier "<null>", so a comparison fails with readable text instead of
// calling through null.
inline TValueCE ReadValueCE(const TRef<IHL7CE>& ce) {
  if (!ce) return {"<null>", "", "", "", "", ""};
  return {ce->GetIdentifier(),          ce->GetText(),          ce->GetNameOfCodingSystem(),
          ce->GetAlternateIdentifier(), ce->GetAlternateText(), ce->GetNameOfAlternateCodingSystem()};
}

class ValueModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs ahead of the registrations and the framework start; the call is virtual, so a derived
    // fixture can add its own set-up here.
    BeforeStart();
    RegisterArchetype();
    RegisterHL7();
    RegisterOCL();
    RegisterISO21090();
    HL7_v2_VMR_V1::RegisterVMR();
    RegisterSnomedCTParser();
    // The date-entry grammar the date edits read typed dates with.
    RegisterParsers();
    TTestServices services;
    // The fixture keeps its own references to these services, so a test can inspect the same
    // objects the framework was given.
    services.GlobalStorage = Storage;
    services.HL7Registrar = Registrar;
    services.Log = Log;
    StartTestFramework(services);
    ReleaseFrameworkConfig();
    Archetype = Doc->Add("openEHR-EHR-OBSERVATION.values.v1");
    Archetype->SetArchetypeID("openEHR-EHR-OBSERVATION.values.v1");
    TTermDefinitionManager& terms = Archetype->Ontology().TerminologyDefinition();
    terms.AddTermDefinition("at0001", "en", "Mild", "Mild pain", "", "");
    terms.AddTermDefinition("at0002", "en", "Severe", "", "", "");
    terms.AddTermDefinition("at0003", "en", "Left", "Left side", "", "");
    terms.AddTermDefinition("at0004", "en", "Right", "Right side", "", "");
    // at0005 gets a term but no SNOMED CT binding below, which leaves one code for the unbound
    // case.
    terms.AddTermDefinition("at0005", "en", "Both", "Both sides", "", "");
    terms.AddTermBinding("at0001", "SNOMED-CT", "255604002", "Mild");
    terms.AddTermBinding("at0002", "SNOMED-CT", "24484000", "Severe");
    terms.AddTermBinding("at0003", "SNOMED-CT", "7771000", "Left");
    terms.AddTermBinding("at0004", "SNOMED-CT", "24028007", "Right");
    TConstraintDefinitionManager& constraints = Archetype->Ontology().ConstraintDefinition();
    constraints.AddConstraintDefinition("ac0001", "en", "Procedures", "Any procedure");
    constraints.AddConstraintBinding("ac0001", "SNOMED-CT", "SM-PROCEDURE words");
  }
  void TearDown() override {
    // Left to the member destructors, the elements would outlive the framework.
    Elements.clear();
    ReleaseFrameworkConfig();
    StopTestFramework();
  }

  // Further registrations a test's code needs, before the framework starts.
  virtual void BeforeStart() {}

  // A new element of the match type, kept for the test's life.
  TDataElement& Element(TcADLMatchType type, const std::string& localCode = "at0009") {
    // Held by pointer, so a returned reference stays valid when a later call makes the vector
    // grow.
    Elements.push_back(std::make_unique<TDataElement>(Doc.get(), Archetype));
    TDataElement& element = *Elements.back();
    element.SetLocalCode(localCode);
    element.CreateDomainDataType(type);
    return element;
  }
  template <class T>
  static T& Type(TDataElement& element) {
    // T must be the data class belonging to the element's match type, such as TDateData for
    // mtDate, because the cast result is dereferenced directly.
    return *dynamic_cast<T*>(element.DomainDataType());
  }

  // A standalone OBX from its fields after "OBX|".
  static TRef<IOBX> OBX(const std::string& fields = "") {
    TRef<IInterface> segment = THL7ComboBase::SegmentHolder("OBX");
    // The text starts at the set ID: "1|ST" becomes the segment "OBX|1|ST". With no fields the
    // segment stays as the holder made it.
    if (!fields.empty()) Supports<IHL7Segment>(segment)->SetSegmentString("OBX|" + fields);
    return Supports<IOBX>(segment);
  }
  static std::string Text(const TRef<IOBX>& obx) {
    return Supports<IHL7Segment>(obx)->GetSegmentString();
  }

  TRef<TFakeStorage> Storage = MakeRef<TFakeStorage>();
  TRef<TFakeHL7Registrar> Registrar = MakeRef<TFakeHL7Registrar>();
  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
  TRef<IArchetypeCollection> Doc = TArchetypeCollection::Create();
  TArchetype* Archetype = nullptr;
  std::vector<std::unique_ptr<TDataElement>> Elements;
};

}  // namespace halyard
