// Segment metadata: resolving a field name to its path index over the 566 paths of the ZDL, OBR,
// ORC and MSH catalogues (each with its own tag, and with every tag), beside a reference that
// finds the same full keys with one binary search of the sorted path list; and one text read
// through the catalogue (look-up, dispatch, carrier) beside the direct getter on the same segment;
// the patient's derived reads beside a plain text read of its catalogue.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "hl7/RegisterHL7.h"
#include "hl7/metadata/HL7MSHMessageObjects_MD.h"
#include "hl7/metadata/HL7OBRMessageObjects_MD.h"
#include "hl7/metadata/HL7ORCMessageObjects_MD.h"
#include "hl7/metadata/HL7PIDMessageObjects_MD.h"
#include "hl7/metadata/HL7ZDLMessageObjects_MD.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"

namespace halyard {
namespace {

// A model that keeps the segment objects of its message by name, as an editing model's segment
// index does.
class TBenchModel : public TebInterfacedObject, public virtual IHL7MetadataModel {
 public:
  explicit TBenchModel(const std::string& er7) {
    RegisterHL7();
    Combo.LoadFromString(er7);
    THL7MsgTranslator& translator = Combo.HL7Decoder();
    for (std::int32_t i = 0; i < translator.GetCount(); ++i)
      Segments.emplace_back(translator.GetSegmentName(i), translator.GetSegment(i));
  }
  TRef<IInterface> MetadataSegment(const std::string& name) override {
    for (const auto& [segmentName, segment] : Segments)
      if (segmentName == name) return segment;
    RaiseSegmentNotPresent(name);
  }
  TRef<IInterface> EHRPastHistory() override { return nullptr; }

  THL7ComboBase Combo;
  std::vector<std::pair<std::string, TRef<IInterface>>> Segments;
};

const char* const kMessage =
    "MSH|^~\\&|APP|FAC||||20240102||ORU^R01|C1|P|2.3.1\r"
    "ORC|NW|PON^PNS^1.2^ISO|FON||||5&mg^^^20240101|||||123^SMITH^JOHN\r"
    "OBR|1|PON^PNS|FON|CODE^Text^LN|R|20240101|20240102\r"
    "ZDL|Practice|NS^1.2^ISO\r";

struct TQuery {
  TSegmentMetadataBase* Metadata;
  THL7DataTypes Tags;
  std::string Name;
  std::string Key;
};

struct TCatalogues {
  TCatalogues()
      : Model(MakeRef<TBenchModel>(kMessage)),
        ZDL(Model.get()),
        OBR(Model.get()),
        ORC(Model.get()),
        MSH(Model.get()) {
    for (TSegmentMetadataBase* metadata :
         {static_cast<TSegmentMetadataBase*>(&ZDL), static_cast<TSegmentMetadataBase*>(&OBR),
          static_cast<TSegmentMetadataBase*>(&ORC), static_cast<TSegmentMetadataBase*>(&MSH)}) {
      const TStringList& paths = metadata->Metadata();
      for (int i = 0; i < paths.Count(); ++i) {
        const std::string& path = paths[i];
        const std::size_t colon = path.find(':');
        Queries.push_back({metadata, THL7DataTypes{StrToDataType(path.substr(0, colon))},
                           path.substr(colon + 1), path});
      }
    }
  }
  TRef<TBenchModel> Model;
  TZDLMetaData ZDL;
  TOBRMetaData OBR;
  TORCMetaData ORC;
  TMSHMetaData MSH;
  std::vector<TQuery> Queries;
};

TCatalogues& Catalogues() {
  static TCatalogues catalogues;
  return catalogues;
}

void BM_ReferenceFindFullKey(benchmark::State& state) {
  TCatalogues& c = Catalogues();
  for (auto _ : state) {
    for (const TQuery& query : c.Queries) {
      int position = 0;
      benchmark::DoNotOptimize(query.Metadata->Metadata().Find(query.Key, position));
      benchmark::DoNotOptimize(position);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c.Queries.size()));
}
BENCHMARK(BM_ReferenceFindFullKey);

void BM_ResolvePathOwnTag(benchmark::State& state) {
  TCatalogues& c = Catalogues();
  for (auto _ : state)
    for (const TQuery& query : c.Queries)
      benchmark::DoNotOptimize(query.Metadata->FieldMetadataIndex(query.Tags, query.Name));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c.Queries.size()));
}
BENCHMARK(BM_ResolvePathOwnTag);

void BM_ResolvePathAllTags(benchmark::State& state) {
  TCatalogues& c = Catalogues();
  const THL7DataTypes all{THL7DataType::dtHL7All};
  for (auto _ : state)
    for (const TQuery& query : c.Queries)
      benchmark::DoNotOptimize(query.Metadata->FieldMetadataIndex(all, query.Name));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c.Queries.size()));
}
BENCHMARK(BM_ResolvePathAllTags);

void BM_ReferenceDirectGetter(benchmark::State& state) {
  TCatalogues& c = Catalogues();
  for (auto _ : state) {
    TRef<IORC> orc = c.ORC.GetORC();
    benchmark::DoNotOptimize(orc->getPlacer_Order_Number()->GetEntityIdentifier());
  }
}
BENCHMARK(BM_ReferenceDirectGetter);

void BM_TextReadThroughCatalogue(benchmark::State& state) {
  TCatalogues& c = Catalogues();
  const THL7DataTypes text{THL7DataType::dtHL7ST};
  const std::string name = "Placer_Order_Number.EntityIdentifier";
  for (auto _ : state) {
    TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(c.ORC.GetFieldValue(text, name));
    benchmark::DoNotOptimize(value->GetSimpleTypeValue(false));
  }
}
BENCHMARK(BM_TextReadThroughCatalogue);

// The patient's derived reads beside a plain text read of the same catalogue: the display name
// (first name proper-cased), the Medicare number (the first valid one among four identifiers)
// and the home phone (the typed repetition among three telecom entries).
struct TPatient {
  TPatient()
      : Model(MakeRef<TBenchModel>(
            "MSH|^~\\&|APP|FAC||||20240102||ADT^A08|C1|P|2.3.1\r"
            "PID|1||A1^^^X^MR~2123456791^^^AUSHIC^MC~QX1^^^AUSDVA^DVG~3951333161^^^AUSHIC^MC||"
            "SMITH^JOHN^PAUL^^MR^^L||19700215|M|||1 Main St^^Town^QLD^4000^^C|"
            "^NET^Internet^a@b.c~^PRN^CP^^^04^12345678~^PRN^PH^^^07^33334444\r")),
        PID(Model.get()) {}
  TRef<TBenchModel> Model;
  TPIDMetaData PID;
};

TPatient& Patient() {
  static TPatient patient;
  return patient;
}

void PIDRead(benchmark::State& state, THL7DataType tag, const std::string& name) {
  TPIDMetaData& pid = Patient().PID;
  const THL7DataTypes tags{tag};
  for (auto _ : state) {
    TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(pid.GetFieldValue(tags, name));
    benchmark::DoNotOptimize(value->GetSimpleTypeValue(false));
  }
}

void BM_PIDPlainTextRead(benchmark::State& state) {
  PIDRead(state, THL7DataType::dtHL7ST, "Patients_Legal_Name.FamilyName");
}
BENCHMARK(BM_PIDPlainTextRead);

void BM_PIDDisplayName(benchmark::State& state) {
  PIDRead(state, THL7DataType::dtDisplay, "Display_Patientname");
}
BENCHMARK(BM_PIDDisplayName);

void BM_PIDMedicareNumber(benchmark::State& state) {
  PIDRead(state, THL7DataType::dtHL7ST, "Medicare_Number");
}
BENCHMARK(BM_PIDMedicareNumber);

void BM_PIDHomePhone(benchmark::State& state) {
  PIDRead(state, THL7DataType::dtHL7ST, "Phone_Home");
}
BENCHMARK(BM_PIDHomePhone);

}  // namespace
}  // namespace halyard
