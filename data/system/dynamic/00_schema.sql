-- The dynamic database of the libraries, empty: the tables the business
-- objects keep per project (fields of tasks, scaffold parts, tasks,
-- materials, project ids) and their own copies of the rates.  The column
-- definitions are exactly those the libraries use when they create a table
-- themselves ("create table if not exists"), so either way gives the same
-- table.  Identifiers are 36-character UUID texts; dates are day numbers
-- since 1899-12-30; heights and lengths metres; times seconds.

CREATE TABLE Actions (ProjectID CHAR(40) NOT NULL, TaskID CHAR(40) NOT NULL,
    Name CHAR(12) NOT NULL, Comp CHAR(25) NOT NULL, TaskTime FLOAT, Status SMALLINT,
    FileID SMALLINT, WallNo SMALLINT, Column SMALLINT, RowNo SMALLINT);

CREATE TABLE Scaffold (ProjectID CHAR(40) NOT NULL, ScaffoldID CHAR(40) NOT NULL,
    Indent CHAR(15) NOT NULL, Manufact_No SMALLINT, System_No SMALLINT, ServiceNo SMALLINT,
    WallNo SMALLINT, ColumnNo SMALLINT, RowNo SMALLINT, Height FLOAT);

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

CREATE TABLE Tasks (MaterialID CHAR(40) NOT NULL, ProjectID CHAR(40) NOT NULL,
    TaskID CHAR(40) NOT NULL, TaskTime FLOAT, Status SMALLINT, Name CHAR(20),
    ShortDescription CHAR(40), Description CHAR(250), ManufactNo SMALLINT, SystemNo SMALLINT,
    ServiceNo SMALLINT, PriceArticle FLOAT, Weight FLOAT, TimeHandling FLOAT, TimeTrans FLOAT,
    PriceRent FLOAT, LiftName CHAR(20), LKWName CHAR(20), PriceTransport FLOAT,
    TimeTransport FLOAT);

CREATE TABLE Material (MaterialID CHAR(40) NOT NULL, ProjectID CHAR(40) NOT NULL,
    TaskID CHAR(40) NOT NULL, TaskTime FLOAT, Status SMALLINT, Indent CHAR(15) NOT NULL,
    ManufactNo SMALLINT, SystemNo SMALLINT, ArticleNo CHAR(12) NOT NULL, ServiceNo SMALLINT,
    MinHeight FLOAT, MaxHeight FLOAT, Count SMALLINT, PriceArticle FLOAT, Weight FLOAT,
    TimeHandling FLOAT, TimeLift FLOAT);

CREATE TABLE Project (ID_Date CHAR(7) NOT NULL, ID_Count SMALLINT, CustomerID CHAR(20));
