// The rigging kernel's interface: the records that cross the boundary
// between the program and libbravik.so, the callbacks the program registers
// and the exported functions.
//
// Every record is packed and has a fixed byte layout (checked below).
// Lengths, distances and coordinates are whole millimetres, angles whole
// hundredths of a degree (36000 is a full turn); a flag is one byte,
// non-zero meaning on; kind letters are single 8-bit characters.  Records the
// program hands to an export are copied before the export returns; records
// the kernel hands to a callback are valid only during that call.
//
// In the end offsets of putScaffolds and TStripeMeasureRec, 2147483647 and
// -2147483648 mark an end without offset that snaps to its maximum or to its
// minimum snap point.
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
    int32_t Wall_No;  // -1 and -2 are commands, see putWall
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

// How two stripes meet (argument of putRelations).
struct TRelationRec {
    int32_t Prim_Stripe_No;
    int32_t Sec_Stripe_No;
    char Prim_Connect_Kind;  // 'I': internal connection
    char Sec_Connect_Kind;
    char Rel_Kind;
    uint8_t Pad;  // ignored
    TRecPoint Inner_Int;
    TRecPoint Outer_Int;
    int32_t CornerAngle;  // 0: not given, the kernel computes it
    int32_t Angle_Mode;   // of the first stripe
};

// The settings and plan points of one stripe (filled by the program in the
// GetStripe callback).  Each point pair lists the right end first.  The
// twelve level/field-kind slots at the end hold the height and widths of the
// level kinds A, Z, G with field kind H (main field), A (outer console) and
// I (inner console).
struct TStripeRec {
    int32_t Stripe_No;
    int32_t Wall_No;
    int32_t Layer_No;
    int32_t Manufact_No;
    int32_t System_No;
    int32_t Wrench_Size;
    TRecPoint RightSnapMax;
    TRecPoint LeftSnapMax;
    TRecPoint RightSnapInt;
    TRecPoint LeftSnapInt;
    TRecPoint RightSnapMin;
    TRecPoint LeftSnapMin;
    TRecPoint RightCut1;
    TRecPoint LeftCut1;
    TRecPoint RightCut2;
    TRecPoint LeftCut2;
    int32_t RightOverstand;
    int32_t LeftOverstand;
    int32_t Y_Abs;
    int32_t Wall_Distance;
    int32_t Circle_Distance;
    int32_t Eaves_Distance;
    int32_t Roof_Distance;
    int32_t Ladder_Access_Distance;
    int32_t Ladder_Access_Offset;
    int32_t Angle_Mode;
    int32_t Circle_Mode;
    int32_t Height_AH;
    int32_t Width_AH;
    int32_t Width_AA;
    int32_t Width_AI;
    int32_t Height_ZH;
    int32_t Width_ZH;  // the scaffold's working width
    int32_t Width_ZA;
    int32_t Width_ZI;
    int32_t Height_GH;
    int32_t Width_GH;
    int32_t Width_GA;
    int32_t Width_GI;
    char W_Kind_GH;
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

// One placed bay, or a stripe, start, column or level record (callback
// PutField).  Measures in metres and degrees.
struct TFieldRec {
    int32_t StripeNo;
    int32_t DepthNo;
    int32_t ColumnNo;
    int32_t LevelNo;
    float X_Pos;
    float Z_Pos;
    float Y_Turn;
    float Y_Pos;
    float Width;
    float Length;
    float Height;
    char W_Kind;
    char L_Kind;
    char H_Kind;
    char Level_Kind;
};
typedef TFieldRec* PFieldRec;

// One placed component (callback PutComp).
struct TCompRec {
    int32_t StripeNo;
    int32_t DepthNo;
    int32_t ColumnNo;
    int32_t LevelNo;
    int32_t ServiceNo;
    int32_t FExtTyp;
    int32_t ExtNo;
    int32_t AI_Width;  // mm
    char ExtKind;
    char W_Kind;
    char FieldKind;
    char Neighbour_Kind;
    uint8_t LRMirror;
    uint8_t Pad[3];
};
typedef TCompRec* PCompRec;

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
static_assert(sizeof(TRelationRec) == 36);
static_assert(offsetof(TRelationRec, Rel_Kind) == 10);
static_assert(offsetof(TRelationRec, Inner_Int) == 12);
static_assert(offsetof(TRelationRec, Outer_Int) == 20);
static_assert(offsetof(TRelationRec, CornerAngle) == 28);
static_assert(offsetof(TRelationRec, Angle_Mode) == 32);
static_assert(sizeof(TStripeRec) == 197);
static_assert(offsetof(TStripeRec, RightSnapMax) == 6 * 4);
static_assert(offsetof(TStripeRec, LeftCut2) == 24 * 4);
static_assert(offsetof(TStripeRec, RightOverstand) == 26 * 4);
static_assert(offsetof(TStripeRec, Ladder_Access_Distance) == 33 * 4);
static_assert(offsetof(TStripeRec, Circle_Mode) == 36 * 4);
static_assert(offsetof(TStripeRec, Height_AH) == 37 * 4);
static_assert(offsetof(TStripeRec, Width_ZH) == 42 * 4);
static_assert(offsetof(TStripeRec, Width_GI) == 48 * 4);
static_assert(offsetof(TStripeRec, W_Kind_GH) == 196);
static_assert(sizeof(TStripeMeasureRec) == 40);
static_assert(offsetof(TStripeMeasureRec, Left_Offset) == 36);
static_assert(sizeof(TFieldRec) == 48);
static_assert(offsetof(TFieldRec, X_Pos) == 16);
static_assert(offsetof(TFieldRec, Height) == 40);
static_assert(offsetof(TFieldRec, Level_Kind) == 47);
static_assert(sizeof(TCompRec) == 40);
static_assert(offsetof(TCompRec, ExtKind) == 32);
static_assert(offsetof(TCompRec, LRMirror) == 36);

// Callbacks the program registers with setRuestungCallback.  All answer a
// byte, non-zero meaning True.
enum {
    BRAVIK_CALLBACK_PUT_FIELD = 1,     // TPutFieldProc
    BRAVIK_CALLBACK_PUT_COMP = 2,      // TPutCompProc
    BRAVIK_CALLBACK_GET_STRIPE = 3,    // TGetStripeProc
    BRAVIK_CALLBACK_ASK_FOR_DATA = 4,  // TAskForDataProc
    BRAVIK_CALLBACK_PRESETTINGS = 5,   // kept, never called
    BRAVIK_CALLBACK_MESSAGE = 6,       // TMessageProc
    BRAVIK_CALLBACK_PROJECT_NAME = 7,  // TProjectNameProc
    BRAVIK_CALLBACK_NO_OPERATION = 99  // kept, never called
};

// Every bay, stripe, start, column and level record the kernel places.
typedef uint8_t (*TPutFieldProc)(const TFieldRec* rec);
// Every component the kernel places.
typedef uint8_t (*TPutCompProc)(const TCompRec* rec);
// Fills the settings of stripe `no`.  The kernel zero-fills the record
// before every call.
typedef uint8_t (*TGetStripeProc)(int32_t no, TStripeRec* rec);
// A question for a list; the program answers by calling the put exports from
// inside the callback (Kind 'S', 'R', 'A', 'L', 'E', 'F').
typedef uint8_t (*TAskForDataProc)(int32_t stripe, char kind, char subKind, uint8_t flag);
// The kernel's message box: caption "Fehler bei Rüstung" and the text
// (UTF-8, zero-terminated, lines ended by "\r\n"), valid during the call.
// Non-zero when the program showed or logged it; zero, or no callback, and
// the kernel writes it to its trace and to standard error itself.
typedef uint8_t (*TMessageProc)(const char* caption, const char* text);
// The name of the project whose field file the kernel writes: the program
// copies the XML file name of the polling request it serves (zero-terminated
// UTF-8, at most size - 1 bytes) into name and answers non-zero.  Zero, or
// no callback: the first line of Designer/Polling_export.txt names it.
// Asked at the start of every Ruesten and EndRuesten.
typedef uint8_t (*TProjectNameProc)(char* name, int32_t size);

#define BRAVIK_EXPORT __attribute__((visibility("default")))

extern "C" {

BRAVIK_EXPORT void setRuestungCallback(int32_t Kind, void* Proc);
// -1 measuring pass; 0 all stripes; n > 0 re-rigs stripe n; below -1 all
// stripes with the catalogue table name kept whole.
BRAVIK_EXPORT void Ruesten(int32_t Mode);
BRAVIK_EXPORT void putWall(const TWallRec* Rec);
BRAVIK_EXPORT void putWallPoint(const TWallPointRec* Rec);
BRAVIK_EXPORT void putWallRect(const TWallRectRec* Rec);
// The answers to AskForData.  Each returns the index of the new entry, or -1
// when the answer was refused (see docs/rigging-kernel.md).
BRAVIK_EXPORT int32_t putScaffolds(int32_t Stripe_No, int32_t Layer_No, int32_t Right_Offset,
                                   int32_t Left_Offset);
BRAVIK_EXPORT int32_t putRelations(const TRelationRec* Rec);
BRAVIK_EXPORT int32_t putLengths(int32_t Wert, int32_t Ankerraster);
BRAVIK_EXPORT int32_t putExtensions(char Ext_Kind, int32_t Ext_Typ, int32_t Ext_No,
                                    int32_t Service_No);
BRAVIK_EXPORT int32_t putStaircases(int32_t Wall_Offset);
BRAVIK_EXPORT int32_t putFields(char Art, int32_t Length, int32_t Pos);
// The catalogue folder (or database file); answers 0.
BRAVIK_EXPORT int32_t setMain_Path_Scaf(const char* Path, int32_t Reserved);
BRAVIK_EXPORT void GetStripeWallMeasurements(TStripeMeasureRec* Rec);

// Kept for the program's menus; they do nothing.
BRAVIK_EXPORT int32_t ScaffoldSettingsDlg_Show(int32_t A, int32_t B);
BRAVIK_EXPORT void ScaffoldSettingsDlg_Refresh(void);
BRAVIK_EXPORT int32_t ExtensionSettingsDlg_Show(int32_t A, int32_t B, int32_t C, int32_t D,
                                                int32_t E);
BRAVIK_EXPORT void ExtensionSettingsDlg_Refresh(int32_t A, int32_t B);
BRAVIK_EXPORT int32_t Transfer_Measurements(int32_t A);
BRAVIK_EXPORT int32_t MeasuresSettingsDlg_Show(int32_t A, int32_t B, int32_t C);
BRAVIK_EXPORT void MeasuresSettingsDlg_Refresh(int32_t A, int32_t B);
BRAVIK_EXPORT int32_t PictureCoordinatesDlg_Show(int32_t A, int32_t B);
// The program passes its language code; the catalogue language stays "DE".
BRAVIK_EXPORT void setDB_Language(const char* Language);

// Bracket of several runs whose results the program collects itself.
BRAVIK_EXPORT void BeginRuesten(void);
BRAVIK_EXPORT void EndRuesten(void);

}  // extern "C"
