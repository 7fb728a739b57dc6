// Records that cross the boundary between the program and the rigging kernel.
// Plain packed structures with a fixed byte layout: the program fills them
// from its walls and stripes, the kernel copies them.  Lengths are whole
// millimetres, angles hundredths of a degree, flags one byte (non-zero = on).
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// A plan point in millimetres.
struct TRecPoint {
    int32_t X;
    int32_t Y;
};

// One wall (argument of putWall).
struct TWallRec {
    int32_t Wall_No;
    int32_t Layer_No;
    TRecPoint Wall_Begin;
    TRecPoint Wall_End;
    TRecPoint Wall_Centre;  // equals Wall_Begin for a straight wall
    int32_t Thickness;
    int32_t Dormer_Offset;
    uint8_t RightArc;
    uint8_t Surround_by_Scaff;
};

// One point of a wall's upper (Poly 1) or lower outline (argument of
// putWallPoint).
struct TWallPointRec {
    int32_t Poly;
    int32_t X;
    int32_t Y;
    int32_t Angle;
    int32_t Connect_to_Wall_No;
    int32_t Mod_X;
    int32_t Outstand;
    int32_t Left_Outstand;
    int32_t Right_Outstand;
    int32_t Gradient;
};

// A rectangle (opening) on a wall face (argument of putWallRect).
struct TWallRectRec {
    int32_t Left;
    int32_t Top;
    int32_t Right;
    int32_t Bottom;
    int32_t Depth;
    uint8_t RightRect;  // the opening is tolerant
    uint8_t Consider_for_Scaffold;
};

// A stripe's wall measurements (argument of GetStripeWallMeasurements).
struct TStripeMeasureRec {
    int32_t Stripe_No;
    int32_t Main_Service_No;
    int32_t WandLaenge;
    int32_t DurchWandHoehe;
    int32_t DurchWandNiveau;
    int32_t MaxWandDistanz;
    int32_t MaxWandHoehe;
    int32_t MinWandNiveau;
    int32_t Right_Offset;
    int32_t Left_Offset;
};

#pragma pack(pop)

static_assert(sizeof(TRecPoint) == 8);
static_assert(sizeof(TWallRec) == 42);
static_assert(offsetof(TWallRec, Wall_Centre) == 24);
static_assert(offsetof(TWallRec, Thickness) == 32);
static_assert(offsetof(TWallRec, RightArc) == 40);
static_assert(offsetof(TWallRec, Surround_by_Scaff) == 41);
static_assert(sizeof(TWallPointRec) == 40);
static_assert(offsetof(TWallPointRec, Gradient) == 36);
static_assert(sizeof(TWallRectRec) == 22);
static_assert(offsetof(TWallRectRec, RightRect) == 20);
static_assert(offsetof(TWallRectRec, Consider_for_Scaffold) == 21);
static_assert(sizeof(TStripeMeasureRec) == 40);
static_assert(offsetof(TStripeMeasureRec, Left_Offset) == 36);
