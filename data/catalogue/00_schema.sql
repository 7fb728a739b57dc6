-- Tables of the scaffolding catalogue.  Lengths, widths and heights are
-- millimetres (INTEGER); positions in constructions are metres and turns are
-- degrees (REAL); weights are kilograms, assembly times hours and prices euro.
-- One-letter columns are case-sensitive; in constructions and relations '*'
-- and 0 stand for "any value" (see README.md).

CREATE TABLE SCAFF_DE (
    Manufact_No INTEGER NOT NULL,
    System_No   INTEGER NOT NULL,
    Name        TEXT    NOT NULL,
    SysValue1   INTEGER NOT NULL,  -- width tolerance key (mm)
    SysValue2   INTEGER NOT NULL,  -- cost per bay step
    SysValue3   INTEGER NOT NULL,  -- cost of a penalty
    SysValue4   INTEGER NOT NULL,  -- base height (mm)
    SysValue5   INTEGER NOT NULL,
    SysValue6   INTEGER NOT NULL,  -- diagonal step, sign = direction
    SysValue7   INTEGER NOT NULL,
    Reserve1    INTEGER NOT NULL DEFAULT 0,
    Reserve2    INTEGER NOT NULL DEFAULT 0,
    SysLetter1  TEXT    NOT NULL,
    SysLetter2  TEXT    NOT NULL,
    SysLetter3  TEXT    NOT NULL,
    SysLetter4  TEXT    NOT NULL,
    PRIMARY KEY (Manufact_No, System_No)
);
CREATE TABLE SCAFF_EN (
    Manufact_No INTEGER NOT NULL,
    System_No   INTEGER NOT NULL,
    Name        TEXT    NOT NULL,
    SysValue1   INTEGER NOT NULL,  -- width tolerance key (mm)
    SysValue2   INTEGER NOT NULL,  -- cost per bay step
    SysValue3   INTEGER NOT NULL,  -- cost of a penalty
    SysValue4   INTEGER NOT NULL,  -- base height (mm)
    SysValue5   INTEGER NOT NULL,
    SysValue6   INTEGER NOT NULL,  -- diagonal step, sign = direction
    SysValue7   INTEGER NOT NULL,
    Reserve1    INTEGER NOT NULL DEFAULT 0,
    Reserve2    INTEGER NOT NULL DEFAULT 0,
    SysLetter1  TEXT    NOT NULL,
    SysLetter2  TEXT    NOT NULL,
    SysLetter3  TEXT    NOT NULL,
    SysLetter4  TEXT    NOT NULL,
    PRIMARY KEY (Manufact_No, System_No)
);

CREATE TABLE Measur (
    Manufact_No INTEGER NOT NULL,
    System_No   INTEGER NOT NULL,
    Kind        TEXT    NOT NULL CHECK (Kind IN ('L', 'H', 'B')),
    Letter      TEXT    NOT NULL CHECK (length(Letter) = 1),
    Measurement INTEGER NOT NULL,
    Anchor_Grid INTEGER NOT NULL,
    Priority    INTEGER NOT NULL,
    Service_No  INTEGER NOT NULL,
    PRIMARY KEY (Manufact_No, System_No, Kind, Letter, Measurement)
);

CREATE TABLE Serv_DE (
    Service_No INTEGER PRIMARY KEY,
    Name       TEXT NOT NULL,
    Unit       TEXT NOT NULL CHECK (length(Unit) < 8)
);
CREATE TABLE Serv_EN (
    Service_No INTEGER PRIMARY KEY,
    Name       TEXT NOT NULL,
    Unit       TEXT NOT NULL CHECK (length(Unit) < 8)
);

CREATE TABLE E_KND_DE (
    Kind        TEXT PRIMARY KEY CHECK (length(Kind) = 1),
    Name        TEXT NOT NULL,
    Empty_Flag  TEXT NOT NULL CHECK (Empty_Flag IN ('0', '1')),
    Mirror_Flag TEXT NOT NULL CHECK (Mirror_Flag IN ('0', '1'))
);
CREATE TABLE E_KND_EN (
    Kind        TEXT PRIMARY KEY CHECK (length(Kind) = 1),
    Name        TEXT NOT NULL,
    Empty_Flag  TEXT NOT NULL CHECK (Empty_Flag IN ('0', '1')),
    Mirror_Flag TEXT NOT NULL CHECK (Mirror_Flag IN ('0', '1'))
);

CREATE TABLE EXT_DE (
    Manufact_No INTEGER NOT NULL,
    System_No   INTEGER NOT NULL,
    Ext_Kind    TEXT    NOT NULL,
    Ext_Typ     INTEGER NOT NULL,
    Ext_No      INTEGER NOT NULL,
    L_Kind      TEXT    NOT NULL,
    W_Kind      TEXT    NOT NULL,
    Level_Kind  TEXT    NOT NULL,
    Field_Kind  TEXT    NOT NULL,
    Service_No  INTEGER NOT NULL,
    Name        TEXT    NOT NULL
);
CREATE TABLE EXT_EN (
    Manufact_No INTEGER NOT NULL,
    System_No   INTEGER NOT NULL,
    Ext_Kind    TEXT    NOT NULL,
    Ext_Typ     INTEGER NOT NULL,
    Ext_No      INTEGER NOT NULL,
    L_Kind      TEXT    NOT NULL,
    W_Kind      TEXT    NOT NULL,
    Level_Kind  TEXT    NOT NULL,
    Field_Kind  TEXT    NOT NULL,
    Service_No  INTEGER NOT NULL,
    Name        TEXT    NOT NULL
);

CREATE TABLE Construc (
    Manufact_No     INTEGER NOT NULL,
    System_No       INTEGER NOT NULL,
    Ext_Kind        TEXT    NOT NULL,
    Ext_Typ         INTEGER NOT NULL,
    L_Kind          TEXT    NOT NULL,
    W_Kind          TEXT    NOT NULL,
    H_Kind          TEXT    NOT NULL,
    Length          INTEGER NOT NULL,
    Width           INTEGER NOT NULL,
    Height          INTEGER NOT NULL,
    Rec_No          INTEGER NOT NULL,
    Art_Manufact_No INTEGER NOT NULL,
    Article_ID      TEXT    NOT NULL,
    X_Rel           REAL    NOT NULL DEFAULT 0,
    Y_Rel           REAL    NOT NULL DEFAULT 0,
    Z_Rel           REAL    NOT NULL DEFAULT 0,
    X_Turn_Rel      REAL    NOT NULL DEFAULT 0,
    Y_Turn_Rel      REAL    NOT NULL DEFAULT 0,
    Z_Turn_Rel      REAL    NOT NULL DEFAULT 0,
    Neighbour_Kind  TEXT    NOT NULL DEFAULT ' ',
    UNIQUE (Manufact_No, System_No, Ext_Kind, Ext_Typ, L_Kind, W_Kind, H_Kind,
            Length, Width, Height, Rec_No)
);

CREATE TABLE Art_Rel (
    Manufact_No     INTEGER NOT NULL,
    Article_ID      TEXT    NOT NULL,
    Ext_No          INTEGER NOT NULL DEFAULT 0,
    Ext_Kind        TEXT    NOT NULL DEFAULT '*',
    Ext_Typ         INTEGER NOT NULL DEFAULT 0,
    Rel_No          INTEGER NOT NULL,
    Rel_Kind        TEXT    NOT NULL,
    Rel_Value       INTEGER NOT NULL DEFAULT 0,
    Rel_Manufact_No INTEGER NOT NULL,
    Rel_Article_ID  TEXT    NOT NULL,
    UNIQUE (Manufact_No, Article_ID, Ext_No, Ext_Kind, Ext_Typ, Rel_No)
);

CREATE TABLE Art_DE (
    Manufact_No INTEGER NOT NULL,
    Article_ID  TEXT    NOT NULL,
    Name        TEXT    NOT NULL,
    Weight      REAL    NOT NULL,
    Time        REAL    NOT NULL,
    Price       REAL    NOT NULL,
    PRIMARY KEY (Manufact_No, Article_ID)
);
CREATE TABLE Art_EN (
    Manufact_No INTEGER NOT NULL,
    Article_ID  TEXT    NOT NULL,
    Name        TEXT    NOT NULL,
    Weight      REAL    NOT NULL,
    Time        REAL    NOT NULL,
    Price       REAL    NOT NULL,
    PRIMARY KEY (Manufact_No, Article_ID)
);
