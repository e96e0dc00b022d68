#pragma once
// The demo's own pseudo-random numbers: splitmix64, so that the same seed
// gives the same data on every machine and library version.

#include <cstdint>
#include <string>
#include <vector>

namespace kelvos::admin::demo {

class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    // A generator of its own for one item (a subscriber, a month, ...): the
    // data of one item do not shift when another item draws more numbers.
    Rng(std::uint64_t seed, std::uint64_t item, std::uint64_t salt)
        : state_(mix(seed * 0x9E3779B97F4A7C15ULL ^ mix(item + 0x632BE59BD9B4E019ULL) ^ (salt << 32 | salt)))
    {
    }

    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        return mix(z);
    }
    // 0 .. n-1 (n > 0).
    int below(int n) { return int(next() % std::uint64_t(n)); }
    // lo .. hi inclusive.
    int range(int lo, int hi) { return lo + below(hi - lo + 1); }
    // True with probability p (0..1).
    bool chance(double p) { return double(next() >> 11) * (1.0 / 9007199254740992.0) < p; }
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    template <class T> const T &pick(const std::vector<T> &v) { return v[size_t(below(int(v.size())))]; }
    // An index chosen by weights.
    int weighted(const std::vector<double> &weights)
    {
        double total = 0;
        for (double w : weights)
            total += w;
        double x = unit() * total;
        for (size_t i = 0; i < weights.size(); ++i) {
            if (x < weights[i])
                return int(i);
            x -= weights[i];
        }
        return int(weights.size()) - 1;
    }
    std::string digits(int count)
    {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += char('0' + below(10));
        return s;
    }
    std::string hex(int count, bool upper = false)
    {
        static const char *lo = "0123456789abcdef";
        static const char *up = "0123456789ABCDEF";
        std::string s;
        for (int i = 0; i < count; ++i)
            s += (upper ? up : lo)[below(16)];
        return s;
    }
    std::string alnum(int count)
    {
        static const char *set = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
        std::string s;
        for (int i = 0; i < count; ++i)
            s += set[below(32)];
        return s;
    }

private:
    static std::uint64_t mix(std::uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    std::uint64_t state_;
};

}  // namespace kelvos::admin::demo
