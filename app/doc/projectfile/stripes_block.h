// The "Stripes" block of the project text file: the rigging presettings of
// every stripe (settings 0 are the project's own), each with the stripe's
// saved ends, its staircases, bay lengths per length kind, widths and
// heights per level/field kind with their extensions, and its optimise
// articles.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/doc/document_lists.h"
#include "app/doc/tokenizer.h"

// The ends of an existing stripe, written with its settings.
struct StripeEnds {
    std::int32_t LeftOverstand = 0;
    std::int32_t RightOverstand = 0;
    bool LeftLocked = false;
    bool RightLocked = false;
};
using StripeEndsLookup = std::function<std::optional<StripeEnds>(int stripeNo)>;

extern const char* const kStripesHeader;

// One element "{ // Stripe (n) ... }" without separators.
void WriteStripeElement(std::string& out, const TStripeSettings& settings,
                        const std::optional<StripeEnds>& ends);
// The whole block.  In the presettings variant only slot 0 is written (the
// count is 1 when the array has any slot).
void WriteStripes(std::string& out, const c_StripeSettingsArray& settings,
                  const StripeEndsLookup& endsOf, bool presettings);

// Reads one element; the tokenizer stands after its '{'.  Null when an
// error was counted inside it (the element is dropped).  Count mismatches of
// its lists are shown as messages and do not count as errors.
std::unique_ptr<TStripeSettings> ReadStripeElement(c_Lexic& lex);

// Reads the block; the tokenizer stands on "Stripes".  In project mode
// `target` is emptied first and every complete element is added to it
// (elements of a number outside 0..10000 or a taken slot are dropped).  In
// presettings mode `target` is left alone and the first complete element is
// returned at once, the rest of the block unread.
std::unique_ptr<TStripeSettings> ReadStripes(c_Lexic& lex, c_StripeSettingsArray* target,
                                             bool presettings);
