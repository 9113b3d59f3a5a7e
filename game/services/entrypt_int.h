#pragma once
// A 32-bit integer kept in memory only scrambled, with an integrity hash, so that a memory
// editor finds no plain value to change. The native library scrambles, unscrambles and hashes;
// each value has a salt of its own, drawn when it is created.
#include <compare>
#include <cstdint>
#include <functional>
#include <string>

namespace game {

class EntryptInt {
  public:
    EntryptInt(int32_t value = 0);  // NOLINT: converts like the integer it protects

    int32_t getValue() const;
    void setValue(int32_t value);  // the same salt
    int32_t v() const { return getValue(); }
    explicit operator int32_t() const { return getValue(); }
    // Whether the scrambled value still matches its hash; reading never checks.
    bool verify() const;

    EntryptInt& operator++();
    EntryptInt operator++(int);
    EntryptInt& operator--();
    EntryptInt operator--(int);

    bool Equals(const EntryptInt& other) const { return getValue() == other.getValue(); }
    size_t GetHashCode() const { return std::hash<int32_t>()(getValue()); }
    std::string ToString() const { return std::to_string(getValue()); }

    // Salts come from a generator of their own, so that protected values never shift the
    // game's random draws; a seed makes them repeatable.
    static void SeedSalts(uint32_t seed);

  private:
    static int32_t DrawSalt();
    void Encrypt(int32_t value);

    int32_t mRandom = 0;
    int32_t mEncryptInt = 0;
    int32_t mHash = 0;
};

// In 32-bit integer arithmetic, wrapping on overflow; the result has a fresh salt. Division
// truncates towards zero and throws std::domain_error on a zero divisor (and
// std::overflow_error for the one quotient that does not fit), as integer division faults.
EntryptInt operator+(const EntryptInt& a, const EntryptInt& b);
EntryptInt operator+(const EntryptInt& a, int32_t b);
EntryptInt operator+(int32_t a, const EntryptInt& b);
EntryptInt operator-(const EntryptInt& a, const EntryptInt& b);
EntryptInt operator-(const EntryptInt& a, int32_t b);
EntryptInt operator-(int32_t a, const EntryptInt& b);
EntryptInt operator*(const EntryptInt& a, const EntryptInt& b);
EntryptInt operator*(const EntryptInt& a, int32_t b);
EntryptInt operator*(int32_t a, const EntryptInt& b);
EntryptInt operator/(const EntryptInt& a, const EntryptInt& b);
EntryptInt operator/(const EntryptInt& a, int32_t b);
EntryptInt operator/(int32_t a, const EntryptInt& b);
// A plain integer: the product truncated.
int32_t operator*(const EntryptInt& a, float b);
int32_t operator*(float a, const EntryptInt& b);

inline bool operator==(const EntryptInt& a, const EntryptInt& b) {
    return a.Equals(b);
}
inline bool operator==(const EntryptInt& a, int32_t b) {
    return a.getValue() == b;
}
inline std::strong_ordering operator<=>(const EntryptInt& a, const EntryptInt& b) {
    return a.getValue() <=> b.getValue();
}
inline std::strong_ordering operator<=>(const EntryptInt& a, int32_t b) {
    return a.getValue() <=> b;
}

}  // namespace game

template <>
struct std::hash<game::EntryptInt> {
    size_t operator()(const game::EntryptInt& value) const { return value.GetHashCode(); }
};
