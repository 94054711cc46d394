// Ini files with sections and keys; every printable value round-trips exactly.
#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

class FileSystem;

// An ini document held in memory. Values keep blanks at either end, ';', '#', '=',
// quotes and JSON exactly: the writer quotes and escapes what a plain line would lose,
// and writes every other value plainly so outside readers see ordinary ini.
// Sections and keys are matched without regard to ASCII case and keep their first spelling.
class IniFile {
  public:
    // Opens `path`: a missing file gives an empty document (true); a file that exists but
    // cannot be read also gives an empty document, and false.
    bool open(FileSystem& fs, const std::string& path);
    // Writes the document back whole through the atomic replace; false with a reason.
    bool save(FileSystem& fs, std::string& error) const;
    // Saves if changed since open, then forgets the document; false when that save failed
    // (the reason is in lastError()).
    bool close(FileSystem& fs);
    const std::string& lastError() const { return lastError_; }

    bool hasSection(const std::string& section) const;
    bool hasKey(const std::string& section, const std::string& key) const;
    std::string readString(const std::string& section, const std::string& key,
                           const std::string& fallback) const;
    // The value read as a decimal number (blanks around it allowed); the fallback when the
    // key is missing or its value is not a finite number.
    double readReal(const std::string& section, const std::string& key, double fallback) const;
    // False (nothing stored) for an empty key, or a section name that is empty, has blanks
    // at either end or holds a control character: those cannot be written back faithfully.
    bool writeString(const std::string& section, const std::string& key, const std::string& value);
    // Whole numbers are written exactly, others in the shortest form that reads back equal.
    bool writeReal(const std::string& section, const std::string& key, double value);
    void deleteKey(const std::string& section, const std::string& key);
    void deleteSection(const std::string& section);

    // Parses ini text; never fails (lines it cannot read are skipped).
    void parse(const std::string& text);
    std::string serialize() const;

  private:
    struct Entry {
        std::string key, value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
        // Lower-cased key -> entry: large device and lobby files stay linear to load.
        std::unordered_map<std::string, size_t> index;
    };
    Section* findSection(const std::string& name);
    const Section* findSection(const std::string& name) const;
    static const Entry* findEntry(const Section& s, const std::string& key);
    void put(const std::string& section, const std::string& key, const std::string& value);

    std::vector<Section> sections_;
    std::string path_;
    mutable bool dirty_ = false;
    mutable std::string lastError_;
};
