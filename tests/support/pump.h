// Runs the message pump until a condition holds or a generous time-out
// passes (the machine is shared: never a measure of speed).
#pragma once
#include "platform/window.h"

#include <chrono>
#include <functional>

inline bool PumpUntilTrue(const std::function<bool()>& done, int ms = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end)
        PumpFor(5);
    return done();
}
