// Counting and cutting UTF-8 text by characters, never splitting one.
#pragma once
#include <cstddef>
#include <string_view>

// A byte that continues a character rather than starting one.
inline bool utf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The number of characters (the bytes that start one).
inline size_t utf8Length(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        if (!utf8Continuation(c)) ++n;
    return n;
}

// The first `count` characters of the text, whole.
inline std::string_view utf8Prefix(std::string_view s, size_t count) {
    size_t at = 0;
    for (size_t n = 0; at < s.size() && n < count; ++n) {
        ++at;
        while (at < s.size() && utf8Continuation(s[at])) ++at;
    }
    return s.substr(0, at);
}
