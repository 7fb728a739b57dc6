/*
 * The scaffolding catalogue: scaffold systems, measures, services, extension
 * kinds, extensions, constructions, article relations and articles, read from
 * the catalogue database (one SQLite file) through table cursors.
 *
 * One shared library holds the open-table state of the whole process, so the
 * program, the rigging kernel and the views agree on which tables are open:
 *
 *   - `<Family>_Init(path, name)` opens the table `name` of the catalogue
 *     database `path` (a directory stands for `<path>/catalogue.db`) and
 *     answers CAT_OK; when a table of that name is open already it answers
 *     CAT_ALREADY_OPEN (82) and the caller reads the open table.
 *   - `<Family>_Done()` closes the table the family reads, for every caller.
 *   - `<Family>_GetRec(mode, ...)`: mode 0 delivers the current record, the
 *     search modes select the records of a key and deliver the first.
 *   - `<Family>_FindNext()`: CAT_OK when a further record of the selection
 *     is current now.
 *
 * Right after Init the cursor stands on the first record of the whole table
 * (table order), so mode 0 and FindNext walk all records.  Every family keeps
 * its own cursor: the kernel's and the program's measure readers can walk
 * different keys of one open table at the same time.
 *
 * Texts are UTF-8, zero-terminated, cut at a character boundary to fit the
 * buffer sizes below.  Output pointers may be NULL when the caller does not
 * want that field; key pointers of a search mode are required.  On a result
 * other than CAT_OK no output is written.
 *
 * The `*_GetRecord` variants read the same cursor into a record with named
 * fields; for a search mode the key is taken from the record's key fields.
 */
#ifndef PLATFORM_CATALOGUE_CATALOGUE_H
#define PLATFORM_CATALOGUE_CATALOGUE_H

#include <stdint.h>

/* The library is built with hidden symbols; its entry points are exported. */
#if defined(__GNUC__)
#define CATALOGUE_API __attribute__((visibility("default")))
#else
#define CATALOGUE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Results. */
enum {
    CAT_OK = 0,
    CAT_NOT_FOUND = 4,     /* no record of the key, or no current record */
    CAT_END = 9,           /* FindNext: the selection has no further record */
    CAT_NOT_OPEN = 12,     /* the family has no open table */
    CAT_BAD_NAME = 17,     /* the name is not one this family reads */
    CAT_NO_TABLE = 18,     /* the database lacks that table or its columns */
    CAT_NO_DATABASE = 19,  /* the catalogue database cannot be opened */
    CAT_BAD_MODE = 21,     /* a mode the call does not know */
    CAT_BAD_ARGUMENT = 22, /* a required argument is missing */
    CAT_BUSY = 81,         /* the family reads another table still open */
    CAT_ALREADY_OPEN = 82, /* the table was open already */
    CAT_FAILURE = 99       /* database error while reading */
};

/* Modes of GetRec. */
enum {
    CAT_MODE_CURRENT = 0,   /* the current record */
    CAT_MODE_EXACT = 2,     /* systems, services, kinds, articles: exact key; extensions: filter */
    CAT_MODE_RELATIONS = 3, /* article relations of an article */
    CAT_MODE_PARTIAL = 4,   /* measures: manufacturer, system, kind, letter */
    CAT_MODE_MEASURE = 5,   /* measures: partial key plus the measurement */
    CAT_MODE_CONSTRUCTION = 10 /* constructions: the records of a construction key */
};

/* Buffer sizes, terminating zero included. */
#define CAT_SYSTEM_NAME_SIZE 104
#define CAT_KIND_NAME_SIZE 100
#define CAT_EXT_NAME_SIZE 100
#define CAT_SERVICE_NAME_SIZE 132
#define CAT_SERVICE_UNIT_SIZE 8
#define CAT_TEXT_SIZE 256 /* article ids and article names */

/* Key value of a construction or relation record that matches any value. */
#define CAT_ANY_LETTER '*'
#define CAT_ANY_NUMBER 0

typedef struct CatSystemRec {
    int32_t Manufact_No;
    int32_t System_No;
    char Name[CAT_SYSTEM_NAME_SIZE];
    int32_t SysValue1; /* width tolerance key (mm) */
    int32_t SysValue2; /* cost per bay step */
    int32_t SysValue3; /* cost of a penalty */
    int32_t SysValue4; /* base height of the scaffold (mm) */
    int32_t SysValue5;
    int32_t SysValue6; /* diagonal step; its sign is the direction */
    int32_t SysValue7;
    int32_t Reserve1;
    int32_t Reserve2;
    char SysLetter1;
    char SysLetter2;
    char SysLetter3;
    char SysLetter4;
} CatSystemRec;

typedef struct CatMeasureRec {
    int32_t Manufact_No;
    int32_t System_No;
    char Kind;           /* 'L' lengths, 'H' heights, 'B' widths */
    char Letter;         /* length, height or width kind */
    int32_t Measurement; /* mm */
    int32_t Anchor_Grid;
    int32_t Priority;
    int32_t Service_No;
} CatMeasureRec;

typedef struct CatServiceRec {
    int32_t Service_No;
    char Name[CAT_SERVICE_NAME_SIZE];
    char Unit[CAT_SERVICE_UNIT_SIZE]; /* "qm", "m", "Stk" */
} CatServiceRec;

typedef struct CatExtKindRec {
    char Kind;
    char Name[CAT_KIND_NAME_SIZE];
    char Empty_Flag;  /* '1': applying takes the extension off */
    char Mirror_Flag; /* '1': applying mirrors it */
} CatExtKindRec;

typedef struct CatExtensionRec {
    int32_t Manufact_No;
    int32_t System_No;
    char Ext_Kind;
    int32_t Ext_Typ;
    int32_t Ext_No;
    char L_Kind; /* the four filter letters; '*' = any */
    char W_Kind;
    char Level_Kind;
    char Field_Kind;
    int32_t Service_No;
    char Name[CAT_EXT_NAME_SIZE];
} CatExtensionRec;

typedef struct CatConstrucRec {
    int32_t Manufact_No;
    int32_t System_No;
    char Ext_Kind;
    int32_t Ext_Typ;
    char L_Kind; /* '*' = any */
    char W_Kind;
    char H_Kind;
    int32_t Length; /* mm; 0 = any */
    int32_t Width;
    int32_t Height;
    int32_t Rec_No;
    int32_t Art_Manufact_No;
    char Article_ID[CAT_TEXT_SIZE];
    double X_Rel; /* position of the article in the component, metres */
    double Y_Rel;
    double Z_Rel;
    double X_Turn_Rel; /* turns, degrees */
    double Y_Turn_Rel;
    double Z_Turn_Rel;
    char Neighbour_Kind;
} CatConstrucRec;

typedef struct CatArtRelRec {
    int32_t Manufact_No;
    char Article_ID[CAT_TEXT_SIZE];
    int32_t Ext_No;  /* 0 = any */
    char Ext_Kind;   /* '*' = any */
    int32_t Ext_Typ; /* 0 = any */
    int32_t Rel_No;
    char Rel_Kind; /* 'W': only for the wrench size Rel_Value */
    int32_t Rel_Value;
    int32_t Rel_Manufact_No;
    char Rel_Article_ID[CAT_TEXT_SIZE];
} CatArtRelRec;

typedef struct CatArticleRec {
    int32_t Manufact_No;
    char Article_ID[CAT_TEXT_SIZE];
    char Name[CAT_TEXT_SIZE];
    double Weight; /* kg */
    double Time;   /* assembly hours */
    double Price;  /* EUR */
} CatArticleRec;

/* Scaffold systems, tables "SCAFF_<language>" (a trailing ".db" is ignored).
 * Modes 0 and 2 (manufacturer, system). */
CATALOGUE_API int32_t DBScaf_X_Init(const char* path, const char* name);
CATALOGUE_API int32_t DBScaf_X_Done(void);
CATALOGUE_API int32_t DBScaf_X_GetRec(int32_t mode, int32_t* Manufact_No, int32_t* System_No,
                                      char* Name, int32_t* SysValue1, int32_t* SysValue2,
                                      int32_t* SysValue3, int32_t* SysValue4, int32_t* SysValue5,
                                      int32_t* SysValue6, int32_t* SysValue7, int32_t* Reserve1,
                                      int32_t* Reserve2, char* SysLetter1, char* SysLetter2,
                                      char* SysLetter3, char* SysLetter4);
CATALOGUE_API int32_t DBScaf_X_FindNext(void);
CATALOGUE_API int32_t DBScaf_X_GetRecord(int32_t mode, CatSystemRec* rec);

/* Measures, table "Measur", as the kernel and the views read them: priority
 * before service number.  Modes 0, 4 (partial key), 5 (with the measurement).
 * Within a partial key the records come by priority, then measurement. */
CATALOGUE_API int32_t DBMeasur_Init(const char* path, const char* name);
CATALOGUE_API int32_t DBMeasur_Done(void);
CATALOGUE_API int32_t DBMeasur_GetRec(int32_t mode, int32_t* Manufact_No, int32_t* System_No,
                                      char* Kind, char* Letter, int32_t* Measurement,
                                      int32_t* Anchor_Grid, int32_t* Priority, int32_t* Service_No);
CATALOGUE_API int32_t DBMeasur_FindNext(void);
CATALOGUE_API int32_t DBMeasur_GetRecord(int32_t mode, CatMeasureRec* rec);

/* Measures as the program reads them (its own cursor): service number before
 * priority.  Same table, same modes, same order. */
CATALOGUE_API int32_t DBMeasurApp_Init(const char* path, const char* name);
CATALOGUE_API int32_t DBMeasurApp_Done(void);
CATALOGUE_API int32_t DBMeasurApp_GetRec(int32_t mode, int32_t* Manufact_No, int32_t* System_No,
                                         char* Kind, char* Letter, int32_t* Measurement,
                                         int32_t* Anchor_Grid, int32_t* Service_No,
                                         int32_t* Priority);
CATALOGUE_API int32_t DBMeasurApp_FindNext(void);
CATALOGUE_API int32_t DBMeasurApp_GetRecord(int32_t mode, CatMeasureRec* rec);

/* Services, tables "Serv_<language>", by service number.  Modes 0 and 2
 * (service number).  Spare is never written. */
CATALOGUE_API int32_t DBServ_Init(const char* path, const char* name);
CATALOGUE_API int32_t DBServ_Done(void);
CATALOGUE_API int32_t DBServ_GetRec(int32_t mode, int32_t* Service_No, char* Name, char* Unit,
                                    char* Spare);
CATALOGUE_API int32_t DBServ_FindFirst(void);
CATALOGUE_API int32_t DBServ_FindNext(void);
CATALOGUE_API int32_t DBServ_GetRecord(int32_t mode, CatServiceRec* rec);

/* Extension kinds, tables "E_KND_<language>", by kind letter.  Modes 0 and 2. */
CATALOGUE_API int32_t DBE_Knd_Init(const char* path, const char* name);
CATALOGUE_API int32_t DBE_Knd_Done(void);
CATALOGUE_API int32_t DBE_Knd_GetRec(int32_t mode, char* Kind, char* Name, char* Empty_Flag,
                                     char* Mirror_Flag);
CATALOGUE_API int32_t DBE_Knd_FindNext(void);
CATALOGUE_API int32_t DBE_Knd_GetRecord(int32_t mode, CatExtKindRec* rec);

/* Extensions, tables "EXT_<language>".  Mode 2 selects the extensions of
 * *Manufact_No, System_No and the kind *Ext_Kind whose four filter letters
 * each equal the given letter or are '*'; they come by type, then number.
 * Spare is set to 0. */
CATALOGUE_API int32_t DBExt_Init(const char* path, const char* name);
CATALOGUE_API int32_t DBExt_Done(void);
CATALOGUE_API int32_t DBExt_GetRec(int32_t mode, int32_t System_No, char L_Kind, char W_Kind,
                                   char Level_Kind, char Field_Kind, int32_t* Manufact_No,
                                   char* Ext_Kind, int32_t* Ext_Typ, int32_t* Ext_No,
                                   int32_t* Service_No, char* Name, int32_t* Spare);
CATALOGUE_API int32_t DBExt_FindNext(void);
CATALOGUE_API int32_t DBExt_GetRecord(int32_t mode, CatExtensionRec* rec);

/* Constructions, table "Construc".  Mode 10 selects the article records of a
 * construction key: manufacturer, system, kind and type equal; every other
 * key column equal or holding the any-value.  When several stored
 * constructions match, only the most specific one is delivered (see
 * docs/catalogue.md); its records come by record number.  The key arguments
 * are read only, in mode 10 only. */
CATALOGUE_API int32_t DBConstruc_Init(const char* path, const char* name);
CATALOGUE_API int32_t DBConstruc_Done(void);
CATALOGUE_API int32_t DBConstruc_GetRec(
    int32_t mode, const int32_t* Manufact_No, const int32_t* System_No, const char* Ext_Kind,
    const int32_t* Ext_Typ, const char* L_Kind, const char* W_Kind, const char* H_Kind,
    const int32_t* Length, const int32_t* Width, const int32_t* Height, int32_t* Art_Manufact_No,
    char* Article_ID, int32_t* Rec_No, float* X_Rel, float* Y_Rel, float* Z_Rel, float* X_Turn_Rel,
    float* Y_Turn_Rel, float* Z_Turn_Rel, char* Neighbour_Kind);
CATALOGUE_API int32_t DBConstruc_FindNext(void);
CATALOGUE_API int32_t DBConstruc_GetRecord(int32_t mode, CatConstrucRec* rec);

/* Article relations, table "Art_Rel".  Mode 3 selects the relations of the
 * article (*Manufact_No, Article_ID) for the construction's Ext_No, Ext_Kind
 * and Ext_Typ, matched like construction keys.  On success *Manufact_No and
 * *Rel_Manufact_No both receive the related article's manufacturer. */
CATALOGUE_API int32_t DBArt_Rel_Init(const char* path, const char* name);
CATALOGUE_API int32_t DBArt_Rel_Done(void);
CATALOGUE_API int32_t DBArt_Rel_GetRec(int32_t mode, int32_t* Manufact_No, const char* Article_ID,
                                       const int32_t* Ext_No, char* Rel_Kind, int32_t* Rel_Value,
                                       const char* Ext_Kind, const int32_t* Ext_Typ,
                                       int32_t* Rel_Manufact_No, char* Rel_Article_ID);
CATALOGUE_API int32_t DBArt_Rel_FindNext(void);
CATALOGUE_API int32_t DBArt_Rel_GetRecord(int32_t mode, CatArtRelRec* rec);

/* Articles, tables "Art_<language>" ("Art_Rel" is the relation table, not a
 * language).  Mode 2: exact (manufacturer, article id). */
CATALOGUE_API int32_t DBArt_X_Init(const char* path, const char* name);
CATALOGUE_API int32_t DBArt_X_Done(void);
CATALOGUE_API int32_t DBArt_X_GetRec(int32_t mode, int32_t* Manufact_No, const char* Article_ID,
                                     char* Name, float* Weight, float* Time, float* Price);
CATALOGUE_API int32_t DBArt_X_FindNext(void);
CATALOGUE_API int32_t DBArt_X_GetRecord(int32_t mode, CatArticleRec* rec);

#ifdef __cplusplus
}
#endif

#endif /* PLATFORM_CATALOGUE_CATALOGUE_H */
