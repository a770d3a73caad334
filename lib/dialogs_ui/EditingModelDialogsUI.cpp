/*
 * Implements the editing model's dialog interface as a thin layer over a table of functions, one
 * per form. Each method of the dialogs object looks up its entry at the moment of the call and
 * passes its arguments on through Call, so the object holds no state of its own. The table is one
 * static instance shared with the registration code, which may therefore fill, replace or clear
 * entries before or after the object is created.
 */
#include "dialogs_ui/EditingModelDialogsUI.h"

namespace halyard {

namespace {

// Testing the entry first matters because calling an empty std::function throws
// std::bad_function_call. Arguments are forwarded as references, so results such as importFileName
// or forApproval are written straight into the caller's variables; with an empty entry they stay
// untouched and the answer is false.
template <typename F, typename... A>
bool Call(const F& entry, A&&... args) {
  return entry && entry(std::forward<A>(args)...);
}

class TEditingModelDialogsUI : public TebInterfacedObject, public virtual IEditingModelDialogs {
 public:
  bool ShowORUSetupForWord(THL7EditingModel& model, TORUSetupMode mode,
                           const std::string& wordData, bool isRTF, std::uintptr_t parentWindow,
                           std::string& importFileName) override {
    return Call(Entries().showORUSetupForWord, model, mode, wordData, isRTF, parentWindow,
                importFileName);
  }
  bool EditSimpleORUMessageModal(THL7EditingModel& model, TORUSetupMode mode,
                                 bool newMessage) override {
    return Call(Entries().editSimpleORU, model, mode, newMessage);
  }
  bool EditRTFORUMessageModalNoFreeText(THL7EditingModel& model, TORUSetupMode mode,
                                        bool newMessage) override {
    return Call(Entries().editRTFORUNoFreeText, model, mode, newMessage);
  }
  bool ShowORUFromClipboard(THL7EditingModel& model, TORUSetupMode mode) override {
    return Call(Entries().showORUFromClipboard, model, mode);
  }
  bool ShowORUFromRTF(THL7EditingModel& model, const std::string& rtf,
                      TORUSetupMode mode) override {
    return Call(Entries().showORUFromRTF, model, rtf, mode);
  }
  bool ShowORUFromRTFNoFT(THL7EditingModel& model, const std::string& rtf,
                          TORUSetupMode mode) override {
    return Call(Entries().showORUFromRTFNoFT, model, rtf, mode);
  }
  bool ShowORUSetup(THL7EditingModel& model, TORUSetupMode mode, bool& forApproval,
                    bool& isAbnormal, bool showAbnormal) override {
    return Call(Entries().showORUSetup, model, mode, forApproval, isAbnormal, showAbnormal);
  }
  bool EditSTF(THL7EditingModel& model, bool newRecord, THL7MessageType saveKind) override {
    return Call(Entries().editSTF, model, newRecord, saveKind);
  }
  bool ViewSTF(THL7EditingModel& model) override { return Call(Entries().viewSTF, model); }
  bool EditPID(THL7EditingModel& model, bool newRecord, bool reactivateOnDestroy) override {
    return Call(Entries().editPID, model, newRecord, reactivateOnDestroy);
  }
  bool ExecutePIDSelection(const TRef<IHL7Connect>& connection, THL7Combo& reply,
                           TRef<IPID>& pid) override {
    return Call(Entries().executePIDSelection, connection, reply, pid);
  }
  bool SelectOrderNumbers(THL7EditingModel& model) override {
    return Call(Entries().selectOrderNumbers, model);
  }

 private:
  // Fetched anew on each call rather than cached, so an entry cleared while a caller still holds
  // this object simply answers false.
  static TEditingModelDialogEntries& Entries() { return EditingModelDialogEntries(); }
};

}  // namespace

TEditingModelDialogEntries& EditingModelDialogEntries() {
  // Built on first use, so it is ready however early a registration asks for it.
  static TEditingModelDialogEntries entries;
  return entries;
}

TRef<IEditingModelDialogs> CreateEditingModelDialogsUI() {
  return MakeRef<TEditingModelDialogsUI>();
}

}  // namespace halyard
