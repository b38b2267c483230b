/*
 * Gathers the attempts of a class and works out figures for the whole class and for each question.
 * `add` stores an attempt's answers and updates running whole-number sums; `figures` changes none
 * of that state, so it can be called at any point between additions. It ranks the attempts, takes
 * an upper and a lower group from the ends of the ranking, and derives reliability,
 * discrimination, correlation and warning flags. Sums stay integers until the final divisions, and
 * the flags compare integers, so no rounding moves a threshold.
 */
#include "item_statistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tst {

namespace {

// Products of sums of a large class exceed 64 bits; comparisons of them stay exact.
__extension__ typedef __int128 Wide;  // NOLINT(modernize-use-using): an alias takes no __extension__

}  // namespace

// The sizes come from `keys_` because `keys` has been moved from, so `keys_` must be declared
// before those members. `scoreCounts_` has one slot more than there are questions, for totals from
// 0 up to all right.
ItemStatistics::ItemStatistics(std::vector<uint8_t> keys, std::vector<int> shownOptions)
    : keys_(std::move(keys)),
      shown_(std::move(shownOptions)),
      counts_(keys_.size()),
      right_(keys_.size()),
      totalsOfRight_(keys_.size()),
      scoreCounts_(keys_.size() + 1) {}

// `answers` must hold one entry per key, each 0 for a blank or an option from 1 to 5, as the
// values serve as indexes. They are appended to one flat array, a row per attempt in the same
// order as `entries_`.
void ItemStatistics::add(const std::vector<uint8_t>& answers, long seconds, int64_t finished, int grade,
                         const Digest& digest) {
    Entry e{0, seconds, finished, digest};
    answers_.insert(answers_.end(), answers.begin(), answers.end());
    // A key of 0 (a key line that named no answer) is never met, not even by a blank.
    const auto right = [&](std::size_t q) { return keys_[q] != 0 && answers[q] == keys_[q]; };
    // The total needs a pass of its own, as the next loop adds the finished total to every
    // question answered right. Keys 1, 2, 3 with answers 1, 2, 0 give a total of 2, added for the
    // first two questions.
    for (std::size_t q = 0; q < keys_.size(); ++q) e.total += right(q);
    for (std::size_t q = 0; q < keys_.size(); ++q) {
        ++counts_[q][answers[q]];
        if (right(q)) {
            ++right_[q];
            totalsOfRight_[q] += e.total;
        }
    }
    sumTotal_ += e.total;
    sumTotalSquared_ += int64_t{e.total} * e.total;
    if (grade >= 1 && grade <= 5) ++grades_[static_cast<std::size_t>(grade)];
    ++scoreCounts_[static_cast<std::size_t>(e.total)];
    entries_.push_back(e);
}

GroupFigures ItemStatistics::figures() const {
    GroupFigures f;
    ClassFigures& c = f.whole;
    const auto n = static_cast<int64_t>(entries_.size());
    const int k = static_cast<int>(keys_.size());
    c.attempts = static_cast<long>(n);
    c.questions = k;
    c.grades = grades_;
    c.scoreCounts = scoreCounts_;
    // An empty class returns here with its question count set, before anything divides by n.
    if (n == 0) return f;

    f.order.resize(entries_.size());
    std::iota(f.order.begin(), f.order.end(), 0u);
    // Best attempt first. Ties go to the shorter time, then the earlier finish, then the digest,
    // so the groups do not hinge on the order in which attempts were added.
    std::sort(f.order.begin(), f.order.end(), [&](uint32_t a, uint32_t b) {
        const Entry& x = entries_[a];
        const Entry& y = entries_[b];
        if (x.total != y.total) return x.total > y.total;
        if (x.seconds != y.seconds) return x.seconds < y.seconds;
        if (x.finished != y.finished) return x.finished < y.finished;
        return x.digest < y.digest;
    });
    // g = max(1, floor(0.27 n + 0.5)), in integers so that no rounding moves a cut.
    const int64_t g = std::max<int64_t>(1, (27 * n + 50) / 100);
    // For n = 10 this is (270 + 50) / 100 = 3. For n = 1 it is raised from 0 to 1, and the one
    // attempt forms both groups.
    c.groupSize = static_cast<long>(g);

    // The class's scores.
    const int64_t spread = n * sumTotalSquared_ - sumTotal_ * sumTotal_;  // n² σ²
    // Sigma divides by n, not n - 1. Scores 1 and 3 give a spread of 2 * 10 - 16 = 4 and a sigma
    // of 2 / 2 = 1.
    c.mean = static_cast<double>(sumTotal_) / static_cast<double>(n);
    c.sigma = std::sqrt(static_cast<double>(spread)) / static_cast<double>(n);
    // Walks the counts per score instead of sorting: for scores 1, 3, 3, place 1 is passed at
    // score 3.
    auto nthSmallest = [&](int64_t i) {  // from 0
        int64_t seen = 0;
        for (std::size_t s = 0; s < scoreCounts_.size(); ++s) {
            seen += scoreCounts_[s];
            if (seen > i) return static_cast<int>(s);
        }
        return k;
    };
    c.min = nthSmallest(0);
    c.max = nthSmallest(n - 1);
    c.median = n % 2 == 1 ? nthSmallest(n / 2) : (nthSmallest(n / 2 - 1) + nthSmallest(n / 2)) / 2.0;
    int64_t itemSpread = 0;  // n² Σ p(1 - p)
    for (int q = 0; q < k; ++q) itemSpread += right_[q] * (n - right_[q]);
    // With one question or with equal scores the formula would divide by zero, so both figures
    // keep their initial values. Two attempts scoring 0 and 2 on two questions have a spread of 4
    // and an itemSpread of 2, so KR-20 is 2 * (4 - 2) / 4 = 1.
    if (k >= 2 && spread > 0) {
        const double kk = k;
        c.kr20 = kk * static_cast<double>(spread - itemSpread) / ((kk - 1) * static_cast<double>(spread));
        // 1 - KR-20 = (k Σpq - σ²) / ((k - 1) σ²), never below 0.
        const double rest = std::max<double>(0.0, static_cast<double>(k * itemSpread - spread)) /
                            ((kk - 1) * static_cast<double>(spread));
        c.sem = c.sigma * std::sqrt(rest);
    }

    const double dn = static_cast<double>(n);
    const double dg = static_cast<double>(g);
    f.items.resize(static_cast<std::size_t>(k));
    for (int q = 0; q < k; ++q) {
        ItemFigures& it = f.items[static_cast<std::size_t>(q)];
        const int key = keys_[static_cast<std::size_t>(q)];
        it.question = q + 1;
        it.key = key;
        it.counts = counts_[static_cast<std::size_t>(q)];
        // Goes from a place in the ranking to the attempt and then to its row in the flat array.
        auto answerOf = [&](int64_t place) {
            return answers_[f.order[static_cast<std::size_t>(place)] * keys_.size() + static_cast<std::size_t>(q)];
        };
        for (int64_t i = 0; i < g; ++i) {
            ++it.upperCounts[answerOf(i)];
            ++it.lowerCounts[answerOf(n - 1 - i)];
        }
        for (std::size_t o = 0; o < 6; ++o) {
            it.shares[o] = static_cast<double>(it.counts[o]) / dn;
            it.upperShares[o] = static_cast<double>(it.upperCounts[o]) / dg;
            it.lowerShares[o] = static_cast<double>(it.lowerCounts[o]) / dg;
        }
        const int64_t right = right_[static_cast<std::size_t>(q)];
        it.right = static_cast<long>(right);
        it.facility = static_cast<double>(right) / dn;
        // (A key that names no answer: nobody is right, in either group.)
        it.discrimination = key != 0 ? static_cast<double>(it.upperCounts[key] - it.lowerCounts[key]) / dg : 0.0;

        // Pearson's r of x with y = total - x, from sums that are whole numbers.
        const int64_t sumRestOfRight = totalsOfRight_[static_cast<std::size_t>(q)];
        // The question's own point is taken out of each total, or it would correlate with itself.
        // As x is 0 or 1, x² = x, which gives the sums below. Totals 2, 1, 0 with the first two
        // right give sumY 1, sumY2 5 - 6 + 2 = 1 and sumXY 1, so r = 1 / sqrt(2 * 2) = 0.5.
        const int64_t sumY = sumTotal_ - right;
        const int64_t sumY2 = sumTotalSquared_ - 2 * sumRestOfRight + right;
        const int64_t sumXY = sumRestOfRight - right;
        const int64_t num = n * sumXY - right * sumY;
        const int64_t dx = n * right - right * right;
        const int64_t dy = n * sumY2 - sumY * sumY;
        // When everybody or nobody is right, or the remaining scores are all equal, r is undefined
        // and neither flag is set.
        if (dx > 0 && dy > 0) {
            it.r = static_cast<double>(num) / (std::sqrt(static_cast<double>(dx)) * std::sqrt(static_cast<double>(dy)));
            // r < 1/5 is tested as 25 num² < dx dy; the sign is checked first because squaring
            // loses it.
            if (num < 0 || Wide{25} * num * num < Wide{dx} * dy) it.flags |= bit(Flag::Weak);  // r < 0.20
            if (num < 0) it.flags |= bit(Flag::Negative);
        }
        // The bounds are strict: of 10 attempts, 9 right is not yet easy and 2 right is not yet
        // hard.
        if (10 * right > 9 * n) it.flags |= bit(Flag::Easy);  // p > 0.90
        if (5 * right < n) it.flags |= bit(Flag::Hard);       // p < 0.20

        long mostWrong = 0;
        // Starting from the key's own count, a rival must be chosen more often than the key in the
        // upper group; a tie is no rival.
        long mostRival = key != 0 ? it.upperCounts[key] : 0;
        for (int o = 1; o <= 5; ++o) {
            if (o == key) continue;
            if (it.counts[o] > mostWrong) {
                mostWrong = it.counts[o];
                it.mostChosenWrong = o;
            }
            if (it.upperCounts[o] > mostRival) {
                mostRival = it.upperCounts[o];
                it.keyRival = o;
            }
        }
        if (it.keyRival != 0) it.flags |= bit(Flag::Key);
        // An empty `shown_` skips this check. The right option is included, so a key that nobody
        // chose is listed as idle too.
        if (!shown_.empty()) {
            for (int o = 1; o <= std::min(5, shown_[static_cast<std::size_t>(q)]); ++o)
                if (it.counts[o] == 0) it.idleOptions.push_back(o);
            if (!it.idleOptions.empty()) it.flags |= bit(Flag::Idle);
        }
        if (10 * it.counts[0] > n) it.flags |= bit(Flag::Blank);  // more than 10 % blank
    }
    return f;
}

}  // namespace tst
