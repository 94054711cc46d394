// Text lookup and formatting: every shown text passes through scr_Text / scr_TextFormat.
#pragma once
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

struct Game;

// Lets the maps be probed with a std::string_view without building a std::string.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
        return std::hash<std::string_view>{}(s);
    }
};
using TextMap = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

struct TextTables {
    // Both maps are absent until scr_LanguageInit creates them.
    std::optional<TextMap> LanguageEnglishDS;
    std::optional<TextMap> LanguageSelectedDS;
    std::string Language;
};

// The Game's text tables (g.global.Text).
struct TextGlobals {
    TextTables Text;
};

// One value for a marker: a text, or a number. Holds a view, so a text value must outlive
// the formatting call (temporaries in the call's own argument list do).
class TextArg {
  public:
    TextArg(std::string_view s) : kind_(Kind::Text), text_(s) {}
    TextArg(const char* s)
        : kind_(Kind::Text), text_(s ? std::string_view(s) : std::string_view()) {}
    TextArg(const std::string& s) : kind_(Kind::Text), text_(s) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) TextArg(T n) {
        if constexpr (std::is_signed_v<T>) {
            kind_ = Kind::Signed;
            signed_ = n;
        } else {
            kind_ = Kind::Unsigned;
            unsigned_ = n;
        }
    }
    template <std::floating_point T>
    TextArg(T x) : kind_(Kind::Real), real_(static_cast<double>(x)) {}

    // Appends the value's text: a whole number as its decimal digits, no decimal point.
    void appendTo(std::string& out) const;

  private:
    enum class Kind { Text, Signed, Unsigned, Real };
    Kind kind_ = Kind::Text;
    std::string_view text_;
    union {
        std::int64_t signed_;
        std::uint64_t unsigned_;
        double real_ = 0;
    };
};

// Creates both maps anew, fills the English map and applies the saved language setting.
void scr_LanguageInit(Game& g);
// Selects English whatever `code` asks for, empties the selected-language map and saves the
// code under [Settings] Language of the settings file. Returns the selected code ("en").
std::string scr_LanguageSet(Game& g, const std::string& code);
// Adds every entry of the English table to LanguageEnglishDS (which must exist); a key that
// is already present keeps its entry.
void scr_LanguageEnglish(Game& g);

// The text to show for `key`: the selected language's, else the English table's, else the
// key itself. The view points into a map or into `key`, so the key's storage must outlive
// it (a string literal always does). Never allocates.
std::string_view scr_Text(const Game& g, std::string_view key);

// Fills markers "{0}", "{1}", ... of `tmpl` in one left-to-right pass; inserted values are
// never scanned again, and anything that is not exactly a value's index stays as written.
std::string textFormatTemplate(std::string_view tmpl, std::span<const TextArg> values);

inline std::string scr_TextFormatValues(const Game& g, std::string_view key,
                                        std::span<const TextArg> values) {
    return textFormatTemplate(scr_Text(g, key), values);
}

// scr_TextFormat(g, "Load failed: {0}", err): the looked-up template with its markers filled.
template <class... Values>
std::string scr_TextFormat(const Game& g, std::string_view key, const Values&... values) {
    const std::array<TextArg, sizeof...(Values)> args{TextArg(values)...};
    return scr_TextFormatValues(g, key, std::span<const TextArg>(args.data(), args.size()));
}

// The English table's entries in the order they are added (duplicates included).
std::span<const std::string_view> englishTableEntries();
