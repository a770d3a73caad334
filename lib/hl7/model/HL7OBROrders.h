// Pathology order details kept in an OBR: key-and-value lines in the text of each repeat of
// OBR-39 and danger codes as a comma list in the text of OBR-12.
#pragma once

#include <string>
#include <vector>

#include "core/StringList.h"
#include "core/ebInterface.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/IOBRGen.h"

namespace halyard {

// The keys of the order-detail lines, as stored.
inline constexpr const char* kOrderCervicalSmear = "Cervical Smear";
inline constexpr const char* kOrderSmearSite = "Smear site";
inline constexpr const char* kOrderSmearAppearance = "Smear appearance";
inline constexpr const char* kOrderIUCD = "IUCD";
inline constexpr const char* kOrderAbnormalBleeding = "Abnormal Bleeding";
inline constexpr const char* kOrderPostNatal = "Post Natal";
inline constexpr const char* kOrderPostMenopausal = "Post Menopausal";
inline constexpr const char* kOrderAbnormalSmear = "Abnormal_Smear";
inline constexpr const char* kOrderPregnant = "Pregnant";
inline constexpr const char* kOrderLNMP = "LNMP";
inline constexpr const char* kOrderGestationalAge = "Gestational Age (Weeks)";
inline constexpr const char* kOrderFasting = "Fasting";
inline constexpr const char* kOrderHormonalTherapy = "Hormonal Therapy";
inline constexpr const char* kOrderRadiotherapy = "Radiotherapy";
inline constexpr const char* kOrderWeight = "Weight";
inline constexpr const char* kOrderHeight = "Height";

// The order details of one OBR, which owns it: its references are counted by the OBR. Every call
// reads OBR-39 again and every change writes it back, unless a BeginUpdate bracket is open.
// Lines in any other form are kept as they are; a repeat whose line is left unchanged is not
// rewritten (its code and coding system stay), and a changed line changes only its text.
class TOBROrders : public TebInterfacedObject, public virtual IOBROrders {
 public:
  explicit TOBROrders(IOBR* obr);
  // Made with its counting delegated to `obr`, which frees it.
  static TOBROrders* CreateForOBR(IOBR* obr);

  IOBR* OBR() const { return FOBR; }
  // Replaces every repeat of OBR-39 by the lines, in order.
  void WriteToSegment();

  bool GetCervical_Smear() override;
  void SetCervical_Smear(bool value) override;
  std::string GetCervical_Smear_Site() override;
  void SetCervical_Smear_Site(const std::string& value) override;
  std::string GetCervical_Smear_Appearance() override;
  void SetCervical_Smear_Appearance(const std::string& value) override;
  bool GetCervical_Smear_IUCD() override;
  void SetCervical_Smear_IUCD(bool value) override;
  bool GetCervical_Smear_Abnormal_Bleeding() override;
  void SetCervical_Smear_Abnormal_Bleeding(bool value) override;
  bool GetCervical_Smear_Postnatal() override;
  void SetCervical_Smear_Postnatal(bool value) override;
  bool GetCervical_Smear_Post_Menopausal() override;
  void SetCervical_Smear_Post_Menopausal(bool value) override;
  bool GetPregnant() override;
  void SetPregnant(bool value) override;
  std::string GetPregnant_LNMP() override;
  void SetPregnant_LNMP(const std::string& value) override;
  std::int32_t GetPregnant_Gestational_Age_Weeks() override;
  void SetPregnant_Gestational_Age_Weeks(std::int32_t value) override;
  // Entries of OBR-12 compared without case; a new one is appended, and removing a code removes
  // every entry equal to it.
  bool GetDanger_Codes(const std::string& index) override;
  void SetDanger_Codes(const std::string& index, bool value) override;
  bool GetFasting() override;
  void SetFasting(bool value) override;
  bool GetHormonal_Therapy() override;
  void SetHormonal_Therapy(bool value) override;
  bool GetRadioTherapy() override;
  void SetRadioTherapy(bool value) override;
  // Calls must be balanced; an EndUpdate without its BeginUpdate leaves reading and writing
  // suppressed.
  void BeginUpdate() override;
  void EndUpdate() override;
  TStringList GetDanger_Code_List() override;
  std::string GetHeight_cm() override;
  std::string GetWeight_kg() override;
  void SetHeight_cm(const std::string& value) override;
  void SetWeight_kg(const std::string& value) override;

 private:
  void Reload();
  std::string Value(const char* key);
  bool Flag(const char* key);
  // Sets the first line of `key`; an empty value removes every line of `key`.
  void SetLine(const char* key, const std::string& value);
  void RemoveLine(const char* key);
  void SetString(const char* key, const std::string& value);
  void SetFlag(const char* key, bool value);
  // A detail that only counts while the cervical smear is on.
  std::string SmearValue(const char* key);
  void SetSmearDetail(const char* key, const std::string& value);
  void ReadDangerCodes();
  void WriteDangerCodes();

  IOBR* FOBR;
  // OBR-39 still holds the texts the lines were read from.
  bool RepeatsAsRead();

  // OBR-39 lines; each line read from a repeat carries that repeat's number (from 1) as its
  // object, so that a repeat whose line is left as it was is not written again.
  TStringList FComments;
  std::vector<std::string> FRepeatTexts;
  TStringList FDangerCodes;
  std::int32_t FUpdateCount = 0;
};

}  // namespace halyard
