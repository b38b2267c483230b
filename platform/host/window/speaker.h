// The PC speaker as a square wave, rendered sample by sample.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host::window {

inline constexpr int SpeakerRate = 48000;
inline constexpr int16_t SpeakerAmplitude = 5000;  // a square wave is loud; keep it well below full scale

// The wave swings between +amplitude and -amplitude and rests at 0.  A new
// tone (or silence) is taken up only at the end of a half period, so the
// wave never jumps mid-cycle; from silence it starts at once.  Edges fall
// between samples at their exact time: the sample an edge crosses holds the
// average of the two levels, and the fraction is carried to the next edge.
class SquareWave {
public:
    SquareWave(int sampleRate, int16_t amplitude);

    // Fills count samples; hz is the tone wanted from now on (0: silence).
    void render(int16_t* out, std::size_t count, uint32_t hz);

    uint32_t sounding() const { return hz_; }

private:
    double halfPeriod(uint32_t hz) const;

    double sampleRate_;
    double amplitude_;
    uint32_t hz_ = 0;
    int level_ = 0;           // +1, -1, or 0 when silent
    double untilEdge_ = 0.0;  // samples from the start of the next sample to the next edge
};

}  // namespace host::window
