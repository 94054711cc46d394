// Every literal text that the code hands to scr_Text / scr_TextFormat stands in the English
// table, also when it gets there through a helper, a local or a constant table. The sources
// are read with a small C++ lexer, so comments, other strings and look-alike names never
// count, and calls split across lines or with escapes still do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "text/text.h"

namespace {

// Other stands for what can never be part of a key: character literals, numbers and wide strings.
// Such a token still has to be in the list, because its presence is what makes an argument fail
// the test for being purely literal.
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
// The -1 for a character that is no hex digit is what ends the escape loops in quoted().
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Encodes a code point as UTF-8, so an escape compares equal to the same character typed directly.
// For 0xE9 the second branch gives 0xC0 | 3 = 0xC3 and then 0x80 | 0x29 = 0xA9.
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

// Turns source text into tokens in one pass, with i_ as the read position and line_ counted along
// with it. The tokens own their text, but the lexer only views the source, which must therefore
// outlive run().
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
                // An unterminated comment swallows the rest of the source; the clamp keeps i_ from
                // passing the end by the two characters of a missing closer.
                i_ = std::min(s_.size(), i_ + 2);
            } else if (c == '"') {
                // Taken before quoted() runs, since a literal continued over a line break moves
                // line_ on and the token should carry the line it starts on.
                const int line = line_;
                out.push_back({Token::Literal, quoted('"'), line});
                skipSuffix();
            } else if (c == '\'') {
                // The contents are read only to get past them. Without this branch the quote in
                // '"' would open a string and swap code and text for what follows.
                const int line = line_;
                quoted('\'');
                out.push_back({Token::Other, "'", line});
            } else if (isIdentStart(c)) {
                lexIdentOrPrefixedLiteral(out);
            } else if (isDigit(c) || (c == '.' && i_ + 1 < s_.size() && isDigit(s_[i_ + 1]))) {
                lexNumber();
                out.push_back({Token::Other, "0", line_});
            } else {
                // Punctuators come out one character at a time: -> is '-' then '>', :: is two ':'
                // tokens, == is two '=' and an ellipsis is three '.'. The scanning code below
                // tests neighbouring tokens to tell these apart, so joining them here would break
                // it.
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
        // A prefix counts only when the quote follows it directly. The whole word is compared, so
        // a name that merely ends in R or L stays an identifier and its string is lexed on the
        // next round.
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
        // The first character is consumed unseen, so s_[i_ - 1] in the loop is within the number.
        ++i_;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if ((c == '+' || c == '-') && (s_[i_ - 1] == 'e' || s_[i_ - 1] == 'E' ||
                                           s_[i_ - 1] == 'p' || s_[i_ - 1] == 'P')) {
                // In 1e+5 the sign belongs to the number, which the exponent letter before it
                // shows; in 1+5 the sign ends the number.
                ++i_;
            } else if (c == '\'' && i_ + 1 < s_.size() && isIdentChar(s_[i_ + 1])) {
                // For 1'000'000 the separator is taken together with the digit after it. Left to
                // run(), '000' would be read as a character literal.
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
        // A newline ends the loop without being consumed, so run() still counts it and a lone
        // quote spoils one line instead of the rest of the file.
        while (i_ < s_.size() && s_[i_] != q && s_[i_] != '\n') {
            if (s_[i_] != '\\') {
                v.push_back(s_[i_++]);
                continue;
            }
            ++i_;
            // The source may end right after a backslash, with no escape character left to read.
            if (i_ >= s_.size()) break;
            // The escape character is consumed here, so an escaped quote does not reach the loop's
            // test for the closing one.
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
                    // A hex escape takes as many digits as follow: \x41 before a space is 4 * 16 +
                    // 1 = 65, the letter A. Just the low byte is kept.
                    std::uint32_t n = 0;
                    while (i_ < s_.size() && hexValue(s_[i_]) >= 0) n = n * 16 + hexValue(s_[i_++]);
                    v.push_back(static_cast<char>(n & 0xFF));
                    break;
                }
                case 'u':
                case 'U': {
                    std::uint32_t n = 0;
                    // The digits are limited to 4 or 8, and reading stops sooner at a character
                    // that is no hex digit.
                    const int digits = e == 'u' ? 4 : 8;
                    for (int k = 0; k < digits && i_ < s_.size() && hexValue(s_[i_]) >= 0; ++k)
                        n = n * 16 + hexValue(s_[i_++]);
                    appendUtf8(v, n);
                    break;
                }
                default:
                    if (e >= '0' && e <= '7') {
                        // An octal escape has up to three digits, one already in e. For \101 the
                        // value goes 1, then 8, then 65, the letter A.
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
        // The closing quote is skipped only if it is there; at a newline or the end of the source
        // i_ stays where it is.
        if (i_ < s_.size() && s_[i_] == q) ++i_;
        return v;
    }

    // R"delim( ... )delim"
    std::string raw() {
        // Entered with i_ on the quote, the prefix already consumed. No escapes are decoded, and
        // the text ends at the exact closer rather than at the next quote.
        ++i_;  // the quote
        const std::size_t open = s_.find('(', i_);
        if (open == std::string_view::npos) {
            // Without a "(" there is no way to tell where the literal would end, so the rest of
            // the source is given up.
            i_ = s_.size();
            return {};
        }
        // The delimiter between the quote and the "(" is repeated in the closer: R"SRC( ends at
        // )SRC", so a )" inside the text does not end it.
        const std::string close = ")" + std::string(s_.substr(i_, open - i_)) + "\"";
        const std::size_t end = s_.find(close, open + 1);
        const std::size_t stop = end == std::string_view::npos ? s_.size() : end;
        // The text is cut out first; i_ is then moved over it a character at a time so that the
        // line breaks inside it are counted.
        std::string v(s_.substr(open + 1, stop - open - 1));
        while (i_ < stop) advance();
        i_ = std::min(s_.size(), stop + close.size());
        return v;
    }

    std::string_view s_;
    std::size_t i_ = 0;
    int line_ = 1;
};

// [b, e) without the parentheses that enclose all of it.
void stripParentheses(const std::vector<Token>& t, std::size_t& b, std::size_t& e) {
    // Narrows the caller's b and e in place, one pair per round, so ((x)) loses both pairs.
    while (b < e && t[b].kind == Token::Punct && t[b].text == "(" &&
           t[e - 1].kind == Token::Punct && t[e - 1].text == ")") {
        int depth = 0;
        for (std::size_t k = b; k < e; ++k) {
            if (t[k].kind != Token::Punct) continue;
            if (t[k].text == "(") ++depth;
            // Reaching depth 0 before the last token means the first "(" closes early, as in
            // (a)(b), where the outer tokens are not a pair and must stay.
            if (t[k].text == ")" && --depth == 0 && k + 1 < e) return;
        }
        ++b;
        --e;
    }
}

// The "?" and ":" of a top-level cond ? a : b in [b, e); the else branch may nest further.
std::optional<std::pair<std::size_t, std::size_t>> conditionalAt(const std::vector<Token>& t,
                                                                 std::size_t b, std::size_t e) {
    int depth = 0;
    for (std::size_t k = b; k < e; ++k) {
        if (t[k].kind != Token::Punct) continue;
        const std::string& p = t[k].text;
        if (p == "(" || p == "[" || p == "{") ++depth;
        if (p == ")" || p == "]" || p == "}") --depth;
        // Only a "?" outside brackets splits this range; one inside a call's arguments belongs to
        // that argument.
        if (depth != 0 || p != "?") continue;
        // Counts the brackets and nested conditionals opened since the "?". In a ? b ? x : y : z
        // the second "?" raises it to 1, the first colon brings it back to 0, and the second colon
        // is the one returned.
        int inner = 0;
        for (std::size_t m = k + 1; m < e; ++m) {
            if (t[m].kind != Token::Punct) continue;
            const std::string& q = t[m].text;
            if (q == "(" || q == "[" || q == "{" || q == "?") ++inner;
            if (q == ")" || q == "]" || q == "}") --inner;
            // A scope operator arrives as two ':' tokens, so a colon with another beside it is not
            // the conditional's. Without this, std::string_view("View") in the first branch would
            // be cut in half.
            const bool colon =
                q == ":" && !(m + 1 < e && t[m + 1].text == ":") && !(t[m - 1].text == ":");
            if (colon && inner == 0) return std::make_pair(k, m);
            if (colon && inner > 0) --inner;  // closes a nested conditional
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// The literal texts an argument can evaluate to: adjacent literals joined, and each branch
// of a conditional whose branches are literals. Anything else is not a literal key.
bool literalValues(const std::vector<Token>& t, std::size_t b, std::size_t e,
                   std::vector<std::string>& out) {
    // Returns false when nothing literal was found. For a conditional one literal branch is
    // enough, and then `out` holds that branch alone.
    stripParentheses(t, b, e);
    if (b >= e) return false;
    if (const auto split = conditionalAt(t, b, e)) {
        const bool a = literalValues(t, split->first + 1, split->second, out);
        const bool c = literalValues(t, split->second + 1, e, out);
        return a || c;
    }
    std::string joined;
    // A single token of another kind rejects the whole range, so std::string("Built") + x yields
    // nothing rather than the fragment "Built". Adjacent literals are joined as the compiler joins
    // them.
    for (std::size_t k = b; k < e; ++k) {
        if (t[k].kind != Token::Literal) return false;
        joined += t[k].text;
    }
    out.push_back(joined);
    return true;
}

bool isPunct(const Token& t, std::string_view p) {
    return t.kind == Token::Punct && t.text == p;
}
bool isOpen(const Token& t) {
    return isPunct(t, "(") || isPunct(t, "[") || isPunct(t, "{");
}
bool isClose(const Token& t) {
    return isPunct(t, ")") || isPunct(t, "]") || isPunct(t, "}");
}

// The index of the bracket that closes the one at `open`, or t.size() when it never closes.
std::size_t matchForward(const std::vector<Token>& t, std::size_t open) {
    // Counts the three kinds of bracket together, without checking that a closer fits its opener.
    // Callers must expect t.size() on unfinished input and use it as an end, not as an index.
    int depth = 0;
    for (std::size_t k = open; k < t.size(); ++k) {
        if (isOpen(t[k])) ++depth;
        if (isClose(t[k]) && --depth == 0) return k;
    }
    return t.size();
}

// The index of the bracket that opens the one at `close`, or t.size() when none does.
std::size_t matchBackward(const std::vector<Token>& t, std::size_t close) {
    int depth = 0;
    // Testing before the decrement lets the unsigned index visit close first and 0 last without
    // wrapping.
    for (std::size_t k = close + 1; k-- > 0;) {
        if (isClose(t[k])) ++depth;
        if (isOpen(t[k]) && --depth == 0) return k;
    }
    return t.size();
}

// [b, e) split at its top-level commas.
std::vector<std::pair<std::size_t, std::size_t>> splitTopLevel(const std::vector<Token>& t,
                                                               std::size_t b, std::size_t e) {
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    // An empty range has no parts, so f() counts as a call with no arguments instead of one empty
    // argument.
    if (b >= e) return parts;
    int depth = 0;
    std::size_t start = b;
    for (std::size_t k = b; k < e; ++k) {
        if (isOpen(t[k])) ++depth;
        if (isClose(t[k])) --depth;
        if (depth == 0 && isPunct(t[k], ",")) {
            parts.emplace_back(start, k);
            start = k + 1;
        }
    }
    // The last part has no comma after it and is added here; after a trailing comma it is empty.
    parts.emplace_back(start, e);
    return parts;
}

// Words that may stand where a name is looked for but are not one: before a "(" as in if (...),
// among a parameter's tokens, or where a table's element type is expected.
bool isKeyword(const std::string& w) {
    static const std::set<std::string, std::less<>> kWords = {
        "if",       "for",      "while",     "switch",   "catch",  "return",    "sizeof",
        "alignof",  "decltype", "const",     "auto",     "static", "constexpr", "inline",
        "noexcept", "requires", "co_return", "co_await", "new",    "delete",    "throw",
        "case",     "else",     "do",        "operator"};
    return kWords.count(w) > 0;
}

// A function or lambda body and the parameters that it receives.
struct Body {
    // Indexes into the file's token list of the two braces; close is the list's size when the body
    // never ends.
    std::size_t open, close;
    std::string name;                 // the function's name, or the variable a lambda is kept in
    std::vector<std::string> params;  // each parameter's name, "" when it has none
    std::size_t required = 0;         // parameters without a default value
    bool variadic = false;
    bool lambda = false;
};

// A callee that hands one of its arguments on as a key.
struct Passer {
    // arg counts from 0. A call matches when its number of arguments lies between minArgs and
    // maxArgs, which keeps apart functions that share a name but take different numbers of
    // arguments.
    std::size_t arg, minArgs, maxArgs;
    int file;  // a lambda passes only within its own file; -1 for a function
};

struct SourceFile {
    std::string path;
    std::vector<Token> t;
    std::vector<Body> bodies;
};

// A text key that reaches the lookup: where it is written, and the text.
struct FoundKey {
    std::string file;
    int line;
    std::string key;
    bool operator<(const FoundKey& o) const {
        return std::tie(file, line, key) < std::tie(o.file, o.line, o.key);
    }
};

std::vector<Body> findBodies(const std::vector<Token>& t) {
    std::vector<Body> bodies;
    for (std::size_t open = 0; open < t.size(); ++open) {
        // A body is recognised from its "{" by looking backwards for a parameter list. In void
        // f(int a) const { the step back passes const and lands on ")"; for else { or struct S {
        // it stops at the keyword, and the brace is dropped.
        if (!isPunct(t[open], "{") || open == 0) continue;
        // Step back over what may stand between a parameter list and its body.
        std::size_t k = open - 1;
        while (k > 0 &&
               (t[k].kind == Token::Ident || isPunct(t[k], "&") || isPunct(t[k], "*") ||
                isPunct(t[k], "<") || isPunct(t[k], ">") || isPunct(t[k], ":") ||
                isPunct(t[k], "-")) &&
               !(t[k].kind == Token::Ident && (t[k].text == "else" || t[k].text == "do" ||
                                               t[k].text == "struct" || t[k].text == "class")))
            --k;
        if (!isPunct(t[k], ")")) continue;
        const std::size_t paren = matchBackward(t, k);
        if (paren == t.size() || paren == 0) continue;
        Body b{open, matchForward(t, open), "", {}, 0, false, false};
        const Token& before = t[paren - 1];
        // In if (x) { or while (x) { a ")" also precedes the brace, but the word before the "(" is
        // a keyword, so the block falls through to the last branch and is skipped.
        if (before.kind == Token::Ident && !isKeyword(before.text)) {
            b.name = before.text;
        } else if (isPunct(before, "]")) {
            // A "]" before the parameters is the end of a capture list. The lambda gets a name
            // only in the form name = [...](...); otherwise the name stays empty, and
            // resolveName() looks past it to the bodies further out.
            b.lambda = true;
            const std::size_t bracket = matchBackward(t, paren - 1);
            if (bracket != t.size() && bracket >= 2 && isPunct(t[bracket - 1], "=") &&
                t[bracket - 2].kind == Token::Ident)
                b.name = t[bracket - 2].text;
        } else {
            continue;
        }
        // k is the index of the closing parenthesis, so the range is just what stands between the
        // two.
        for (const auto& [pb, pe] : splitTopLevel(t, paren + 1, k)) {
            std::string name;
            bool defaulted = false;
            for (std::size_t m = pb; m < pe; ++m) {
                if (isPunct(t[m], "=")) {
                    defaulted = true;
                    break;
                }
                if (isPunct(t[m], ".")) b.variadic = true;
                // Each identifier overwrites the one before, so the last one ahead of a default
                // value stays: std::string_view text = "x" gives text.
                if (t[m].kind == Token::Ident && !isKeyword(t[m].text)) name = t[m].text;
            }
            // Guards against an empty part, which would shift the positions of the parameters
            // after it.
            if (pb == pe) continue;
            b.params.push_back(name);
            if (!defaulted) ++b.required;
        }
        bodies.push_back(b);
    }
    return bodies;
}

// Finds every text key that reaches scr_Text / scr_TextFormat across a set of sources:
// literals at the call, literals handed on through functions and lambdas that pass one of
// their parameters as the key, literals assigned to a local or a named constant that is
// passed, literals a function returns into the call, and the texts of constant tables (of
// plain texts, or a text field of rows) whose entries are passed. A key built at run time
// is out of its reach.
class KeyScan {
  public:
    // Lexes at once and keeps only tokens, so `source` may go away after the call. Add the sources
    // before run(), because a helper or table in one file can settle a call in another.
    void add(std::string path, std::string_view source) {
        SourceFile f{std::move(path), Lexer(source).run(), {}};
        f.bodies = findBodies(f.t);
        files_.push_back(std::move(f));
    }

    std::set<FoundKey> run() {
        // The two lookups start the search. The key is argument 1 of both, counting from 0;
        // scr_Text takes exactly two arguments, scr_TextFormat two or more.
        passers_ = {{"scr_Text", {1, 2, 2, -1}}, {"scr_TextFormat", {1, 2, SIZE_MAX, -1}}};
        tables_.clear();
        structs_.clear();
        indexTables();
        // Every newly found passer may reveal more keys and more passers.
        for (std::size_t known = 0; known != passers_.size();) {
            known = passers_.size();
            found_.clear();
            for (int f = 0; f < static_cast<int>(files_.size()); ++f) scanCalls(f);
        }
        return found_;
    }

  private:
    // Place of one constant table's initializer, as token indexes into files_[file].
    struct Table {
        int file;
        std::string elementType;
        std::size_t open, close;  // the initializer's braces
    };

    // Runs over the files before any call is resolved, so a table or struct may be declared in a
    // different file from its use or further down.
    void indexTables() {
        for (int f = 0; f < static_cast<int>(files_.size()); ++f) {
            const std::vector<Token>& t = files_[f].t;
            for (std::size_t k = 1; k + 1 < t.size(); ++k) {
                if (t[k].kind != Token::Ident) continue;
                // struct S { members };
                if ((t[k - 1].text == "struct" || t[k - 1].text == "class") &&
                    isPunct(t[k + 1], "{")) {
                    indexStruct(f, k);
                    continue;
                }
                // S name[...] = {...}; or std::array<S, N> name = {...};
                std::size_t after = k + 1;
                // Steps over the array size and the "=", and what follows must be a brace. If
                // neither was there, after is still k + 1, and the brace opens something other
                // than a table.
                if (isPunct(t[after], "[")) after = matchForward(t, after) + 1;
                if (after < t.size() && isPunct(t[after], "=")) ++after;
                if (after >= t.size() || !isPunct(t[after], "{") || after == k + 1) continue;
                std::string type;
                // Walks back from the name to the element type: const char* kLabels[] passes the
                // "*" and gives char, RaceRow kRaces[] gives RaceRow. For std::array<Entry, 1> the
                // walk stops at ">" and the first name after the matching "<" is taken.
                std::size_t m = k - 1;
                while (m > 0 && (isPunct(t[m], "*") || isPunct(t[m], "&") ||
                                 (t[m].kind == Token::Ident && t[m].text == "const")))
                    --m;
                if (t[m].kind == Token::Ident) {
                    type = t[m].text;
                } else if (isPunct(t[m], ">")) {
                    const std::size_t lt = matchAngle(t, m);
                    if (lt + 1 < m && t[lt + 1].kind == Token::Ident) type = t[lt + 1].text;
                }
                // Rules out matches such as auto x = {...}, where the word before the name says
                // nothing about the rows.
                if (type.empty() || isKeyword(type)) continue;
                tables_.emplace(t[k].text, Table{f, type, after, matchForward(t, after)});
            }
        }
    }

    static std::size_t matchAngle(const std::vector<Token>& t, std::size_t close) {
        int depth = 0;
        for (std::size_t k = close + 1; k-- > 0;) {
            if (isPunct(t[k], ">")) ++depth;
            if (isPunct(t[k], "<") && --depth == 0) return k;
        }
        // With no matching "<" this hands back close itself, which fails the caller's lt + 1 < m
        // test and leaves the type empty.
        return close;
    }

    void indexStruct(int f, std::size_t nameAt) {
        const std::vector<Token>& t = files_[f].t;
        const std::size_t open = nameAt + 1, close = matchForward(t, open);
        std::vector<std::string>& fields = structs_[t[nameAt].text];
        // The first definition that has fields wins; a later struct with the same name does not
        // add its own, which would shift the positions tableTexts() relies on.
        if (!fields.empty()) return;
        std::size_t start = open + 1;
        int depth = 0;
        for (std::size_t k = open + 1; k < close; ++k) {
            if (isOpen(t[k])) ++depth;
            if (isClose(t[k])) --depth;
            // A semicolon inside brackets, such as one in a member function's body, does not end a
            // member.
            if (depth != 0 || !isPunct(t[k], ";")) continue;
            // A "(" before any "=" makes a member function; after it, an initializer.
            bool method = false;
            for (std::size_t m = start; m < k && !isPunct(t[m], "="); ++m)
                method = method || isPunct(t[m], "(");
            if (!method) {
                // One declaration may name several fields: high = 0, low = 0 adds high and then
                // low. The order must match the declaration because rows are read by position.
                for (const auto& [db, de] : splitTopLevel(t, start, k)) {
                    std::string name;
                    for (std::size_t m = db; m < de && !isPunct(t[m], "=") && !isPunct(t[m], "[") &&
                                             !isPunct(t[m], "{");
                         ++m)
                        if (t[m].kind == Token::Ident) name = t[m].text;
                    fields.push_back(name);
                }
            }
            start = k + 1;
        }
    }

    void addKey(int f, const Token& tok, std::string key) {
        found_.insert({files_[f].path, tok.line, std::move(key)});
    }

    void scanCalls(int f) {
        const std::vector<Token>& t = files_[f].t;
        for (std::size_t i = 0; i + 1 < t.size(); ++i) {
            // Declarations and definitions match this pattern as well. Their parameters, such as
            // std::string_view key, resolve to nothing, so they need no special case.
            if (t[i].kind != Token::Ident || !isPunct(t[i + 1], "(")) continue;
            // After "." or "->" the name belongs to some object, so other.status(...) is not taken
            // for the free function status().
            if (i > 0 && (isPunct(t[i - 1], ".") || isPunct(t[i - 1], ">"))) continue;
            const auto range = passers_.equal_range(t[i].text);
            if (range.first == range.second) continue;
            // For a call that never closes this is the end of the file, and the arguments written
            // so far are still examined.
            const std::size_t close = matchForward(t, i + 1);
            const auto args = splitTopLevel(t, i + 2, close);
            // resolve() may add to passers_ while this loop runs. Inserting into a multimap leaves
            // iterators and references valid, so both `it` and `p` can still be used.
            for (auto it = range.first; it != range.second; ++it) {
                const Passer& p = it->second;
                if ((p.file >= 0 && p.file != f) || args.size() < p.minArgs ||
                    args.size() > p.maxArgs || p.arg >= args.size())
                    continue;
                resolve(f, args[p.arg].first, args[p.arg].second, 0);
            }
        }
    }

    // The bodies around `pos`, innermost first.
    std::vector<const Body*> enclosing(int f, std::size_t pos) const {
        // The pointers lead into files_[f].bodies and hold as long as no file is added during the
        // scan.
        std::vector<const Body*> out;
        for (const Body& b : files_[f].bodies)
            if (b.open < pos && pos < b.close) out.push_back(&b);
        std::sort(out.begin(), out.end(),
                  [](const Body* a, const Body* b) { return a->open > b->open; });
        return out;
    }

    // Follows one expression to the texts it may stand for, trying in turn a conditional,
    // literals, a lone name, a single call and a field access. Other forms are built at run time
    // and add nothing.
    void resolve(int f, std::size_t b, std::size_t e, int depth) {
        const std::vector<Token>& t = files_[f].t;
        stripParentheses(t, b, e);
        // The depth grows with each step through an assignment, a constant or a returned value.
        // The limit ends cycles such as a = b; b = a, which would otherwise recurse for ever.
        if (b >= e || depth > 4) return;
        // Each branch on its own, so a branch that names its text is followed too.
        if (const auto split = conditionalAt(t, b, e)) {
            resolve(f, split->first + 1, split->second, depth);
            resolve(f, split->second + 1, e, depth);
            return;
        }
        std::vector<std::string> values;
        if (literalValues(t, b, e, values)) {
            // The key is reported at the line of the expression's first token, where the text is
            // written, not at the lookup that uses it.
            for (std::string& v : values) addKey(f, t[b], std::move(v));
            return;
        }
        if (e - b == 1 && t[b].kind == Token::Ident) {
            resolveName(f, b, depth);
        } else if (t[b].kind == Token::Ident && isPunct(t[b + 1], "(") &&
                   matchForward(t, b + 1) == e - 1) {
            returnedTexts(t[b].text, depth);
        } else if (e - b >= 3 && t[e - 1].kind == Token::Ident &&
                   (isPunct(t[e - 2], ".") || (isPunct(t[e - 2], ">") && isPunct(t[e - 3], "-")))) {
            // The arrow takes two tokens, so the base ends one token earlier for row->name than
            // for row.name.
            const std::size_t baseEnd = isPunct(t[e - 2], ".") ? e - 2 : e - 3;
            resolveField(f, b, baseEnd, t[e - 1].text, depth);
        }
    }

    void resolveName(int f, std::size_t at, int depth) {
        const std::vector<Token>& t = files_[f].t;
        const std::string& name = t[at].text;
        const std::vector<const Body*> bodies = enclosing(f, at);
        // A parameter's text comes from the callers, so the function around it becomes a passer
        // and the search ends there. Going from the innermost body outwards makes an inner
        // parameter hide an outer one of the same name.
        for (const Body* body : bodies) {
            for (std::size_t p = 0; p < body->params.size(); ++p) {
                if (body->params[p] != name || body->name.empty()) continue;
                addPasser(body->name,
                          {p, body->required, body->variadic ? SIZE_MAX : body->params.size(),
                           body->lambda ? f : -1});
                return;
            }
        }
        // The name is not a parameter, so both file-level constants and assignments in the
        // surrounding bodies are followed. The order of statements is ignored: with label = "First
        // stage" and a later label = "Second stage", both texts count.
        constantTexts(name, depth);
        for (const Body* body : bodies) {
            // name = value, and for (... name : table)
            for (std::size_t k = body->open + 1; k + 1 < body->close; ++k) {
                if (t[k].kind != Token::Ident || t[k].text != name) continue;
                // A field of some object that happens to share the name is not this variable.
                if (isPunct(t[k - 1], ".") || isPunct(t[k - 1], ">")) continue;
                if (k + 2 >= t.size()) break;
                // A second "=" would make this a comparison, not an assignment.
                if (isPunct(t[k + 1], "=") && !isPunct(t[k + 2], "=")) {
                    resolve(f, k + 2, endOfExpression(t, k + 2), depth + 1);
                } else if (isPunct(t[k + 1], ":") && !isPunct(t[k + 2], ":") &&
                           !isPunct(t[k - 1], ":")) {
                    const std::size_t end = endOfExpression(t, k + 2);
                    // True when the range of the for loop is a single name, as in for (const char*
                    // l : kLabels); the entries of that table are then taken as whole texts.
                    if (end == k + 3 && t[k + 2].kind == Token::Ident)
                        tableTexts(t[k + 2].text, std::nullopt);
                }
            }
        }
    }

    // Whether the declaration of the name at `k` is a statement of its own, not a parameter.
    static bool startsStatement(const std::vector<Token>& t, std::size_t k) {
        // The nearest of these tokens before the name decides. In void add(const char* kind =
        // "DEFAULT ARGUMENT") it is the "(", so the default value is not mistaken for a constant
        // named kind.
        while (k-- > 0) {
            if (isPunct(t[k], ";") || isPunct(t[k], "{") || isPunct(t[k], "}")) return true;
            if (isPunct(t[k], "(") || isPunct(t[k], ",")) return false;
        }
        return true;
    }

    // A named constant outside any function: const char* kName = "..."; (or kName[] = ...).
    void constantTexts(const std::string& name, int depth) {
        for (int f = 0; f < static_cast<int>(files_.size()); ++f) {
            const std::vector<Token>& t = files_[f].t;
            for (std::size_t k = 1; k + 2 < t.size(); ++k) {
                if (t[k].kind != Token::Ident || t[k].text != name) continue;
                // A type name or "*" must stand right before the name, which marks a declaration
                // and leaves out mere uses of it.
                if (!(t[k - 1].kind == Token::Ident || isPunct(t[k - 1], "*"))) continue;
                std::size_t init = k + 1;
                if (isPunct(t[init], "[") && init + 1 < t.size() && isPunct(t[init + 1], "]"))
                    init += 2;
                if (init + 1 >= t.size() || !isPunct(t[init], "=") || isPunct(t[init + 1], "="))
                    continue;
                // Assignments inside functions are left to resolveName(), which looks just at the
                // bodies around the use; taking them here would mix in locals of unrelated
                // functions.
                if (!enclosing(f, k).empty() || !startsStatement(t, k)) continue;
                resolve(f, init + 1, endOfExpression(t, init + 1), depth + 1);
            }
        }
    }

    // name(...): what the functions of that name return.
    void returnedTexts(const std::string& name, int depth) {
        // Goes by name alone and through all files, so functions sharing the name contribute
        // together. Each return is resolved like an argument, which splits return stage == 2 ?
        // "Returned two" : "Returned three" into both texts.
        for (int f = 0; f < static_cast<int>(files_.size()); ++f) {
            const std::vector<Token>& t = files_[f].t;
            for (const Body& body : files_[f].bodies) {
                if (body.lambda || body.name != name) continue;
                for (std::size_t k = body.open + 1; k < body.close; ++k)
                    if (t[k].kind == Token::Ident && t[k].text == "return")
                        resolve(f, k + 1, endOfExpression(t, k + 1), depth + 1);
            }
        }
    }

    static std::size_t endOfExpression(const std::vector<Token>& t, std::size_t b) {
        int depth = 0;
        for (std::size_t k = b; k < t.size(); ++k) {
            if (isOpen(t[k])) ++depth;
            // A closer met at depth 0 was opened before the expression began, so it ends it: the
            // ")" after kLabels in a range for, for instance. Otherwise the same test lowers the
            // depth.
            if (isClose(t[k]) && depth-- == 0) return k;
            if (depth == 0 && (isPunct(t[k], ";") || isPunct(t[k], ","))) return k;
        }
        return t.size();
    }

    // base.field: the field of the rows of every constant table of the base's type.
    void resolveField(int f, std::size_t b, std::size_t e, const std::string& field, int) {
        // Which row is meant is not known here, so the field is collected from the rows of every
        // table with that element type. A base of unknown type adds nothing.
        const std::string type = typeOf(f, b, e);
        if (!type.empty()) {
            for (const auto& [name, table] : tables_)
                if (table.elementType == type) tableTexts(name, field);
        }
    }

    // Names the struct type of a base expression in one of three forms: a local name, an indexed
    // table or a call. An empty result means it could not be told.
    std::string typeOf(int f, std::size_t b, std::size_t e) const {
        const std::vector<Token>& t = files_[f].t;
        if (b >= e || e > t.size()) return {};
        if (e - b == 1 && t[b].kind == Token::Ident) return declaredType(f, b);
        if (isPunct(t[e - 1], "]")) {  // table[i]
            const std::size_t open = matchBackward(t, e - 1);
            if (open != t.size() && open == b + 1 && t[b].kind == Token::Ident) {
                auto it = tables_.find(t[b].text);
                if (it != tables_.end()) return it->second.elementType;
            }
        }
        if (isPunct(t[e - 1], ")")) {  // call(...)
            const std::size_t open = matchBackward(t, e - 1);
            if (open != t.size() && open > b && t[open - 1].kind == Token::Ident)
                return returnType(t[open - 1].text);
        }
        return {};
    }

    // The struct type of a local: from its declaration, or from what an auto one is set to.
    std::string declaredType(int f, std::size_t at) const {
        const std::vector<Token>& t = files_[f].t;
        for (const Body* body : enclosing(f, at)) {
            // The nearest declaration before the use, so a reused name takes its latest type.
            for (std::size_t k = at; k-- > body->open + 2;) {
                if (t[k].kind != Token::Ident || t[k].text != t[at].text) continue;
                if (!(isPunct(t[k + 1], "=") || isPunct(t[k + 1], ":"))) continue;
                std::size_t m = k - 1;
                while (m > body->open &&
                       (isPunct(t[m], "&") || isPunct(t[m], "*") || t[m].text == "const"))
                    --m;
                if (t[m].kind != Token::Ident || m == k) continue;
                if (structs_.count(t[m].text)) return t[m].text;
                // A named type that is not a known struct settles nothing, so the walk goes on to
                // earlier declarations; auto is worked out from its initializer below.
                if (t[m].text != "auto") continue;
                const std::size_t end = endOfExpression(t, k + 2);
                // For const auto& picked = kRaces[i] the initializer is an indexed table, and
                // typeOf() returns its element type, RaceRow.
                const std::string from = typeOf(f, k + 2, end);
                if (!from.empty()) return from;
                // In for (const auto& row : kRaces) the range is the table itself and not a row of
                // it, so its element type is looked up directly.
                if (isPunct(t[k + 1], ":") && end == k + 3) {
                    auto it = tables_.find(t[k + 2].text);
                    if (it != tables_.end()) return it->second.elementType;
                }
            }
        }
        return {};
    }

    std::string returnType(const std::string& function) const {
        for (const SourceFile& sf : files_) {
            const std::vector<Token>& t = sf.t;
            for (std::size_t k = 1; k + 1 < t.size(); ++k) {
                if (t[k].kind != Token::Ident || t[k].text != function || !isPunct(t[k + 1], "("))
                    continue;
                // The token before the name, past any "&" or "*", must be a known struct: const
                // Entry& entryOf(int why) gives Entry, while a mere call such as = entryOf(1) is
                // passed over.
                std::size_t m = k - 1;
                while (m > 0 && (isPunct(t[m], "&") || isPunct(t[m], "*"))) --m;
                if (t[m].kind == Token::Ident && structs_.count(t[m].text)) return t[m].text;
            }
        }
        return {};
    }

    // The literal texts of a constant table: its plain entries, or one field of its rows.
    void tableTexts(const std::string& name, const std::optional<std::string>& field) {
        const auto range = tables_.equal_range(name);
        for (auto it = range.first; it != range.second; ++it) {
            const Table& table = it->second;
            const std::vector<Token>& t = files_[table.file].t;
            // For {{{1, "Entry text"}}} the second brace closes just before the outermost one, so
            // open and close move inwards by one and the split below sees the row {1, "Entry
            // text"}.
            std::size_t open = table.open, close = table.close;
            // std::array's extra braces: {{ rows }}
            if (close > open + 2 && isPunct(t[open + 1], "{") &&
                matchForward(t, open + 1) == close - 1 && field)
                ++open, --close;
            std::optional<std::size_t> position;
            if (field) {
                const auto s = structs_.find(table.elementType);
                if (s == structs_.end()) continue;
                const auto at = std::find(s->second.begin(), s->second.end(), *field);
                if (at == s->second.end()) continue;
                // In a struct with id, name and code, the field name has position 1, so {1, "Race
                // name", "RCD"} yields "Race name" from its cell 1.
                position = static_cast<std::size_t>(at - s->second.begin());
            }
            for (const auto& [rb, re] : splitTopLevel(t, open + 1, close)) {
                std::size_t vb = rb, ve = re;
                if (position) {
                    if (rb >= re || !isPunct(t[rb], "{")) continue;
                    const auto cells = splitTopLevel(t, rb + 1, matchForward(t, rb));
                    // Rows with designators may leave fields out, so a cell's position says
                    // nothing there; .name = "Designated" is found by name, and its value starts
                    // three tokens in.
                    bool designated = false;
                    for (const auto& [cb, ce] : cells) {
                        if (ce - cb >= 3 && isPunct(t[cb], ".") && t[cb + 1].text == *field &&
                            isPunct(t[cb + 2], "=")) {
                            vb = cb + 3, ve = ce, designated = true;
                        }
                    }
                    if (!designated) {
                        // A row may stop before this field, which then has no text written in the
                        // table.
                        if (*position >= cells.size()) continue;
                        vb = cells[*position].first, ve = cells[*position].second;
                    }
                }
                std::vector<std::string> values;
                if (literalValues(t, vb, ve, values))
                    for (std::string& v : values) addKey(table.file, t[vb], std::move(v));
            }
        }
    }

    // Dropping repeats is what lets the loop in run() end: each round meets the same calls again,
    // and a duplicate would make passers_ grow for ever.
    void addPasser(const std::string& name, const Passer& p) {
        const auto range = passers_.equal_range(name);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second.arg == p.arg && it->second.file == p.file) return;
        passers_.emplace(name, p);
    }

    // A file's index here serves as its number in Passer and Table, so entries must not be
    // reordered or removed.
    std::vector<SourceFile> files_;
    std::multimap<std::string, Passer> passers_;
    std::multimap<std::string, Table> tables_;
    // Struct name to field names in declaration order; a multimap is not needed, as the first
    // definition found is kept.
    std::map<std::string, std::vector<std::string>> structs_;
    std::set<FoundKey> found_;
};

// Scans one source by itself and drops the places, for tests that care just about the texts.
std::set<std::string> keysOf(std::string_view source) {
    KeyScan scan;
    scan.add("source", source);
    std::set<std::string> keys;
    for (const FoundKey& f : scan.run()) keys.insert(f.key);
    return keys;
}

// The lines expected to yield nothing matter as much as the others: comments, a call inside a
// string, longer names that contain scr_Text, an unassigned key, a text built with +, and the
// std::string_view("View") branch, whose neighbour still counts.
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
    const std::set<std::string> expected = {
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

// Each input stops in the middle of a literal, comment or call, where an index could run past the
// end. The last check shows that an unclosed call still gives up its text.
TEST(TextCoverageScanner, SurvivesUnfinishedInput) {
    for (const char* source : {"scr_Text(g, \"open", "scr_Text(", "scr_Text(g,", "/* open",
                               "R\"x(open", "scr_Text(g, 'x", "\"\\"}) {
        EXPECT_NO_FATAL_FAILURE(keysOf(source)) << source;
    }
    EXPECT_EQ(keysOf("scr_Text(g, \"unclosed call\""), std::set<std::string>{"unclosed call"});
}

// Besides the routes that must be followed, this holds near misses: the codes beside the race
// names, a default argument, a member function of the same name, a call with one argument too
// many, and functions that are no passers or have no body to read.
TEST(TextCoverageScanner, FollowsKeysHandedOnThroughFunctionsLocalsAndTables) {
    const char* source = R"SRC(
        inline void status(Game& g, std::string_view text) {
            g.ClientController.OrderStatus = std::string(scr_Text(g, text));
        }
        template <class... A>
        void statusF(Game& g, std::string_view text, const A&... a) {
            g.ClientController.OrderStatus = scr_TextFormat(g, text, a...);
        }
        void relay(Game& g, int n, const char* why) { status(g, why); }
        struct RaceRow { int id = int(0); const char* name; const char* code; int size() const; };
        constexpr RaceRow kRaces[] = {{1, "Race name", "RCD"},
                                      {.id = 2, .name = "Designated", .code = "DSG"}};
        struct Entry { int why; const char* text; };
        constexpr std::array<Entry, 1> kEntries = {{{1, "Entry text"}}};
        const Entry& entryOf(int why) { return kEntries[0]; }
        constexpr const char* kLabels[] = {"Label one", "Label two"};
        constexpr const char* kRefusal = "Named constant";
        constexpr const char* kBranch = "Named branch";
        void add(const char* kind = "DEFAULT ARGUMENT");
        const char* stageLabel(int stage) {
            if (stage == 1) return "Returned one";
            return stage == 2 ? "Returned two" : "Returned three";
        }
        void use(Game& g, bool ok, int i) {
            status(g, "Through a function");
            statusF(g, "Through a template {0}", 1);
            relay(g, 3, "Through two functions");
            const char* label = "First stage";
            if (ok) label = "Second stage";
            scr_Text(g, label);
            for (const RaceRow& row : kRaces) scr_Text(g, row.name);
            const auto& picked = kRaces[i];
            scr_Text(g, picked.name);
            const char* text = entryOf(1).text;
            scr_Text(g, text);
            for (const char* l : kLabels) scr_Text(g, l);
            status(g, kRefusal);
            scr_Text(g, stageLabel(i));
            scr_Text(g, kind);
            scr_Text(g, ok ? kBranch : "Literal beside a name");
            const auto say = [&](std::string_view s) { scr_Text(g, s); };
            say("Through a lambda");
            other.status(g, "A member of something else");
            status(g, "Too", "many arguments");
            notify(g, "Not handed on");
            scr_Text(g, computed(i));
        }
    )SRC";
    const std::set<std::string> expected = {
        "Through a function",
        "Through a template {0}",
        "Through two functions",
        "First stage",
        "Second stage",
        "Race name",
        "Designated",
        "Entry text",
        "Label one",
        "Label two",
        "Through a lambda",
        "Named constant",
        "Returned one",
        "Returned two",
        "Returned three",
        "Literal beside a name",
        "Named branch",
    };
    EXPECT_EQ(keysOf(source), expected);
}

// status() and the lambda say are both passers in kit.h, but just the function may match a call in
// user.cpp.
TEST(TextCoverageScanner, FollowsAHelperIntoOtherFilesButKeepsALambdaInItsOwn) {
    KeyScan scan;
    scan.add("kit.h",
             "inline void status(Game& g, std::string_view t) { scr_Text(g, t); }\n"
             "void local(Game& g) { auto say = [&](const char* s) { scr_Text(g, s); }; }");
    scan.add("user.cpp",
             "void f(Game& g) { status(g, \"From another file\"); say(\"Elsewhere\"); }");
    std::set<std::string> keys;
    for (const FoundKey& f : scan.run()) keys.insert(f.file + ": " + f.key);
    EXPECT_EQ(keys, std::set<std::string>{"user.cpp: From another file"});
}

// Passed by callers but deliberately kept out of the table: the lookup gives the key back,
// which is the same text an entry would give.
const std::set<std::string, std::less<>> kKeysOutsideTheTable = {" / Era {0}", "Close", "Continue",
                                                                 "Seat {0}"};

TEST(TextCoverage, EveryKeyTheSourcesPassIsInTheEnglishTable) {
    const std::set<std::string_view> table(englishTableEntries().begin(),
                                           englishTableEntries().end());
    // The macro must expand to a string literal; it also serves as the base of the paths shown in
    // the report.
    const std::filesystem::path root = std::filesystem::path(QV_SOURCE_DIR) / "src";
    ASSERT_TRUE(std::filesystem::is_directory(root)) << root;

    const std::set<std::string> extensions = {".h",  ".hpp", ".hh",  ".cpp",
                                              ".cc", ".cxx", ".inc", ".ipp"};
    KeyScan scan;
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
        scan.add(std::filesystem::relative(it->path(), QV_SOURCE_DIR).string(), buf.str());
    }
    // A walk broken off by an error ends the loop early. Going on would judge the table by part of
    // the sources and could pass with keys still unread.
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_GT(filesScanned, 0u);
    std::vector<std::string> missing;
    const std::set<FoundKey> found = scan.run();
    // With no keys found the loop below has nothing to report, so a scanner that stopped
    // recognising calls would otherwise let the test pass.
    EXPECT_FALSE(found.empty());
    for (const FoundKey& f : found) {
        // An empty text shows nothing, whether or not the table holds it.
        if (f.key.empty() || table.count(f.key) || kKeysOutsideTheTable.count(f.key)) continue;
        missing.push_back(f.file + ":" + std::to_string(f.line) + ": \"" + f.key + "\"");
    }
    // The missing keys are gathered into one message, so a single run shows them together with
    // their places.
    std::string list;
    for (const std::string& m : missing) list += "\n  " + m;
    EXPECT_TRUE(missing.empty()) << missing.size()
                                 << " text key(s) missing from src/text/english_table.inc:" << list;
}

}  // namespace
