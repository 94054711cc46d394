// Small pieces the SDL drawing back end's sources share; only those sources include it.
#pragma once
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

// What the software renderer's kept copies of art and text lines may take.
inline constexpr size_t kPreparedBudget = size_t{128} << 20;

inline Uint8 alphaByte(double a) {
    if (!(a > 0)) return 0;
    return static_cast<Uint8>(std::lround(std::min(1.0, a) * 255));
}

inline SDL_Surface* rgbaSurface(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
}

// Window pixels the back end writes itself: 32 bits with the colour where ARGB has it.
inline bool directPixels(const SDL_Surface* s) {
    return s->format->format == SDL_PIXELFORMAT_ARGB8888 ||
           s->format->format == SDL_PIXELFORMAT_RGB888;
}
