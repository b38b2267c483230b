// The figures of one group of attempts at one test: each question's facility,
// discrimination, corrected point-biserial and option shares with their
// flags, and the class's score figures.  Attempts are added one at a time;
// what is kept grows only by the per-question tallies and, for each attempt,
// its answers and the keys it is ordered by.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sha256.h"

namespace tst {

// In this order wherever flags are listed.
enum class Flag : uint8_t { Easy, Hard, Weak, Negative, Key, Idle, Blank };
inline constexpr int FlagCount = 7;
inline constexpr std::array<std::string_view, FlagCount> flagWords = {"easy", "hard", "weak", "negative",
                                                                      "key",  "idle", "blank"};
using FlagSet = uint8_t;
constexpr FlagSet bit(Flag f) { return static_cast<FlagSet>(1u << static_cast<unsigned>(f)); }

// Options 1..5 and blank; [0] is blank.
using OptionCounts = std::array<long, 6>;

struct ItemFigures {
    int question = 0;  // from 1
    int key = 0;
    long right = 0;
    double facility = 0;
    double discrimination = 0;  // D
    std::optional<double> r;    // empty when the item or the rest has no variance
    OptionCounts counts{}, upperCounts{}, lowerCounts{};
    std::array<double, 6> shares{}, upperShares{}, lowerShares{};
    int mostChosenWrong = 0;       // the wrong option chosen most (the lowest of a tie); 0 when none was chosen
    int keyRival = 0;              // the option that drew more of the upper group than the key (the most such); 0 none
    std::vector<int> idleOptions;  // shown and chosen by nobody; known only when the options shown are
    FlagSet flags = 0;
    bool has(Flag f) const { return (flags & bit(f)) != 0; }
};

struct ClassFigures {
    long attempts = 0;
    int questions = 0;
    long groupSize = 0;  // g: the upper and the lower group each
    double mean = 0, median = 0, sigma = 0;
    int min = 0, max = 0;
    std::optional<double> kr20, sem;  // empty with fewer than two questions or no variance
    std::array<long, 6> grades{};     // [1..5]
    std::vector<long> scoreCounts;    // [score 0..N]: attempts with that many right
};

struct GroupFigures {
    ClassFigures whole;
    std::vector<ItemFigures> items;
    // The attempts as added (0, 1, ...), in the order the groups are cut
    // from: score high first, then seconds short first, then finished early
    // first, then by the record's SHA-256.
    std::vector<uint32_t> order;
};

class ItemStatistics {
public:
    // keys[q - 1] 1..5; shownOptions[q - 1] the options the question shows,
    // or empty when the test is not known.
    ItemStatistics(std::vector<uint8_t> keys, std::vector<int> shownOptions);

    // One attempt: answers[q - 1] 0..5.
    void add(const std::vector<uint8_t>& answers, long seconds, int64_t finished, int grade, const Digest& digest);
    long attempts() const { return static_cast<long>(entries_.size()); }
    const std::vector<uint8_t>& keys() const { return keys_; }
    int total(uint32_t attempt) const { return entries_[attempt].total; }

    GroupFigures figures() const;

private:
    struct Entry {
        int total;
        long seconds;
        int64_t finished;
        Digest digest;
    };
    std::vector<uint8_t> keys_;
    std::vector<int> shown_;
    std::vector<Entry> entries_;
    std::vector<uint8_t> answers_;  // each attempt's answers, one byte a question, one attempt after another
    // Per question: choices, right answers and the sum of the totals of those who got it right.
    std::vector<OptionCounts> counts_;
    std::vector<long> right_;
    std::vector<int64_t> totalsOfRight_;
    int64_t sumTotal_ = 0, sumTotalSquared_ = 0;
    std::array<long, 6> grades_{};
    std::vector<long> scoreCounts_;
};

}  // namespace tst
