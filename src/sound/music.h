// The music-string player and the opening tune.  Playing blocks: notes are
// busy waits, and the keyboard is looked at only between notes.
//
// The language: A..G a note (then "#" or "+" raised, "-" lowered, a length,
// dots), L length, M S/N/L articulation, O octave, P rest, S octave shift,
// T tempo, "$" end; letters in either case, anything else is skipped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/text.h"

struct MusicState {
    uint8_t octaveShift;    // added to every later O command
    uint8_t octave;         // octave 3 begins at middle C
    uint8_t defaultLength;  // 1 whole, 2 half, 4 quarter, 8 eighth ...
    uint8_t tempo;          // quarter notes per minute
    uint8_t articulation;   // eighths of a note's time that the tone sounds: 6, 7 or 8
    int16_t timeBase;       // ms of a quarter note at tempo 60: 1000 x the tune factor
};

// Shared by all strings of one playback: each string starts with what the
// one before it left.
extern MusicState musicState;

inline constexpr int NoteCount = 116;
// Hz, [1..116]: index 7r + j is the natural note of row r (A = 27.5 x 2^r Hz)
// and letter j (A = 1 .. G = 7), index + 60 the same note a semitone higher;
// 57..60 hold 0.  [0] unused.
extern uint16_t noteFrequency[NoteCount + 1];

// Longer strings are cut to this length.
inline constexpr std::size_t MaxMusicString = 253;

// Starts a playback: the settings at their initial values (octave 3, length
// 4, tempo 120, articulation 7), the time base for tuneFactor (1..7; outside
// that, the nearer end), the frequency table filled.
void startPlayback(int16_t tuneFactor);

// Plays one string with musicState and changes it as the commands say.
// Returns at the string's end, or right after a note after which a key is
// waiting (the key is left waiting).  The speaker is off on return.
//
// Values the tune never uses: a number is stored in 8 bits (256 is 0);
// "L0" and "T0" leave length and tempo as they were; a note of length 0 and
// a rest of length 0 (also "P" without a number) take no time and make no
// sound; a dot that would take a note's time base past 32767 ms is ignored;
// a note outside the frequency table is silent for its time.
void playMusicString(TextView text);

// The opening tune, every duration multiplied by tuneFactor.  A key that
// stops one of the first three phrases is read and dropped (an extended key
// whole, its scan code too); one that stops the last phrase stays waiting.
void playOpeningTune(int16_t tuneFactor);
