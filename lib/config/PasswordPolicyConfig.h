// Composition rules of user passwords: minimum length and minimum counts of digits, capitals,
// letters and special characters, each kept at or above its floor (the rule's default).
#pragma once

#include "config/PasswordPolicyConfigGen.h"

namespace halyard {

class IPasswordPolicyConfig : public virtual IPasswordPolicyConfigGen {
 public:
  virtual int GetMinimumLengthDefault() = 0;
  virtual int GetMinimumNumericalCharactersDefault() = 0;
  virtual int GetMinimumCapitalLettersDefault() = 0;
  virtual int GetMinimumLettersDefault() = 0;
  virtual int GetMinimumSpecialCharactersDefault() = 0;
};

class TPasswordPolicyConfig : public TPasswordPolicyConfigGen,
                              public virtual IPasswordPolicyConfig {
 public:
  using TPasswordPolicyConfigGen::TPasswordPolicyConfigGen;

  static constexpr int kMinimumLength = 8;
  static constexpr int kMinimumNumericalCharacters = 1;
  static constexpr int kMinimumCapitalLetters = 0;
  static constexpr int kMinimumLetters = 1;
  static constexpr int kMinimumSpecialCharacters = 1;

  int GetMinimumLength() override { return ReadRule("Minimum_Length", kMinimumLength); }
  void SetMinimumLength(int value) override { WriteRule("Minimum_Length", value, kMinimumLength); }
  int GetMinimumLengthDefault() override { return kMinimumLength; }
  int GetMinimumNumericalCharacters() override {
    return ReadRule("Minimum_Numerical_Characters", kMinimumNumericalCharacters);
  }
  void SetMinimumNumericalCharacters(int value) override {
    WriteRule("Minimum_Numerical_Characters", value, kMinimumNumericalCharacters);
  }
  int GetMinimumNumericalCharactersDefault() override { return kMinimumNumericalCharacters; }
  int GetMinimumCapitalLetters() override {
    return ReadRule("Minimum_Capital_Letters", kMinimumCapitalLetters);
  }
  void SetMinimumCapitalLetters(int value) override {
    WriteRule("Minimum_Capital_Letters", value, kMinimumCapitalLetters);
  }
  int GetMinimumCapitalLettersDefault() override { return kMinimumCapitalLetters; }
  int GetMinimumLetters() override { return ReadRule("Minimum_Letters", kMinimumLetters); }
  void SetMinimumLetters(int value) override {
    WriteRule("Minimum_Letters", value, kMinimumLetters);
  }
  int GetMinimumLettersDefault() override { return kMinimumLetters; }
  int GetMinimumSpecialCharacters() override {
    return ReadRule("Minimum_Special_Characters", kMinimumSpecialCharacters);
  }
  void SetMinimumSpecialCharacters(int value) override {
    WriteRule("Minimum_Special_Characters", value, kMinimumSpecialCharacters);
  }
  int GetMinimumSpecialCharactersDefault() override { return kMinimumSpecialCharacters; }

 protected:
  // The stored rule, raised to the floor (the rule's default, also its default on reading).
  virtual int ReadRule(const char* key, int floor);
  // The value, raised to the floor and to 0.
  virtual void WriteRule(const char* key, int value, int floor);
};

}  // namespace halyard
