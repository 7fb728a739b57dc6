// The records the program and the kernel's presettings dialogs exchange:
// the stripe list, the scaffold record (system, distances, project texts),
// the kind-code table (widths, heights and extensions per level/field kind),
// the measurement transfer record and the picture record of the picture
// coordinates dialog.
//
// The kernel's dialog exports take 32-bit slots.  Records without addresses
// keep their byte layout here; the two that carry addresses (the stripe
// list and the scaffold record) have pointer-sized address slots, so they
// have their documented sizes only where addresses are 32 bits wide.
#pragma once

#include <cstddef>
#include <cstdint>

// The stripe list the dialogs offer: one field of kStripeListFieldWidth
// characters per stripe number.
struct StripeListBlock {
    int32_t CurrentStripe = 0;
    int32_t FieldWidth = -1;     // -1 until the list text is built
    int32_t TextLength = 0;      // characters of the list text
    const char* Text = nullptr;  // the list text; null until built
};

inline constexpr int kStripeListFieldWidth = 9;

// Sizes of the five project text buffers of the scaffold record.
inline constexpr int kProjectTextSizes[5] = {256, 256, 1024, 256, 256};

// What the scaffold dialog shows and changes.  The project texts and
// numbers are filled for the project presettings (stripe 0) only.
struct ScaffoldDialogRecord {
    struct ProjectText {
        char* Text;            // the document's text, in a buffer of its size
        const char* NewValue;  // set by the dialog; null = unchanged
    };
    ProjectText ProjectTexts[5];
    double ProjectNumber1;
    double ProjectNumber2;
    int32_t Stripe_No;
    int32_t Manufact_No;
    int32_t System_No;
    int32_t Wrench_Size;
    char Language1[4];  // blank-padded, not terminated
    char Language2[4];
    int32_t RightOverstand;  // 0 for the project presettings
    int32_t LeftOverstand;
    int32_t Wall_Distance;
    int32_t Circle_Distance;
    int32_t Eaves_Distance;
    int32_t Roof_Distance;
    int32_t Angle_Mode;
    int32_t Circle_Mode;
};
static_assert(sizeof(void*) != 4 || sizeof(ScaffoldDialogRecord) == 112);
static_assert(offsetof(ScaffoldDialogRecord, Circle_Mode) ==
              offsetof(ScaffoldDialogRecord, ProjectNumber1) + 68);

// The extension kind letters, one slot each, in slot order.
inline constexpr char kKindCodeExtensionLetters[] = "RBUVSEGgQHDdFOAaMNTIJ";
inline constexpr int kKindCodeSlots = 21;
// Level and field kind letters of the table: entry e is the combination
// c = e + 1 with level kind kKindCodeLevels[c / 3] and field kind
// kKindCodeFields[c % 3]; (G, I) has no entry.
inline constexpr char kKindCodeLevels[] = "GZA";
inline constexpr char kKindCodeFields[] = "IHA";
inline constexpr int kKindCodeEntries = 8;

struct KindCodeSlot {
    int32_t Ext_Typ;  // 0: no extension of this letter
    int32_t Ext_No;
    int32_t Service_No;
};

struct KindCodeEntry {
    int32_t Width;
    int32_t Height;
    char W_Kind;
    char H_Kind;
    uint8_t Present;  // set by the dialog: 1 = the entry's extensions are given
    uint8_t Pad;
    KindCodeSlot Slots[kKindCodeSlots];
};

struct KindCodeTable {
    KindCodeEntry Entries[kKindCodeEntries];
};
static_assert(sizeof(KindCodeEntry) == 264);
static_assert(sizeof(KindCodeTable) == 2112);

// One measurement on its way to ("P") or from ("G") the measures dialog.
struct MeasurementTransferRec {
    char Cmd;
    char Kind;  // length kind letter; 0 in the record that starts a transfer
    uint8_t Pad[2];
    int32_t Measurement;
    int32_t Anchor_Grid;
    int32_t Service_No;
    int32_t Priority;
};
static_assert(sizeof(MeasurementTransferRec) == 20);

// What the picture coordinates dialog hands back: the picture file and the
// wall outline on it (facade metres) with texture coordinates.
struct PictureVertex {
    float x, y, u, v;
};
struct PictureRecord {
    const char* Name;
    int32_t Count;
    const PictureVertex* Vertices;
};
