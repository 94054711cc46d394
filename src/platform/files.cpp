#include "platform/files.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// Background file steps run on kept threads: a round hands over hundreds of flushes and
// renames, and starting a thread for each cost a stretch of the frame every time. A step
// with no idle thread gets a new one, so steps still run side by side; a thread idle for a
// while ends.
class FileWorkers {
  public:
    std::future<void> run(std::function<void()> work) {
        std::packaged_task<void()> task(std::move(work));
        std::future<void> done = task.get_future();
        std::unique_lock lock(mutex_);
        queue_.push_back(std::move(task));
        if (idle_ < queue_.size()) {
            try {
                std::thread([this] { loop(); }).detach();
                ++running_;
            } catch (const std::system_error&) {
                // Out of threads: a kept one takes the step once it is free, or, with none
                // kept, the caller does it now.
                if (running_ == 0) {
                    std::packaged_task<void()> now = std::move(queue_.back());
                    queue_.pop_back();
                    lock.unlock();
                    now();
                    return done;
                }
            }
        }
        lock.unlock();
        wake_.notify_one();
        return done;
    }

  private:
    void loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            const bool woken =
                wake_.wait_for(lock, std::chrono::seconds(10), [this] { return !queue_.empty(); });
            --idle_;
            if (!woken) break;
            std::packaged_task<void()> task = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
        --running_;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<void()>> queue_;
    size_t idle_ = 0, running_ = 0;
};

// Never destroyed: a detached worker may still be waiting on it while the program exits.
FileWorkers& fileWorkers() {
    static FileWorkers* workers = new FileWorkers;
    return *workers;
}

}  // namespace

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
    // A worker that has ended is taken back first, or the next step would fall to whoever
    // waits for it (the frame).
    if (worker_.valid()) {
        if (worker_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        worker_.get();
    }
    if (failed() || stage_ >= target) return;
    // Until the worker has ended only it touches this replace.
    worker_ = fileWorkers().run([this, target] { advanceTo(target); });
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
    worker_ = fileWorkers().run([this, data, target] {
        if (step(FileStep::OpenTemp, {}) && step(FileStep::WriteTemp, data)) advanceTo(target);
    });
}

void AtomicReplace::writeKeptInBackground(std::string_view data,
                                          std::shared_ptr<const void> keeper) {
    keeper_ = std::move(keeper);
    writeInBackground(data, false);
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

std::future<void> fileWorkInBackground(std::function<void()> work) {
    return fileWorkers().run(std::move(work));
}

FileStep replaceFileAtomic(FileSystem& fs, const std::string& path, std::string_view data,
                           std::string& error) {
    AtomicReplace replace(fs, path);
    if (replace.open() && replace.write(data) && replace.flush() && replace.finish())
        return FileStep::None;
    error = replace.error();
    return replace.failedStep();
}

int FileSystem::holdFile(const std::string&) {
    return -1;
}

std::optional<FileStamp> FileSystem::heldStamp(int) {
    return std::nullopt;
}

void FileSystem::releaseFile(int) {}

HeldFile::HeldFile(FileSystem& fs, const std::string& path)
    : fs_(&fs), handle_(fs.holdFile(path)) {}

HeldFile::HeldFile(HeldFile&& o) noexcept
    : fs_(std::exchange(o.fs_, nullptr)), handle_(std::exchange(o.handle_, -1)) {}

HeldFile& HeldFile::operator=(HeldFile&& o) noexcept {
    if (this != &o) {
        if (fs_ && handle_ >= 0) fs_->releaseFile(handle_);
        fs_ = std::exchange(o.fs_, nullptr);
        handle_ = std::exchange(o.handle_, -1);
    }
    return *this;
}

HeldFile::~HeldFile() {
    if (fs_ && handle_ >= 0) fs_->releaseFile(handle_);
}

std::optional<FileStamp> HeldFile::stamp() const {
    if (!fs_ || handle_ < 0) return std::nullopt;
    return fs_->heldStamp(handle_);
}

bool fileHoldsExactly(FileSystem& fs, const std::string& path, std::string_view data) {
    const std::optional<FileStamp> stamp = fs.stamp(path);
    if (!stamp || stamp->size != data.size()) return false;
    bool tooLarge = false;
    const std::optional<std::string> stored = fs.readAllAtMost(path, data.size(), tooLarge);
    return stored && *stored == data;
}

FileStep replaceFileUnlessSame(FileSystem& fs, const std::string& path, std::string_view data,
                               std::string& error) {
    if (fileHoldsExactly(fs, path, data)) return FileStep::None;
    return replaceFileAtomic(fs, path, data, error);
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
