/*
 * Holds an ini document as ordered sections, each with its entries in order and an index from
 * lower-cased key to entry position. Parsing fills this model, reads and writes work on it in
 * memory, and saving turns the whole model back into text. Comments, blank lines and unreadable
 * lines are not kept, so they are gone after a save. A changed flag lets close skip the write when
 * nothing differs. The quoting tests, the quoted writer and the quoted reader form one format and
 * must be changed together.
 */
#include "platform/ini.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/files.h"

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
// Takes an unsigned char so that UTF-8 bytes from 0x80 up are not mistaken for negative, and so
// control, values.
bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Folds only A to Z, whatever the locale, so non-ASCII letters that differ in case remain
// different keys. It must fold as equalsNoCase does, since keys are matched through this and
// sections through that.
std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool hasControl(std::string_view s) {
    for (char c : s) {
        if (isControl(static_cast<unsigned char>(c))) return true;
    }
    return false;
}

bool blankAtEitherEnd(std::string_view s) {
    return !s.empty() && (isBlank(s.front()) || isBlank(s.back()));
}

// A plain value line keeps everything after '=' except blanks at either end, and other
// readers may cut it at ';' or '#'; a leading quote would be taken for our quoting.
bool valueNeedsQuotes(std::string_view v) {
    // An empty value is written as a bare "key=", which reads back as empty.
    if (v.empty()) return false;
    if (blankAtEitherEnd(v) || v.front() == '"' || hasControl(v)) return true;
    return v.find_first_of(";#") != std::string_view::npos;
}

// The key must not be empty, because front() is read below; writeString and parse both turn empty
// keys away.
bool keyNeedsQuotes(std::string_view k) {
    if (blankAtEitherEnd(k) || hasControl(k)) return true;
    // At the start of a line these characters would make it read as a quoted key, a section header
    // or a comment.
    if (k.front() == '"' || k.front() == '[' || k.front() == ';' || k.front() == '#') return true;
    return k.find('=') != std::string_view::npos;
}

void appendQuoted(std::string& out, std::string_view s) {
    static const char hex[] = "0123456789ABCDEF";
    out.push_back('"');
    for (char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // Two hex digits are written every time, which is what readQuoted requires: byte
                // 0x01 becomes \x01.
                if (isControl(c)) {
                    out += "\\x";
                    out.push_back(hex[c >> 4]);
                    out.push_back(hex[c & 15]);
                } else {
                    out.push_back(ch);
                }
        }
    }
    out.push_back('"');
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted text starting at s[0] == '"'. Returns the index after the closing quote,
// or npos when it is not closed. An unknown escape keeps its backslash, so a hand-written
// "C:\Games" reads as written.
size_t readQuoted(std::string_view s, std::string& out) {
    // parse passes the same key string for line after line, so the previous text has to go first.
    out.clear();
    for (size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') return i + 1;
        if (c != '\\' || i + 1 >= s.size()) {
            out.push_back(c);
            continue;
        }
        char e = s[i + 1];
        // The digits are looked up with bounds checks, -1 meaning absent or not hex, so a cut-off
        // \x4 is treated as an unknown escape.
        int h1 = i + 2 < s.size() ? hexDigit(s[i + 2]) : -1;
        int h2 = i + 3 < s.size() ? hexDigit(s[i + 3]) : -1;
        if (e == '"' || e == '\\') {
            out.push_back(e);
        } else if (e == 'n') {
            out.push_back('\n');
        } else if (e == 'r') {
            out.push_back('\r');
        } else if (e == 't') {
            out.push_back('\t');
        } else if (e == 'x' && h1 >= 0 && h2 >= 0) {
            out.push_back(char(h1 * 16 + h2));
            // Together with the increment below and the loop's own, this moves past all four
            // characters of an escape such as \x0A.
            i += 2;
        } else {
            out.push_back('\\');
            // Skips the extra increment, so the character after the backslash is read again as an
            // ordinary one.
            continue;
        }
        ++i;
    }
    return std::string_view::npos;
}

// A value as it stands after '=': quoted (ours, or a quoted plain value), else as written.
std::string readValue(std::string_view v) {
    if (!v.empty() && v.front() == '"') {
        std::string out;
        size_t end = readQuoted(v, out);
        if (end != std::string_view::npos) {
            std::string_view rest = trim(v.substr(end));
            // Only a comment may follow the closing quote. For "a" b, or a quote that never
            // closes, the whole text is returned as written, quotes included.
            if (rest.empty() || rest.front() == ';' || rest.front() == '#') return out;
        }
    }
    return std::string(v);
}

std::string formatReal(double value) {
    // Below 1e15 a whole double fits a long long exactly, so 3.0 is written as 3. Larger or
    // fractional numbers take the shortest form that reads back equal, and non-finite ones are
    // written as text that readReal answers with its fallback.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        return std::to_string(static_cast<long long>(value));
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

bool sectionNameValid(std::string_view s) {
    return !s.empty() && !blankAtEitherEnd(s) && !hasControl(s);
}

}  // namespace

bool IniFile::open(FileSystem& fs, const std::string& path) {
    sections_.clear();
    // Remembered even when the file is missing, so that a later save can create it.
    path_ = path;
    dirty_ = false;
    lastError_.clear();
    // With nothing at the path the empty document is a success; a folder there gives false, with
    // lastError() left empty.
    if (!fs.exists(path)) return !fs.dirExists(path);
    std::optional<std::string> text = fs.readAll(path);
    if (!text) {
        lastError_ = "Could not read " + path;
        return false;
    }
    parse(*text);
    return true;
}

bool IniFile::save(FileSystem& fs, std::string& error) const {
    if (path_.empty()) {
        error = "No ini file is open.";
        return false;
    }
    // The replace reports the step that failed, and None means that it succeeded. The changed flag
    // is cleared only then, so a failed save still counts as unsaved.
    if (replaceFileAtomic(fs, path_, serialize(), error) != FileStep::None) return false;
    dirty_ = false;
    return true;
}

// The document and its path are dropped even when the save fails, so the caller cannot retry with
// another save.
bool IniFile::close(FileSystem& fs) {
    bool ok = true;
    if (dirty_) ok = save(fs, lastError_);
    sections_.clear();
    path_.clear();
    dirty_ = false;
    return ok;
}

// Returns a pointer into sections_, which adding or erasing a section can invalidate.
IniFile::Section* IniFile::findSection(const std::string& name) {
    for (Section& s : sections_) {
        if (equalsNoCase(s.name, name)) return &s;
    }
    return nullptr;
}

const IniFile::Section* IniFile::findSection(const std::string& name) const {
    return const_cast<IniFile*>(this)->findSection(name);
}

bool IniFile::hasSection(const std::string& section) const {
    return findSection(section) != nullptr;
}

const IniFile::Entry* IniFile::findEntry(const Section& s, const std::string& key) {
    auto it = s.index.find(lowerAscii(key));
    return it == s.index.end() ? nullptr : &s.entries[it->second];
}

bool IniFile::hasKey(const std::string& section, const std::string& key) const {
    const Section* s = findSection(section);
    return s && findEntry(*s, key);
}

std::string IniFile::readString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
    const Section* s = findSection(section);
    const Entry* e = s ? findEntry(*s, key) : nullptr;
    // A key that is present with an empty value gives the empty string, not the fallback.
    return e ? e->value : fallback;
}

double IniFile::readReal(const std::string& section, const std::string& key,
                         double fallback) const {
    const Section* s = findSection(section);
    const Entry* e = s ? findEntry(*s, key) : nullptr;
    if (!e) return fallback;
    std::string_view v = trim(e->value);
    // from_chars does not accept a leading plus sign, so it is removed here.
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    if (v.empty()) return fallback;
    double out = 0;
    auto res = std::from_chars(v.data(), v.data() + v.size(), out);
    // The number must use up the whole value: "12abc" gives the fallback, not 12.
    if (res.ec != std::errc() || res.ptr != v.data() + v.size() || !std::isfinite(out))
        return fallback;
    return out;
}

// Adds or replaces an entry without touching the changed flag, which lets parse load a file and
// leave it unmodified. For a repeated key the last value wins, while the first spelling and
// position stay.
void IniFile::put(const std::string& section, const std::string& key, const std::string& value) {
    Section* s = findSection(section);
    if (!s) {
        sections_.push_back(Section{section, {}, {}});
        s = &sections_.back();
    }
    // The index takes the current entry count, which is the position the new entry gets when it is
    // appended just below.
    auto [it, added] = s->index.emplace(lowerAscii(key), s->entries.size());
    if (added) {
        s->entries.push_back(Entry{key, value});
    } else {
        s->entries[it->second].value = value;
    }
}

bool IniFile::writeString(const std::string& section, const std::string& key,
                          const std::string& value) {
    if (key.empty() || !sectionNameValid(section)) return false;
    const Section* s = findSection(section);
    const Entry* e = s ? findEntry(*s, key) : nullptr;
    // Storing an equal value succeeds without marking a change, so close does not rewrite the file
    // for it.
    if (e && e->value == value) return true;
    put(section, key, value);
    dirty_ = true;
    return true;
}

bool IniFile::writeReal(const std::string& section, const std::string& key, double value) {
    return writeString(section, key, formatReal(value));
}

void IniFile::deleteKey(const std::string& section, const std::string& key) {
    Section* s = findSection(section);
    if (!s) return;
    auto it = s->index.find(lowerAscii(key));
    if (it == s->index.end()) return;
    s->entries.erase(s->entries.begin() + long(it->second));
    // Erasing shifts later entries down, so their stored positions are stale: with three entries,
    // removing the second moves the third from 2 to 1. The index is therefore rebuilt whole,
    // making each deletion linear in the section's size.
    s->index.clear();
    for (size_t i = 0; i < s->entries.size(); ++i) s->index[lowerAscii(s->entries[i].key)] = i;
    dirty_ = true;
}

void IniFile::deleteSection(const std::string& section) {
    for (size_t i = 0; i < sections_.size(); ++i) {
        if (equalsNoCase(sections_[i].name, section)) {
            sections_.erase(sections_.begin() + long(i));
            dirty_ = true;
            return;
        }
    }
}

void IniFile::parse(const std::string& text) {
    sections_.clear();
    std::string_view all = text;
    // Drops a UTF-8 byte order mark, which would otherwise hide a section header or stick to the
    // key on the first line.
    if (all.substr(0, 3) == "\xEF\xBB\xBF") all.remove_prefix(3);
    std::string current;  // keys before any section header belong to the unnamed section
    std::string key;
    while (!all.empty()) {
        size_t nl = all.find('\n');
        std::string_view line = all.substr(0, nl);
        // A last line without a newline takes all that is left, which ends the loop.
        all.remove_prefix(nl == std::string_view::npos ? all.size() : nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trim(line);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            // The last bracket closes the name, so a section called a]b survives being written and
            // read. A header without one is skipped, and the keys after it go to the section
            // before.
            size_t close = line.rfind(']');
            if (close == std::string_view::npos) continue;
            current = std::string(trim(line.substr(1, close - 1)));
            // A repeated header continues the existing section, and one with no keys is still
            // recorded.
            if (!findSection(current)) sections_.push_back(Section{current, {}, {}});
            continue;
        }
        std::string_view rest;
        if (line.front() == '"') {
            size_t end = readQuoted(line, key);
            if (end == std::string_view::npos) continue;
            rest = trim(line.substr(end));
            if (rest.empty() || rest.front() != '=') continue;
            rest.remove_prefix(1);
        } else {
            // The first '=' splits the line, so a=b=c gives key a and value b=c. Keys that contain
            // '=' are quoted by the writer for this reason.
            size_t eq = line.find('=');
            if (eq == std::string_view::npos) continue;
            key = std::string(trim(line.substr(0, eq)));
            rest = line.substr(eq + 1);
        }
        if (key.empty()) continue;
        put(current, key, readValue(trim(rest)));
    }
}

std::string IniFile::serialize() const {
    std::string out;
    auto writeEntries = [&out](const Section& s) {
        for (const Entry& e : s.entries) {
            if (keyNeedsQuotes(e.key)) {
                appendQuoted(out, e.key);
            } else {
                out += e.key;
            }
            out.push_back('=');
            if (valueNeedsQuotes(e.value)) {
                appendQuoted(out, e.value);
            } else {
                out += e.value;
            }
            out.push_back('\n');
        }
    };
    // Entries without a section have to come first, since after any named header they would be
    // read back as part of that section.
    if (const Section* global = findSection("")) writeEntries(*global);
    for (const Section& s : sections_) {
        if (s.name.empty()) continue;
        if (!out.empty()) out.push_back('\n');
        out += '[' + s.name + "]\n";
        writeEntries(s);
    }
    return out;
}
