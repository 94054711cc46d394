#include "platform/files.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

const char* fileStepName(FileStep step) {
    switch (step) {
        case FileStep::None:
            return "None";
        case FileStep::OpenTemp:
            return "OpenTemp";
        case FileStep::WriteTemp:
            return "WriteTemp";
        case FileStep::FlushTemp:
            return "FlushTemp";
        case FileStep::CloseTemp:
            return "CloseTemp";
        case FileStep::RenameTemp:
            return "RenameTemp";
        case FileStep::ConfirmFinal:
            return "ConfirmFinal";
        case FileStep::DiscardTemp:
            return "DiscardTemp";
    }
    return "?";
}

AtomicReplace::AtomicReplace(FileSystem& fs, std::string path)
    : fs_(fs), path_(std::move(path)), temp_(path_ + ".tmp") {}

AtomicReplace::~AtomicReplace() {
    if (worker_.valid()) worker_.wait();
    if (stage_ != Stage::New && stage_ < Stage::Renamed && !failed())
        fs_.replaceStep(FileStep::DiscardTemp, temp_, path_, {});
}

void AtomicReplace::fail(FileStep s, int cause) {
    failedStep_ = s;
    fs_.replaceStep(FileStep::DiscardTemp, temp_, path_, {});
    error_ = std::string("Could not replace ") + path_ + " (" + fileStepName(s);
    if (cause == ELOOP) {
        error_ += ": refused a link in the path, links are never followed";
    } else if (cause != 0) {
        error_ += std::string(": ") + std::strerror(cause);
    }
    error_ += ")";
}

bool AtomicReplace::step(FileStep s, std::string_view data) {
    if (failed()) return false;
    errno = 0;
    if (fs_.replaceStep(s, temp_, path_, data)) return true;
    fail(s, errno);
    return false;
}

bool AtomicReplace::open() {
    stage_ = Stage::Open;
    return step(FileStep::OpenTemp, {});
}

bool AtomicReplace::write(std::string_view piece) {
    return step(FileStep::WriteTemp, piece);
}

bool AtomicReplace::flush() {
    return advanceTo(Stage::Flushed);
}

bool AtomicReplace::advanceTo(Stage target) {
    // Rename replaces the old file in one step, so the old file never has to be deleted
    // first and a crash leaves either the old or the new contents in place.
    static constexpr FileStep kStepAfter[] = {FileStep::OpenTemp,     FileStep::FlushTemp,
                                              FileStep::CloseTemp,    FileStep::RenameTemp,
                                              FileStep::ConfirmFinal, FileStep::None};
    while (stage_ < target) {
        if (!step(kStepAfter[int(stage_)], {})) return false;
        stage_ = Stage(int(stage_) + 1);
    }
    return !failed();
}

void AtomicReplace::inBackground(Stage target) {
    if (failed() || stage_ >= target || worker_.valid()) return;
    // Until the worker has ended only it touches this replace.
    worker_ = std::async(std::launch::async, [this, target] { advanceTo(target); });
}

void AtomicReplace::flushInBackground() {
    inBackground(Stage::Flushed);
}

void AtomicReplace::finishInBackground() {
    inBackground(Stage::Confirmed);
}

void AtomicReplace::renameInBackground() {
    inBackground(Stage::Renamed);
}

void AtomicReplace::writeInBackground(std::string_view data, bool finishToo) {
    if (stage_ != Stage::New || worker_.valid()) return;
    stage_ = Stage::Open;
    const Stage target = finishToo ? Stage::Confirmed : Stage::Flushed;
    // Until the worker has ended only it touches this replace.
    worker_ = std::async(std::launch::async, [this, data, target] {
        if (step(FileStep::OpenTemp, {}) && step(FileStep::WriteTemp, data)) advanceTo(target);
    });
}

void AtomicReplace::writeOwnedInBackground(std::string data) {
    owned_ = std::move(data);
    writeInBackground(owned_, false);
}

void AtomicReplace::confirmInBackground() {
    if (stage_ == Stage::Renamed) inBackground(Stage::Confirmed);
}

bool AtomicReplace::waitFor(int64_t us) const {
    return !worker_.valid() ||
           worker_.wait_for(std::chrono::microseconds(us)) == std::future_status::ready;
}

bool AtomicReplace::renameNow() {
    if (worker_.valid()) worker_.get();
    return advanceTo(Stage::Renamed);
}

bool AtomicReplace::finish() {
    if (worker_.valid()) worker_.get();
    return advanceTo(Stage::Confirmed);
}

FileStep replaceFileAtomic(FileSystem& fs, const std::string& path, std::string_view data,
                           std::string& error) {
    AtomicReplace replace(fs, path);
    if (replace.open() && replace.write(data) && replace.flush() && replace.finish())
        return FileStep::None;
    error = replace.error();
    return replace.failedStep();
}

std::string pathJoin(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    std::string out(a);
    bool aSlash = out.back() == '/';
    bool bSlash = b.front() == '/';
    if (aSlash && bSlash) {
        out.pop_back();
    } else if (!aSlash && !bSlash) {
        out.push_back('/');
    }
    out.append(b);
    return out;
}

bool matchFilePattern(std::string_view pattern, std::string_view name) {
    // Iterative glob with one backtrack point: linear enough for folder listings and
    // immune to the exponential blow-up of naive recursion on "*a*a*a...".
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}
