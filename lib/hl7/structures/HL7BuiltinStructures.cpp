// The built-in message structures.
#include "hl7/structures/HL7BuiltinStructures.h"

#include <cstdint>
#include <string>
#include <utility>

#include "hl7/structures/RepeatOptional.h"

namespace halyard {

namespace {

using TNode = std::unique_ptr<TStructureNode>;

constexpr std::int32_t kUnbounded = 2147483647;

// Item texts of the result-item analyses.
constexpr const char* kImageTitle = "QD_IMAGE_TITLE^L";
constexpr const char* kImage = "QD_IMAGE^L";
constexpr const char* kImageComment = "QD_IMAGE_COMMENT^L";
constexpr const char* kSignatureHeader = "SIGNATURE_HEADER^L";
constexpr const char* kSignatures[] = {"QD_SIGNATURE_V1^L", "QD_SIGNATURE_V2^L", "AUSETAV1^L",
                                       "AUSMD5HASH^L", "AUSSHA1HASH^L"};
constexpr const char* kFreeTextExpression = "([0-9-]+[\\^]LN)|([0-9]+[\\^]SNOMED-CT)";

TNode Defined(const std::string& name) { return std::make_unique<TDefinedNode>(name); }

TNode DefinedWith(const std::string& name, TNode child) {
  TNode node = Defined(name);
  node->AddNode(std::move(child));
  return node;
}

TNode Optional(TNode child, const std::string& name = "") {
  TNode node = std::make_unique<TOptionalNode>(name);
  node->AddNode(std::move(child));
  return node;
}

TNode Repeating(TNode child, const std::string& name = "") {
  TNode node = std::make_unique<TRepeatingNode>(name);
  node->AddNode(std::move(child));
  return node;
}

TNode Group(const std::string& name) { return std::make_unique<TRepeatingGroup>(name, kUnbounded, 1); }

// PRB, GOL or PTH with its variances, its roles with theirs, and its observations.
TNode CarePlanGroup(const std::string& groupName, const std::string& segment) {
  TNode group = Group(groupName);
  group->AddNode(DefinedWith(segment, RepeatOptional("VAR")));
  group->AddNode(RepeatOptionalNode(DefinedWith("ROL", RepeatOptional("VAR"))));
  group->AddNode(RepeatOptional("OBX"));
  return Optional(std::move(group));
}

TNode ImagesGroup() {
  TNode images = Group("IMAGES");
  images->AddNode(Optional(Defined(kImageTitle)));
  images->AddNode(Defined(kImage));
  images->AddNode(Optional(Defined(kImageComment)));
  return images;
}

}  // namespace

std::unique_ptr<TRootNode> BuildREFStructure() {
  auto root = std::make_unique<TRootNode>("REF");
  root->AddNode(Defined("MSH"));
  root->AddNode(Defined("RF1"));
  root->AddNode(Repeating(Defined("PRD")));
  root->AddNode(Defined("PID"));
  root->AddNode(Optional(Defined("PD1")));
  root->AddNode(RepeatOptional("NK1"));
  root->AddNode(RepeatOptional("DG1"));
  root->AddNode(RepeatOptional("PR1"));
  root->AddNode(Optional(Repeating(Defined("AL1"), "ALLERGY"), "ALLERGIES"));

  TNode history = Group("HISTORY");
  history->AddNode(Optional(Defined("ORC")));
  history->AddNode(DefinedWith("OBR", Repeating(Defined("OBX"))));
  root->AddNode(Optional(std::move(history)));

  root->AddNode(Optional(Defined("PV1")));
  root->AddNode(Optional(Defined("PV2")));
  root->AddNode(Optional(Defined("NTE")));

  TNode drugs = Group("DRUGS");
  drugs->AddNode(Defined("ORC"));
  drugs->AddNode(Defined("RXO"));
  drugs->AddNode(RepeatOptional("RXR"));
  drugs->AddNode(RepeatOptional("RXC"));
  drugs->AddNode(RepeatOptional("OBX"));
  TNode medications = Group("MEDICATIONS");
  medications->AddNode(std::move(drugs));
  root->AddNode(Optional(std::move(medications)));

  root->AddNode(CarePlanGroup("PROBLEMS", "PRB"));
  root->AddNode(CarePlanGroup("GOALS", "GOL"));
  root->AddNode(CarePlanGroup("PATHWAYS", "PTH"));
  return root;
}

std::unique_ptr<TRootNode> BuildMDMStructure() {
  auto root = std::make_unique<TRootNode>("MDM");
  for (const char* segment : {"MSH", "EVN", "PID", "PV1", "TXA", "OBX"})
    root->AddNode(Defined(segment));
  return root;
}

std::unique_ptr<TRootNode> BuildImageListStructure() {
  auto root = std::make_unique<TRootNode>("IMAGELIST");
  root->AddNode(ImagesGroup());
  return root;
}

std::unique_ptr<TRootNode> BuildEditingAnalysisStructure() {
  auto root = std::make_unique<TRootNode>("EDITING_ANALYSIS");
  root->AddNode(Optional(std::make_unique<TRegexNode>("FREETEXT", kFreeTextExpression)));

  TNode images = std::make_unique<TOptionalGroup>();
  images->AddNode(ImagesGroup());
  root->AddNode(std::move(images));

  TNode signatures = std::make_unique<TORNode>();
  for (const char* signature : kSignatures) signatures->AddNode(Defined(signature));
  TNode signature = std::make_unique<TOptionalGroup>();
  signature->AddNode(Defined(kSignatureHeader));
  signature->AddNode(std::move(signatures));
  root->AddNode(std::move(signature));

  TNode formats = std::make_unique<TORNode>();
  formats->AddNode(Defined("RTF^AUSPDI"));
  formats->AddNode(Defined("HTML^AUSPDI"));
  root->AddNode(Optional(std::move(formats)));
  return root;
}

}  // namespace halyard
