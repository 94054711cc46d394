// Every literal text that the code hands to scr_Text / scr_TextFormat stands in the English
// table. The sources are read with a small C++ lexer, so comments, other strings and
// look-alike names never count, and calls split across lines or with escapes still do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace {

struct Token {
    enum Kind { Ident, Punct, Literal, Other } kind;
    std::string text;  // identifier, punctuator, or a string literal's decoded value
    int line;
};

bool isIdentStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isIdentChar(char c) {
    return isIdentStart(c) || (c >= '0' && c <= '9');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

class Lexer {
  public:
    explicit Lexer(std::string_view src) : s_(src) {}

    std::vector<Token> run() {
        std::vector<Token> out;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '\n') {
                ++line_;
                ++i_;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == '\\') {
                ++i_;  // a backslash here is a line continuation
            } else if (startsWith("//")) {
                while (i_ < s_.size() && s_[i_] != '\n') ++i_;
            } else if (startsWith("/*")) {
                i_ += 2;
                while (i_ < s_.size() && !startsWith("*/")) advance();
                i_ = std::min(s_.size(), i_ + 2);
            } else if (c == '"') {
                const int line = line_;
                out.push_back({Token::Literal, quoted('"'), line});
                skipSuffix();
            } else if (c == '\'') {
                const int line = line_;
                quoted('\'');
                out.push_back({Token::Other, "'", line});
            } else if (isIdentStart(c)) {
                lexIdentOrPrefixedLiteral(out);
            } else if (isDigit(c) || (c == '.' && i_ + 1 < s_.size() && isDigit(s_[i_ + 1]))) {
                lexNumber();
                out.push_back({Token::Other, "0", line_});
            } else {
                out.push_back({Token::Punct, std::string(1, c), line_});
                ++i_;
            }
        }
        return out;
    }

  private:
    bool startsWith(std::string_view p) const { return s_.substr(i_, p.size()) == p; }
    void advance() {
        if (s_[i_] == '\n') ++line_;
        ++i_;
    }

    void lexIdentOrPrefixedLiteral(std::vector<Token>& out) {
        const std::size_t start = i_;
        while (i_ < s_.size() && isIdentChar(s_[i_])) ++i_;
        const std::string_view word = s_.substr(start, i_ - start);
        const bool quoteNext = i_ < s_.size() && (s_[i_] == '"' || s_[i_] == '\'');
        const int line = line_;
        if (quoteNext &&
            (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR") &&
            s_[i_] == '"') {
            out.push_back({Token::Literal, raw(), line});
            skipSuffix();
        } else if (quoteNext && (word == "u8" || word == "u" || word == "U" || word == "L")) {
            const char q = s_[i_];
            std::string value = quoted(q);
            // Only narrow texts can be keys; a wide literal is something else.
            out.push_back({q == '"' && word == "u8" ? Token::Literal : Token::Other, value, line});
            skipSuffix();
        } else {
            out.push_back({Token::Ident, std::string(word), line});
        }
    }

    // A user-defined literal suffix ("text"sv) belongs to the literal before it.
    void skipSuffix() {
        while (i_ < s_.size() && isIdentChar(s_[i_])) ++i_;
    }

    // A pp-number: digits, letters, '.', digit separators and signed exponents.
    void lexNumber() {
        ++i_;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if ((c == '+' || c == '-') && (s_[i_ - 1] == 'e' || s_[i_ - 1] == 'E' ||
                                           s_[i_ - 1] == 'p' || s_[i_ - 1] == 'P')) {
                ++i_;
            } else if (c == '\'' && i_ + 1 < s_.size() && isIdentChar(s_[i_ + 1])) {
                i_ += 2;
            } else if (isIdentChar(c) || c == '.') {
                ++i_;
            } else {
                break;
            }
        }
    }

    // A literal in quotes `q`, its escapes decoded; an unterminated one ends at the line.
    std::string quoted(char q) {
        std::string v;
        ++i_;
        while (i_ < s_.size() && s_[i_] != q && s_[i_] != '\n') {
            if (s_[i_] != '\\') {
                v.push_back(s_[i_++]);
                continue;
            }
            ++i_;
            if (i_ >= s_.size()) break;
            const char e = s_[i_++];
            switch (e) {
                case 'n':
                    v.push_back('\n');
                    break;
                case 't':
                    v.push_back('\t');
                    break;
                case 'r':
                    v.push_back('\r');
                    break;
                case 'a':
                    v.push_back('\a');
                    break;
                case 'b':
                    v.push_back('\b');
                    break;
                case 'f':
                    v.push_back('\f');
                    break;
                case 'v':
                    v.push_back('\v');
                    break;
                case '\n':
                    ++line_;
                    break;  // continuation inside a literal
                case 'x': {
                    std::uint32_t n = 0;
                    while (i_ < s_.size() && hexValue(s_[i_]) >= 0) n = n * 16 + hexValue(s_[i_++]);
                    v.push_back(static_cast<char>(n & 0xFF));
                    break;
                }
                case 'u':
                case 'U': {
                    std::uint32_t n = 0;
                    const int digits = e == 'u' ? 4 : 8;
                    for (int k = 0; k < digits && i_ < s_.size() && hexValue(s_[i_]) >= 0; ++k)
                        n = n * 16 + hexValue(s_[i_++]);
                    appendUtf8(v, n);
                    break;
                }
                default:
                    if (e >= '0' && e <= '7') {
                        std::uint32_t n = e - '0';
                        for (int k = 0; k < 2 && i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '7';
                             ++k)
                            n = n * 8 + (s_[i_++] - '0');
                        v.push_back(static_cast<char>(n & 0xFF));
                    } else {
                        v.push_back(e);  // \" \' \\ \? and anything unknown
                    }
            }
        }
        if (i_ < s_.size() && s_[i_] == q) ++i_;
        return v;
    }

    // R"delim( ... )delim"
    std::string raw() {
        ++i_;  // the quote
        const std::size_t open = s_.find('(', i_);
        if (open == std::string_view::npos) {
            i_ = s_.size();
            return {};
        }
        const std::string close = ")" + std::string(s_.substr(i_, open - i_)) + "\"";
        const std::size_t end = s_.find(close, open + 1);
        const std::size_t stop = end == std::string_view::npos ? s_.size() : end;
        std::string v(s_.substr(open + 1, stop - open - 1));
        while (i_ < stop) advance();
        i_ = std::min(s_.size(), stop + close.size());
        return v;
    }

    std::string_view s_;
    std::size_t i_ = 0;
    int line_ = 1;
};

struct FoundKey {
    std::string key;
    int line;
};

// The literal texts an argument can evaluate to: adjacent literals joined, and each branch
// of a conditional whose branches are literals. Anything else is not a literal key.
bool literalValues(const std::vector<Token>& t, std::size_t b, std::size_t e,
                   std::vector<std::string>& out) {
    while (b < e && t[b].kind == Token::Punct && t[b].text == "(" &&
           t[e - 1].kind == Token::Punct && t[e - 1].text == ")") {
        // Strip one pair of parentheses only when they enclose the whole argument.
        int depth = 0;
        bool whole = true;
        for (std::size_t k = b; k < e; ++k) {
            if (t[k].kind != Token::Punct) continue;
            if (t[k].text == "(") ++depth;
            if (t[k].text == ")" && --depth == 0 && k + 1 < e) whole = false;
        }
        if (!whole) break;
        ++b;
        --e;
    }
    if (b >= e) return false;
    // A top-level "?" splits cond ? a : b; the else branch may nest further.
    int depth = 0;
    for (std::size_t k = b; k < e; ++k) {
        if (t[k].kind != Token::Punct) continue;
        const std::string& p = t[k].text;
        if (p == "(" || p == "[" || p == "{") ++depth;
        if (p == ")" || p == "]" || p == "}") --depth;
        if (depth == 0 && p == "?") {
            int inner = 0;
            for (std::size_t m = k + 1; m < e; ++m) {
                if (t[m].kind != Token::Punct) continue;
                const std::string& q = t[m].text;
                if (q == "(" || q == "[" || q == "{" || q == "?") ++inner;
                if (q == ")" || q == "]" || q == "}") --inner;
                if (q == ":" && inner == 0 && !(m + 1 < e && t[m + 1].text == ":") &&
                    !(t[m - 1].text == ":")) {
                    const bool a = literalValues(t, k + 1, m, out);
                    const bool c = literalValues(t, m + 1, e, out);
                    return a || c;
                }
                if (q == ":" && inner > 0 && !(m + 1 < e && t[m + 1].text == ":") &&
                    !(t[m - 1].text == ":"))
                    --inner;  // closes a nested conditional
            }
            return false;
        }
    }
    std::string joined;
    for (std::size_t k = b; k < e; ++k) {
        if (t[k].kind != Token::Literal) return false;
        joined += t[k].text;
    }
    out.push_back(joined);
    return true;
}

// Literal keys of every call of scr_Text / scr_TextFormat in one source text.
std::vector<FoundKey> literalTextKeys(std::string_view source) {
    const std::vector<Token> t = Lexer(source).run();
    std::vector<FoundKey> found;
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i].kind != Token::Ident || (t[i].text != "scr_Text" && t[i].text != "scr_TextFormat"))
            continue;
        if (t[i + 1].kind != Token::Punct || t[i + 1].text != "(") continue;
        // Split the arguments at top-level commas.
        std::vector<std::pair<std::size_t, std::size_t>> args;
        std::size_t start = i + 2;
        int depth = 0;
        std::size_t k = i + 2;
        for (; k < t.size(); ++k) {
            if (t[k].kind != Token::Punct) continue;
            const std::string& p = t[k].text;
            if (p == "(" || p == "[" || p == "{") ++depth;
            if (p == ")" || p == "]" || p == "}") {
                if (depth == 0) break;
                --depth;
            }
            if (p == "," && depth == 0) {
                args.emplace_back(start, k);
                start = k + 1;
                if (args.size() == 2) break;
            }
        }
        if (args.size() < 2) args.emplace_back(start, k);
        if (args.size() < 2) continue;
        std::vector<std::string> keys;
        literalValues(t, args[1].first, args[1].second, keys);
        for (std::string& key : keys) found.push_back({std::move(key), t[args[1].first].line});
    }
    return found;
}

std::vector<std::string> keysOf(std::string_view source) {
    std::vector<std::string> keys;
    for (const FoundKey& f : literalTextKeys(source)) keys.push_back(f.key);
    return keys;
}

TEST(TextCoverageScanner, FindsLiteralKeysTheWayTheCompilerSeesThem) {
    const char* source = R"SRC(
        // scr_Text(g, "in a line comment")
        /* scr_Text(g, "in a block comment") */
        auto a = scr_Text(g, "Plain");
        auto b = scr_TextFormat(
            g,
            "Split {0} "
            "across lines",
            value);
        auto c = scr_Text(g, "Quote \"inside\" and back\\slash");
        auto d = scr_Text(game.x(1, 2), "After a call with commas");
        auto e = scr_TextFormat(g, ok ? "Yes {0}" : "No {0}", n);
        auto f = scr_Text(g, key);
        auto h = scr_TextFormatValues(g, "Not the lookup", values);
        auto i = my_scr_Text(g, "Not the lookup either");
        const char* j = "scr_Text(g, \"inside a string\")";
        char k = '"';
        int l = 1'000'000;
        auto m = scr_Text(g, R"(Raw "text")");
        auto n = scr_Text(g, ("Parenthesised"));
        auto o = scr_TextFormat(g, std::string("Built") + x, 1);
        auto p = scr_Text(g, flag ? std::string_view("View") : "Literal branch");
        auto q = scr_Text(g, a ? "One" : b ? "Two" : "Three");
        auto r = scr_Text(g, "Hex \x41 and octal \101");
        auto s = scr_Text(g, "Suffixed"sv);
        std::string_view scr_Text(Game& g, std::string_view key);
    )SRC";
    const std::vector<std::string> expected = {
        "Plain",
        "Split {0} across lines",
        "Quote \"inside\" and back\\slash",
        "After a call with commas",
        "Yes {0}",
        "No {0}",
        "Raw \"text\"",
        "Parenthesised",
        "Literal branch",
        "One",
        "Two",
        "Three",
        "Hex A and octal A",
        "Suffixed",
    };
    EXPECT_EQ(keysOf(source), expected);
}

TEST(TextCoverageScanner, SurvivesUnfinishedInput) {
    for (const char* source : {"scr_Text(g, \"open", "scr_Text(", "scr_Text(g,", "/* open",
                               "R\"x(open", "scr_Text(g, 'x", "\"\\"}) {
        EXPECT_NO_FATAL_FAILURE(literalTextKeys(source)) << source;
    }
    EXPECT_EQ(keysOf("scr_Text(g, \"unclosed call\""), std::vector<std::string>{"unclosed call"});
}

// Passed by callers but deliberately kept out of the table: the lookup gives the key back,
// which is the same text an entry would give.
const std::set<std::string, std::less<>> kKeysOutsideTheTable = {" / Era {0}", "Close", "Continue",
                                                                 "Seat {0}"};

TEST(TextCoverage, EveryLiteralKeyInTheSourcesIsInTheEnglishTable) {
    const std::set<std::string_view> table(englishTableEntries().begin(),
                                           englishTableEntries().end());
    const std::filesystem::path root = std::filesystem::path(QV_SOURCE_DIR) / "src";
    ASSERT_TRUE(std::filesystem::is_directory(root)) << root;

    const std::set<std::string> extensions = {".h",  ".hpp", ".hh",  ".cpp",
                                              ".cc", ".cxx", ".inc", ".ipp"};
    std::vector<std::string> missing;
    std::size_t filesScanned = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(
             root, std::filesystem::directory_options::skip_permission_denied, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file(ec) || !extensions.count(it->path().extension().string()))
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream buf;
        buf << in.rdbuf();
        ++filesScanned;
        for (const FoundKey& f : literalTextKeys(buf.str())) {
            if (table.count(f.key) || kKeysOutsideTheTable.count(f.key)) continue;
            missing.push_back(std::filesystem::relative(it->path(), QV_SOURCE_DIR).string() + ":" +
                              std::to_string(f.line) + ": \"" + f.key + "\"");
        }
    }
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_GT(filesScanned, 0u);
    std::string list;
    for (const std::string& m : missing) list += "\n  " + m;
    EXPECT_TRUE(missing.empty()) << missing.size()
                                 << " literal text(s) missing from src/text/english_table.inc:"
                                 << list;
}

}  // namespace
