/*
 * Turns a script's text into a list of checked steps and finds the drawn button that a click step
 * names. parseInputScript cuts the text into lines, takes the verb off the front with word and
 * lets the branch for that verb take its arguments from the same shrinking view, so whatever
 * remains at the end is an error. The first bad line ends the parse with an empty list and a
 * message, so no caller gets half a script. scriptPlacePoint and scriptButton take the window's
 * size as arguments, and nothing here keeps state between calls.
 */
#include "platform/sdl/input_script.h"

#include <cctype>
#include <charconv>
#include <utility>

namespace {

// Narrows the view without copying, so the result lives only as long as the text behind it. A
// carriage return is cut at the end only, which is what lets lines ending in CRLF parse like those
// ending in LF.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Moves s past the word it returns: "move 10 20" gives "move" and leaves " 10 20". With nothing
// left the word is empty, and the callers rely on that to notice a missing argument.
std::string_view word(std::string_view& s) {
    s = trim(s);
    size_t n = 0;
    while (n < s.size() && s[n] != ' ' && s[n] != '\t') ++n;
    std::string_view w = s.substr(0, n);
    s.remove_prefix(n);
    return w;
}

// The whole word must be digits with at most a leading minus: "12px" fails because p stops early,
// a number too big for int fails through ec. A value outside lo to hi has already been written to
// out when the result is false.
bool number(std::string_view w, int lo, int hi, int& out) {
    if (w.empty()) return false;
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return ec == std::errc() && p == w.data() + w.size() && out >= lo && out <= hi;
}

// Control bytes would be cut off (NUL) or typed as keys the step never named.
bool plainText(std::string_view s) {
    if (s.size() > kInputScriptTextLimit) return false;
    // The cast matters where char is signed: bytes of UTF-8 letters would be negative there and
    // count as below 32.
    for (char c : s)
        if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
    return true;
}

// Shots land in the folder the program runs in (the screenshot tool's output folder).
bool relativePath(std::string_view p) {
    // Parts are split at "/" alone, so a path with a backslash is refused whole instead of being
    // read as one odd name.
    if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos) return false;
    for (;;) {
        const size_t slash = p.find('/');
        // Only a part that is exactly ".." fails: "a/../b" stops at its second part, "a..b/c.png"
        // passes. Without a slash substr takes the rest, so the last part is tested before the
        // loop returns true.
        if (p.substr(0, slash) == "..") return false;
        if (slash == std::string_view::npos) return true;
        p.remove_prefix(slash + 1);
    }
}

// Takes a leading "Ctrl+" (any case) off a key name; never the name itself ("Ctrl++" is "+").
bool modifier(std::string& name, std::string_view prefix) {
    // At least one character must stay behind the prefix. The prefix itself has to be given in
    // lower case, as only the name's letters are lowered for the comparison.
    if (name.size() <= prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
    name.erase(0, prefix.size());
    return true;
}

// The match is exact and in lower case; on a miss, an empty word included, out keeps its value.
bool place(std::string_view w, ScriptPlace& out) {
    static constexpr std::pair<std::string_view, ScriptPlace> kPlaces[] = {
        {"center", ScriptPlace::Center},
        {"left", ScriptPlace::Left},
        {"right", ScriptPlace::Right},
        {"up", ScriptPlace::Up},
        {"down", ScriptPlace::Down}};
    for (const auto& [name, p] : kPlaces)
        if (w == name) {
            out = p;
            return true;
        }
    return false;
}

}  // namespace

// In a window of 800 x 600, Center is (400, 300), Left is (300, 300) and Down is (400, 375).
void scriptPlacePoint(ScriptPlace p, double width, double height, double& x, double& y) {
    x = width / 2;
    y = height / 2;
    if (p == ScriptPlace::Left) x -= width / 8;
    if (p == ScriptPlace::Right) x += width / 8;
    if (p == ScriptPlace::Up) y -= height / 8;
    if (p == ScriptPlace::Down) y += height / 8;
}

std::vector<InputScriptStep> parseInputScript(std::string_view text, std::string& error) {
    using K = InputScriptStep::Kind;
    std::vector<InputScriptStep> steps;
    int lineNo = 0;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = trim(text.substr(0, nl));
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        // Counted before blank and comment lines are skipped, so the number in a message is the
        // line's place in the file.
        ++lineNo;
        if (line.empty() || line.front() == '#') continue;
        // Returns the empty list so that "return bad(...)" sets the message and leaves the parser
        // in one statement.
        auto bad = [&](const char* why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return std::vector<InputScriptStep>{};
        };
        std::string_view rest = line;
        const std::string_view verb = word(rest);
        InputScriptStep s;
        s.line = lineNo;
        if (verb == "wait") {
            s.kind = K::Wait;
            if (!number(word(rest), 0, 1000000, s.frames)) return bad("wait takes a frame count");
        } else if (verb == "move" || verb == "press" || verb == "release") {
            s.kind = verb == "move" ? K::Move : verb == "press" ? K::Press : K::Release;
            // The || runs left to right, so the first word becomes x and the second y.
            if (!number(word(rest), 0, 65535, s.x) || !number(word(rest), 0, 65535, s.y))
                return bad("a pointer step takes x and y in window pixels");
        } else if (verb == "key") {
            s.kind = K::Key;
            // The rest of the line: some key names hold a space ("Keypad -").
            s.text = std::string(trim(rest));
            rest = {};
            if (s.text.empty() || !plainText(s.text)) return bad("key takes a key name");
            // Goes round again as long as a prefix came off, so modifiers may stand in any order.
            // "Shift+Ctrl+A" loses "Shift+" in the first round and "Ctrl+" in the second; the
            // third finds none and ends with "A".
            for (bool more = true; more;) {
                more = false;
                for (auto [prefix, held] :
                     {std::pair{"ctrl+", &s.ctrl}, std::pair{"shift+", &s.shift},
                      std::pair{"alt+", &s.alt}})
                    if (modifier(s.text, prefix)) more = *held = true;
            }
        } else if (verb == "text") {
            s.kind = K::Text;
            s.text = std::string(trim(rest));
            rest = {};
            if (s.text.empty() || !plainText(s.text)) return bad("text takes the text to type");
        } else if (verb == "shot") {
            s.kind = K::Shot;
            s.text = std::string(word(rest));
            // The length test comes first because size() - 4 would wrap round on a shorter name;
            // five characters leave at least one before ".png".
            if (s.text.size() < 5 || s.text.substr(s.text.size() - 4) != ".png")
                return bad("shot takes a .png file");
            if (!plainText(s.text) || !relativePath(s.text))
                return bad("shot takes a path inside the folder it runs in");
        } else if (verb == "expect") {
            s.kind = K::Expect;
            s.frames = kExpectDefaultFrames;
            std::string_view all = trim(rest);
            rest = {};
            // A last word that is a number is the frame count, not part of the text.
            const size_t gap = all.find_last_of(" \t");
            // "expect Turn 5 30" looks for "Turn 5" for up to 30 frames. "expect 30" has no gap,
            // so there 30 is the text.
            if (gap != std::string_view::npos) {
                const std::string_view last = all.substr(gap + 1);
                if (!last.empty() &&
                    last.find_first_not_of("0123456789") == std::string_view::npos) {
                    // A last word made of digits counts as the frame count even when out of range:
                    // "expect Gold 0" is an error, not a search for "Gold 0".
                    if (!number(last, 1, 1000000, s.frames))
                        return bad("expect waits 1 to 1000000 frames");
                    all = trim(all.substr(0, gap));
                }
            }
            s.text = std::string(all);
            if (s.text.empty() || !plainText(s.text)) return bad("expect takes the text to find");
        } else if (verb == "click") {
            s.kind = K::Click;
            s.text = std::string(trim(rest));
            rest = {};
            if (s.text.empty() || !plainText(s.text)) return bad("click takes a button's label");
        } else if (verb == "wheel") {
            s.kind = K::Wheel;
            const std::string_view way = word(rest);
            if (way != "up" && way != "down") return bad("wheel takes up or down");
            s.y = way == "up" ? 1 : -1;
            s.frames = 1;
            const std::string_view n = word(rest);
            // A missing count keeps the one notch set above, while a word that is not a number
            // from 1 to 100 is an error.
            if (!n.empty() && !number(n, 1, 100, s.frames))
                return bad("wheel turns 1 to 100 notches");
        } else if (verb == "clickstar") {
            s.kind = K::ClickStar;
            s.text = std::string(word(rest));
            if (s.text.empty() || !plainText(s.text)) return bad("clickstar takes which star");
        } else if (verb == "drag") {
            s.kind = K::Drag;
            if (!place(word(rest), s.from) || !place(word(rest), s.to) || s.from == s.to)
                return bad("drag takes two places of center, left, right, up, down");
        } else if (verb == "await") {
            s.kind = K::Await;
            s.frames = kExpectDefaultFrames;
            s.text = std::string(word(rest));
            if (s.text.empty() || !plainText(s.text) || !relativePath(s.text))
                return bad("await takes a path inside the folder it runs in");
            const std::string_view n = word(rest);
            if (!n.empty() && !number(n, 1, 1000000, s.frames))
                return bad("await waits 1 to 1000000 frames");
        } else if (verb == "quit") {
            s.kind = K::Quit;
        } else {
            return bad("unknown step");
        }
        // Verbs that take the whole line have emptied rest by now. The others leave what they did
        // not read, so "wait 5 6" and "quit now" fail here.
        if (!trim(rest).empty()) return bad("extra words after the step");
        steps.push_back(std::move(s));
    }
    error.clear();
    return steps;
}

// Counts the matches in found and returns the index of the last one, so the index names a single
// button only when found is 1.
int scriptButton(const std::vector<VisibleButton>& buttons, std::string_view label,
                 double windowWidth, double windowHeight, int& found) {
    // "LABEL *" names a button by the start of a line, for rows whose text names random stars.
    const bool prefix = label.size() > 2 && label.substr(label.size() - 2) == " *";
    // Has to come before the lambda below, which copies label as it is at that moment.
    if (prefix) label.remove_suffix(2);
    // Tests the label line by line: "Build\nShip 3" is found by "Ship 3" and by "Ship *".
    auto named = [label, prefix](std::string_view shown) {
        for (;;) {
            const size_t nl = shown.find('\n');
            const std::string_view line = shown.substr(0, nl);
            if (prefix ? line.substr(0, label.size()) == label : line == label) return true;
            if (nl == std::string_view::npos) return false;
            shown.remove_prefix(nl + 1);
        }
    };
    found = 0;
    int at = -1;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const VisibleButton& b = buttons[i];
        // One scrolled out of the window is not there to be clicked.
        const double cx = b.x + b.width / 2, cy = b.y + b.height / 2;
        // The negated comparisons also drop a button whose size or centre is NaN. Without a prefix
        // the whole label may match too, line breaks included; with one, only the start of a line
        // counts.
        if (!(b.width > 0) || !(b.height > 0) || !(cx >= 0 && cx < windowWidth) ||
            !(cy >= 0 && cy < windowHeight) || ((prefix || b.label != label) && !named(b.label)))
            continue;
        at = static_cast<int>(i);
        ++found;
    }
    return at;
}
