// Turns a case description into a valid GoogleTest name: every character that is not a
// letter or a digit becomes '_'.
#pragma once

#include <cctype>
#include <string>

namespace kelpa::test {

inline std::string TestName(std::string text) {
    for (char& c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return text;
}

}  // namespace kelpa::test
