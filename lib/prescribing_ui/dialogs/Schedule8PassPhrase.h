// The confirmation a Schedule 8 prescription needs before it is saved: the current user's pass
// phrase, proven by unlocking the user's signing key with it, at most three attempts. The phrase is
// never compared with stored text and is wiped after each try.
#pragma once

#include <functional>
#include <string>

namespace halyard {

inline constexpr const char* kSchedule8PassPhraseFailed =
    "Unable to validate current passphrase. Schedule 8 medications require validation to "
    "continue!";
inline constexpr int kSchedule8PassPhraseAttempts = 3;

// Asks for the pass phrase into `passPhrase`; false when the user cancels.
using TSchedule8PassPhraseAsk = std::function<bool(std::string& passPhrase)>;
// True when the phrase unlocks the current user's signing key.
using TSchedule8PassPhraseCheck = std::function<bool(const std::string& passPhrase)>;

// Asks and checks up to three times; false after a cancel or three refused phrases. Every phrase
// is wiped once checked.
bool ConfirmSchedule8PassPhrase(const TSchedule8PassPhraseAsk& ask,
                                const TSchedule8PassPhraseCheck& check);

// The PKI's answer: the default key's security token logs in with the phrase, or, without a
// token, the open key ring's file opens with it (its integrity check passing) and holds the
// default key's private key. Any failure of the PKI counts as refused.
bool PassPhraseUnlocksSigningKey(const std::string& passPhrase);

// The installed pass-phrase prompt, asked for the default key; false without a prompt.
bool AskSigningKeyPassPhrase(std::string& passPhrase);

}  // namespace halyard
