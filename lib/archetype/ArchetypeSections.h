// The smaller header sections of an archetype: how documents made from it look (presentation),
// the language it was written in with its translations, and the archetype it specialises.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "archetype/ArchetypeModelBase.h"

namespace halyard {

class TConstraint;
class TStringList;

inline constexpr const char* kPresentationElement = "presentation";
inline constexpr const char* kLanguageElement = "language";
inline constexpr const char* kSpecialisationElement = "specialisation";

// Style sheet, header and footer lines of a document made from the archetype, and the rule run
// over the whole document.
class TPresentation : public TADLBase {
 public:
  TPresentation(IArchetypeCollection* container, TArchetype* archetype);
  ~TPresentation() override;

  const TStringList& CSS() const { return *FCSS; }
  void SetCSS(const TStringList& lines);
  const TStringList& Footer() const { return *FFooter; }
  void SetFooter(const TStringList& lines);
  const TStringList& Header() const { return *FHeader; }
  void SetHeader(const TStringList& lines);
  TConstraint& Cumulative() const { return *FCumulative; }

  // "css", "header" and "footer" found anywhere below the element (first match, depth first);
  // "cumulative" among its direct children.
  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* parent) override;
  // "css", "header" and "footer" are required.
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& parent) override;

 private:
  std::unique_ptr<TStringList> FCSS;
  std::unique_ptr<TStringList> FFooter;
  std::unique_ptr<TStringList> FHeader;
  std::unique_ptr<TConstraint> FCumulative;
};

// One translation of an archetype; its language is the key its language section holds it by.
class TArchetypeTranslation : public TADLBase {
 public:
  using TADLBase::TADLBase;

  const std::string& Language() const { return FLanguage; }
  void SetLanguage(const std::string& value) { FLanguage = value; }
  const std::string& Provenance() const { return FProvenance; }
  void SetProvenance(const std::string& value) { FProvenance = value; }
  const std::string& QualityControl() const { return FQualityControl; }
  void SetQualityControl(const std::string& value) { FQualityControl = value; }

  std::string DisplayString() const override { return FProvenance; }

  // The children "Provenance" and "QualityControl" of the given element.
  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* parent) override;
  // The members "provenance" and "quality_control" of the given object.
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& parent) override;

 private:
  std::string FLanguage;
  std::string FProvenance;
  std::string FQualityControl;
};

// The original language of an archetype and its translations (JSON only within an archetype).
class TArchetypeLanguage : public TADLBase {
 public:
  TArchetypeLanguage(IArchetypeCollection* container, TArchetype* archetype);
  ~TArchetypeLanguage() override;

  const std::string& OriginalLanguage() const { return FOriginalLanguage; }
  void SetOriginalLanguage(const std::string& value) { FOriginalLanguage = value; }

  // Appends a translation (a language may have several) and gives its index.
  int AddTranslation(const std::string& language, const std::string& provenance,
                     const std::string& qualityControl);
  int TranslationCount() const { return static_cast<int>(FTranslations.size()); }
  // EListError outside the translations.
  TArchetypeTranslation* GetTranslation(int index) const;
  // Replaces the translation at `index`, which the section then owns (the one it held goes).
  void SetTranslation(int index, std::unique_ptr<TArchetypeTranslation> translation);
  // The first translation whose language is `name` (letter case counts), or null.
  TArchetypeTranslation* GetTranslationByName(const std::string& name) const;

  std::string DisplayString() const override { return FOriginalLanguage; }

  // "originalLanguage" only: translations have no XML form here.
  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* parent) override;
  // "original_language" and "translations", whose members are named by their language in the
  // dADL key form ["en"] (a plain name reads too). Reading appends to the translations held.
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& parent) override;

 private:
  std::string FOriginalLanguage;
  std::vector<std::unique_ptr<TArchetypeTranslation>> FTranslations;
};

// The parent archetype an archetype specialises; an empty ArchetypeID means none, and then
// nothing is written.
class TSpecialisation : public TADLBase {
 public:
  using TADLBase::TADLBase;

  const std::string& ArchetypeID() const { return FArchetypeID; }
  void SetArchetypeID(const std::string& value) { FArchetypeID = value; }
  const std::string& Revision() const { return FRevision; }
  void SetRevision(const std::string& value) { FRevision = value; }

  // "Specialisation", a blank and the parent's identifier.
  std::string DisplayString() const override;

  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* parent) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& parent) override;

 private:
  std::string FArchetypeID;
  std::string FRevision;
};

}  // namespace halyard
