#include "window/speaker.h"

#include <algorithm>
#include <cmath>

namespace host::window {

SquareWave::SquareWave(int sampleRate, int16_t amplitude)
    : sampleRate_(sampleRate), amplitude_(amplitude) {}

double SquareWave::halfPeriod(uint32_t hz) const {
    // Above the Nyquist rate nothing can be heard; keep at least one sample per half.
    return std::max(1.0, sampleRate_ / (2.0 * hz));
}

void SquareWave::render(int16_t* out, std::size_t count, uint32_t hz) {
    for (std::size_t i = 0; i < count; ++i) {
        if (hz_ == 0 && hz != 0) {
            hz_ = hz;
            level_ = 1;
            untilEdge_ = halfPeriod(hz_);
        }
        // The sample spans [0, 1); sum the levels over it, edge by edge.
        double t = 0.0, sum = 0.0;
        while (hz_ != 0 && untilEdge_ <= 1.0 - t) {
            sum += level_ * untilEdge_;
            t += untilEdge_;
            hz_ = hz;
            if (hz_ == 0) {
                level_ = 0;
                untilEdge_ = 0.0;
                break;
            }
            level_ = -level_;
            untilEdge_ = halfPeriod(hz_);
        }
        sum += level_ * (1.0 - t);
        if (hz_ != 0) untilEdge_ -= 1.0 - t;
        out[i] = static_cast<int16_t>(std::lround(sum * amplitude_));
    }
}

}  // namespace host::window
