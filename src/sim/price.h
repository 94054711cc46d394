// The one rounding rule for credits: every price ceiling and every budget floor goes through here.
#pragma once
#include <algorithm>
#include <climits>
#include <cmath>

// True costs are sums of decimal fractions (0.2, 0.25, 0.1 ...) evaluated in binary floating
// point, so an exact 5.6 comes out as 5.6000000000000005 and a plain ceil() would charge a credit
// too much. Every legal price is a multiple of 1/40, far above this tolerance, and the noise is a
// few ulps, far below it. Host, client shipyard and NPC rules all round through these helpers so
// that they agree to the credit.
inline constexpr double kPriceTolerance = 1e-9;

inline double priceTolerance(double x) {
    return kPriceTolerance * std::max(1.0, std::fabs(x));
}

// Ceiling of a computed price (true cost x quantity and the like).
inline double priceCeil(double x) {
    return std::ceil(x - priceTolerance(x));
}

// Floor of a budget quotient (how many ships the credits buy, half of an income ...).
inline double priceFloor(double x) {
    return std::floor(x + priceTolerance(x));
}

// The same as whole numbers: not a number gives 0, and the result is held inside int.
inline int priceToInt(double whole) {
    if (std::isnan(whole)) return 0;
    if (whole >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (whole <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(whole);
}
inline int priceCeilInt(double x) {
    return priceToInt(priceCeil(x));
}
inline int priceFloorInt(double x) {
    return priceToInt(priceFloor(x));
}
