// Small pieces the SDL drawing back end's sources share; only those sources include it.
#pragma once
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/drawing.h"

// What the software renderer's kept copies of art and text lines may take.
inline constexpr size_t kPreparedBudget = size_t{128} << 20;

// SDL's mode for one of ours; the custom subtract mode may be refused by a renderer.
inline SDL_BlendMode blendFor(BlendMode m) {
    switch (m) {
        case BlendMode::Add:
            return SDL_BLENDMODE_ADD;
        case BlendMode::Multiply:
            return SDL_BLENDMODE_MUL;
        case BlendMode::Subtract:
            return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE,
                                              SDL_BLENDOPERATION_REV_SUBTRACT, SDL_BLENDFACTOR_ZERO,
                                              SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
        case BlendMode::SurfaceOver:
            return SDL_ComposeCustomBlendMode(
                SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                SDL_BLENDOPERATION_ADD);
        case BlendMode::Premultiplied:
            return SDL_ComposeCustomBlendMode(
                SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
        case BlendMode::Normal:
            break;
    }
    return SDL_BLENDMODE_BLEND;
}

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
