#include "storage/save_codec.h"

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

std::string scr_SaveEncode(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
            case '%':
                out += "%25";
                break;
            case '|':
                out += "%7C";
                break;
            case '\r':
                out += "%0D";
                break;
            case '\n':
                out += "%0A";
                break;
            default:
                out += c;
        }
    }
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

std::string saveNumberText(double value) {
    if (!std::isfinite(value)) return "0";
    if (value == std::floor(value) && std::fabs(value) < 9.0e15) {
        return std::to_string(static_cast<long long>(value));
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9f", value);
    std::string s(buf);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}
