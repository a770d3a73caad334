// The editor of one provider and the roles it plays (one PRD segment): the provider, the roles of
// HL7 table 0286 as tick boxes, and the dates the roles start and end. The frame holds its PRD
// itself and never writes to a message: reading PRD builds a new segment from the controls.
// TebPRDSegmentPanel is the control-grid row that holds one frame.
#pragma once

#include <QFrame>
#include <array>
#include <string>

#include "controls_ui/ebFramePanel.h"
#include "core/ebInterface.h"
#include "dialogs_ui/providers/HL7EditXCN.h"
#include "hl7/IPRDGen.h"

class QLabel;
class QListWidget;

namespace halyard {

class THL7DateEdit;
class TXCNEditButton;

inline constexpr const char* kPRDRoleCodingSystem = "HL70286";
inline constexpr const char* kPRDSegmentPanelClass = "TebPRDSegmentPanel";
// The index of the "Other" role, which has no code.
inline constexpr int kPRDOtherRoleIndex = 4;

// The roles in the order of the tick boxes: "RP", "PP", "CP", "RT" and "Other" with no code.
struct TPRDRole {
  const char* Caption;
  const char* Code;
};
const std::array<TPRDRole, 5>& PRDRoles();
// "RP", "PP", "CP" and "RT" in any case give their index; every other code, the empty one
// included, gives the index of "Other".
int RoleIndexOfCode(const std::string& code);
// The code of a role index; empty for "Other" and for an index outside the table.
std::string RoleCodeOfIndex(int index);

class TfrPRDSegment : public QFrame {
  Q_OBJECT
 public:
  explicit TfrPRDSegment(QWidget* parent = nullptr);

  // A PRD built anew from the controls at every call and completed from the staff cache (the
  // frame keeps the last one); empty when the provider control holds no valid provider.
  TRef<IPRD> PRD();
  // The PRD the controls show, as PRD builds it before the staff cache completes it. A reading:
  // the frame's PRD and the staff cache are left as they are.
  TRef<IPRD> PRDAsShown() const;
  // The PRD the frame holds: a copy of the one last shown, or the one PRD last built.
  const TRef<IPRD>& HeldPRD() const { return FPRD; }
  // Shows a copy of `value` in the controls; roles the PRD does not have are unticked.
  void SetPRD(const TRef<IPRD>& value);
  bool PRDisValid() const;
  bool Expanded() const { return true; }
  void SetExpanded(bool) {}

  bool GetRoleEnabled(const std::string& roleCode) const;
  void SetRoleEnabled(const std::string& roleCode, bool value);

  // Leaving a date that does not read as one says "Invalid date" and clears it.
  void edRoleStartExit();
  void edRoleEndExit();
  // A provider text blanked by the user drops the provider it held.
  void edXCNChange();
  // Leaving the provider field takes the provider its text names, as the main window's
  // "Referral to" does (TEditXCN::TakeTypedProvider); a number nobody has is said in a box.
  void edXCNExit();
  // The staff server's answer for a typed provider number (the provider cache's unless set).
  TEditXCN::TProviderByNumber ProviderByNumber;

  QLabel* lbProvider = nullptr;
  QLabel* lbPKIToken = nullptr;
  QLabel* RzLabel1 = nullptr;
  QLabel* RzLabel2 = nullptr;
  TEditXCN* edXCN = nullptr;
  TXCNEditButton* XCNEditButton1 = nullptr;
  THL7DateEdit* edRoleStart = nullptr;
  THL7DateEdit* edRoleEnd = nullptr;
  QListWidget* edRoles = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The ticked roles, in place of the PRD's own.
  void WriteRoles(IPRD& prd) const;
  void ShowPRD();
  static void CheckDateOnExit(THL7DateEdit& edit);

  TRef<IPRD> FPRD;
  bool FClearing = false;
};

class TebPRDSegmentPanel : public TebFramePanel {
  Q_OBJECT
 public:
  explicit TebPRDSegmentPanel(QWidget* parent = nullptr);

  TfrPRDSegment* Frame() const { return FFrame; }
  // Makes the row's frame, as wide as the row; the row then follows the frame's height.
  void Initialise() override;
  void ManualFocus() override;

 private:
  TfrPRDSegment* FFrame = nullptr;
};

// Registers TebPRDSegmentPanel with the control grid under its class name (once is enough;
// again changes nothing).
void RegisterPRDSegmentPanel();

}  // namespace halyard
