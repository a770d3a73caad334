// The common shapes of rules over a patient's observations, shared by the rule benchmark
// (bench/Gello_bench.cpp, beside Lua loops) and their unit test: a model package "BenchModel"
// (Observation: value Real, code, unit, date and text Strings; Patient: obs, a Sequence of
// Observations), patients made from plain records (a missing member stays null), and each shape
// compiled through a real context statement.
#pragma once

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "gello/GelloVM.h"
#include "gello/GelloVMInstructions.h"
#include "gello/ebGellov2Parser.h"
#include "ocl/IOCLCollectionGen.h"
#include "ocl/IOCLTupleGen.h"
#include "ocl/OCLText.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "ocl/ebOCLTuple.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiPackage.h"

namespace halyard::gelloshapes {

struct TShapeObservation {
  std::optional<double> value;
  std::optional<std::string> code, unit, date, text;
};

struct TRuleShape {
  const char* name;
  const char* rule;  // after "imports BenchModel" and "context Patient"
};

inline constexpr TRuleShape kRuleShapes[] = {
    {"bench rule", "obs->select(o | o.value > 50)->collect(o | o.value)->sum() > 1000"},
    {"count by code", "obs->select(o | o.code = 'C3')->size()"},
    {"count over a threshold", "obs->select(o | o.value > 90)->size()"},
    {"sum of a code", "obs->select(o | o.code = 'C3')->collect(o | o.value)->sum()"},
    {"average of a code", "obs->select(o | o.code = 'C3')->collect(o | o.value)->average()"},
    {"maximum of a code",
     "obs->select(o | o.code = 'C3')->iterate(o; m : Real = 0.0 | if o.value > m then o.value else m endif)"},
    {"exists and forAll", "obs->exists(o | o.value > 99.5) and obs->forAll(o | o.value >= 0)"},
    {"latest by date", "obs->sortedBy(o | o.date)->last().value"},
    {"let with two filters",
     "let high : Sequence(Observation) = obs->select(o | o.value > 50)\n"
     "let pressure : Sequence(Observation) = high->select(o | o.unit = 'mmHg')\n"
     "pressure->size()"},
    {"iterate sum of squares", "obs->iterate(o; acc : Real = 0.0 | acc + o.value * o.value)"},
    {"string operations", "obs->select(o | o.text.size() > 6 and o.unit.concat(o.code) = 'kgC4')->size()"},
    {"string functions",
     "obs->select(o | o.text.toUpper().pos('SERUM') > 0 and o.text.substring(1, 3) = 'Glu')->size()"},
};

inline std::string ShapeSource(const TRuleShape& shape) {
  return std::string("imports BenchModel\ncontext Patient\n") + shape.rule;
}

// The observation of index i of a generated history of n: values 0 to 99.9, ten codes, two
// units, dates in an order of their own (no two alike), texts of 5 to 20 characters (a quarter
// of them name a serum glucose, another quarter begin as one does).
inline TShapeObservation GeneratedObservation(int i, int n) {
  TShapeObservation o;
  o.value = static_cast<double>((static_cast<long long>(i) * 37) % 1000) / 10.0;
  o.code = "C" + std::to_string(i % 10);
  o.unit = i % 2 ? "mmHg" : "kg";
  char date[24];
  std::snprintf(date, sizeof date, "2020-%09lld", (static_cast<long long>(i) * 7919) % n);
  o.date = date;
  static const char* const kTextStarts[] = {"Glucose serum ", "Glu ", "note", "note"};
  o.text = kTextStarts[i % 4] + std::string(static_cast<std::size_t>(1 + i % 7), 'x');
  return o;
}

// The model package in the OCL registry's globals (made once per registry) and patients of it.
class TShapeModel {
 public:
  TShapeModel() {
    TOCLSystemClasses& system = OCLRegistry().SystemClasses;
    TRef<IRTTIGlobals> base = OCLRegistry().Globals();
    auto model = MakeRef<TRTTIPackage>("BenchModel");
    base->AddMember(model);
    auto modelClass = [&](const std::string& name) {
      auto cls = MakeRef<TRTTIClass>("BenchModel::" + name, system.Tuple);
      cls->SetIsTuple(true);
      cls->SetInstanceIntf(&InterfaceIdOf<IOCLTuple>());
      cls->SetResolved(true);
      model->AddMember(cls);
      return cls;
    };
    Observation = modelClass("Observation");
    Value = MakeRef<TRTTIProperty>("value", system.Real);
    Observation->AddMember(Value);
    for (const char* name : {"code", "unit", "date", "text"}) {
      Texts.push_back(MakeRef<TRTTIProperty>(name, system.String));
      Observation->AddMember(Texts.back());
    }
    Observation->RebuildPropertyList();
    Observations = MakeRef<TRTTIClass>("BenchModel::Sequence(Observation)", system.Sequence, Observation);
    Observations->SetInstanceIntf(system.Sequence->GetInstanceIntf());
    model->AddMember(Observations);
    Patient = modelClass("Patient");
    Obs = MakeRef<TRTTIProperty>("obs", Observations);
    Patient->AddMember(Obs);
    Patient->RebuildPropertyList();
  }

  TRef<IOCLAny> NewPatient(const std::vector<TShapeObservation>& history) const {
    TRef<IOCLAny> list = Instance(Observations);
    TRef<IOCLCollection> items = Supports<IOCLCollection>(list);
    if (!items) throw std::runtime_error("the observation list is no collection");
    // As a record's load does: the Strings share their texts, and the tuple keeps its number
    // and its short texts without a Real or String until a read asks for the value.
    TOCLTextSharing sharing;
    for (const TShapeObservation& record : history) {
      TRef<IOCLAny> o = Instance(Observation);
      auto* tuple = dynamic_cast<TOCLTuple*>(o.get());
      if (!tuple) throw std::runtime_error("the observation is no tuple");
      if (record.value) tuple->SetPropertyNumber(Value, *record.value);
      const std::optional<std::string>* texts[] = {&record.code, &record.unit, &record.date, &record.text};
      for (std::size_t k = 0; k < Texts.size(); ++k)
        if (*texts[k]) tuple->SetPropertyText(Texts[k], **texts[k]);
      items->Add(o);
    }
    TRef<IOCLAny> patient = Instance(Patient);
    patient->SetProperty(Obs, TRef<IInterface>(list.get()));
    return patient;
  }

  TRef<TRTTIClass> Observation, Observations, Patient;
  TRef<TRTTIProperty> Value, Obs;
  std::vector<TRef<TRTTIProperty>> Texts;

  // A new, empty instance of a model class.
  static TRef<IOCLAny> Instance(const TRef<IRTTIClass>& cls) {
    T_CONSTRUCTOR constructor(cls);
    if (!constructor.OCLClass) throw std::runtime_error("no implementation for " + cls->GetName());
    return Supports<IOCLAny>(constructor.OCLClass->CreateFromClass(cls));
  }
};

// One shape compiled (with fast forms unless asked otherwise); `failure` holds the compiler's messages when it did not.
struct TCompiledShape {
  TRef<IGellov2Parser> parser;
  TRef<TGelloVM> machine;
  std::string failure;
};

inline TCompiledShape CompileShape(const TRuleShape& shape, bool fastForms = true) {
  TCompiledShape compiled{CreateGelloParser(), nullptr, {}};
  try {
    compiled.parser->CompileGello(ShapeSource(shape), nullptr);
    compiled.machine = MakeRef<TGelloVM>();
    compiled.machine->Load(compiled.parser->GetGlobals(), fastForms);
  } catch (const Exception& error) {
    compiled.failure = error.Message();
    compiled.machine = nullptr;
  }
  return compiled;
}

}  // namespace halyard::gelloshapes
