// The kernel's reads of the catalogue library: the scaffold-system record,
// the measure lists of a system, and the service number and anchor grid of a
// field width.  The tables must have been opened by the run (Ruesten opens
// and closes them).
#pragma once

#include <cstdint>

#include "rigging/bravik.h"
#include "rigging/model/input_model.h"

namespace bravik {

// Reads the system (manufacturer, system) into model.SystemRecord; on any
// catalogue answer but success the record is left as it was.  True when read.
bool ReadSystemRecord(InputModel& model, int32_t manufactNo, int32_t systemNo);

// Empties list, then appends every record of the partial key (manufacturer,
// system, kind, letter) whose measurement is 0 or more (Wert := measurement,
// Ankerraster := anchor grid), ordered by the catalogue's priority; every
// rating is 0 afterwards.
void ReadMeasureList(int32_t manufactNo, int32_t systemNo, char kind, char letter,
                     LengthList& list);

// The anchor grid of the width record (kind 'B', letter, width); 1 when the
// catalogue has none.
int32_t MeasureB1(int32_t manufactNo, int32_t systemNo, int32_t width, char letter);

// The service number of the width record (kind 'B', letter, width); -1 when
// the catalogue has none.
int32_t ServiceOfWidth(int32_t manufactNo, int32_t systemNo, int32_t width, char letter);

// Adapts a catalogue type number and its count of railings and decks to the
// manufacturer and system of the stripe record.
struct AdaptedType {
    int32_t Type = 0;
    int32_t Count = 0;
    friend bool operator==(const AdaptedType&, const AdaptedType&) = default;
};
AdaptedType AdaptType(const TStripeRec& stripe, int32_t systemNo, int32_t type, int32_t count,
                      char kind, char variant);

}  // namespace bravik
