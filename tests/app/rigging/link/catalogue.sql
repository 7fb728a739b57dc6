-- A small catalogue for the kernel's tests: two scaffold systems of
-- manufacturer 1 and the measures the tests read.
CREATE TABLE SCAFF_DE (
    Manufact_No INTEGER NOT NULL,
    System_No   INTEGER NOT NULL,
    Name        TEXT    NOT NULL,
    SysValue1   INTEGER NOT NULL,
    SysValue2   INTEGER NOT NULL,
    SysValue3   INTEGER NOT NULL,
    SysValue4   INTEGER NOT NULL,
    SysValue5   INTEGER NOT NULL,
    SysValue6   INTEGER NOT NULL,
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
    Kind        TEXT    NOT NULL,
    Letter      TEXT    NOT NULL,
    Measurement INTEGER NOT NULL,
    Anchor_Grid INTEGER NOT NULL,
    Priority    INTEGER NOT NULL,
    Service_No  INTEGER NOT NULL,
    PRIMARY KEY (Manufact_No, System_No, Kind, Letter, Measurement)
);

INSERT INTO SCAFF_DE VALUES
  (1, 2, 'Stahl-Rahmengerüst', 200, 10, 500, 300, 0, 5, 7, 0, 0, 'R', 'S', 'I', 'I'),
  (1, 4, 'Alu-Rahmengerüst',   250, 11, 400, 310, 1, -5, 0, 0, 0, 'R', 'A', 'X', 'Y');

INSERT INTO Measur VALUES
  -- main-field widths of system 2 and 4 (width classes W06, W09)
  (1, 2, 'B', 'S', 732, 1, 1, 116), (1, 2, 'B', 'S', 1088, 2, 2, 117),
  (1, 4, 'B', 'S', 732, 1, 1, 216),
  -- end-bay lengths of system 2; priorities out of length order, one record
  -- with a negative measurement that the kernel leaves out
  (1, 2, 'L', 'A', 3072, 1, 1, 0), (1, 2, 'L', 'A', 2572, 1, 3, 0),
  (1, 2, 'L', 'A', 2072, 0, 2, 0), (1, 2, 'L', 'A', -5, 0, 4, 0),
  -- a priority above 255: the kernel keeps its low byte (0)
  (1, 2, 'L', 'A', 1572, 0, 256, 0),
  -- guard-rail lengths of system 2
  (1, 2, 'L', 'G', 3072, 0, 1, 0), (1, 2, 'L', 'G', 2572, 0, 2, 0);

-- Bay lengths of system 2 for every length kind a stripe is rigged with, so
-- that one stripe can be re-rigged from the catalogue.
INSERT INTO Measur VALUES
  (1, 2, 'L', 'S', 3072, 1, 1, 0), (1, 2, 'L', 'S', 2572, 2, 2, 0), (1, 2, 'L', 'S', 2072, 2, 3, 0),
  (1, 2, 'L', 'E', 3072, 1, 1, 0), (1, 2, 'L', 'E', 2572, 1, 2, 0),
  (1, 2, 'L', 'R', 2572, 0, 1, 0), (1, 2, 'L', 'R', 1572, 0, 2, 0), (1, 2, 'L', 'R', 732, 0, 3, 0),
  (1, 2, 'L', 'K', 1088, 0, 1, 0), (1, 2, 'L', 'K', 732, 0, 2, 0),
  (1, 2, 'L', 'U', 6144, 2, 1, 0), (1, 2, 'L', 'U', 5144, 2, 2, 0);
