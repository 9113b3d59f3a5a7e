/*
 * Implements an integer that is held as an encoded word, a salt and a hash instead of the plain
 * number. The constructor draws the salt, and the library entries then encode, decode and verify
 * using it. Operators decode their operands, compute on plain integers and, apart from the float
 * products, encode the result again. Sums, differences and products wrap at 32 bits, while
 * division throws where it has no valid result.
 */
#include "game/services/entrypt_int.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "engine/core/random.h"
#include "game/services/pavo_utils.h"

namespace game {
namespace {

PavoEntry<void(int32_t, int32_t, int32_t*, int32_t*)> encryptValueEntry{"Pavokit_EntryptInt_encryptValue"};
PavoEntry<void(int32_t, int32_t, int32_t, int32_t*)> decryptValueEntry{"Pavokit_EntryptInt_decryptValue"};
// Declared by the library; verify asks the library to compare, so nothing here hashes itself.
[[maybe_unused]] PavoEntry<int32_t(int32_t, int32_t)> computeHashEntry{"Pavokit_EntryptInt_computeHash"};
PavoEntry<int32_t(int32_t, int32_t, int32_t)> verifyEntry{"Pavokit_EntryptInt_verify"};

struct Salts {
    std::mutex mutex;  // values may be made on any thread
    engine::Random random{0x5a17u};
};

// The generator is built on the first call, and the language makes that initialisation
// thread-safe. Users still have to hold the mutex while drawing or seeding.
Salts& SaltSource() {
    static Salts salts;
    return salts;
}

// Keeps the low 32 bits, so 2147483647 + 1 gives -2147483648 without signed overflow.
int32_t Wrap(int64_t v) {
    return int32_t(uint32_t(uint64_t(v)));
}

int32_t Divide(int32_t a, int32_t b) {
    if (b == 0) throw std::domain_error("integer division by zero");
    // The quotient would be 2147483648, one more than an int32_t can hold.
    if (a == std::numeric_limits<int32_t>::min() && b == -1)
        throw std::overflow_error("integer division overflow");
    return a / b;
}

int32_t Scale(int32_t a, float b) {
    const float product = float(a) * b;
    // Out of range (or NaN) gives the integer's "indefinite" value, as the hardware's
    // conversion does, instead of undefined behaviour.
    if (!(product >= -2147483648.0f && product < 2147483648.0f)) return std::numeric_limits<int32_t>::min();
    // Truncates toward zero: 7 times 0.5 is 3.5 and gives 3. Above 2^24 the float also rounds the
    // integer itself, so 16777217 times 1.0 gives 16777216.
    return int32_t(product);
}

}  // namespace

EntryptInt::EntryptInt(int32_t value) : mRandom(DrawSalt()) {
    Encrypt(value);
}

// The same seed repeats the same run of salts. Values that already exist keep the salt they hold.
void EntryptInt::SeedSalts(uint32_t seed) {
    std::lock_guard lock(SaltSource().mutex);
    SaltSource().random.Seed(seed);
}

int32_t EntryptInt::DrawSalt() {
    std::lock_guard lock(SaltSource().mutex);
    // The lower bound of 1 keeps a zero salt from being drawn.
    return SaltSource().random.Range(1, std::numeric_limits<int32_t>::max());
}

void EntryptInt::Encrypt(int32_t value) {
    // Rewrites the word and the hash together under the salt already held, so the three always
    // match. The salt must therefore be set before the first call, as the constructor does.
    encryptValueEntry(value, mRandom, &mEncryptInt, &mHash);
}

int32_t EntryptInt::getValue() const {
    int32_t value = 0;
    decryptValueEntry(mEncryptInt, mRandom, mHash, &value);
    return value;
}

void EntryptInt::setValue(int32_t value) {
    Encrypt(value);
}

bool EntryptInt::verify() const {
    return verifyEntry(mEncryptInt, mRandom, mHash) != 0;
}

EntryptInt& EntryptInt::operator++() {
    // The step is taken in 64 bits and then wrapped, and the object keeps its salt.
    Encrypt(Wrap(int64_t(getValue()) + 1));
    return *this;
}
EntryptInt EntryptInt::operator++(int) {
    EntryptInt before = *this;
    ++*this;
    return before;
}
EntryptInt& EntryptInt::operator--() {
    Encrypt(Wrap(int64_t(getValue()) - 1));
    return *this;
}
EntryptInt EntryptInt::operator--(int) {
    EntryptInt before = *this;
    --*this;
    return before;
}

// The result converts back through the constructor, so it gets a salt of its own.
EntryptInt operator+(const EntryptInt& a, const EntryptInt& b) {
    return Wrap(int64_t(a.getValue()) + b.getValue());
}
EntryptInt operator+(const EntryptInt& a, int32_t b) {
    return Wrap(int64_t(a.getValue()) + b);
}
EntryptInt operator+(int32_t a, const EntryptInt& b) {
    return Wrap(int64_t(a) + b.getValue());
}
EntryptInt operator-(const EntryptInt& a, const EntryptInt& b) {
    return Wrap(int64_t(a.getValue()) - b.getValue());
}
EntryptInt operator-(const EntryptInt& a, int32_t b) {
    return Wrap(int64_t(a.getValue()) - b);
}
EntryptInt operator-(int32_t a, const EntryptInt& b) {
    return Wrap(int64_t(a) - b.getValue());
}
// The product of two int32_t values always fits in 64 bits; 65536 times 65536 is 2^32 and wraps to
// 0.
EntryptInt operator*(const EntryptInt& a, const EntryptInt& b) {
    return Wrap(int64_t(a.getValue()) * b.getValue());
}
EntryptInt operator*(const EntryptInt& a, int32_t b) {
    return Wrap(int64_t(a.getValue()) * b);
}
EntryptInt operator*(int32_t a, const EntryptInt& b) {
    return Wrap(int64_t(a) * b.getValue());
}
EntryptInt operator/(const EntryptInt& a, const EntryptInt& b) {
    return Divide(a.getValue(), b.getValue());
}
EntryptInt operator/(const EntryptInt& a, int32_t b) {
    return Divide(a.getValue(), b);
}
EntryptInt operator/(int32_t a, const EntryptInt& b) {
    return Divide(a, b.getValue());
}
// Products with a float come back as a plain int32_t, not as an encoded value.
int32_t operator*(const EntryptInt& a, float b) {
    return Scale(a.getValue(), b);
}
int32_t operator*(float a, const EntryptInt& b) {
    return Scale(b.getValue(), a);
}

}  // namespace game
