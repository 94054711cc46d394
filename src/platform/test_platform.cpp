#include "platform/test_platform.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>

int64_t ManualClock::timerUs() {
    ++timerReads_;
    int64_t t = timerUs_;
    timerUs_ += timerStep_;
    return t;
}

bool RecordingLogger::contains(std::string_view part) const {
    for (const std::string& l : lines) {
        if (l.find(part) != std::string::npos) return true;
    }
    return false;
}

std::string MapEnvironment::get(const std::string& name) {
    auto it = vars_.find(name);
    return it == vars_.end() ? "" : it->second;
}

bool FaultyFileSystem::replaceStep(FileStep step, const std::string& tempPath,
                                   const std::string& path, std::string_view data) {
    if (step == FileStep::OpenTemp) ++replacesStarted_;
    if (step != FileStep::None && step == failStep_ && failTimes_ != 0) {
        if (failTimes_ > 0 && --failTimes_ == 0) failStep_ = FileStep::None;
        ++failuresInjected_;
        return false;
    }
    return PosixFileSystem::replaceStep(step, tempPath, path, data);
}

TestPlatform::TestPlatform() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    std::string templ = pathJoin(base, "quorvane-test-XXXXXX");
    if (::mkdtemp(templ.data())) {
        root_ = templ;
        ownsRoot_ = true;
    } else {
        // Without a temporary folder every file operation fails loudly in the test itself.
        std::fprintf(stderr, "TestPlatform: cannot create a temporary folder under %s\n",
                     base.c_str());
        root_ = pathJoin(base, "quorvane-test-unavailable");
    }
    files_.makeDirs(pathJoin(root_, "data"));
    files_.makeDirs(pathJoin(root_, "work"));
    files_.makeDirs(pathJoin(root_, "program"));
    env_.setWorkingDir(pathJoin(root_, "work"));
    env_.setProgramDir(pathJoin(root_, "program"));
}

TestPlatform::~TestPlatform() {
    files_.findClose();
    if (ownsRoot_) files_.removeTree(root_);
}

std::string TestPlatform::dataRoot() {
    std::string root = env_.get("QUORVANE_DATA_ROOT");
    return root.empty() ? pathJoin(root_, "data") : root;
}
