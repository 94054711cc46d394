/*
 * Supplies a host without a screen with time, logging, environment lookups and its data folder.
 * Run times count from a steady reading taken when the clock is built, while dates come from the
 * adjustable system clock. Constructing the platform settles the data root from the environment
 * and confines file access to it.
 */
#include "platform/headless_platform.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string currentDir() {
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf)) return buf;
    return ".";
}

}  // namespace

// Goes through localtime_r so that the zone and daylight rules for that moment apply. If the
// conversion fails, the result is the same day count without a zone offset: 43,200 seconds gives
// 0.5.
double localDateTimeFromUnix(int64_t seconds, int64_t nanoseconds) {
    std::time_t t = std::time_t(seconds);
    std::tm tm{};
    if (!::localtime_r(&t, &tm)) return double(seconds) / 86400.0;
    CivilDateTime c;
    c.year = tm.tm_year + 1900;
    c.month = tm.tm_mon + 1;
    c.day = tm.tm_mday;
    c.hour = tm.tm_hour;
    c.minute = tm.tm_min;
    // A leap second (60) carries into the next minute.
    c.second = tm.tm_sec;
    return dateTimeFromCivil(c) + double(nanoseconds) / 1e9 / 86400.0;
}

SystemClock::SystemClock() : startNs_(steadyNs()) {}

int64_t SystemClock::runMs() {
    // Truncates to whole milliseconds: 1,999,999 ns after the start still reads as 1.
    return (steadyNs() - startNs_) / 1'000'000;
}

int64_t SystemClock::timerUs() {
    return (steadyNs() - startNs_) / 1'000;
}

double SystemClock::dateTimeNow() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return localDateTimeFromUnix(ts.tv_sec, ts.tv_nsec);
}

void StderrLogger::debug(std::string_view line) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(line.size() + 1);
    for (char ch : line) {
        unsigned char c = static_cast<unsigned char>(ch);
        // The unsigned cast matters: where char is signed, UTF-8 bytes from 0x80 up would be
        // negative and count as control characters. A newline inside the text comes out as \x0A.
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        } else {
            out.push_back(ch);
        }
    }
    out.push_back('\n');
    // The text and its newline go out in a single fwrite, not piece by piece.
    std::fwrite(out.data(), 1, out.size(), stderr);
}

std::string ProcessEnvironment::get(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    // An unset variable and an empty one look the same to callers.
    return v ? v : "";
}

std::string ProcessEnvironment::programDir() {
    char buf[PATH_MAX];
    // readlink does not terminate the text, so the string below is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return currentDir();
    std::string exe(buf, size_t(n));
    size_t slash = exe.rfind('/');
    // For a program directly under the root, such as /game, the slash is at 0 and is kept, giving
    // "/" and not an empty path.
    return slash == std::string::npos ? currentDir() : exe.substr(0, slash == 0 ? 1 : slash);
}

std::string ProcessEnvironment::workingDir() {
    std::string xdg = get("XDG_DATA_HOME");
    // The XDG rules ignore a relative value.
    if (!xdg.empty() && xdg.front() == '/') return pathJoin(xdg, "Quorvane");
    std::string home = get("HOME");
    if (!home.empty()) return pathJoin(home, ".local/share/Quorvane");
    return pathJoin(currentDir(), "Quorvane");
}

std::vector<std::string> ProcessEnvironment::interfaceIPv4Addresses() {
    std::vector<std::string> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return out;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface may have no address at all, so the null test must come before the family is
        // read. Loopback addresses are not filtered out.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
        const in_addr& a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr;
        char text[INET_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET, &a, text, sizeof text)) out.emplace_back(text);
    }
    ::freeifaddrs(list);
    return out;
}

// The working folder is made only when it holds the data root: with QUORVANE_DATA_ROOT set
// nothing is written outside the chosen root. Creating the root itself is storage's business.
HeadlessPlatform::HeadlessPlatform() {
    if (env_.get("QUORVANE_DATA_ROOT").empty()) files_.makeDirs(env_.workingDir());
    files_.confineTo(dataRoot());
}

std::string HeadlessPlatform::dataRoot() {
    std::string root = env_.get("QUORVANE_DATA_ROOT");
    return root.empty() ? env_.workingDir() : root;
}
