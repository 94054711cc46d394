#include "text/text.h"

#include <charconv>
#include <cmath>

#include "game.h"
#include "platform/ini.h"

namespace {

constexpr const char* kSettingsFile = "HalvexSettings.ini";
constexpr const char* kSettingsSection = "Settings";
constexpr const char* kLanguageKey = "Language";
// English is the only language the game has.
constexpr const char* kEnglish = "en";

// The value index a marker names, or -1 unless it is plain decimal digits without a
// leading zero and below `count`.
long long markerIndex(std::string_view marker, std::size_t count) {
    if (marker.empty() || (marker.size() > 1 && marker[0] == '0')) return -1;
    std::size_t index = 0;
    for (char c : marker) {
        if (c < '0' || c > '9') return -1;
        index = index * 10 + static_cast<std::size_t>(c - '0');
        if (index >= count) return -1;  // also stops before any overflow
    }
    return static_cast<long long>(index);
}

template <class T>
void appendNumber(std::string& out, T n) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr);
}

}  // namespace

void TextArg::appendTo(std::string& out) const {
    switch (kind_) {
        case Kind::Text:
            out.append(text_);
            break;
        case Kind::Signed:
            appendNumber(out, signed_);
            break;
        case Kind::Unsigned:
            appendNumber(out, unsigned_);
            break;
        case Kind::Real:
            // A whole number keeps its digits only, as an integer value would show.
            if (std::isfinite(real_) && real_ == std::trunc(real_) && std::fabs(real_) < 9.0e18) {
                appendNumber(out, static_cast<std::int64_t>(real_));
            } else {
                appendNumber(out, real_);
            }
            break;
    }
}

std::string textFormatTemplate(std::string_view tmpl, std::span<const TextArg> values) {
    std::string out;
    out.reserve(tmpl.size() + 16 * values.size());
    // The first "}" at or after the current position; cached so a run of "{" stays linear.
    std::size_t close = 0;
    bool closeKnown = false;
    std::size_t i = 0;
    while (i < tmpl.size()) {
        const char c = tmpl[i];
        if (c != '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (!closeKnown || close <= i) {
            close = tmpl.find('}', i + 1);
            closeKnown = true;
        }
        if (close == std::string_view::npos) {
            // No "}" anywhere ahead: nothing left can be a marker.
            out.append(tmpl.substr(i));
            break;
        }
        const long long index = markerIndex(tmpl.substr(i + 1, close - i - 1), values.size());
        if (index >= 0) {
            values[static_cast<std::size_t>(index)].appendTo(out);
            i = close + 1;
        } else {
            // Only the "{" is taken as text; a marker inside the braces is still found.
            out.push_back('{');
            ++i;
        }
    }
    return out;
}

std::string_view scr_Text(const Game& g, std::string_view key) {
    const TextTables& t = g.global.Text;
    if (!t.LanguageEnglishDS) return key;
    if (t.LanguageSelectedDS) {
        auto it = t.LanguageSelectedDS->find(key);
        if (it != t.LanguageSelectedDS->end()) return it->second;
    }
    auto it = t.LanguageEnglishDS->find(key);
    if (it != t.LanguageEnglishDS->end()) return it->second;
    return key;
}

void scr_LanguageEnglish(Game& g) {
    TextMap& map = *g.global.Text.LanguageEnglishDS;
    const auto entries = englishTableEntries();
    map.reserve(map.size() + entries.size());
    for (std::string_view text : entries) {
        // try_emplace keeps the first addition of a key that stands twice.
        map.try_emplace(std::string(text), text);
    }
}

std::string scr_LanguageSet(Game& g, const std::string& code) {
    (void)code;  // Asked-for codes other than English have no table.
    TextTables& t = g.global.Text;
    t.Language = kEnglish;
    if (t.LanguageSelectedDS) t.LanguageSelectedDS->clear();

    // A settings file that cannot be read or written leaves the language English all the
    // same. One that exists but cannot be read is left alone: writing our one key over it
    // would drop the interface's sections that share the file.
    FileSystem& fs = g.platform.files();
    IniFile ini;
    if (ini.open(fs, g.platform.settingsPath(kSettingsFile))) {
        ini.writeString(kSettingsSection, kLanguageKey, t.Language);
        ini.close(fs);
    }
    return t.Language;
}

void scr_LanguageInit(Game& g) {
    TextTables& t = g.global.Text;
    t.LanguageEnglishDS.reset();
    t.LanguageSelectedDS.reset();
    t.LanguageEnglishDS.emplace();
    t.LanguageSelectedDS.emplace();
    scr_LanguageEnglish(g);

    FileSystem& fs = g.platform.files();
    IniFile ini;
    ini.open(fs, g.platform.settingsPath(kSettingsFile));
    const std::string code = ini.readString(kSettingsSection, kLanguageKey, kEnglish);
    ini.close(fs);
    scr_LanguageSet(g, code);
}
