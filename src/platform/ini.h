// Ini files with sections and keys; every printable value round-trips exactly.
#pragma once
#include <string>
#include <vector>

class FileSystem;

// An ini document held in memory. Values keep blanks at either end, ';', '#', '=',
// quotes and JSON exactly: the writer quotes and escapes what a plain line would lose.
class IniFile {
public:
    // Opens `path` (a missing or unreadable file gives an empty document).
    bool open(FileSystem& fs, const std::string& path);
    // Writes the document back whole through the atomic replace; false with a reason.
    bool save(FileSystem& fs, std::string& error) const;
    // Saves if changed since open, then forgets the document.
    bool close(FileSystem& fs);

    bool hasSection(const std::string& section) const;
    bool hasKey(const std::string& section, const std::string& key) const;
    std::string readString(const std::string& section, const std::string& key,
                           const std::string& fallback) const;
    double readReal(const std::string& section, const std::string& key, double fallback) const;
    void writeString(const std::string& section, const std::string& key, const std::string& value);
    void writeReal(const std::string& section, const std::string& key, double value);
    void deleteKey(const std::string& section, const std::string& key);
    void deleteSection(const std::string& section);

    // Parses ini text; never fails (lines it cannot read are skipped).
    void parse(const std::string& text);
    std::string serialize() const;

private:
    struct Entry { std::string key, value; };
    struct Section { std::string name; std::vector<Entry> entries; };
    std::vector<Section> sections_;
    std::string path_;
    bool dirty_ = false;
};
