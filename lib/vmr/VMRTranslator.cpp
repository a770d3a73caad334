// The archetype-to-VMR translator and the built-in table's translator.
#include "vmr/VMRTranslator.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/types/HL7Contrns.h"
#include "ocl/ebOCLNumbers.h"
#include "parsers/TcsFile.h"
#include "archetype/ArchetypedMessageReader.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"
#include "vmr/VMRHL7V2Obx.h"
#include "vmr/VmrHL7ToISO.h"
#include "vmr/VmrObservationValues.h"

namespace halyard::HL7_v2_VMR_V1 {

namespace {

// Generated from the same .def list as the enum in the header, so a member's ordinal is its index
// here. Both name look-ups below depend on that: a member added by hand to one side would shift
// the names of those after it.
constexpr const char* kConversionNames[] = {
#define HALYARD_VMR_DTC(name) #name,
#include "vmr/VMRDataTypeConversions.def"
#undef HALYARD_VMR_DTC
};
constexpr std::size_t kConversionCount = sizeof(kConversionNames) / sizeof(kConversionNames[0]);

constexpr const char* kTimeFlavor = "TS.TIME";

// Table diagnostics and translation gaps: for whoever reads the program's log, never the user.
void TranslatorLog(const char* fmt, const TArgs& args) {
  // Without a framework log the message is dropped, so a translation never depends on logging
  // being set up.
  if (TRef<IebLog> log = FrameworkLog()) log->SendFmtMsg(llInfo, mtWarning, fmt, args);
}

std::string ClassNameOf(const TRef<IRTTIClass>& aClass) {
  return aClass ? aClass->GetName() : std::string();
}

std::string InstanceClassName(const TRef<IRTTIClassInstance>& instance) {
  return instance ? ClassNameOf(instance->GetInstanceType()) : std::string();
}

// Splits at dots and keeps empty pieces: "1.2" gives "1" and "2", an empty text gives one empty
// token, and "1." gives "1" and an empty token. BuildFromCSV stays on the current node for an
// empty token.
std::vector<std::string> SubIDTokens(const std::string& subID) {
  std::vector<std::string> tokens;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = subID.find('.', start);
    tokens.push_back(
        subID.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) return tokens;
    start = dot + 1;
  }
}

std::string WithoutDotsAndBlanks(std::string text) {
  std::string kept;
  for (char c : text)
    if (c != '.' && c != ' ') kept += c;
  return kept;
}

// Rows of these types group other nodes and carry no OBX value, so BuildFromCSV gives them
// dtc__NONE whatever their value type and class are.
bool IsValuelessDataType(const std::string& dataType) {
  return dataType == "STRUCTURAL" || dataType == "SECTION" || dataType == "ENTRY" ||
         dataType == "COLLECTION";
}

TRef<IOCLString> Str(const std::string& text) {
  return OCLNewString(text);
}

// OBX-5's first value as I; EInvalidCast when it is of another data type.
template <class I>
TRef<I> FirstValueAs(const TRef<IOBX>& obx) {
  TRef<IInterface> value =
      obx->GetObservation_Value_Count() > 0 ? obx->GetObservation_Value(0) : nullptr;
  // A missing OBX-5 leaves `value` null and ends in the same exception as a value of the wrong
  // type. FirstValueText below differs: it turns both cases into an empty text.
  TRef<I> typed = Supports<I>(value);
  if (!typed) throw EInvalidCast("Interface not supported");
  return typed;
}

std::string FirstValueText(const TRef<IOBX>& obx) {
  if (obx->GetObservation_Value_Count() == 0) return {};
  TRef<IHL7SimpleTypes> simple = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
  return simple ? simple->GetSimpleTypeValue(false) : std::string();
}

template <class T>
TRef<IRTTIClassInstance> Instance(const TRef<T>& value) {
  return TRef<IRTTIClassInstance>(value.get());
}

TRef<ITS> FlavoredTS(const std::string& text, const char* flavor) {
  TRef<TTS> ts = HL7_TS_To_ISO_TS(text);
  ts->SetflavorId(Str(flavor));
  return TRef<ITS>(ts.get());
}

// A vitals entry: date, value by OBX-2, abnormal flag and code. The observation is `made` from
// the start, so a failure later still leaves what was set.
void FillObservationFromOBX(const TRef<IOBX>& obx, const TRef<TObservation>& observation) {
  // Set before the value, so that the date survives when converting the value raises. The flag and
  // the code come last and are lost in that case.
  observation->SetdateTime(TRef<ITS>(HL7_TS_To_ISO_TS(obx->GetDate_Of_Observation()).get()));
  const std::string type = obx->GetValue_Type();
  if (type == "NM") {
    TRef<IHL7CE> units = obx->GetUnits();
    // The units decide the value's type, and the reference range follows the same choice: PQ with
    // an IVL_PQ when there is a unit identifier, otherwise REAL with an IVL_REAL. Change both
    // lines of a branch together, or value and range no longer have matching types.
    if (units && !units->GetIdentifier().empty()) {
      observation->Setvalue(TRef<IOCLAny>(HL7_OBX_NM_To_ISO_PQ(obx).get()));
      observation->SetreferenceRange(TRef<IIVL_QTY>(HL7_OBX_RefRange_To_ISO_IVL_PQ(obx).get()));
    } else {
      observation->Setvalue(TRef<IOCLAny>(HL7_OBX_NM_To_ISO_REAL(obx).get()));
      observation->SetreferenceRange(TRef<IIVL_QTY>(HL7_OBX_RefRange_To_ISO_IVL_REAL(obx).get()));
    }
  } else if (type == "ST" || type == "FT") {
    observation->Setvalue(TRef<IOCLAny>(HL7_OBX_ST_To_ISO_ST(obx).get()));
  } else if (type == "CE" || type == "CNE" || type == "CWE") {
    observation->Setvalue(TRef<IOCLAny>(HL7_CE_To_ISO_CD(FirstValueAs<IHL7CE>(obx)).get()));
  } else if (type == "SN") {
    observation->Setvalue(TRef<IOCLAny>(HL7_OBX_SN_To_ISO(obx).get()));
  } else if (type == "DT" || type == "TS") {
    observation->Setvalue(TRef<IOCLAny>(
        FlavoredTS(FirstValueText(obx), type == "DT" ? kDateFlavor : kDateTimeFlavor).get()));
  } else if (type == "TM") {
    // A TM value has no day of its own, so the first eight characters of the observation date go
    // in front of it: "20240305101500" and "1430" become "202403051430", which is then read as a
    // full timestamp.
    const std::string day = obx->GetDate_Of_Observation().substr(0, 8);
    observation->Setvalue(TRef<IOCLAny>(FlavoredTS(day + FirstValueText(obx), kTimeFlavor).get()));
  } else if (type == "RP") {
    // The pointer's text is not loaded; it becomes the address of a TTEL, which the TED holds as
    // its reference.
    auto tel = MakeRef<TTEL>();
    tel->Setvalue(Str(FirstValueAs<IHL7RP>(obx)->GetPointer()));
    auto ed = MakeRef<TED>();
    ed->Setreference(TRef<ITEL>(tel.get()));
    observation->Setvalue(TRef<IOCLAny>(ed.get()));
  } else {
    // An OBX-2 type with no branch above does not raise: the observation gets a text value naming
    // the type, and the flag and code below are still set.
    auto st = MakeRef<TST>();
    st->Setvalue(Str(Format(kUnimplementedOBXType, {type})));
    observation->Setvalue(TRef<IOCLAny>(st.get()));
  }
  const std::string flag =
      obx->GetAbnormal_Flags_Count() > 0 ? obx->GetAbnormal_Flags(0) : std::string();
  observation->SetabnormalFlag(TRef<ICD>(MakeCD(flag, kAbnormalFlagCodeSystem).get()));
  observation->SetobservationCode(
      TRef<ICD>(HL7_CE_To_ISO_CD(obx->GetObservation_Identifier()).get()));
}

}  // namespace

std::string DataTypeConversionName(TOCLDataTypeConversion conversion) {
  const auto ordinal = static_cast<std::size_t>(conversion);
  return kConversionNames[ordinal < kConversionCount ? ordinal : 0];
}

// `conversion` is written only on a match. BuildFromCSV declares it without a value and raises
// when this returns false, so it is never read unset.
bool FindDataTypeConversion(const std::string& name, TOCLDataTypeConversion& conversion) {
  for (std::size_t ordinal = 0; ordinal < kConversionCount; ++ordinal) {
    if (name == kConversionNames[ordinal]) {
      conversion = static_cast<TOCLDataTypeConversion>(ordinal);
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// The tree

TOCLTranslator* TOCLTranslator::Add() {
  // Children are held by unique_ptr, so the vector may grow without moving the nodes themselves.
  // The returned pointer and the children's FParent pointers therefore stay valid while the tree
  // lives.
  FChild.push_back(std::make_unique<TOCLTranslator>());
  FChild.back()->FParent = this;
  return FChild.back().get();
}

TOCLTranslator* TOCLTranslator::GetChild(std::int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FChild[static_cast<std::size_t>(index)].get();
}

// Walks from this node once for every row, following the row's sub-ID and creating the nodes that
// are missing on the way. A created node takes its name and class from the row being read, so a
// parent's row must come before its children's rows: if "1.2" came first, node "1" would be named
// after the property of "1.2". Children already present are kept and reused.
void TOCLTranslator::BuildFromCSV(std::string_view csvData, const TRef<IRTTIClass>& rootClass) {
  HALYARD_ASSERT(rootClass, kRootClassMissing);
  TcsFile csv = TcsFile::CreateWithHeaderRow();
  csv.LoadasString(csvData);
  Fnode_name.clear();
  Fnode_class = rootClass;
  for (std::int32_t row = 0; row < csv.Count(); ++row) {
    csv.SetItemIndex(row);
    const std::string displayName = WithoutDotsAndBlanks(csv.GetFieldValue(0));
    const std::string dataType = csv.GetFieldValue(3);
    const std::string valueType = csv.GetFieldValue(4);
    const std::string subID = csv.GetFieldValue(5);
    const std::string property = csv.GetFieldValue(8);
    TOCLTranslator* current = this;
    std::string pathText = ClassNameOf(rootClass);
    for (const std::string& token : SubIDTokens(subID)) {
      if (token == "<root>") {
        // the archetype root is this node
      } else if (!token.empty() && token[0] >= '0' && token[0] <= '9') {
        // Sub-ID numbers count from one. A 0 creates nothing and makes GetChild(-1) return null,
        // which ends the walk and skips the row.
        const std::int32_t n = StrToInt(token);
        // Fills the gap up to position n, because Translate pairs children by position. With one
        // child present and n = 3, children 2 and 3 are both created and both get this row's
        // property and class.
        while (current->Count() < n) {
          TOCLTranslator* child = current->Add();
          if (property.empty()) {
            // A node without a property stands for a level that exists only in the archetype. It
            // keeps its parent's class so that deeper rows look up their properties there, just as
            // Translate passes the target through such a node unchanged.
            child->Fnode_class = current->Fnode_class;
            if (dataType != "STRUCTURAL")
              TranslatorLog(kUnmarkedStructural, {subID, displayName, dataType});
            continue;
          }
          child->Fnode_name = property;
          if (!current->Fnode_class) {
            TranslatorLog(kNoClass, {current->Fnode_name});
            continue;
          }
          // The class of the property found becomes the child's class and is where the next token
          // looks up its own property. If the look-up fails, the child stays in the tree without a
          // class, which keeps the positions of its siblings right.
          TRef<IRTTIProperty> found = current->Fnode_class->GetPropertyByName(property);
          if (!found)
            TranslatorLog(kNotAProperty, {property, ClassNameOf(current->Fnode_class)});
          else
            child->Fnode_class = found->GetPropertyType();
        }
        current = current->GetChild(n - 1);
      } else if (token.rfind("RepeatOf", 0) == 0) {
        // The first row to pass through a repeat creates the "*" node; later rows find it and go
        // straight to it, so all elements share one description.
        if (current->Count() == 0) {
          current->Frepeating = true;
          TOCLTranslator* element = current->Add();
          element->Fnode_name = "*";
          element->Fnode_class =
              current->Fnode_class ? current->Fnode_class->GetElementType() : nullptr;
          if (!element->Fnode_class) {
            TranslatorLog(kRepeatOverNonCollection, {pathText, ClassNameOf(current->Fnode_class)});
            // The rows below still need a class to look up their properties, so the node's own
            // class stands in for the missing element class.
            element->Fnode_class = current->Fnode_class;
          }
        }
        current = current->GetChild(0);
      }
      // Serves the repeat diagnostic alone; unnamed nodes add nothing to it.
      if (current && !current->Fnode_name.empty()) pathText += "." + current->Fnode_name;
      if (!current) break;
    }
    if (!current) continue;
    // Joins the row's two types and the node's class: CODEDVALUE and CWE on a node of class CD
    // give "dtc_CODEDVALUE_CWE_to_CD". For a node that got no class the name ends in "_to_", so an
    // earlier logged table error can surface here as an unsupported conversion.
    const std::string name =
        IsValuelessDataType(dataType)
            ? std::string("dtc__NONE")
            : "dtc_" + dataType + "_" + valueType + "_to_" + ClassNameOf(current->Fnode_class);
    TOCLDataTypeConversion conversion;
    if (!FindDataTypeConversion(name, conversion))
      throw EQDException(kUnsupportedConversion, {name});
    // Goes to the node of the last token; nodes passed on the way keep dtc__NONE until their own
    // row is read.
    current->Fdt_conversion = conversion;
  }
}

void TOCLTranslator::print(TStringList& sl, const std::string& path) const {
  sl.Add(Format("%s %s: %s %s", {path, Fnode_name, ClassNameOf(Fnode_class),
                                 DataTypeConversionName(Fdt_conversion)}));
  for (std::int32_t k = 1; k <= Count(); ++k)
    GetChild(k - 1)->print(sl, Frepeating ? path + ".*" : path + "." + std::to_string(k));
}

// ---------------------------------------------------------------------------------------------
// Translating

void TOCLTranslator::TranslateNode(const TRef<IRTTIClassInstance>& target, const std::string& path,
                                   const TArchetypeNode* node) const {
  // Translate is static so that it can also run with a null translator, for archetype nodes the
  // table does not cover.
  Translate(this, target, path, node);
}

// Descends the archetype tree and the translator tree in step, while `target` moves down the VMR
// objects. It is taken by value because a named node replaces it with its own property before the
// children are visited. Problems are logged and the descent goes on, so the log also shows the
// nodes below a gap.
void TOCLTranslator::Translate(const TOCLTranslator* translator, TRef<IRTTIClassInstance> target,
                               const std::string& path, const TArchetypeNode* node) {
  if (!node) return;
  if (!translator) {
    TranslatorLog(kMissingTranslation, {path});
  } else if (!target) {
    TranslatorLog(kNilTarget, {path});
  } else if (!translator->Fnode_name.empty() && translator->Fnode_name != "*") {
    // An empty name (the root or a structural level) and "*" leave the target as it is. For "*"
    // the repeating parent has already made the element, and handling it here again would convert
    // the value twice.
    if (translator->Fdt_conversion != TOCLDataTypeConversion::dtc__NONE) {
      TRef<IRTTIClassInstance> value = translator->ConvertValue(node);
      target->SetPropertyByName(translator->Fnode_name, value);
      // Children write into the value just made. When the conversion gave null, they meet a null
      // target and are logged as such.
      target = value;
    } else {
      target = target->CreateProperty(translator->Fnode_name);
    }
  }
  // k counts from one to match the numbers in the table's sub-IDs and in the logged paths;
  // GetChild counts from zero.
  for (std::int32_t k = 1; k <= node->Count(); ++k) {
    const TArchetypeNode* child = node->GetChild(k - 1);
    const std::string number = std::to_string(k);
    if (!translator) {
      Translate(nullptr, target, path + "." + number, child);
    } else if (translator->Frepeating) {
      TRef<IRTTIClassInstance> element;
      TRef<IRTTICollectionInstance> collection = Supports<IRTTICollectionInstance>(target);
      // Every archetype child uses this one "*" node, however many there are, instead of the
      // translator child at its own position.
      const TOCLTranslator* each = translator->GetChild(0);
      if (collection) {
        if (each && each->Fdt_conversion != TOCLDataTypeConversion::dtc__NONE) {
          element = each->ConvertValue(child);
          // A child without a value (a structural gap) adds no empty element.
          if (element) collection->Add(element);
        } else {
          element = collection->CreateElement();
        }
      } else {
        TranslatorLog(kNotACollection, {InstanceClassName(target)});
        // Without a collection the items are still translated, all onto the same target.
        element = target;
      }
      // Brackets mark an item's position in the logged path: the second item under "1.3" is
      // "1.3.[2]".
      Translate(each, element, path + ".[" + number + "]", child);
    } else {
      // GetChild gives null past the last described position, so a surplus archetype child is
      // logged as a missing translation, and so is everything below it.
      Translate(translator->GetChild(k - 1), target, path + "." + number, child);
    }
  }
}

// Most conversions assign `result` as their last step, so a failure gives null. The exception
// handler logs the node's ID and goes on, which keeps one bad OBX from stopping the rest of the
// record.
TRef<IRTTIClassInstance> TOCLTranslator::ConvertValue(const TArchetypeNode* node) const {
  if (!node || node->isStructural()) return nullptr;
  TRef<IRTTIClassInstance> result;
  try {
    TRef<IOBX> obx = node->asOBX();
    switch (Fdt_conversion) {
      case TOCLDataTypeConversion::dtc_BOOLEAN_CWE_to_BL:
        result = Instance(HL7_CE_To_ISO_BL(FirstValueAs<IHL7CE>(obx)));
        break;
      case TOCLDataTypeConversion::dtc_CODEDVALUE_CWE_to_CD:
        result = Instance(HL7_CE_To_ISO_CD(FirstValueAs<IHL7CE>(obx)));
        break;
      case TOCLDataTypeConversion::dtc_DATERANGE_DR_to_IVL_TS:
        result = Instance(HL7_DR_To_ISO_IVL_TS(FirstValueAs<IHL7DR>(obx)));
        break;
      case TOCLDataTypeConversion::dtc_DATETIME_DT_to_TS:
      case TOCLDataTypeConversion::dtc_DATETIME_TS_to_TS:
        result = Instance(HL7_TS_To_ISO_TS(FirstValueText(obx)));
        break;
      case TOCLDataTypeConversion::dtc_INTEGER_NM_to_INT: {
        auto value = MakeRef<TINT>();
        value->Setvalue(
            TRef<IOCLInteger>(MakeRef<TOCLInteger>(StrToInt64(FirstValueText(obx))).get()));
        result = Instance(value);
        break;
      }
      case TOCLDataTypeConversion::dtc_INTEGER_NM_to_REAL:
      case TOCLDataTypeConversion::dtc_REAL_ST_to_REAL: {
        auto value = MakeRef<TREAL>();
        value->Setvalue(TRef<IOCLReal>(MakeRef<TOCLReal>(FirstValueText(obx)).get()));
        result = Instance(value);
        break;
      }
      case TOCLDataTypeConversion::dtc_PHYSICALQUANTITY_NM_to_Observation: {
        auto observation = MakeRef<TObservation>();
        // Assigned before the filling, unlike the other cases: if FillObservationFromOBX raises,
        // the caller still gets the observation with what was set so far.
        result = Instance(observation);
        FillObservationFromOBX(obx, observation);
        break;
      }
      case TOCLDataTypeConversion::dtc_PHYSICALQUANTITY_NM_to_PQ:
      case TOCLDataTypeConversion::dtc_REAL_NM_to_PQ:
        result = Instance(HL7_OBX_NM_To_ISO_PQ(obx));
        break;
      case TOCLDataTypeConversion::dtc_STRING_FT_to_ST:
      case TOCLDataTypeConversion::dtc_STRING_ST_to_ST:
        result = Instance(HL7_OBX_ST_To_ISO_ST(obx));
        break;
      case TOCLDataTypeConversion::dtc_STRING_ST_to_II:
        result = Instance(HL7_OBX_To_ISO_II(obx));
        break;
      // No value is made, so the result stays null. Translate checks for this conversion first and
      // creates the property or element instead.
      case TOCLDataTypeConversion::dtc__NONE:
        break;
    }
  } catch (const Exception& e) {
    TranslatorLog(kConversionError, {node->ID(), e.Message()});
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// The built-in translator

const TOCLTranslator& VMRTranslator() {
  // Made once, by the first call that finds the package registered: a call before it raises and
  // leaves the build to a later one. Never freed, so that no class reference outlives the
  // registry at exit. A lock and a published pointer rather than std::call_once, whose flag a
  // raising build leaves taken under ThreadSanitizer: the next call would wait for ever.
  static std::atomic<const TOCLTranslator*> built{nullptr};
  // Acquire pairs with the release store below: a thread that sees the pointer also sees the
  // finished tree, without taking the lock.
  if (const TOCLTranslator* made = built.load(std::memory_order_acquire)) return *made;
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  // Another thread may have finished the build while this one waited. Relaxed order is enough here
  // because the mutex already orders the two.
  if (const TOCLTranslator* made = built.load(std::memory_order_relaxed)) return *made;
  TRef<IRTTIClass> rootClass = TSinglePatient::RegisteredClass();
  if (!rootClass) throw EQDException(kVMRNotRegistered);
  auto made = std::make_unique<TOCLTranslator>();
  // If the table raises, the unique_ptr frees the partial tree and `built` is still null, so the
  // next call starts afresh.
  made->BuildFromCSV(VMRTranslatorTable(), rootClass);
  // Published only once the tree is complete; from here on readers use it without the lock, so it
  // must not be changed afterwards.
  built.store(made.get(), std::memory_order_release);
  return *made.release();
}

}  // namespace halyard::HL7_v2_VMR_V1
