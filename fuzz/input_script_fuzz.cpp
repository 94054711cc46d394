// Feeds arbitrary bytes to the input script reader: it must never read past its input, a
// refused file gives no steps and a reason, and every accepted step is one the frame loop can
// play as it stands (written back out and read again it gives the same steps).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sdl/input_script.h"

namespace {

const char* placeName(ScriptPlace p) {
    static const char* const kNames[] = {"center", "left", "right", "up", "down"};
    return kNames[static_cast<int>(p)];
}

std::string writeStep(const InputScriptStep& s) {
    using K = InputScriptStep::Kind;
    switch (s.kind) {
        case K::Wait:
            return "wait " + std::to_string(s.frames);
        case K::Move:
        case K::Press:
        case K::Release: {
            const char* verb = s.kind == K::Move    ? "move "
                               : s.kind == K::Press ? "press "
                                                    : "release ";
            return verb + std::to_string(s.x) + " " + std::to_string(s.y);
        }
        case K::Key:
            return std::string("key ") + (s.ctrl ? "Ctrl+" : "") + (s.shift ? "Shift+" : "") +
                   (s.alt ? "Alt+" : "") + s.text;
        case K::Text:
            return "text " + s.text;
        case K::Shot:
            return "shot " + s.text;
        case K::Quit:
            return "quit";
        case K::Expect:
            // The frame count always written, so a text ending in a number reads back whole.
            return "expect " + s.text + " " + std::to_string(s.frames);
        case K::Click:
            return "click " + s.text;
        case K::Wheel:
            return std::string("wheel ") + (s.y > 0 ? "up " : "down ") + std::to_string(s.frames);
        case K::ClickStar:
            return "clickstar " + s.text;
        case K::Await:
            return "await " + s.text + " " + std::to_string(s.frames);
        case K::Drag:
            return std::string("drag ") + placeName(s.from) + " " + placeName(s.to);
    }
    std::abort();
}

bool sameStep(const InputScriptStep& a, const InputScriptStep& b) {
    return a.kind == b.kind && a.frames == b.frames && a.x == b.x && a.y == b.y &&
           a.from == b.from && a.to == b.to && a.text == b.text && a.ctrl == b.ctrl &&
           a.shift == b.shift && a.alt == b.alt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so any read beyond the file is caught.
    std::unique_ptr<char[]> copy(new char[size ? size : 1]);
    for (size_t i = 0; i < size; ++i) copy[i] = static_cast<char>(data[i]);
    std::string error;
    const auto steps = parseInputScript(std::string_view(copy.get(), size), error);
    if (!error.empty()) {
        if (!steps.empty()) std::abort();
        return 0;
    }
    std::string again;
    for (const InputScriptStep& s : steps) {
        if (s.text.size() > kInputScriptTextLimit) std::abort();
        for (char c : s.text)
            if (static_cast<unsigned char>(c) < 32 || c == 127) std::abort();
        again += writeStep(s) + "\n";
    }
    std::string error2;
    const auto reread = parseInputScript(again, error2);
    if (!error2.empty() || reread.size() != steps.size()) std::abort();
    for (size_t i = 0; i < steps.size(); ++i)
        if (!sameStep(steps[i], reread[i])) std::abort();
    return 0;
}
