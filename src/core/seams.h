// Calling a seam: an operation of a higher layer that the application's wiring set.
#pragma once
#include <utility>

// Runs a seam when it is set.
template <class F, class... A>
void seamRun(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}
// A seam's answer, or `absent` when it is unset (a test's Game wires only what it needs).
template <class R, class F, class... A>
R seamAsk(const F& f, R absent, A&&... a) {
    return f ? R(f(std::forward<A>(a)...)) : absent;
}
