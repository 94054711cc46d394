#include "storage/save_codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "game.h"
#include "platform/clock.h"

namespace {

void twoDigits(std::string& out, int v) {
    out += char('0' + (v / 10) % 10);
    out += char('0' + v % 10);
}

}  // namespace

void saveEncodeAppend(std::string& out, std::string_view value) {
    // Replay texts escape a character every few: the exact size first, then one pass of
    // plain stores.
    size_t escapes = 0;
    for (char c : value) escapes += c == '%' || c == '|' || c == '\r' || c == '\n';
    const size_t at = out.size();
    out.resize(at + value.size() + 2 * escapes);
    char* d = out.data() + at;
    for (char c : value) {
        const char* escape = c == '%'    ? "%25"
                             : c == '|'  ? "%7C"
                             : c == '\r' ? "%0D"
                             : c == '\n' ? "%0A"
                                         : nullptr;
        if (!escape) {
            *d++ = c;
            continue;
        }
        *d++ = escape[0];
        *d++ = escape[1];
        *d++ = escape[2];
    }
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

std::string saveNumberText(double value) {
    std::string out;
    saveNumberAppend(out, value);
    return out;
}
