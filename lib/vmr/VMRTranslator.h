// The archetype-to-VMR translator: a tree built from a CSV table that says, for each position of
// the record's OBX tree ("HL7V2-VMR.v1"), which property of which VMR class receives it and how
// the OBX value becomes an ISO 21090 value; and the built-in table's translator.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "rtti/model/RTTIClassIntf.h"
#include "rtti/values/RTTIInstanceIntf.h"

namespace halyard {
class TArchetypeNode;
class TStringList;
// The built-in translator table (tables/vmr_translator.csv), as compiled in.
std::string_view VMRTranslatorTable();
}  // namespace halyard

namespace halyard::HL7_v2_VMR_V1 {

enum class TOCLDataTypeConversion : std::uint8_t {
#define HALYARD_VMR_DTC(name) name,
#include "vmr/VMRDataTypeConversions.def"
#undef HALYARD_VMR_DTC
};

// The member's name; the first member's for a value outside the enumeration.
std::string DataTypeConversionName(TOCLDataTypeConversion conversion);
// The member of that exact name.
bool FindDataTypeConversion(const std::string& name, TOCLDataTypeConversion& conversion);

inline constexpr const char* kUnsupportedConversion = "Unsupported HL7 to ISO conversion: %s";
inline constexpr const char* kRootClassMissing =
    "TOCLTranslator.BuildFromCSV RootClass parameter must assigned";
inline constexpr const char* kVMRNotRegistered =
    "The VMR translator needs the package HL7_v2_VMR_V1 registered: call RegisterVMRPackage first";
// Diagnostics, sent to the program's log at level 3.
inline constexpr const char* kMissingTranslation = "missing translation for node_name %s";
inline constexpr const char* kNilTarget = "node for node_name %s is nil";
inline constexpr const char* kNotACollection =
    "node of class %s does not support repeated items (not a collection)";
inline constexpr const char* kConversionError = "conversion error at archetype node  (%s) : %s";
inline constexpr const char* kUnmarkedStructural =
    "node %s %s:%s appears to be structural, but it not marked as.";
inline constexpr const char* kNoClass = "%s has no class.";
inline constexpr const char* kNotAProperty = "%s is not a property of %s";
inline constexpr const char* kRepeatOverNonCollection =
    "%s.%s is not a collection but node is repeating.";

// One node of the translator tree; it owns its children. Child k stands for the archetype node's
// k-th child; a repeating node's one child "*" describes every element of its collection.
class TOCLTranslator {
 public:
  TOCLTranslator() = default;
  TOCLTranslator(const TOCLTranslator&) = delete;
  TOCLTranslator& operator=(const TOCLTranslator&) = delete;

  // A new last child whose parent is this node.
  TOCLTranslator* Add();
  std::int32_t Count() const { return static_cast<std::int32_t>(FChild.size()); }
  // Null when `index` is not below Count().
  TOCLTranslator* GetChild(std::int32_t index) const;
  TOCLTranslator* Parent() const { return FParent; }
  TOCLDataTypeConversion dt_conversion() const { return Fdt_conversion; }
  const TRef<IRTTIClass>& node_class() const { return Fnode_class; }
  const std::string& node_name() const { return Fnode_name; }
  bool repeating() const { return Frepeating; }

  // Builds the tree under this node from the table (a heading line, then one row per node). Table
  // errors are logged and the affected nodes get no class; an unknown conversion name raises
  // "Unsupported HL7 to ISO conversion: <name>" with the rows before it in the tree.
  void BuildFromCSV(std::string_view csvData, const TRef<IRTTIClass>& rootClass);
  // One line "<path> <name>: <class> <conversion>" per node, children after their parent.
  void print(TStringList& sl, const std::string& path) const;
  // Carries the archetype node and its subtree onto `target`; what does not translate is logged
  // and skipped.
  void TranslateNode(const TRef<IRTTIClassInstance>& target, const std::string& path,
                     const TArchetypeNode* node) const;
  // The value of one OBX node by this node's conversion; null for a structural node, and what was
  // made before a failure (which is logged) when the conversion raises.
  TRef<IRTTIClassInstance> ConvertValue(const TArchetypeNode* node) const;

 private:
  static void Translate(const TOCLTranslator* translator, TRef<IRTTIClassInstance> target,
                        const std::string& path, const TArchetypeNode* node);

  std::vector<std::unique_ptr<TOCLTranslator>> FChild;
  TOCLDataTypeConversion Fdt_conversion = TOCLDataTypeConversion::dtc__NONE;
  TRef<IRTTIClass> Fnode_class;
  TOCLTranslator* FParent = nullptr;
  std::string Fnode_name;
  bool Frepeating = false;
};

// The translator of the built-in table with the patient root's registered class as root class,
// built once, on the first call, by one thread; read-only afterwards. While the package
// "HL7_v2_VMR_V1" is not registered it raises EQDException naming RegisterVMRPackage (and a later
// call tries again).
const TOCLTranslator& VMRTranslator();

}  // namespace halyard::HL7_v2_VMR_V1
