#include "platform/files.h"

#include <cerrno>
#include <cstring>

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

FileStep replaceFileAtomic(FileSystem& fs, const std::string& path, std::string_view data,
                           std::string& error) {
    const std::string temp = path + ".tmp";
    // Rename replaces the old file in one step, so the old file never has to be deleted
    // first and a crash leaves either the old or the new contents in place.
    static constexpr FileStep steps[] = {FileStep::OpenTemp,   FileStep::WriteTemp,
                                         FileStep::FlushTemp,  FileStep::CloseTemp,
                                         FileStep::RenameTemp, FileStep::ConfirmFinal};
    for (FileStep step : steps) {
        errno = 0;
        if (!fs.replaceStep(step, temp, path, data)) {
            int cause = errno;
            fs.replaceStep(FileStep::DiscardTemp, temp, path, {});
            error = std::string("Could not replace ") + path + " (" + fileStepName(step);
            if (cause == ELOOP) {
                error += ": refused a link in the path, links are never followed";
            } else if (cause != 0) {
                error += std::string(": ") + std::strerror(cause);
            }
            error += ")";
            return step;
        }
    }
    return FileStep::None;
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
