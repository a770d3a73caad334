// The prescription notice form: the notices, warnings and errors of a prescription check stacked
// in a list the user can copy, and the model that decides their titles, colours and the form's
// height.
#pragma once

#include <QColor>
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "prescribing/ebPrescriptionIntf.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace halyard {

inline constexpr const char* kPrescriptionNoticeCaption = "Prescription Notice";
inline constexpr const char* kNoticeDefaultTitle = "Notice";
inline constexpr const char* kWarningDefaultTitle = "Warning";
inline constexpr const char* kErrorDefaultTitle = "Error";
inline constexpr const char* kWhyAmISeeingThis = "Why am I seeing this?";
inline constexpr const char* kWhyAmISeeingThisMessage =
    "Certain state and federal legislation requires this system to display specific messages "
    "pertaining to prescription printing.";
inline constexpr const char* kNoticeCopyAction = "Copy";

// Sizes of the form in pixels: one notice makes it 164 high, each further one up to the fifth
// adds 71, and from the sixth on the list scrolls.
inline constexpr int kNoticeFirstFormHeight = 164;
inline constexpr int kNoticeFirstListHeight = 73;
inline constexpr int kNoticeGrowth = 71;
inline constexpr int kNoticePanelHeight = 69;
inline constexpr int kNoticeVisibleLimit = 5;

// One displayed notice: heading, message and the start colour of its panel.
class TNotice {
 public:
  virtual ~TNotice() = default;
  // "[title] notice"
  std::string AsString() const;

  TNoticeType Type = TNoticeType::noticeNotice;
  std::string FTitle;
  std::string FNotice;
  QColor FTopColour;

 protected:
  TNotice(TNoticeType type, const std::string& notice, const std::string& title,
          const char* defaultTitle, QColor topColour);
};

class TNoticeNotice : public TNotice {
 public:
  TNoticeNotice(const std::string& notice, const std::string& title);
};

class TNoticeWarning : public TNotice {
 public:
  TNoticeWarning(const std::string& notice, const std::string& title);
};

class TNoticeError : public TNotice {
 public:
  TNoticeError(const std::string& notice, const std::string& title);
};

// The notices of one form in the order added, with the sizes the form takes for them.
class TPrescriptionNoticeList {
 public:
  // Adds a notice of the type; a type outside the three adds nothing and gives null.
  const TNotice* Add(TNoticeType noticeType, const std::string& notice, const std::string& title);
  int Count() const { return static_cast<int>(FNotices.size()); }
  const TNotice& Item(int index) const { return *FNotices[static_cast<std::size_t>(index)]; }

  // The window's height, and that of the list and of the picture panel beside it, for the
  // notices held (without notices, as for the first).
  int FormHeight() const;
  int ListHeight() const;
  // True once more notices are held than the list shows at once.
  bool Scrolls() const { return Count() > kNoticeVisibleLimit; }
  // Every notice as "[title] notice" followed by CR LF CR LF, in order.
  std::string CopyText() const;

 private:
  std::vector<std::unique_ptr<TNotice>> FNotices;
};

// The form the notices are shown in; its owner frees it (it is not reference counted).
class TFrmPrescriptionNotice : public QDialog, public virtual IPrescriptionNotice {
  Q_OBJECT

 public:
  explicit TFrmPrescriptionNotice(QWidget* parent = nullptr);
  ~TFrmPrescriptionNotice() override;

  std::int32_t _AddRef() override { return -1; }
  std::int32_t _Release() override { return -1; }
  std::int32_t GetNoticeCount() override { return FNoticeList.Count(); }
  void AddNotice(TNoticeType noticeType, const std::string& notice,
                 const std::string& title) override;

  const TPrescriptionNoticeList& Notices() const { return FNoticeList; }
  // Puts every notice's text on the clipboard.
  void Copy();
  // Shows the reason for the notices.
  void WhyAmISeeingThis();

  QScrollArea* sbContainer() const { return FScroll; }
  QWidget* pnlContainer() const { return FContainer; }
  QWidget* pnlLeft() const { return FLeft; }
  // The panel built for notice `index`.
  QWidget* NoticePanel(int index) const;

 private:
  void Resize();

  TPrescriptionNoticeList FNoticeList;
  QWidget* FLeft = nullptr;
  QWidget* FContainer = nullptr;
  QScrollArea* FScroll = nullptr;
  QWidget* FListWidget = nullptr;
  QVBoxLayout* FListLayout = nullptr;
  std::vector<QWidget*> FPanels;
};

}  // namespace halyard
