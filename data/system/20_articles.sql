-- Articles of manufacturer 1 for the steel frame system (2) and the
-- aluminium frame system (4): the parts of the catalogue with their German
-- and English texts.  Weights (kg) and prices (EUR) are those of the
-- catalogue; the handling time is the catalogue's assembly time of one
-- piece in seconds (hours x 3600).  The part name is the one the polling
-- export writes for a catalogue position "1.<article id>": "L.<article id>".
-- Each system lists the frames of its own material and every other part.
--
-- Groups: 1 frames, 2 decks, 3 access, 4 side protection, 5 bracing,
-- 6 anchoring, 7 base, 8 bridging, 9 brackets.  Materials: 1 steel,
-- 2 aluminium, 3 wood.  u_filter orders the parts a pick list shows first
-- (0: not among them); u_filter0 is the alternative order of the second
-- pick list.

CREATE TEMP TABLE article_template (
    Article_ID TEXT, Group_No INTEGER, Material_No INTEGER, Name_DE TEXT, Name_EN TEXT,
    Weight REAL, Time_h REAL, Price REAL, u_filter INTEGER, u_filter0 INTEGER);

INSERT INTO article_template VALUES
  ('RST200073', 1, 1, 'Stahlrahmen 2,00 x 0,73 m', 'Steel frame 2.00 x 0.73 m', 18.6, 0.06, 96.50, 1, 13),
  ('RST150073', 1, 1, 'Stahlrahmen 1,50 x 0,73 m', 'Steel frame 1.50 x 0.73 m', 14.9, 0.05, 82.40, 0, 0),
  ('RST100073', 1, 1, 'Stahlrahmen 1,00 x 0,73 m', 'Steel frame 1.00 x 0.73 m', 11.2, 0.05, 69.80, 0, 0),
  ('RST066073', 1, 1, 'Stahlrahmen 0,66 x 0,73 m', 'Steel frame 0.66 x 0.73 m', 8.6, 0.04, 61.20, 0, 0),
  ('RST200109', 1, 1, 'Stahlrahmen 2,00 x 1,09 m', 'Steel frame 2.00 x 1.09 m', 22.8, 0.07, 118.90, 0, 0),
  ('RST150109', 1, 1, 'Stahlrahmen 1,50 x 1,09 m', 'Steel frame 1.50 x 1.09 m', 18.3, 0.06, 101.30, 0, 0),
  ('RST100109', 1, 1, 'Stahlrahmen 1,00 x 1,09 m', 'Steel frame 1.00 x 1.09 m', 13.9, 0.05, 86.10, 0, 0),
  ('RST066109', 1, 1, 'Stahlrahmen 0,66 x 1,09 m', 'Steel frame 0.66 x 1.09 m', 10.7, 0.05, 75.60, 0, 0),
  ('RAL200073', 1, 2, 'Alu-Rahmen 2,00 x 0,73 m', 'Aluminium frame 2.00 x 0.73 m', 9.4, 0.05, 154.00, 2, 12),
  ('RAL150073', 1, 2, 'Alu-Rahmen 1,50 x 0,73 m', 'Aluminium frame 1.50 x 0.73 m', 7.6, 0.04, 131.50, 0, 0),
  ('RAL100073', 1, 2, 'Alu-Rahmen 1,00 x 0,73 m', 'Aluminium frame 1.00 x 0.73 m', 5.8, 0.04, 112.00, 0, 0),
  ('RAL066073', 1, 2, 'Alu-Rahmen 0,66 x 0,73 m', 'Aluminium frame 0.66 x 0.73 m', 4.5, 0.03, 97.90, 0, 0),
  ('RAL200109', 1, 2, 'Alu-Rahmen 2,00 x 1,09 m', 'Aluminium frame 2.00 x 1.09 m', 11.6, 0.06, 189.50, 0, 0),
  ('RAL150109', 1, 2, 'Alu-Rahmen 1,50 x 1,09 m', 'Aluminium frame 1.50 x 1.09 m', 9.3, 0.05, 161.80, 0, 0),
  ('RAL100109', 1, 2, 'Alu-Rahmen 1,00 x 1,09 m', 'Aluminium frame 1.00 x 1.09 m', 7.1, 0.04, 137.60, 0, 0),
  ('RAL066109', 1, 2, 'Alu-Rahmen 0,66 x 1,09 m', 'Aluminium frame 0.66 x 1.09 m', 5.5, 0.04, 120.90, 0, 0),
  ('BST307', 2, 1, 'Stahlboden 3,07 x 0,32 m', 'Steel deck 3.07 x 0.32 m', 22.6, 0.03, 61.50, 3, 11),
  ('BST257', 2, 1, 'Stahlboden 2,57 x 0,32 m', 'Steel deck 2.57 x 0.32 m', 19.2, 0.03, 53.20, 7, 7),
  ('BST207', 2, 1, 'Stahlboden 2,07 x 0,32 m', 'Steel deck 2.07 x 0.32 m', 15.9, 0.025, 45.80, 0, 0),
  ('BST157', 2, 1, 'Stahlboden 1,57 x 0,32 m', 'Steel deck 1.57 x 0.32 m', 12.4, 0.02, 38.10, 0, 0),
  ('BST109', 2, 1, 'Stahlboden 1,09 x 0,32 m', 'Steel deck 1.09 x 0.32 m', 9.1, 0.02, 31.40, 0, 0),
  ('BST073', 2, 1, 'Stahlboden 0,73 x 0,32 m', 'Steel deck 0.73 x 0.32 m', 6.6, 0.015, 26.90, 0, 0),
  ('BAL307', 2, 2, 'Alu-Boden 3,07 x 0,32 m', 'Aluminium deck 3.07 x 0.32 m', 13.9, 0.03, 118.00, 4, 10),
  ('BAL257', 2, 2, 'Alu-Boden 2,57 x 0,32 m', 'Aluminium deck 2.57 x 0.32 m', 11.8, 0.03, 104.00, 8, 6),
  ('BAL207', 2, 2, 'Alu-Boden 2,07 x 0,32 m', 'Aluminium deck 2.07 x 0.32 m', 9.8, 0.025, 91.50, 0, 0),
  ('BAL157', 2, 2, 'Alu-Boden 1,57 x 0,32 m', 'Aluminium deck 1.57 x 0.32 m', 7.7, 0.02, 78.00, 0, 0),
  ('BAL109', 2, 2, 'Alu-Boden 1,09 x 0,32 m', 'Aluminium deck 1.09 x 0.32 m', 5.8, 0.02, 64.50, 0, 0),
  ('BAL073', 2, 2, 'Alu-Boden 0,73 x 0,32 m', 'Aluminium deck 0.73 x 0.32 m', 4.3, 0.015, 55.00, 0, 0),
  ('DAL307L', 3, 2, 'Alu-Durchstieg 3,07 x 0,61 m mit Leiter', 'Aluminium access deck 3.07 x 0.61 m with ladder', 27.5, 0.08, 389.00, 0, 0),
  ('DAL257L', 3, 2, 'Alu-Durchstieg 2,57 x 0,61 m mit Leiter', 'Aluminium access deck 2.57 x 0.61 m with ladder', 24.6, 0.08, 362.00, 0, 0),
  ('DAL207L', 3, 2, 'Alu-Durchstieg 2,07 x 0,61 m mit Leiter', 'Aluminium access deck 2.07 x 0.61 m with ladder', 21.8, 0.08, 338.00, 0, 0),
  ('DAL307K', 3, 2, 'Alu-Durchstieg 3,07 x 0,61 m mit Klappe', 'Aluminium access deck 3.07 x 0.61 m with hatch', 20.4, 0.06, 298.00, 0, 0),
  ('DAL257K', 3, 2, 'Alu-Durchstieg 2,57 x 0,61 m mit Klappe', 'Aluminium access deck 2.57 x 0.61 m with hatch', 18.1, 0.06, 276.00, 0, 0),
  ('DAL207K', 3, 2, 'Alu-Durchstieg 2,07 x 0,61 m mit Klappe', 'Aluminium access deck 2.07 x 0.61 m with hatch', 15.9, 0.06, 255.00, 0, 0),
  ('LEI215', 3, 2, 'Innenleiter 2,15 m', 'Internal ladder 2.15 m', 7.3, 0.04, 92.00, 0, 0),
  ('GEL307', 4, 1, 'Geländer 3,07 m', 'Guard rail 3.07 m', 5.6, 0.02, 18.90, 5, 9),
  ('GEL257', 4, 1, 'Geländer 2,57 m', 'Guard rail 2.57 m', 4.8, 0.02, 16.70, 9, 5),
  ('GEL207', 4, 1, 'Geländer 2,07 m', 'Guard rail 2.07 m', 3.9, 0.015, 14.60, 0, 0),
  ('GEL157', 4, 1, 'Geländer 1,57 m', 'Guard rail 1.57 m', 3.1, 0.015, 12.80, 0, 0),
  ('GEL109', 4, 1, 'Geländer 1,09 m', 'Guard rail 1.09 m', 2.3, 0.01, 10.90, 0, 0),
  ('GEL073', 4, 1, 'Geländer 0,73 m', 'Guard rail 0.73 m', 1.7, 0.01, 9.60, 0, 0),
  ('BRD307', 4, 3, 'Bordbrett 3,07 m', 'Toe board 3.07 m', 7.4, 0.02, 14.20, 6, 8),
  ('BRD257', 4, 3, 'Bordbrett 2,57 m', 'Toe board 2.57 m', 6.2, 0.02, 12.10, 10, 4),
  ('BRD207', 4, 3, 'Bordbrett 2,07 m', 'Toe board 2.07 m', 5.0, 0.015, 10.20, 0, 0),
  ('BRD157', 4, 3, 'Bordbrett 1,57 m', 'Toe board 1.57 m', 3.8, 0.015, 8.40, 0, 0),
  ('BRD109', 4, 3, 'Bordbrett 1,09 m', 'Toe board 1.09 m', 2.7, 0.01, 6.90, 0, 0),
  ('BRD073', 4, 3, 'Bordbrett 0,73 m', 'Toe board 0.73 m', 1.9, 0.01, 5.80, 0, 0),
  ('SGR073', 4, 1, 'Stirngeländerrahmen doppelt 0,73 m', 'Double end guard frame 0.73 m', 10.4, 0.04, 52.80, 0, 0),
  ('SGR109', 4, 1, 'Stirngeländerrahmen doppelt 1,09 m', 'Double end guard frame 1.09 m', 12.7, 0.04, 61.40, 0, 0),
  ('GPF100', 4, 1, 'Geländerpfosten 1,00 m', 'Guard-rail post 1.00 m', 6.4, 0.03, 27.50, 0, 0),
  ('DIA307', 5, 1, 'Vertikaldiagonale 3,07 x 2,00 m', 'Vertical diagonal 3.07 x 2.00 m', 9.6, 0.03, 31.20, 11, 3),
  ('DIA257', 5, 1, 'Vertikaldiagonale 2,57 x 2,00 m', 'Vertical diagonal 2.57 x 2.00 m', 8.9, 0.03, 29.40, 0, 0),
  ('DIA207', 5, 1, 'Vertikaldiagonale 2,07 x 2,00 m', 'Vertical diagonal 2.07 x 2.00 m', 8.2, 0.03, 27.60, 0, 0),
  ('DIA157', 5, 1, 'Vertikaldiagonale 1,57 x 2,00 m', 'Vertical diagonal 1.57 x 2.00 m', 7.6, 0.03, 25.90, 0, 0),
  ('GHA095', 6, 1, 'Gerüsthalter 0,95 m', 'Wall tie 0.95 m', 3.6, 0.10, 9.80, 12, 2),
  ('KUN019', 6, 1, 'Normalkupplung SW 19', 'Right-angle coupler 19 mm', 1.2, 0.02, 5.90, 0, 0),
  ('KUN022', 6, 1, 'Normalkupplung SW 22', 'Right-angle coupler 22 mm', 1.3, 0.02, 6.40, 0, 0),
  ('RSB012', 6, 1, 'Ringschraube 12 x 120 mm mit Dübel', 'Eye bolt 12 x 120 mm with plug', 0.3, 0.05, 1.20, 0, 0),
  ('FSP060', 7, 1, 'Fußspindel 0,60 m', 'Base jack 0.60 m', 3.7, 0.03, 15.80, 13, 1),
  ('ANF000', 7, 1, 'Anfangsstück', 'Base collar', 1.6, 0.02, 11.40, 0, 0),
  ('UEB414', 8, 1, 'Überbrückungsträger 4,14 m', 'Bridging ledger 4.14 m', 16.9, 0.10, 96.00, 0, 0),
  ('UEB514', 8, 1, 'Überbrückungsträger 5,14 m', 'Bridging ledger 5.14 m', 20.8, 0.12, 112.00, 0, 0),
  ('UEB614', 8, 1, 'Überbrückungsträger 6,14 m', 'Bridging ledger 6.14 m', 24.9, 0.14, 129.00, 0, 0),
  ('KON036', 9, 1, 'Konsole 0,36 m', 'Bracket 0.36 m', 4.3, 0.05, 31.50, 0, 0),
  ('KON073', 9, 1, 'Konsole 0,73 m', 'Bracket 0.73 m', 9.1, 0.07, 54.80, 0, 0),
  ('KST073', 9, 1, 'Konsolenstrebe 0,73 m', 'Bracket strut 0.73 m', 3.4, 0.03, 17.90, 0, 0),
  ('DFK073', 9, 1, 'Dachfangkonsole 0,73 m', 'Roof-catch bracket 0.73 m', 12.6, 0.09, 78.50, 0, 0),
  ('DFK109', 9, 1, 'Dachfangkonsole 1,09 m', 'Roof-catch bracket 1.09 m', 15.8, 0.10, 92.00, 0, 0);

-- Maker's article numbers: 1, the group and a running number.
CREATE TEMP TABLE article_numbers AS
SELECT Article_ID, printf('1%02d%03d', Group_No, rowid) AS Article_No FROM article_template;

CREATE TEMP TABLE article_system (System_No INTEGER, Other_Frames TEXT);
INSERT INTO article_system VALUES (2, 'RAL%'), (4, 'RST%');

INSERT INTO Articles (Manufact_No, System_No, Part, Group_No1, Group_No2, Article_No,
                      Article_NoUser, Time, TimeUser, Weight, WeightUser, Price, PriceUser,
                      Symbol, SymbolUser, TimeStamp, Material_No, u_filter, u_filter0,
                      Manu_status, User_status)
SELECT 1, s.System_No, 'L.' || t.Article_ID, t.Group_No, t.rowid, n.Article_No, '',
       round(t.Time_h * 3600, 1), round(t.Time_h * 3600, 1), t.Weight, t.Weight, t.Price, t.Price,
       t.Article_ID, '', '2024-03-01', t.Material_No, t.u_filter, t.u_filter0, 0, 0
FROM article_template t
JOIN article_numbers n ON n.Article_ID = t.Article_ID
JOIN article_system s ON t.Article_ID NOT LIKE s.Other_Frames
ORDER BY s.System_No, t.rowid;

INSERT INTO Language (Article_No, Manufact_No, "de-DE", "en-US")
SELECT n.Article_No, 1, t.Name_DE, t.Name_EN
FROM article_template t JOIN article_numbers n ON n.Article_ID = t.Article_ID
ORDER BY t.rowid;

INSERT INTO MaterialType (Material_No, Manufact_No, "de-DE", "en-US") VALUES
  (1, 1, 'Stahl', 'Steel'),
  (2, 1, 'Aluminium', 'Aluminium'),
  (3, 1, 'Holz', 'Wood');

INSERT INTO ArticleStatusManu (ID, "de-DE", "en-US") VALUES
  (0, 'lieferbar', 'available'),
  (1, 'Auslaufartikel', 'discontinued'),
  (2, 'nicht mehr lieferbar', 'no longer available');

INSERT INTO ArticleStatusUser (ID, "de-DE", "en-US") VALUES
  (0, 'aktiv', 'active'),
  (1, 'gesperrt', 'blocked');

DROP TABLE article_system;
DROP TABLE article_numbers;
DROP TABLE article_template;
