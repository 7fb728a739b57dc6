-- Tables of the system database that the libraries read: the articles of
-- the scaffold systems with their texts per language, material types and
-- article statuses, the polling paths that map the design host's system
-- names to manufacturer and system numbers, and the rates of the material
-- calculation (lifts, calculation rates, trucks, crews, depots).
--
-- Language columns are named by their language title ("de-DE", "en-US");
-- readers quote them as identifiers.  Times of articles are seconds (the
-- handling time of one piece), weights kilograms, prices euro.  The rate
-- tables have exactly the columns that the libraries create in the dynamic
-- database, so rows can be copied between the two.

CREATE TABLE Articles (
    Manufact_No    INTEGER NOT NULL,
    System_No      INTEGER NOT NULL,
    Part           TEXT    NOT NULL,  -- the part name of the polling export
    Group_No1      INTEGER NOT NULL DEFAULT 0,
    Group_No2      INTEGER NOT NULL DEFAULT 0,
    Article_No     TEXT    NOT NULL,
    Article_NoUser TEXT    NOT NULL DEFAULT '',
    Time           REAL    NOT NULL DEFAULT 0,
    TimeUser       REAL    NOT NULL DEFAULT 0,
    Weight         REAL    NOT NULL DEFAULT 0,
    WeightUser     REAL    NOT NULL DEFAULT 0,
    Price          REAL    NOT NULL DEFAULT 0,
    PriceUser      REAL    NOT NULL DEFAULT 0,
    Symbol         TEXT    NOT NULL DEFAULT '',
    SymbolUser     TEXT    NOT NULL DEFAULT '',
    TimeStamp      TEXT    NOT NULL DEFAULT '',
    Material_No    INTEGER NOT NULL DEFAULT 0,
    u_filter       INTEGER NOT NULL DEFAULT 0,
    u_filter0      INTEGER NOT NULL DEFAULT 0,
    Manu_status    INTEGER NOT NULL DEFAULT 0,
    User_status    INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (Manufact_No, System_No, Part)
);

CREATE TABLE Language (
    Article_No  TEXT    NOT NULL,
    Manufact_No INTEGER NOT NULL,
    "de-DE"     TEXT,
    "en-US"     TEXT,
    PRIMARY KEY (Manufact_No, Article_No)
);

CREATE TABLE MaterialType (
    Material_No INTEGER NOT NULL,
    Manufact_No INTEGER NOT NULL,
    "de-DE"     TEXT,
    "en-US"     TEXT,
    PRIMARY KEY (Manufact_No, Material_No)
);

CREATE TABLE ArticleStatusManu (
    ID      INTEGER PRIMARY KEY,
    "de-DE" TEXT,
    "en-US" TEXT
);

CREATE TABLE ArticleStatusUser (
    ID      INTEGER PRIMARY KEY,
    "de-DE" TEXT,
    "en-US" TEXT
);

CREATE TABLE PollingPath (
    System_ui   TEXT    NOT NULL PRIMARY KEY,
    Manufact_No INTEGER NOT NULL,
    System_No   INTEGER NOT NULL
);

CREATE TABLE Lift (No SMALLINT, Name CHAR(20) NOT NULL, Lift_persons SMALLINT,
    Max_using_height_in_m SMALLINT, Average_capacity_in_kg SMALLINT,
    Carriage_loading_time FLOAT, Lift_erection_time FLOAT, Rail_erection_time FLOAT,
    Speed_in_m_per_min FLOAT, Deceleration_per_level SMALLINT, Rail_length FLOAT);

CREATE TABLE Calculation (No SMALLINT, Name CHAR(20) NOT NULL, Company CHAR(40) NOT NULL,
    Company_currency CHAR(1) NOT NULL, BasicAvailabilityWeeks SMALLINT, Erection_Factor FLOAT,
    Time_decrease FLOAT, Rent_per_week FLOAT, Horizontal_time_per_t FLOAT,
    Assembly_Wage_per_hour FLOAT, Carrier_Wage_per_hour FLOAT, Daily_working_hours FLOAT);

CREATE TABLE Car (No SMALLINT, Name CHAR(20) NOT NULL, transport_price_per_t_km FLOAT,
    loading_time_per_t FLOAT, average_capacity_in_t FLOAT);

CREATE TABLE Personen (No SMALLINT, Name CHAR(20) NOT NULL, GroupLeader CHAR(40) NOT NULL,
    Assembly_persons SMALLINT, Carrier_persons SMALLINT, Lift_persons SMALLINT);

CREATE TABLE Place (No SMALLINT, Name CHAR(20) NOT NULL, Street CHAR(30), Town CHAR(30),
    Zip CHAR(10), DistanceStreet float, AverageSpeed float, DistanceWalk float);
