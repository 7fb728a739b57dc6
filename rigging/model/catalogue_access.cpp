/*
 * Wraps the catalogue library's record calls, which take keys and results by address, behind plain
 * functions. Exact reads fetch one record for a full key, while the measure list runs a partial
 * search and then steps through the library's current selection. The type adaption reads no
 * catalogue: it maps type numbers by fixed rules, split by kind and variant and then by
 * manufacturer and system.
 */
#include "rigging/model/catalogue_access.h"

#include <algorithm>

#include "platform/catalogue/catalogue.h"

namespace bravik {

namespace {

// One exact width record (kind 'B'); false when the catalogue has none.
bool ReadWidthRecord(int32_t manufactNo, int32_t systemNo, int32_t width, char letter,
                     int32_t& anchorGrid, int32_t& serviceNo) {
    int32_t manufact = manufactNo;
    int32_t system = systemNo;
    char kind = 'B';
    int32_t measurement = width;
    int32_t priority = 0;
    return DBMeasur_GetRec(CAT_MODE_MEASURE, &manufact, &system, &kind, &letter, &measurement,
                           &anchorGrid, &priority, &serviceNo) == CAT_OK;
}

bool IsOneOf(int32_t v, std::initializer_list<int32_t> values) {
    return std::find(values.begin(), values.end(), v) != values.end();
}

// Railing or deck type of variant 'A' for a kind other than 'B'.
int32_t AdaptedTypeA(int32_t manufactNo, int32_t systemNo, int32_t type) {
    // Odd systems are settled first, so the manufacturer tests below see even system numbers only.
    // The type tests win over those: manufacturer 4, system 4 gives 512 for type 262 but 507 for
    // type 300.
    if (systemNo % 2 != 0) {
        if (type == 211) return 511;
        if (type == 212) return 512;
        return 501;
    }
    if (type == 261 || type == 266) return 511;
    if (type == 262) return 512;
    if (manufactNo == 4 && systemNo == 4) return 507;
    if (manufactNo == 9 && systemNo == 2) return 501;
    if (manufactNo == 16) return IsOneOf(type, {352, 357, 361}) ? 526 : 506;
    return 506;
}

// Railing or deck type of variant 'S' for a kind other than 'B'.
int32_t AdaptedTypeS(int32_t manufactNo, int32_t systemNo, int32_t type) {
    // Works like variant 'A', but manufacturer 9 has its own numbers for odd systems and for
    // system 2. Type 267 is matched in that system 2 alone, where it gives 242.
    if (systemNo % 2 != 0) {
        if (manufactNo == 9) {
            if (type == 211) return 241;
            if (type == 212) return 242;
            return 231;
        }
        if (type == 211) return 411;
        if (type == 212) return 412;
        return 401;
    }
    if (manufactNo == 9 && systemNo == 2) {
        if (type == 261 || type == 266) return 241;
        if (type == 262 || type == 267) return 242;
        return 231;
    }
    if (type == 261 || type == 266) return 411;
    if (type == 262) return 412;
    if (manufactNo == 4 && systemNo == 4) return 407;
    if (manufactNo == 16) return IsOneOf(type, {352, 357, 361}) ? 426 : 406;
    return 406;
}

}  // namespace

bool ReadSystemRecord(InputModel& model, int32_t manufactNo, int32_t systemNo) {
    int32_t manufact = manufactNo;
    int32_t system = systemNo;
    char name[CAT_SYSTEM_NAME_SIZE] = {};
    std::array<int32_t, 7> values{};
    int32_t scratch = 0;
    std::array<char, 4> letters{};
    const int32_t rc =
        DBScaf_X_GetRec(CAT_MODE_EXACT, &manufact, &system, name, &values[0], &values[1],
                        &values[2], &values[3], &values[4], &values[5], &values[6], &scratch,
                        &scratch, &letters[0], &letters[1], &letters[2], &letters[3]);
    // Reading into locals first keeps a failed read from leaving a mix of old and new values in
    // the model.
    if (rc != CAT_OK) return false;
    model.SystemRecord.Manufact_No = manufactNo;
    model.SystemRecord.System_No = systemNo;
    model.SystemRecord.SysValue = values;
    model.SystemRecord.SysLetter = letters;
    return true;
}

void ReadMeasureList(int32_t manufactNo, int32_t systemNo, char kind, char letter,
                     LengthList& list) {
    list.clear();
    int32_t mode = CAT_MODE_PARTIAL;
    while (true) {
        // The call gets the addresses of these, so every pass starts again from the caller's key.
        int32_t manufact = manufactNo;
        int32_t system = systemNo;
        char recordKind = kind;
        char recordLetter = letter;
        int32_t measurement = 0;
        int32_t anchorGrid = 0;
        int32_t priority = 0;
        int32_t serviceNo = 0;
        const int32_t rc = DBMeasur_GetRec(mode, &manufact, &system, &recordKind, &recordLetter,
                                           &measurement, &anchorGrid, &priority, &serviceNo);
        // A failed search leaves no selection of this key to walk.
        if (rc != CAT_OK && mode == CAT_MODE_PARTIAL) break;
        if (rc == CAT_OK && measurement >= 0) {
            // The rating field carries the priority until the sort is done. Its low byte alone is
            // kept, so a priority of 256 counts as 0 and sorts to the front.
            list.emplace_back(measurement, anchorGrid, static_cast<uint8_t>(priority & 0xFF));
        }
        if (DBMeasur_FindNext() != CAT_OK) break;
        // FindNext has already moved on, so the next pass reads the current record instead of
        // searching anew.
        mode = CAT_MODE_CURRENT;
    }
    // Stable, so that records of equal priority keep the order in which the catalogue delivered
    // them.
    std::stable_sort(list.begin(), list.end(), [](const TMaszWertung& a, const TMaszWertung& b) {
        return a.Bewertung < b.Bewertung;
    });
    for (TMaszWertung& entry : list) entry.Bewertung = 0;
}

int32_t MeasureB1(int32_t manufactNo, int32_t systemNo, int32_t width, char letter) {
    int32_t anchorGrid = 0;
    int32_t serviceNo = 0;
    return ReadWidthRecord(manufactNo, systemNo, width, letter, anchorGrid, serviceNo) ? anchorGrid
                                                                                       : 1;
}

int32_t ServiceOfWidth(int32_t manufactNo, int32_t systemNo, int32_t width, char letter) {
    int32_t anchorGrid = 0;
    int32_t serviceNo = 0;
    return ReadWidthRecord(manufactNo, systemNo, width, letter, anchorGrid, serviceNo) ? serviceNo
                                                                                       : -1;
}

AdaptedType AdaptType(const TStripeRec& stripe, int32_t systemNo, int32_t type, int32_t count,
                      char kind, char variant) {
    const int32_t manufactNo = stripe.Manufact_No;
    // The count for a fallback to type 201: type 301 with a count of 4 becomes {201, 1}, with a
    // count of 2 it becomes {201, 2}.
    const int32_t c = (type == 206 || count >= 3) ? 1 : 2;
    if (kind == 'B') {
        if (variant == 'A') return type > 201 ? AdaptedType{201, c} : AdaptedType{type, count};
        if (type <= 211) return {type, count};
        // Has to come before the general fallback, which would turn type 450 into 201 here instead
        // of 416.
        if (manufactNo == 1 && systemNo == 1 && stripe.Ladder_Access_Distance == 1000 &&
            type > 400 && type < 500) {
            return {416, 1};
        }
        if (manufactNo == 6) return {206, 2};
        return {201, c};
    }
    // For the other kinds an adapted type has the count 1, whatever count was passed in.
    if (variant == 'A') return {AdaptedTypeA(manufactNo, systemNo, type), 1};
    if (variant == 'S') return {AdaptedTypeS(manufactNo, systemNo, type), 1};
    return {type, count};
}

}  // namespace bravik
