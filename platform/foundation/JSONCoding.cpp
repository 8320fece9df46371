/*
 * Each helper serialises one value through nlohmann::json and appends its compact dump to `out`.
 */
#include "JSONCoding.h"

#include <nlohmann/json.hpp>

namespace JSONCoding {

void appendString(std::string &out, std::string_view utf8) {
    out += nlohmann::json(std::string(utf8)).dump();
}

void appendNumber(std::string &out, double value) {
    out += nlohmann::json(value).dump();
}

} // namespace JSONCoding
