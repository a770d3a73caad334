// The result builder the archetype panels write into: the coding settings they follow, the notes
// of who wrote what, and the editing model whose OBR, ORC, PID, PV1 and OBX list become an ORU
// result or an ORM order.
#pragma once

#include <memory>
#include <string>

#include "config/ConfigEnumsGen.h"
#include "core/StringList.h"
#include "core/ebInterface.h"

namespace halyard {

class IArchetypeCollection;
class ICumulativeSpecification;
class IHL7CE;
class THL7ComboBase;
class THL7EditingModelBase;

// Where the archetypes of a build came from.
enum class TMetadataType { mdHL7, mdHL7Intf, mdHL7Archetype, mdOpenEHR, mdQDXML };
// The message a build produces.
enum class TResultingMessage { rmORU, rmORM, rmREF };

inline constexpr const char* kRefMessageNotDone = "Ref message not done as yet";
inline constexpr const char* kCommentCodingSystem = "LN";

// What the panels see of the builder during one build.
class IQDBuildResult : public virtual IInterface {
 public:
  // One line per panel that took part: its level, ": " and its class name.
  virtual TStringList* GetNotes() = 0;
  // `ce` (required) becomes the LOINC comment code of the next comment index, system "LN".
  virtual void AddCommentLOINC(const TRef<IHL7CE>& ce) = 0;
  virtual bool GetAddPITDisplay() = 0;
  // Every read hands out the current index and advances it.
  virtual int GetCommentIndex() = 0;
  // Made on the first read; its end date and codes feed the PIT display of an ORU.
  virtual TRef<ICumulativeSpecification> GetCumulativeSpecification() = 0;
  virtual TRef<IArchetypeCollection> GetDataEngine() = 0;
  virtual TMetadataType GetDataType() = 0;
  // The message built afresh into a container of its own, as text.
  virtual std::string GetEditedMessage() = 0;
  virtual bool GetForUIGeneration() = 0;
  virtual THl7Style GetHL7Style() = 0;
  virtual std::string GetLevel() = 0;
  // Owned by the builder; lives as long as it does.
  virtual THL7EditingModelBase* GetModel() = 0;
  virtual std::string GetPreferredLanguage() = 0;
  virtual std::string GetPreferredTerminology() = 0;
  virtual bool GetUseArchetypeHash() = 0;
  virtual bool GetUseATCodes() = 0;
  virtual bool GetUseFullPath() = 0;
  virtual bool GetUseRPForHeader() = 0;
  virtual bool GetWriteHL7EvenIfEmpty() = 0;
  // A reading builds the message the panels stand for and changes nothing: each panel reads its
  // controls as they show (into a copy of what it holds), asks no look-up, fills no default and
  // takes no control into its own model. Off, the build is Save's: the panels take their
  // controls in as they always have. Panels ask through BuildReadsAsShown.
  virtual bool GetReading() = 0;
  virtual void SetReading(bool value) = 0;
  // Reads HL7Style, PreferredLanguage, PreferredTerminology, UseFullPath and UseRPForHeader from
  // the archetype settings again.
  virtual void LoadDefaults() = 0;
  // The model's message appended to `combo`: an ORU result or an archetyped ORM order; a
  // referral raises kRefMessageNotDone and writes nothing.
  virtual void RetrieveEditedMessage(THL7ComboBase& combo) = 0;
  virtual void SetAddPITDisplay(bool value) = 0;
  virtual void SetCommentIndex(int value) = 0;
  virtual void SetForUIGeneration(bool value) = 0;
  virtual void SetHL7Style(THl7Style value) = 0;
  virtual void SetLevel(const std::string& value) = 0;
  // Replaces the list the notes go to (not owned); the builder's own list is still freed with it.
  virtual void SetNotes(TStringList* value) = 0;
  virtual void SetPreferredLanguage(const std::string& value) = 0;
  virtual void SetPreferredTerminology(const std::string& value) = 0;
  virtual void SetUseArchetypeHash(bool value) = 0;
  virtual void SetUseATCodes(bool value) = 0;
  virtual void SetUseFullPath(bool value) = 0;
  virtual void SetUseRPForHeader(bool value) = 0;
  virtual void SetWriteHL7EvenIfEmpty(bool value) = 0;
};

// True when `engine` builds a reading (IQDBuildResult::GetReading); a null engine is no reading.
// Every panel whose build would take a control into what it holds, or ask a look-up, asks here.
bool BuildReadsAsShown(const TRef<IQDBuildResult>& engine);

// The builder of one archetyped result or order; made by CreateForEngine, released with its
// last reference.
class THL7ResultBuilder : public TebInterfacedObject, public virtual IQDBuildResult {
 public:
  // The model set up for `resultType` with the archetype settings ("ARCHETYPE_SETUP") read; for
  // an ORU the first archetype's description supplies OBR-4 and, when it has one, OBR-24. A
  // null engine counts as an empty collection.
  static TRef<THL7ResultBuilder> CreateForEngine(const TRef<IArchetypeCollection>& engine,
                                                 TMetadataType engineType,
                                                 TResultingMessage resultType);
  THL7ResultBuilder(const TRef<IArchetypeCollection>& engine, TMetadataType engineType,
                    TResultingMessage resultType);
  ~THL7ResultBuilder() override;

  TStringList* GetNotes() override { return FNotes; }
  void AddCommentLOINC(const TRef<IHL7CE>& ce) override;
  bool GetAddPITDisplay() override { return FAddPITDisplay; }
  int GetCommentIndex() override { return FCommentIndex++; }
  TRef<ICumulativeSpecification> GetCumulativeSpecification() override;
  TRef<IArchetypeCollection> GetDataEngine() override;
  TMetadataType GetDataType() override { return FDataType; }
  std::string GetEditedMessage() override;
  bool GetForUIGeneration() override { return FForUIGeneration; }
  THl7Style GetHL7Style() override { return FHL7Style; }
  std::string GetLevel() override { return FLevel; }
  THL7EditingModelBase* GetModel() override;
  std::string GetPreferredLanguage() override { return FPreferredLanguage; }
  std::string GetPreferredTerminology() override { return FPreferredTerminology; }
  bool GetUseArchetypeHash() override { return FUseArchetypeHash; }
  bool GetUseATCodes() override { return FUseATCodes; }
  bool GetUseFullPath() override { return FUseFullPath; }
  bool GetUseRPForHeader() override { return FUseRPForHeader; }
  bool GetWriteHL7EvenIfEmpty() override { return FWriteHL7EvenIfEmpty; }
  bool GetReading() override { return FReading; }
  void SetReading(bool value) override { FReading = value; }
  void LoadDefaults() override;
  void RetrieveEditedMessage(THL7ComboBase& combo) override;
  void SetAddPITDisplay(bool value) override { FAddPITDisplay = value; }
  void SetCommentIndex(int value) override { FCommentIndex = value; }
  void SetForUIGeneration(bool value) override { FForUIGeneration = value; }
  void SetHL7Style(THl7Style value) override { FHL7Style = value; }
  void SetLevel(const std::string& value) override { FLevel = value; }
  void SetNotes(TStringList* value) override { FNotes = value; }
  void SetPreferredLanguage(const std::string& value) override { FPreferredLanguage = value; }
  void SetPreferredTerminology(const std::string& value) override {
    FPreferredTerminology = value;
  }
  void SetUseArchetypeHash(bool value) override { FUseArchetypeHash = value; }
  void SetUseATCodes(bool value) override { FUseATCodes = value; }
  void SetUseFullPath(bool value) override { FUseFullPath = value; }
  void SetUseRPForHeader(bool value) override { FUseRPForHeader = value; }
  void SetWriteHL7EvenIfEmpty(bool value) override { FWriteHL7EvenIfEmpty = value; }

  TResultingMessage ResultType() const { return FResultType; }

 private:
  void SetupModel();

  bool FAddPITDisplay = true;
  int FCommentIndex = 0;
  TRef<ICumulativeSpecification> FCumulativeSpecification;
  TRef<IArchetypeCollection> FDataEngine;
  TMetadataType FDataType;
  bool FForUIGeneration = false;
  THl7Style FHL7Style = THl7Style::hsQD;
  std::string FLevel;
  std::unique_ptr<THL7EditingModelBase> FModel;
  // FNotes is FOwnNotes until SetNotes points it elsewhere.
  TStringList* FNotes = nullptr;
  std::unique_ptr<TStringList> FOwnNotes;
  std::string FPreferredLanguage;
  std::string FPreferredTerminology;
  TResultingMessage FResultType;
  bool FReading = false;
  bool FUseArchetypeHash = false;
  bool FUseATCodes = false;
  bool FUseFullPath = false;
  bool FUseRPForHeader = true;
  bool FWriteHL7EvenIfEmpty = false;
};

}  // namespace halyard
