#include "storage/save_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game.h"
#include "platform/clock.h"

namespace {

void twoDigits(std::string& out, int v) {
    out += char('0' + (v / 10) % 10);
    out += char('0' + v % 10);
}

// How each byte goes into a saved text, as one word: its saved characters (itself, or "%" and
// two hex digits) and, in the fourth byte, how many of them there are. Storing the word whole
// and stepping by its length writes any byte with one store and no branch.
constexpr uint32_t escapeWord(char a, char b, char c, uint8_t length) {
    return std::bit_cast<uint32_t>(std::array<char, 4>{a, b, c, char(length)});
}
constexpr std::array<uint32_t, 256> kEscapeWords = [] {
    std::array<uint32_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[size_t(c)] = escapeWord(char(c), 0, 0, 1);
    t[uint8_t('%')] = escapeWord('%', '2', '5', 3);
    t[uint8_t('|')] = escapeWord('%', '7', 'C', 3);
    t[uint8_t('\r')] = escapeWord('%', '0', 'D', 3);
    t[uint8_t('\n')] = escapeWord('%', '0', 'A', 3);
    return t;
}();
constexpr unsigned escapeLength(uint32_t word) {
    return uint8_t(std::bit_cast<std::array<char, 4>>(word)[3]);
}

}  // namespace

void saveEncodeAppend(std::string& out, std::string_view value) {
    // Replay texts escape a character every few, so the cost per byte is what counts: room for
    // the worst case (cheaper to clear than to count the escapes first), then one pass without
    // branches on the text, four bytes a step.
    const size_t at = out.size();
    // Three bytes of slack: every byte stores a whole word, and keeps only its length of it.
    out.resize(at + 3 * value.size() + 3);
    char* d = out.data() + at;
    auto put = [&d](char c) {
        const uint32_t word = kEscapeWords[uint8_t(c)];
        std::memcpy(d, &word, 4);
        d += escapeLength(word);
    };
    const char* c = value.data();
    const char* end = c + value.size();
    for (; end - c >= 4; c += 4) {
        put(c[0]);
        put(c[1]);
        put(c[2]);
        put(c[3]);
    }
    for (; c < end; ++c) put(*c);
    out.resize(size_t(d - out.data()));
}

std::string scr_SaveEncode(std::string_view value) {
    std::string out;
    saveEncodeAppend(out, value);
    return out;
}

std::string scr_SaveEncode(double value) {
    return saveNumberText(value);
}

// One pass: a restored "%" is never read again, so it cannot start another escape.
std::string scr_SaveDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::string_view code = text.substr(i + 1, 2);
            char plain = 0;
            if (code == "25")
                plain = '%';
            else if (code == "7C")
                plain = '|';
            else if (code == "0D")
                plain = '\r';
            else if (code == "0A")
                plain = '\n';
            if (plain != 0) {
                out += plain;
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string scr_SaveToken(std::string_view line, int n) {
    if (n < 0) return "";
    size_t pos = 0;
    for (int i = 0; i < n; ++i) {
        size_t bar = line.find('|', pos);
        if (bar == std::string_view::npos) return "";
        pos = bar + 1;
    }
    size_t end = line.find('|', pos);
    if (end == std::string_view::npos) end = line.size();
    return std::string(line.substr(pos, end - pos));
}

bool saveParseNumber(std::string_view t, double& out) {
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && t[i] == '-') {
        negative = true;
        ++i;
    }
    double value = 0;
    size_t digits = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++digits) {
        value = value * 10 + (t[i] - '0');
    }
    if (i < t.size() && t[i] == '.') {
        double scale = 0.1;
        for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++digits) {
            value += (t[i] - '0') * scale;
            scale /= 10;
        }
    }
    // Anything else (blanks, letters, a second sign, no digit at all) is not a number.
    if (i != t.size() || digits == 0 || !std::isfinite(value)) return false;
    out = negative ? -value : value;
    return true;
}

double scr_SaveNumber(std::string_view line, int n) {
    double v = 0;
    return saveParseNumber(scr_SaveToken(line, n), v) ? v : 0;
}

void scr_SaveWriteLine(Game& g, std::string_view text) {
    obj_ServerController& s = g.ServerController;
    if (s.SaveFile == kSaveFileCollect) {
        s.SaveFileText.append(text);
        s.SaveFileText += '\n';
    } else if (s.SaveFile >= 0) {
        FileSystem& fs = g.platform.files();
        fs.textWrite(s.SaveFile, text);
        fs.textWrite(s.SaveFile, "\n");
    }
}

std::string scr_FormatSaveTimestamp(double dateTime) {
    // Rounded to the second first, as the calendar reads every date-time: 07:04 stored a hair
    // below 07:04 is 07:04, never 07:03.
    const CivilDateTime c = civilFromDateTime(dateTime);
    std::string out;
    out.reserve(14);
    twoDigits(out, c.month);
    out += '-';
    twoDigits(out, c.day);
    out += '-';
    twoDigits(out, ((c.year % 100) + 100) % 100);
    out += '|';
    twoDigits(out, c.hour);
    out += ':';
    twoDigits(out, c.minute);
    return out;
}

void saveNumberAppend(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += '0';
        return;
    }
    char buf[64];
    if (value == std::floor(value) && std::fabs(value) < 9.0e15) {
        const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value)).ptr;
        out.append(buf, size_t(end - buf));
        return;
    }
    int n = std::snprintf(buf, sizeof buf, "%.9f", value);
    while (n > 0 && buf[n - 1] == '0') --n;
    if (n > 0 && buf[n - 1] == '.') --n;
    out.append(buf, size_t(std::max(n, 0)));
}

void saveIntegerAppend(std::string& out, int64_t value) {
    // Below 9e15 every whole number is exact as a double and takes the digits path there.
    constexpr int64_t kExact = 9'000'000'000'000'000;
    if (value <= -kExact || value >= kExact) {
        saveNumberAppend(out, double(value));
        return;
    }
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out.append(buf, size_t(end - buf));
}

void saveFieldsAppend(std::string& out, std::span<const uint32_t> values) {
    // A row at a time: one append for the whole row instead of two per field.
    char buf[32 * 11];
    for (size_t from = 0; from < values.size(); from += 32) {
        char* at = buf;
        for (uint32_t v : values.subspan(from, std::min<size_t>(32, values.size() - from))) {
            *at++ = '|';
            at = std::to_chars(at, buf + sizeof buf, v).ptr;
        }
        out.append(buf, size_t(at - buf));
    }
}

std::string saveNumberText(double value) {
    std::string out;
    saveNumberAppend(out, value);
    return out;
}
