/*
 * Stores texts in the registry as enciphered hexadecimal digits and reads them back. Writing runs
 * ArmourText, then ChaoEncipher, then a conversion to UTF-8; reading undoes these steps in reverse
 * order. Both directions move their alphabets on through Permute with the index of the character
 * just handled, which keeps them in the same state at the same position. The alphabets are read
 * and checked anew in each registry call.
 */
#include "utility/crypt_chao.h"

#include <set>

#include "common/debug_output.h"
#include "common/exception.h"
#include "platform/base/text.h"
#include "platform/registry/registry.h"
#include "utility/settings.h"

namespace fwutil {

namespace {

constexpr std::size_t kAlphabetLength = 35;

// A missing or empty setting gives the fallback; a setting of the wrong length is not replaced but
// makes the later check throw.
std::u16string AlphabetSetting(std::string_view name, std::string_view fallback) {
    const auto value = platform::Registry::ReadStringAnyHive(kSettingsKey, name);
    return platform::Utf8ToUtf16(value && !value->empty() ? *value : fallback);
}

void CheckAlphabet(const std::u16string& alphabet, std::string_view name) {
    const std::set<char16_t> distinct(alphabet.begin(), alphabet.end());
    // Both counts are needed: 36 characters with one repeated still give 35 distinct ones, and
    // with a repeated character find would return only its first place, so deciphering could not
    // recover the index.
    if (alphabet.size() != kAlphabetLength || distinct.size() != kAlphabetLength) {
        throw common::Exception(std::string(name) + " must hold 35 distinct characters");
    }
}

// After the character at index at (0-based) of both alphabets was used.
void Permute(TChaoAlphabets& a, std::size_t at) {
    // Plain: the used character goes last, then the third is moved behind
    // the fourteenth.
    std::u16string& p = a.plain;
    // With the default alphabets and at = 0, this line moves the 0 to the end and the next one
    // moves the 3 behind the E: 12456789ABCDE3FG...XY0. The fixed cuts need at least 14
    // characters.
    p = p.substr(at + 1) + p.substr(0, at + 1);
    p = p.substr(0, 2) + p.substr(3, 11) + p[2] + p.substr(14);
    // Cipher: the used character goes first, then the second is moved
    // behind the fourteenth.
    std::u16string& c = a.cipher;
    c = c.substr(at) + c.substr(0, at);
    // In the same example Q stays first and Z moves behind J. A second 0, now last in the plain
    // alphabet, is enciphered as 6, so "00" becomes "Q6".
    c = c.substr(0, 1) + c.substr(2, 12) + c[1] + c.substr(14);
}

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

}  // namespace

void CheckChaoAlphabets(const TChaoAlphabets& alphabets) {
    CheckAlphabet(alphabets.plain, "CryptPlainAlphabet");
    CheckAlphabet(alphabets.cipher, "CryptCipherAlphabet");
}

TChaoAlphabets ReadChaoAlphabets() {
    TChaoAlphabets alphabets{AlphabetSetting("CryptPlainAlphabet", kDefaultPlainAlphabet),
                             AlphabetSetting("CryptCipherAlphabet", kDefaultCipherAlphabet)};
    CheckChaoAlphabets(alphabets);
    return alphabets;
}

std::u16string ArmourText(std::string_view utf8) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string out;
    for (const char16_t unit : platform::Utf8ToUtf16(utf8)) {
        // The highest four bits come first: A (0x0041) gives "0041". A character stored as a
        // surrogate pair gives eight digits.
        for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
    }
    return out;
}

std::string UnarmourText(std::u16string_view armoured) {
    std::u16string units;
    // Counted from 1, a group starts while its position is less than the
    // length: a single character left at the end is not read.
    for (std::size_t start = 0; start + 1 < armoured.size(); start += 4) {
        const std::u16string_view group = armoured.substr(start, 4);
        unsigned value = 0;
        for (const char16_t c : group) {
            const int digit = HexDigit(c);
            if (digit < 0) {
                throw common::Exception("'" + platform::Utf16ToUtf8(group) +
                                        "' is not a valid hexadecimal value");
            }
            value = value * 16 + static_cast<unsigned>(digit);
        }
        units += static_cast<char16_t>(value);
    }
    return platform::Utf16ToUtf8(units);
}

std::u16string ChaoEncipher(std::u16string_view text, TChaoAlphabets a) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t at = a.plain.find(text[i]);
        if (at == std::u16string::npos) {
            out += text[i];
            continue;
        }
        out += a.cipher[at];
        // The alphabets are this call's own copy, so after the last character nothing would read
        // the permuted ones.
        if (i + 1 < text.size()) Permute(a, at);
    }
    return out;
}

std::u16string ChaoDecipher(std::u16string_view text, TChaoAlphabets a) {
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t y : text) {
        const std::size_t at = a.cipher.find(y);
        if (at == std::u16string::npos) {
            out += y;
            continue;
        }
        out += a.plain[at];
        // Here at is the index that enciphering used, so the same permutation follows.
        Permute(a, at);
    }
    return out;
}

void WriteRegistryCrypt(std::string_view key, std::string_view name, std::string_view value) {
    const TChaoAlphabets alphabets = ReadChaoAlphabets();
    platform::Registry::WriteString(
        key, name, platform::Utf16ToUtf8(ChaoEncipher(ArmourText(value), alphabets)));
}

std::string ReadRegistryCrypt(std::string_view key, std::string_view name) {
    // Read before the value is looked up, so wrong alphabet settings throw even when nothing is
    // stored.
    const TChaoAlphabets alphabets = ReadChaoAlphabets();
    const auto kind = platform::Registry::KindOf(platform::Hive::CurrentUser, key, name);
    if (!kind) return {};
    if (*kind != platform::ValueKind::String) {
        throw common::Exception("The registry value \"" + std::string(name) + "\" is not a text");
    }
    const std::string stored =
        platform::Registry::ReadString(platform::Hive::CurrentUser, key, name).value_or("");
    return UnarmourText(ChaoDecipher(platform::Utf8ToUtf16(stored), alphabets));
}

}  // namespace fwutil
