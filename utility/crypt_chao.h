// Texts kept in the current user's registry in a form that cannot be read
// at a glance: the text is written as hexadecimal digits (four per UTF-16
// code unit, upper case) and those are enciphered character by character
// with the Chaocipher method, two alphabets of 35 characters that are
// permuted after every character.  The alphabets start afresh at every
// call, so the same text always gives the same stored value.
//
// This hides a value from a casual look; it is no protection against anyone
// who has the alphabets.  The alphabets are settings (text values under
// Software\Fernwald\corvane\Settings):
//
//   CryptPlainAlphabet   default kDefaultPlainAlphabet
//   CryptCipherAlphabet  default kDefaultCipherAlphabet
//
// A value written with one pair of alphabets reads back only with the same
// pair.
#pragma once

#include <string>
#include <string_view>

namespace fwutil {

inline constexpr std::string_view kDefaultPlainAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXY";
inline constexpr std::string_view kDefaultCipherAlphabet = "QZ7MWK3EXRA9TJ1HVG5NDUC2FP8SBL4OYI6";

struct TChaoAlphabets {
    std::u16string plain;
    std::u16string cipher;
};

// The alphabets of the settings (or the defaults).  Throws common::Exception
// when a setting is not 35 distinct characters.
TChaoAlphabets ReadChaoAlphabets();
// Throws common::Exception unless both hold 35 distinct characters.
void CheckChaoAlphabets(const TChaoAlphabets& alphabets);

// Every UTF-16 code unit of the UTF-8 text as four upper-case hex digits.
std::u16string ArmourText(std::string_view utf8);
// Groups of four characters from the start, while the start lies before the
// end (a shorter last group is read as it is), each read as a hexadecimal
// code unit.  Throws common::Exception for a group that is not hexadecimal.
std::string UnarmourText(std::u16string_view armoured);

// Characters missing from the alphabet they are looked up in pass unchanged.
std::u16string ChaoEncipher(std::u16string_view text, TChaoAlphabets alphabets);
std::u16string ChaoDecipher(std::u16string_view text, TChaoAlphabets alphabets);

// The registry's current-user hive: writes the enciphered armour of value as
// the text value name of key (the key is made when missing); reads it back
// (a missing key or value gives an empty text).
void WriteRegistryCrypt(std::string_view key, std::string_view name, std::string_view value);
std::string ReadRegistryCrypt(std::string_view key, std::string_view name);

}  // namespace fwutil
