-- A small catalogue for the costing tests: a modular system (manufacturer 1,
-- system 2) with posts of 1.50, 2.00, 3.00 and 4.00 m, a ledger, a deck
-- group, side protection and an anchor whose coupler depends on the wrench
-- size.  Weights, times and prices are chosen to add up exactly.

CREATE TABLE Serv_DE (Service_No INTEGER PRIMARY KEY, Name TEXT NOT NULL, Unit TEXT NOT NULL);
INSERT INTO Serv_DE VALUES
  (116, 'Fassadengerüst W06', 'qm'),
  (131, 'Verankerung', 'Stk'),
  (161, 'Seitenschutz', 'm'),
  (241, 'Schutznetz', 'qm');

CREATE TABLE Construc (
    Manufact_No INTEGER NOT NULL, System_No INTEGER NOT NULL, Ext_Kind TEXT NOT NULL,
    Ext_Typ INTEGER NOT NULL, L_Kind TEXT NOT NULL, W_Kind TEXT NOT NULL, H_Kind TEXT NOT NULL,
    Length INTEGER NOT NULL, Width INTEGER NOT NULL, Height INTEGER NOT NULL,
    Rec_No INTEGER NOT NULL, Art_Manufact_No INTEGER NOT NULL, Article_ID TEXT NOT NULL,
    X_Rel REAL NOT NULL DEFAULT 0, Y_Rel REAL NOT NULL DEFAULT 0, Z_Rel REAL NOT NULL DEFAULT 0,
    X_Turn_Rel REAL NOT NULL DEFAULT 0, Y_Turn_Rel REAL NOT NULL DEFAULT 0,
    Z_Turn_Rel REAL NOT NULL DEFAULT 0, Neighbour_Kind TEXT NOT NULL DEFAULT ' ');

-- Frames of the post lines: the outer post (Z 0), the inner post (Z 0.73)
-- and the ledger between them.
INSERT INTO Construc (Manufact_No, System_No, Ext_Kind, Ext_Typ, L_Kind, W_Kind, H_Kind, Length,
                      Width, Height, Rec_No, Art_Manufact_No, Article_ID, Z_Rel) VALUES
  (1, 2, 'R', 501, '*', 'S', '*', 0, 730, 2000, 1, 1, '2603.200', 0.0),
  (1, 2, 'R', 501, '*', 'S', '*', 0, 730, 2000, 2, 1, '2603.200', 0.73),
  (1, 2, 'R', 501, '*', 'S', '*', 0, 730, 2000, 3, 1, 'RIEGEL073', 0.0),
  (1, 2, 'R', 501, '*', 'S', '*', 0, 730, 1500, 1, 1, '2603.150', 0.0),
  (1, 2, 'R', 501, '*', 'S', '*', 0, 730, 1500, 2, 1, '2603.150', 0.73),
  (1, 2, 'R', 501, '*', 'S', '*', 0, 730, 1500, 3, 1, 'RIEGEL073', 0.0);

-- Two deck modules of the deck group of a 2.50 m bay; the one marked 'b'
-- is left out beside an access deck (neighbour 'B').
INSERT INTO Construc (Manufact_No, System_No, Ext_Kind, Ext_Typ, L_Kind, W_Kind, H_Kind, Length,
                      Width, Height, Rec_No, Art_Manufact_No, Article_ID, Y_Rel,
                      Neighbour_Kind) VALUES
  (1, 2, 'B', 411, '*', '*', '*', 2500, 730, 0, 1, 1, 'BOD250', 0.02, 'b'),
  (1, 2, 'B', 411, '*', '*', '*', 2500, 730, 0, 2, 1, 'BOD250', 0.34, ' ');

-- Side protection: two rails and a toe board.
INSERT INTO Construc (Manufact_No, System_No, Ext_Kind, Ext_Typ, L_Kind, W_Kind, H_Kind, Length,
                      Width, Height, Rec_No, Art_Manufact_No, Article_ID, Y_Rel, Z_Rel) VALUES
  (1, 2, 'G', 251, '*', '*', '*', 2500, 730, 0, 1, 1, 'GEL250', 0.73, 1.0),
  (1, 2, 'G', 251, '*', '*', '*', 2500, 730, 0, 2, 1, 'GEL250', 0.73, 0.5),
  (1, 2, 'G', 251, '*', '*', '*', 2500, 730, 0, 3, 1, 'BRD250', 0.73, 0.0);

-- Anchor: wall tie, coupler by wrench size, and a marker that is no article.
INSERT INTO Construc (Manufact_No, System_No, Ext_Kind, Ext_Typ, L_Kind, W_Kind, H_Kind, Length,
                      Width, Height, Rec_No, Art_Manufact_No, Article_ID, Y_Rel) VALUES
  (1, 2, 'V', 6, '*', '*', '*', 0, 0, 0, 1, 1, 'GHA095', -0.45),
  (1, 2, 'V', 6, '*', '*', '*', 0, 0, 0, 2, 1, 'KUPPL', 0.0),
  (1, 2, 'V', 6, '*', '*', '*', 0, 0, 0, 3, 1, '_ANKERPUNKT', 0.0);

-- A bridging ledger whose length the component brings ('U').
INSERT INTO Construc (Manufact_No, System_No, Ext_Kind, Ext_Typ, L_Kind, W_Kind, H_Kind, Length,
                      Width, Height, Rec_No, Art_Manufact_No, Article_ID) VALUES
  (1, 2, 'U', 6, '*', '*', '*', 5000, 0, 0, 1, 1, 'UEB500');

-- Neighbour rules: one record per neighbour letter.
INSERT INTO Construc (Manufact_No, System_No, Ext_Kind, Ext_Typ, L_Kind, W_Kind, H_Kind, Length,
                      Width, Height, Rec_No, Art_Manufact_No, Article_ID, Neighbour_Kind) VALUES
  (1, 2, 'Q', 9, '*', '*', '*', 0, 0, 0, 1, 1, 'NB_N', 'N'),
  (1, 2, 'Q', 9, '*', '*', '*', 0, 0, 0, 2, 1, 'NB_P', 'P'),
  (1, 2, 'Q', 9, '*', '*', '*', 0, 0, 0, 3, 1, 'NB_b', 'b'),
  (1, 2, 'Q', 9, '*', '*', '*', 0, 0, 0, 4, 1, 'NB_n', 'n'),
  (1, 2, 'Q', 9, '*', '*', '*', 0, 0, 0, 5, 1, 'NB_p', 'p'),
  (1, 2, 'Q', 9, '*', '*', '*', 0, 0, 0, 6, 1, 'NB_x', 'x'),
  (1, 2, 'Q', 9, '*', '*', '*', 0, 0, 0, 7, 1, 'NB_blank', ' ');

CREATE TABLE Art_Rel (
    Manufact_No INTEGER NOT NULL, Article_ID TEXT NOT NULL, Ext_No INTEGER NOT NULL DEFAULT 0,
    Ext_Kind TEXT NOT NULL DEFAULT '*', Ext_Typ INTEGER NOT NULL DEFAULT 0,
    Rel_No INTEGER NOT NULL, Rel_Kind TEXT NOT NULL, Rel_Value INTEGER NOT NULL DEFAULT 0,
    Rel_Manufact_No INTEGER NOT NULL, Rel_Article_ID TEXT NOT NULL);
INSERT INTO Art_Rel VALUES
  (1, 'BOD250', 0, '*', 0, 1, 'A', 0, 1, 'BST250'),
  (1, 'BOD250', 2, '*', 0, 1, 'A', 0, 1, 'BAL250'),
  (1, 'KUPPL', 0, '*', 0, 1, 'W', 19, 1, 'KUN019'),
  (1, 'KUPPL', 0, '*', 0, 2, 'W', 22, 1, 'KUN022');
INSERT INTO Art_Rel
SELECT DISTINCT Art_Manufact_No, Article_ID, 0, '*', 0, 1, 'A', 0, Art_Manufact_No, Article_ID
FROM Construc WHERE Article_ID NOT IN ('BOD250', 'KUPPL');

CREATE TABLE Art_DE (
    Manufact_No INTEGER NOT NULL, Article_ID TEXT NOT NULL, Name TEXT NOT NULL,
    Weight REAL NOT NULL, Time REAL NOT NULL, Price REAL NOT NULL);
INSERT INTO Art_DE VALUES
  (1, '2603.400', 'Stiel 4,00 m', 20.0, 0.25, 36.00),
  (1, '2603.300', 'Stiel 3,00 m', 15.5, 0.25, 28.00),
  (1, '2603.200', 'Stiel 2,00 m', 10.5, 0.125, 20.00),
  (1, '2603.150', 'Stiel 1,50 m', 8.0, 0.125, 16.00),
  (1, 'RIEGEL073', 'Riegel 0,73 m', 3.5, 0.0625, 8.50),
  (1, 'BST250', 'Stahlboden 2,50 x 0,32 m', 18.5, 0.0625, 50.00),
  (1, 'BAL250', 'Alu-Boden 2,50 x 0,32 m', 10.0, 0.0625, 90.00),
  (1, 'GEL250', 'Geländer 2,50 m', 4.5, 0.0625, 12.00),
  (1, 'BRD250', 'Bordbrett 2,50 m', 6.0, 0.0625, 10.00),
  (1, 'GHA095', 'Gerüsthalter 0,95 m', 3.0, 0.125, 9.00),
  (1, 'KUN019', 'Kupplung SW 19', 1.25, 0.0625, 4.00),
  (1, 'KUN022', 'Kupplung SW 22', 1.5, 0.0625, 4.50),
  (1, 'UEB500', 'Überbrückung 5,00 m', 30.0, 0.25, 120.00),
  (1, 'PREIS', 'Ein Artikel mit krummem Preis', 1.0, 0.0, 12.34567);
