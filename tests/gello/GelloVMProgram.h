// A program for the GELLO machine built by hand: instructions appended in order, optional
// method records, and a listing of "<address>: <line>".
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/StringList.h"
#include "gello/GelloVM.h"
#include "gello/GelloVMInstructions.h"
#include "rtti/model/RttiSupport.h"

namespace halyard {

class TGelloVMTestProgram : public TebInterfacedObject, public virtual IGelloVMExecutable {
 public:
  // Appends an instruction and answers its address.
  template <class TInstruction, class... TArgs>
  TInstruction& Emit(TArgs&&... args) {
    Fcode.push_back(std::make_unique<TInstruction>(std::forward<TArgs>(args)...));
    return static_cast<TInstruction&>(*Fcode.back());
  }
  std::int32_t Next() const { return static_cast<std::int32_t>(Fcode.size()); }
  TMethodDetail& AddMethod(std::int32_t entry, std::int32_t exit) {
    Fmethods.push_back(std::make_unique<TMethodDetail>());
    Fmethods.back()->entry_addr = entry;
    Fmethods.back()->exit_addr = exit;
    Fmethods.back()->resolved = true;
    return *Fmethods.back();
  }

  void DumpCode(TStringList& sl) override {
    for (std::size_t address = 0; address < Fcode.size(); ++address)
      sl.Add(std::to_string(address) + ": " + Fcode[address]->emit());
  }
  TMethodDetail* find_method(std::int32_t addr) override {
    for (const auto& method : Fmethods)
      if (method->entry_addr <= addr && addr < method->exit_addr) return method.get();
    return nullptr;
  }
  const TVMExecutableCode& Getcode() override { return Fcode; }
  std::int32_t Getcode_pc() override { return static_cast<std::int32_t>(Fcode.size()); }
  TRef<IRTTIDebugInfoList> Getdebuginfo() override { return Fdebuginfo; }
  void Load(const TRef<IRTTIGlobals>&, bool) override {}

 private:
  TVMExecutableCode Fcode;
  std::vector<std::unique_ptr<TMethodDetail>> Fmethods;
  TRef<IRTTIDebugInfoList> Fdebuginfo = MakeRef<TRTTIDebugInfoList>();
};

}  // namespace halyard
