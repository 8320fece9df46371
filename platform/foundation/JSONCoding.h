#pragma once

#include <string>
#include <string_view>

// The JSON text the stores write, by the JSON library's public API and in one form wherever it is
// written: compact UTF-8 with only the characters JSON requires escaped, numbers in their shortest
// form that reads back to the same double. Stores write the keys and their order themselves.
namespace JSONCoding {

// A JSON string of `utf8`. Throws a std::exception for text that is not UTF-8.
void appendString(std::string &out, std::string_view utf8);
// A JSON number of `value`; one that is not finite is written as null.
void appendNumber(std::string &out, double value);

} // namespace JSONCoding
