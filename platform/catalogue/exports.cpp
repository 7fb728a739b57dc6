// The C entry points.  Each one takes the library lock, turns every
// exception into CAT_FAILURE and maps between the caller's argument list and
// the named fields of the records.
#include <cstring>
#include <mutex>
#include <string>

#include "platform/catalogue/catalogue.h"
#include "platform/catalogue/records.h"
#include "platform/catalogue/store.h"

namespace platform::catalogue {
namespace {

// Holds one store plus a separate cursor for each reader, all behind one mutex. A cursor belongs
// to the whole process rather than to a thread or caller, so two threads that use the same reader
// share its place in the results. The lock covers a single call. A sequence such as a search, then
// FindNext, then a read with CAT_MODE_CURRENT is not atomic.
struct State {
    // std::mutex is not recursive, so code that runs inside Guarded must call the Read functions
    // or the store directly and never one of the C entry points, which would try to lock it again.
    std::mutex mutex;
    Store store;
    Cursor<CatSystemRec> scaf{TableKind::System};
    // This cursor and the next have the same table kind but keep separate places, so a search
    // through DBMeasurApp does not move the row that DBMeasur is standing on.
    Cursor<CatMeasureRec> measur{TableKind::Measure};      // kernel and views
    Cursor<CatMeasureRec> measur_app{TableKind::Measure};  // the program
    Cursor<CatServiceRec> serv{TableKind::Service};
    Cursor<CatExtKindRec> ext_kind{TableKind::ExtensionKind};
    Cursor<CatExtensionRec> ext{TableKind::Extension};
    Cursor<CatConstrucRec> construc{TableKind::Construction};
    Cursor<CatArtRelRec> art_rel{TableKind::ArticleRelation};
    Cursor<CatArticleRec> art{TableKind::Article};
};

State& Global() {
    // Built on the first call rather than at program start. That first call comes from inside
    // Guarded's try block, so a constructor that throws becomes CAT_FAILURE, and by the language
    // rules the next call tries the construction again.
    static State state;
    return state;
}

// Runs `body` with the shared state while the lock is held and passes its result code through. It
// is noexcept because the callers are C functions, through which no exception may travel. The body
// has to return a value that converts to int32_t, and the lock is released on the normal path and
// on a throw alike.
template <class F>
int32_t Guarded(F&& body) noexcept {
    try {
        State& state = Global();
        const std::lock_guard lock(state.mutex);
        return body(state);
    } catch (...) {
        // A failed construction of the state, a failed lock, lack of memory and the runtime_error
        // thrown by Select in records.cpp all end in this one code, so the caller cannot tell the
        // causes apart.
        return CAT_FAILURE;
    }
}

// Makes an output optional: a null target is skipped. T is deduced from both arguments and must
// come out the same, so a mismatch between a record field and the caller's pointer fails to
// compile instead of converting silently.
template <class T>
void Put(T* target, T value) {
    if (target != nullptr) *target = value;
}

// Needed beside Put because the value arrives as a double while the caller's variable is a float,
// which Put's deduction would refuse. The cast rounds to float precision.
void PutFloat(float* target, double value) {
    if (target != nullptr) *target = static_cast<float>(value);
}

// Copies a caller's id into a record key; false when it does not fit (and so
// cannot name a stored article).
bool TakeId(char (&out)[CAT_TEXT_SIZE], const char* id) {
    // strnlen looks at no more than CAT_TEXT_SIZE bytes, so an id without a terminator is not
    // scanned further than that. It does not accept null, which is why both callers check the
    // pointer first.
    const std::size_t length = strnlen(id, CAT_TEXT_SIZE);
    // The longest id that fits has CAT_TEXT_SIZE - 1 characters, since the last byte is kept for
    // the terminator. On refusal `out` is left as it was, and the caller has to decide what the
    // key then holds.
    if (length >= CAT_TEXT_SIZE) return false;
    std::memcpy(out, id, length);
    out[length] = '\0';
    return true;
}

// Tells whether a terminator lies within the array. A record handed in through a GetRecord call
// may lack one, and the Find functions turn the id into a string_view by looking for that
// terminator, so this test has to come first.
bool IdFits(const char (&id)[CAT_TEXT_SIZE]) {
    return strnlen(id, CAT_TEXT_SIZE) < CAT_TEXT_SIZE;
}

// --- reads by record, shared by both forms of each GetRec ------------------

int ReadSystem(State& s, int32_t mode, CatSystemRec& rec) {
    // The current row is read without looking at the key fields in `rec`, so a caller may pass an
    // empty record in this mode. The other Read functions start the same way.
    if (mode == CAT_MODE_CURRENT) return s.store.Current(s.scaf, rec);
    // Checked before the search, so an unknown mode is reported without running a query.
    if (mode != CAT_MODE_EXACT) return CAT_BAD_MODE;
    // Search receives `rec` as the place for its result, while the callback still needs the
    // caller's key. The copy keeps the two apart, and the callback does not depend on when `rec`
    // is written.
    const CatSystemRec key = rec;
    return s.store.Search(s.scaf, rec, [&](Database& db, const std::string& table) {
        return FindSystem(db, table, key);
    });
}

// Takes the cursor as a parameter because two readers share this code. Both search modes compare
// manufacturer, system, kind and letter. CAT_MODE_MEASURE also requires the measurement to be
// equal, while CAT_MODE_PARTIAL ignores that field and so can find a whole series.
int ReadMeasure(State& s, Cursor<CatMeasureRec>& cursor, int32_t mode, CatMeasureRec& rec) {
    if (mode == CAT_MODE_CURRENT) return s.store.Current(cursor, rec);
    if (mode != CAT_MODE_PARTIAL && mode != CAT_MODE_MEASURE) return CAT_BAD_MODE;
    const CatMeasureRec key = rec;
    return s.store.Search(cursor, rec, [&](Database& db, const std::string& table) {
        // The last argument adds the measurement to the condition. `mode` can only be one of the
        // two search modes here, so false means CAT_MODE_PARTIAL.
        return FindMeasures(db, table, key, mode == CAT_MODE_MEASURE);
    });
}

int ReadService(State& s, int32_t mode, CatServiceRec& rec) {
    if (mode == CAT_MODE_CURRENT) return s.store.Current(s.serv, rec);
    if (mode != CAT_MODE_EXACT) return CAT_BAD_MODE;
    // The service number is the whole key. Name and Unit in the incoming record play no part in
    // the search.
    const CatServiceRec key = rec;
    return s.store.Search(s.serv, rec, [&](Database& db, const std::string& table) {
        return FindService(db, table, key);
    });
}

int ReadExtKind(State& s, int32_t mode, CatExtKindRec& rec) {
    if (mode == CAT_MODE_CURRENT) return s.store.Current(s.ext_kind, rec);
    if (mode != CAT_MODE_EXACT) return CAT_BAD_MODE;
    // The search compares the Kind letter alone, and the other fields of the incoming record are
    // ignored.
    const CatExtKindRec key = rec;
    return s.store.Search(s.ext_kind, rec, [&](Database& db, const std::string& table) {
        return FindExtKind(db, table, key);
    });
}

// One key can match several rows here, because stored rows may hold '*' in four of the letter
// columns. FindExtensions returns them all, ordered by Ext_Typ and then Ext_No.
int ReadExtension(State& s, int32_t mode, CatExtensionRec& rec) {
    if (mode == CAT_MODE_CURRENT) return s.store.Current(s.ext, rec);
    if (mode != CAT_MODE_EXACT) return CAT_BAD_MODE;
    const CatExtensionRec key = rec;
    return s.store.Search(s.ext, rec, [&](Database& db, const std::string& table) {
        return FindExtensions(db, table, key);
    });
}

int ReadConstruction(State& s, int32_t mode, CatConstrucRec& rec) {
    // CAT_MODE_CONSTRUCTION is the one search mode of this reader. The result is the set of parts
    // stored under the most specific matching key, in Rec_No order.
    if (mode == CAT_MODE_CURRENT) return s.store.Current(s.construc, rec);
    if (mode != CAT_MODE_CONSTRUCTION) return CAT_BAD_MODE;
    const CatConstrucRec key = rec;
    return s.store.Search(s.construc, rec, [&](Database& db, const std::string& table) {
        return FindConstruction(db, table, key);
    });
}

int ReadRelation(State& s, int32_t mode, CatArtRelRec& rec) {
    if (mode == CAT_MODE_CURRENT) return s.store.Current(s.art_rel, rec);
    if (mode != CAT_MODE_RELATIONS) return CAT_BAD_MODE;
    const CatArtRelRec key = rec;
    return s.store.Search(s.art_rel, rec, [&](Database& db, const std::string& table) {
        // An id without a terminator gives an empty list instead of reaching FindRelations. The
        // test sits inside the callback so that such an id still passes through Search and gets
        // the same treatment as an id with no stored rows.
        return IdFits(key.Article_ID) ? FindRelations(db, table, key) : std::vector<CatArtRelRec>{};
    });
}

int ReadArticle(State& s, int32_t mode, CatArticleRec& rec) {
    if (mode == CAT_MODE_CURRENT) return s.store.Current(s.art, rec);
    if (mode != CAT_MODE_EXACT) return CAT_BAD_MODE;
    const CatArticleRec key = rec;
    return s.store.Search(s.art, rec, [&](Database& db, const std::string& table) {
        // Same guard as for relations: FindArticle builds a string_view from the id and relies on
        // its terminator.
        return IdFits(key.Article_ID) ? FindArticle(db, table, key) : std::vector<CatArticleRec>{};
    });
}

}  // namespace
}  // namespace platform::catalogue

using platform::catalogue::Guarded;
using platform::catalogue::Put;
using platform::catalogue::PutFloat;
using platform::catalogue::State;

// Init, Done and FindNext of a reader, spelled out once.
#define CATALOGUE_TABLE_CALLS(Prefix, member)                                         \
    extern "C" int32_t Prefix##_Init(const char* path, const char* name) {            \
        return Guarded([&](State& s) { return s.store.Init(s.member, path, name); }); \
    }                                                                                 \
    extern "C" int32_t Prefix##_Done(void) {                                          \
        return Guarded([&](State& s) { return s.store.Done(s.member); });             \
    }                                                                                 \
    extern "C" int32_t Prefix##_FindNext(void) {                                      \
        return Guarded([&](State& s) { return s.store.FindNext(s.member); });         \
    }

// Each line creates three exported functions by joining the prefix to the suffix, here
// DBScaf_X_Init, DBScaf_X_Done and DBScaf_X_FindNext, all acting on the State member named second.
// The prefixes are part of the exported names, so changing one breaks the programs that link to
// it.
CATALOGUE_TABLE_CALLS(DBScaf_X, scaf)
CATALOGUE_TABLE_CALLS(DBMeasur, measur)
CATALOGUE_TABLE_CALLS(DBMeasurApp, measur_app)
CATALOGUE_TABLE_CALLS(DBServ, serv)
CATALOGUE_TABLE_CALLS(DBE_Knd, ext_kind)
CATALOGUE_TABLE_CALLS(DBExt, ext)
CATALOGUE_TABLE_CALLS(DBConstruc, construc)
CATALOGUE_TABLE_CALLS(DBArt_Rel, art_rel)
CATALOGUE_TABLE_CALLS(DBArt_X, art)

#undef CATALOGUE_TABLE_CALLS

// --- scaffold systems -------------------------------------------------------

extern "C" int32_t DBScaf_X_GetRec(int32_t mode, int32_t* Manufact_No, int32_t* System_No,
                                   char* Name, int32_t* SysValue1, int32_t* SysValue2,
                                   int32_t* SysValue3, int32_t* SysValue4, int32_t* SysValue5,
                                   int32_t* SysValue6, int32_t* SysValue7, int32_t* Reserve1,
                                   int32_t* Reserve2, char* SysLetter1, char* SysLetter2,
                                   char* SysLetter3, char* SysLetter4) {
    // The record starts zeroed and is filled from the arguments only for a search. With
    // CAT_MODE_CURRENT the key pointers may therefore be null, and an unknown mode falls through
    // to ReadSystem, which answers CAT_BAD_MODE.
    return Guarded([&](State& s) {
        CatSystemRec rec{};
        if (mode == CAT_MODE_EXACT) {
            // The explicit int{...} gives each return the same type as `result`. The lambda's
            // return type is deduced, so mixed types would not compile.
            if (Manufact_No == nullptr || System_No == nullptr) return int{CAT_BAD_ARGUMENT};
            rec.Manufact_No = *Manufact_No;
            rec.System_No = *System_No;
        }
        const int result = platform::catalogue::ReadSystem(s, mode, rec);
        // Leaving here keeps the caller's variables untouched unless a row was found.
        if (result != CAT_OK) return result;
        Put(Manufact_No, rec.Manufact_No);
        Put(System_No, rec.System_No);
        // CopyText also skips a null target. The caller's buffer must have room for
        // CAT_SYSTEM_NAME_SIZE bytes, terminator included, because that is the limit the copy
        // works to.
        platform::catalogue::CopyText(Name, CAT_SYSTEM_NAME_SIZE, rec.Name);
        Put(SysValue1, rec.SysValue1);
        Put(SysValue2, rec.SysValue2);
        Put(SysValue3, rec.SysValue3);
        Put(SysValue4, rec.SysValue4);
        Put(SysValue5, rec.SysValue5);
        Put(SysValue6, rec.SysValue6);
        Put(SysValue7, rec.SysValue7);
        Put(Reserve1, rec.Reserve1);
        Put(Reserve2, rec.Reserve2);
        Put(SysLetter1, rec.SysLetter1);
        Put(SysLetter2, rec.SysLetter2);
        Put(SysLetter3, rec.SysLetter3);
        Put(SysLetter4, rec.SysLetter4);
        return int{CAT_OK};
    });
}

extern "C" int32_t DBScaf_X_GetRecord(int32_t mode, CatSystemRec* rec) {
    // Tested outside Guarded, as it needs neither the state nor the lock. A null record is
    // therefore reported even when the mode is wrong too. After this the caller's record serves as
    // both key and result.
    if (rec == nullptr) return CAT_BAD_ARGUMENT;
    return Guarded([&](State& s) { return platform::catalogue::ReadSystem(s, mode, *rec); });
}

// --- measures -----------------------------------------------------------------

namespace {

// Both measure readers: the caller's two last outputs are the record's
// priority and service number in the caller's own order.
int32_t MeasureGetRec(platform::catalogue::Cursor<CatMeasureRec> State::*cursor, int32_t mode,
                      int32_t* Manufact_No, int32_t* System_No, char* Kind, char* Letter,
                      int32_t* Measurement, int32_t* Anchor_Grid, int32_t* Priority,
                      int32_t* Service_No) {
    // The pointer to member selects the cursor only once Guarded has supplied the state, so the
    // exported functions can name a reader without touching State before the lock is held.
    return Guarded([&](State& s) {
        CatMeasureRec rec{};
        if (mode == CAT_MODE_PARTIAL || mode == CAT_MODE_MEASURE) {
            // Measurement is demanded only for the mode that searches by it. With CAT_MODE_PARTIAL
            // it is purely an output and may be null.
            if (Manufact_No == nullptr || System_No == nullptr || Kind == nullptr ||
                Letter == nullptr || (mode == CAT_MODE_MEASURE && Measurement == nullptr)) {
                return int{CAT_BAD_ARGUMENT};
            }
            rec.Manufact_No = *Manufact_No;
            rec.System_No = *System_No;
            rec.Kind = *Kind;
            rec.Letter = *Letter;
            if (mode == CAT_MODE_MEASURE) rec.Measurement = *Measurement;
        }
        const int result = platform::catalogue::ReadMeasure(s, s.*cursor, mode, rec);
        if (result != CAT_OK) return result;
        // Key and result share the same variables. After a CAT_MODE_PARTIAL search Measurement
        // holds the value of the row found, so it can be passed straight back in a
        // CAT_MODE_MEASURE search.
        Put(Manufact_No, rec.Manufact_No);
        Put(System_No, rec.System_No);
        Put(Kind, rec.Kind);
        Put(Letter, rec.Letter);
        Put(Measurement, rec.Measurement);
        Put(Anchor_Grid, rec.Anchor_Grid);
        Put(Priority, rec.Priority);
        Put(Service_No, rec.Service_No);
        return int{CAT_OK};
    });
}

}  // namespace

extern "C" int32_t DBMeasur_GetRec(int32_t mode, int32_t* Manufact_No, int32_t* System_No,
                                   char* Kind, char* Letter, int32_t* Measurement,
                                   int32_t* Anchor_Grid, int32_t* Priority, int32_t* Service_No) {
    return MeasureGetRec(&State::measur, mode, Manufact_No, System_No, Kind, Letter, Measurement,
                         Anchor_Grid, Priority, Service_No);
}

extern "C" int32_t DBMeasur_GetRecord(int32_t mode, CatMeasureRec* rec) {
    if (rec == nullptr) return CAT_BAD_ARGUMENT;
    return Guarded(
        [&](State& s) { return platform::catalogue::ReadMeasure(s, s.measur, mode, *rec); });
}

extern "C" int32_t DBMeasurApp_GetRec(int32_t mode, int32_t* Manufact_No, int32_t* System_No,
                                      char* Kind, char* Letter, int32_t* Measurement,
                                      int32_t* Anchor_Grid, int32_t* Service_No,
                                      int32_t* Priority) {
    // This function's parameter list has Service_No before Priority, the reverse of
    // DBMeasur_GetRec. Both are int32_t pointers, so the compiler would not notice a swap. The
    // arguments must be passed on by name in the order MeasureGetRec expects.
    return MeasureGetRec(&State::measur_app, mode, Manufact_No, System_No, Kind, Letter,
                         Measurement, Anchor_Grid, Priority, Service_No);
}

extern "C" int32_t DBMeasurApp_GetRecord(int32_t mode, CatMeasureRec* rec) {
    if (rec == nullptr) return CAT_BAD_ARGUMENT;
    return Guarded(
        [&](State& s) { return platform::catalogue::ReadMeasure(s, s.measur_app, mode, *rec); });
}

// --- services -------------------------------------------------------------------

extern "C" int32_t DBServ_GetRec(int32_t mode, int32_t* Service_No, char* Name, char* Unit,
                                 char* /*Spare*/) {
    // The last parameter is unnamed and exists only to keep the argument list. Its buffer is
    // neither read nor written.
    return Guarded([&](State& s) {
        CatServiceRec rec{};
        if (mode == CAT_MODE_EXACT) {
            if (Service_No == nullptr) return int{CAT_BAD_ARGUMENT};
            rec.Service_No = *Service_No;
        }
        const int result = platform::catalogue::ReadService(s, mode, rec);
        if (result != CAT_OK) return result;
        Put(Service_No, rec.Service_No);
        platform::catalogue::CopyText(Name, CAT_SERVICE_NAME_SIZE, rec.Name);
        platform::catalogue::CopyText(Unit, CAT_SERVICE_UNIT_SIZE, rec.Unit);
        return int{CAT_OK};
    });
}

extern "C" int32_t DBServ_FindFirst(void) {
    // Of the readers here, this is the only one with a FindFirst call, which is why it is written
    // out instead of being part of the macro.
    return Guarded([&](State& s) { return s.store.FindFirst(s.serv); });
}

extern "C" int32_t DBServ_GetRecord(int32_t mode, CatServiceRec* rec) {
    if (rec == nullptr) return CAT_BAD_ARGUMENT;
    return Guarded([&](State& s) { return platform::catalogue::ReadService(s, mode, *rec); });
}

// --- extension kinds ------------------------------------------------------------

extern "C" int32_t DBE_Knd_GetRec(int32_t mode, char* Kind, char* Name, char* Empty_Flag,
                                  char* Mirror_Flag) {
    return Guarded([&](State& s) {
        CatExtKindRec rec{};
        if (mode == CAT_MODE_EXACT) {
            if (Kind == nullptr) return int{CAT_BAD_ARGUMENT};
            rec.Kind = *Kind;
        }
        const int result = platform::catalogue::ReadExtKind(s, mode, rec);
        if (result != CAT_OK) return result;
        // Kind is both key and output. After an exact search it gets back the letter it was called
        // with, and with CAT_MODE_CURRENT it reports the letter of the current row.
        Put(Kind, rec.Kind);
        platform::catalogue::CopyText(Name, CAT_KIND_NAME_SIZE, rec.Name);
        Put(Empty_Flag, rec.Empty_Flag);
        Put(Mirror_Flag, rec.Mirror_Flag);
        return int{CAT_OK};
    });
}

extern "C" int32_t DBE_Knd_GetRecord(int32_t mode, CatExtKindRec* rec) {
    if (rec == nullptr) return CAT_BAD_ARGUMENT;
    return Guarded([&](State& s) { return platform::catalogue::ReadExtKind(s, mode, *rec); });
}

// --- extensions -------------------------------------------------------------------

extern "C" int32_t DBExt_GetRec(int32_t mode, int32_t System_No, char L_Kind, char W_Kind,
                                char Level_Kind, char Field_Kind, int32_t* Manufact_No,
                                char* Ext_Kind, int32_t* Ext_Typ, int32_t* Ext_No,
                                int32_t* Service_No, char* Name, int32_t* Spare) {
    // The system number and the four letters come in by value, so they serve only as a search key
    // and are ignored with CAT_MODE_CURRENT. What the found row stores in those columns, possibly
    // '*', is available through DBExt_GetRecord alone.
    return Guarded([&](State& s) {
        CatExtensionRec rec{};
        if (mode == CAT_MODE_EXACT) {
            if (Manufact_No == nullptr || Ext_Kind == nullptr) return int{CAT_BAD_ARGUMENT};
            rec.Manufact_No = *Manufact_No;
            rec.System_No = System_No;
            rec.Ext_Kind = *Ext_Kind;
            rec.L_Kind = L_Kind;
            rec.W_Kind = W_Kind;
            rec.Level_Kind = Level_Kind;
            rec.Field_Kind = Field_Kind;
        }
        const int result = platform::catalogue::ReadExtension(s, mode, rec);
        if (result != CAT_OK) return result;
        Put(Manufact_No, rec.Manufact_No);
        Put(Ext_Kind, rec.Ext_Kind);
        Put(Ext_Typ, rec.Ext_Typ);
        Put(Ext_No, rec.Ext_No);
        Put(Service_No, rec.Service_No);
        platform::catalogue::CopyText(Name, CAT_EXT_NAME_SIZE, rec.Name);
        // Set to zero so that the caller never reads an uninitialised variable after success. The
        // type is spelled out because Put needs both arguments to agree.
        Put(Spare, int32_t{0});
        return int{CAT_OK};
    });
}

extern "C" int32_t DBExt_GetRecord(int32_t mode, CatExtensionRec* rec) {
    if (rec == nullptr) return CAT_BAD_ARGUMENT;
    return Guarded([&](State& s) { return platform::catalogue::ReadExtension(s, mode, *rec); });
}

// --- constructions ------------------------------------------------------------------

extern "C" int32_t DBConstruc_GetRec(int32_t mode, const int32_t* Manufact_No,
                                     const int32_t* System_No, const char* Ext_Kind,
                                     const int32_t* Ext_Typ, const char* L_Kind, const char* W_Kind,
                                     const char* H_Kind, const int32_t* Length,
                                     const int32_t* Width, const int32_t* Height,
                                     int32_t* Art_Manufact_No, char* Article_ID, int32_t* Rec_No,
                                     float* X_Rel, float* Y_Rel, float* Z_Rel, float* X_Turn_Rel,
                                     float* Y_Turn_Rel, float* Z_Turn_Rel, char* Neighbour_Kind) {
    return Guarded([&](State& s) {
        CatConstrucRec rec{};
        // All ten key pointers are const and separate from the outputs, so a search leaves the key
        // intact for the next call. Reading further rows with CAT_MODE_CURRENT needs none of them.
        if (mode == CAT_MODE_CONSTRUCTION) {
            if (Manufact_No == nullptr || System_No == nullptr || Ext_Kind == nullptr ||
                Ext_Typ == nullptr || L_Kind == nullptr || W_Kind == nullptr || H_Kind == nullptr ||
                Length == nullptr || Width == nullptr || Height == nullptr) {
                return int{CAT_BAD_ARGUMENT};
            }
            rec.Manufact_No = *Manufact_No;
            rec.System_No = *System_No;
            rec.Ext_Kind = *Ext_Kind;
            rec.Ext_Typ = *Ext_Typ;
            rec.L_Kind = *L_Kind;
            rec.W_Kind = *W_Kind;
            rec.H_Kind = *H_Kind;
            rec.Length = *Length;
            rec.Width = *Width;
            rec.Height = *Height;
        }
        const int result = platform::catalogue::ReadConstruction(s, mode, rec);
        if (result != CAT_OK) return result;
        // The stored key is not reported back. A row found through '*' or 0 therefore looks the
        // same to this caller as one stored for exactly the requested size, and
        // DBConstruc_GetRecord is the way to see the difference.
        Put(Art_Manufact_No, rec.Art_Manufact_No);
        platform::catalogue::CopyText(Article_ID, CAT_TEXT_SIZE, rec.Article_ID);
        Put(Rec_No, rec.Rec_No);
        PutFloat(X_Rel, rec.X_Rel);
        PutFloat(Y_Rel, rec.Y_Rel);
        PutFloat(Z_Rel, rec.Z_Rel);
        PutFloat(X_Turn_Rel, rec.X_Turn_Rel);
        PutFloat(Y_Turn_Rel, rec.Y_Turn_Rel);
        PutFloat(Z_Turn_Rel, rec.Z_Turn_Rel);
        Put(Neighbour_Kind, rec.Neighbour_Kind);
        return int{CAT_OK};
    });
}

extern "C" int32_t DBConstruc_GetRecord(int32_t mode, CatConstrucRec* rec) {
    if (rec == nullptr) return CAT_BAD_ARGUMENT;
    return Guarded([&](State& s) { return platform::catalogue::ReadConstruction(s, mode, *rec); });
}

// --- article relations ----------------------------------------------------------------

extern "C" int32_t DBArt_Rel_GetRec(int32_t mode, int32_t* Manufact_No, const char* Article_ID,
                                    const int32_t* Ext_No, char* Rel_Kind, int32_t* Rel_Value,
                                    const char* Ext_Kind, const int32_t* Ext_Typ,
                                    int32_t* Rel_Manufact_No, char* Rel_Article_ID) {
    return Guarded([&](State& s) {
        CatArtRelRec rec{};
        if (mode == CAT_MODE_RELATIONS) {
            if (Manufact_No == nullptr || Article_ID == nullptr || Ext_No == nullptr ||
                Ext_Kind == nullptr || Ext_Typ == nullptr) {
                return int{CAT_BAD_ARGUMENT};
            }
            rec.Manufact_No = *Manufact_No;
            // An id too long for any stored article leaves an empty key that the
            // search refuses below, like an unknown article.
            if (!platform::catalogue::TakeId(rec.Article_ID, Article_ID)) {
                // Fills the whole array and leaves no terminator, so IdFits fails in ReadRelation
                // and the query is never run. Cutting the id short instead could match a different
                // stored article with the same beginning.
                std::memset(rec.Article_ID, 'x', sizeof rec.Article_ID);
            }
            rec.Ext_No = *Ext_No;
            rec.Ext_Kind = *Ext_Kind;
            rec.Ext_Typ = *Ext_Typ;
        }
        const int result = platform::catalogue::ReadRelation(s, mode, rec);
        if (result != CAT_OK) return result;
        // The caller may pass one variable for both manufacturer outputs.
        Put(Manufact_No, rec.Rel_Manufact_No);
        // Both outputs get the same number, so with one shared variable the order does not matter.
        // Manufact_No was also the search key, so it now names the related article's manufacturer
        // and must be set again before the next CAT_MODE_RELATIONS search.
        Put(Rel_Manufact_No, rec.Rel_Manufact_No);
        Put(Rel_Kind, rec.Rel_Kind);
        Put(Rel_Value, rec.Rel_Value);
        platform::catalogue::CopyText(Rel_Article_ID, CAT_TEXT_SIZE, rec.Rel_Article_ID);
        return int{CAT_OK};
    });
}

extern "C" int32_t DBArt_Rel_GetRecord(int32_t mode, CatArtRelRec* rec) {
    if (rec == nullptr) return CAT_BAD_ARGUMENT;
    return Guarded([&](State& s) { return platform::catalogue::ReadRelation(s, mode, *rec); });
}

// --- articles -----------------------------------------------------------------------------

extern "C" int32_t DBArt_X_GetRec(int32_t mode, int32_t* Manufact_No, const char* Article_ID,
                                  char* Name, float* Weight, float* Time, float* Price) {
    return Guarded([&](State& s) {
        CatArticleRec rec{};
        if (mode == CAT_MODE_EXACT) {
            if (Manufact_No == nullptr || Article_ID == nullptr) return int{CAT_BAD_ARGUMENT};
            rec.Manufact_No = *Manufact_No;
            if (!platform::catalogue::TakeId(rec.Article_ID, Article_ID)) {
                // The same unterminated filler as in DBArt_Rel_GetRec, caught here by the IdFits
                // test in ReadArticle.
                std::memset(rec.Article_ID, 'x', sizeof rec.Article_ID);
            }
        }
        const int result = platform::catalogue::ReadArticle(s, mode, rec);
        if (result != CAT_OK) return result;
        Put(Manufact_No, rec.Manufact_No);
        // The article name uses the general text size, so the caller's Name buffer needs
        // CAT_TEXT_SIZE bytes. The id itself is not returned, because Article_ID is an input here,
        // and a caller reading the current row gets it from DBArt_X_GetRecord.
        platform::catalogue::CopyText(Name, CAT_TEXT_SIZE, rec.Name);
        PutFloat(Weight, rec.Weight);
        PutFloat(Time, rec.Time);
        PutFloat(Price, rec.Price);
        return int{CAT_OK};
    });
}

extern "C" int32_t DBArt_X_GetRecord(int32_t mode, CatArticleRec* rec) {
    if (rec == nullptr) return CAT_BAD_ARGUMENT;
    return Guarded([&](State& s) { return platform::catalogue::ReadArticle(s, mode, *rec); });
}
