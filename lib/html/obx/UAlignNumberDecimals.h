// The numbers of a reference range written with as many decimals as the value beside it: a value
// "4.25" stands beside "(3.50-5.00)", not "(3.5-5.0)". Only "." is a decimal mark, in what is
// read and in what is written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace halyard {

// `text` with every number in it written with the decimals of `model`; unchanged when the model
// is no plain number. A number that already has those decimals keeps its own text.
std::string AlignNumberDecimals(std::string_view model, std::string_view text);

// The decimals of a plain number ("4.25": 2, "12": 0, "-1.5": 1); -1 for any other text
// (".5", "4.2.1", "1,000", "POS", "").
std::int32_t DecimalPlacesOf(std::string_view text);

// The first run of digits with at most one "." after digits (a sign is never part of it):
// `start` its 1-based position, `end` the position just after it, `decimals` the characters
// after its ".", `value` the number (NaN when it is too large for a double). False when the text
// holds no digit.
bool FindNextNumber(std::string_view text, std::int32_t& start, std::int32_t& end,
                    std::int32_t& decimals, double& value);

}  // namespace halyard
