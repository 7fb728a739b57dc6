-- Articles of manufacturer 1 with their German and English names, weight
-- (kg), assembly time (hours, putting up one piece) and new price (EUR).
-- Ids: frames R<material><height cm><width cm>, decks B<material><length>,
-- and so on; lengths in centimetres as the parts are sold (3.07 m = 307).

CREATE TEMP TABLE article_template (
    Article_ID TEXT, Name_DE TEXT, Name_EN TEXT, Weight REAL, Time REAL, Price REAL);

INSERT INTO article_template VALUES
  -- steel frames
  ('RST200073', 'Stahlrahmen 2,00 x 0,73 m', 'Steel frame 2.00 x 0.73 m', 18.6, 0.06, 96.50),
  ('RST150073', 'Stahlrahmen 1,50 x 0,73 m', 'Steel frame 1.50 x 0.73 m', 14.9, 0.05, 82.40),
  ('RST100073', 'Stahlrahmen 1,00 x 0,73 m', 'Steel frame 1.00 x 0.73 m', 11.2, 0.05, 69.80),
  ('RST066073', 'Stahlrahmen 0,66 x 0,73 m', 'Steel frame 0.66 x 0.73 m', 8.6, 0.04, 61.20),
  ('RST200109', 'Stahlrahmen 2,00 x 1,09 m', 'Steel frame 2.00 x 1.09 m', 22.8, 0.07, 118.90),
  ('RST150109', 'Stahlrahmen 1,50 x 1,09 m', 'Steel frame 1.50 x 1.09 m', 18.3, 0.06, 101.30),
  ('RST100109', 'Stahlrahmen 1,00 x 1,09 m', 'Steel frame 1.00 x 1.09 m', 13.9, 0.05, 86.10),
  ('RST066109', 'Stahlrahmen 0,66 x 1,09 m', 'Steel frame 0.66 x 1.09 m', 10.7, 0.05, 75.60),
  -- aluminium frames
  ('RAL200073', 'Alu-Rahmen 2,00 x 0,73 m', 'Aluminium frame 2.00 x 0.73 m', 9.4, 0.05, 154.00),
  ('RAL150073', 'Alu-Rahmen 1,50 x 0,73 m', 'Aluminium frame 1.50 x 0.73 m', 7.6, 0.04, 131.50),
  ('RAL100073', 'Alu-Rahmen 1,00 x 0,73 m', 'Aluminium frame 1.00 x 0.73 m', 5.8, 0.04, 112.00),
  ('RAL066073', 'Alu-Rahmen 0,66 x 0,73 m', 'Aluminium frame 0.66 x 0.73 m', 4.5, 0.03, 97.90),
  ('RAL200109', 'Alu-Rahmen 2,00 x 1,09 m', 'Aluminium frame 2.00 x 1.09 m', 11.6, 0.06, 189.50),
  ('RAL150109', 'Alu-Rahmen 1,50 x 1,09 m', 'Aluminium frame 1.50 x 1.09 m', 9.3, 0.05, 161.80),
  ('RAL100109', 'Alu-Rahmen 1,00 x 1,09 m', 'Aluminium frame 1.00 x 1.09 m', 7.1, 0.04, 137.60),
  ('RAL066109', 'Alu-Rahmen 0,66 x 1,09 m', 'Aluminium frame 0.66 x 1.09 m', 5.5, 0.04, 120.90),
  -- decks 0.32 m wide
  ('BST307', 'Stahlboden 3,07 x 0,32 m', 'Steel deck 3.07 x 0.32 m', 22.6, 0.03, 61.50),
  ('BST257', 'Stahlboden 2,57 x 0,32 m', 'Steel deck 2.57 x 0.32 m', 19.2, 0.03, 53.20),
  ('BST207', 'Stahlboden 2,07 x 0,32 m', 'Steel deck 2.07 x 0.32 m', 15.9, 0.025, 45.80),
  ('BST157', 'Stahlboden 1,57 x 0,32 m', 'Steel deck 1.57 x 0.32 m', 12.4, 0.02, 38.10),
  ('BST109', 'Stahlboden 1,09 x 0,32 m', 'Steel deck 1.09 x 0.32 m', 9.1, 0.02, 31.40),
  ('BST073', 'Stahlboden 0,73 x 0,32 m', 'Steel deck 0.73 x 0.32 m', 6.6, 0.015, 26.90),
  ('BAL307', 'Alu-Boden 3,07 x 0,32 m', 'Aluminium deck 3.07 x 0.32 m', 13.9, 0.03, 118.00),
  ('BAL257', 'Alu-Boden 2,57 x 0,32 m', 'Aluminium deck 2.57 x 0.32 m', 11.8, 0.03, 104.00),
  ('BAL207', 'Alu-Boden 2,07 x 0,32 m', 'Aluminium deck 2.07 x 0.32 m', 9.8, 0.025, 91.50),
  ('BAL157', 'Alu-Boden 1,57 x 0,32 m', 'Aluminium deck 1.57 x 0.32 m', 7.7, 0.02, 78.00),
  ('BAL109', 'Alu-Boden 1,09 x 0,32 m', 'Aluminium deck 1.09 x 0.32 m', 5.8, 0.02, 64.50),
  ('BAL073', 'Alu-Boden 0,73 x 0,32 m', 'Aluminium deck 0.73 x 0.32 m', 4.3, 0.015, 55.00),
  -- access decks 0.61 m wide and the ladder
  ('DAL307L', 'Alu-Durchstieg 3,07 x 0,61 m mit Leiter',
   'Aluminium access deck 3.07 x 0.61 m with ladder', 27.5, 0.08, 389.00),
  ('DAL257L', 'Alu-Durchstieg 2,57 x 0,61 m mit Leiter',
   'Aluminium access deck 2.57 x 0.61 m with ladder', 24.6, 0.08, 362.00),
  ('DAL207L', 'Alu-Durchstieg 2,07 x 0,61 m mit Leiter',
   'Aluminium access deck 2.07 x 0.61 m with ladder', 21.8, 0.08, 338.00),
  ('DAL307K', 'Alu-Durchstieg 3,07 x 0,61 m mit Klappe',
   'Aluminium access deck 3.07 x 0.61 m with hatch', 20.4, 0.06, 298.00),
  ('DAL257K', 'Alu-Durchstieg 2,57 x 0,61 m mit Klappe',
   'Aluminium access deck 2.57 x 0.61 m with hatch', 18.1, 0.06, 276.00),
  ('DAL207K', 'Alu-Durchstieg 2,07 x 0,61 m mit Klappe',
   'Aluminium access deck 2.07 x 0.61 m with hatch', 15.9, 0.06, 255.00),
  ('LEI215', 'Innenleiter 2,15 m', 'Internal ladder 2.15 m', 7.3, 0.04, 92.00),
  -- side protection
  ('GEL307', 'Geländer 3,07 m', 'Guard rail 3.07 m', 5.6, 0.02, 18.90),
  ('GEL257', 'Geländer 2,57 m', 'Guard rail 2.57 m', 4.8, 0.02, 16.70),
  ('GEL207', 'Geländer 2,07 m', 'Guard rail 2.07 m', 3.9, 0.015, 14.60),
  ('GEL157', 'Geländer 1,57 m', 'Guard rail 1.57 m', 3.1, 0.015, 12.80),
  ('GEL109', 'Geländer 1,09 m', 'Guard rail 1.09 m', 2.3, 0.01, 10.90),
  ('GEL073', 'Geländer 0,73 m', 'Guard rail 0.73 m', 1.7, 0.01, 9.60),
  ('BRD307', 'Bordbrett 3,07 m', 'Toe board 3.07 m', 7.4, 0.02, 14.20),
  ('BRD257', 'Bordbrett 2,57 m', 'Toe board 2.57 m', 6.2, 0.02, 12.10),
  ('BRD207', 'Bordbrett 2,07 m', 'Toe board 2.07 m', 5.0, 0.015, 10.20),
  ('BRD157', 'Bordbrett 1,57 m', 'Toe board 1.57 m', 3.8, 0.015, 8.40),
  ('BRD109', 'Bordbrett 1,09 m', 'Toe board 1.09 m', 2.7, 0.01, 6.90),
  ('BRD073', 'Bordbrett 0,73 m', 'Toe board 0.73 m', 1.9, 0.01, 5.80),
  ('SGR073', 'Stirngeländerrahmen doppelt 0,73 m', 'Double end guard frame 0.73 m', 10.4, 0.04,
   52.80),
  ('SGR109', 'Stirngeländerrahmen doppelt 1,09 m', 'Double end guard frame 1.09 m', 12.7, 0.04,
   61.40),
  ('GPF100', 'Geländerpfosten 1,00 m', 'Guard-rail post 1.00 m', 6.4, 0.03, 27.50),
  -- bracing
  ('DIA307', 'Vertikaldiagonale 3,07 x 2,00 m', 'Vertical diagonal 3.07 x 2.00 m', 9.6, 0.03,
   31.20),
  ('DIA257', 'Vertikaldiagonale 2,57 x 2,00 m', 'Vertical diagonal 2.57 x 2.00 m', 8.9, 0.03,
   29.40),
  ('DIA207', 'Vertikaldiagonale 2,07 x 2,00 m', 'Vertical diagonal 2.07 x 2.00 m', 8.2, 0.03,
   27.60),
  ('DIA157', 'Vertikaldiagonale 1,57 x 2,00 m', 'Vertical diagonal 1.57 x 2.00 m', 7.6, 0.03,
   25.90),
  -- anchoring
  ('GHA095', 'Gerüsthalter 0,95 m', 'Wall tie 0.95 m', 3.6, 0.10, 9.80),
  ('KUN019', 'Normalkupplung SW 19', 'Right-angle coupler 19 mm', 1.2, 0.02, 5.90),
  ('KUN022', 'Normalkupplung SW 22', 'Right-angle coupler 22 mm', 1.3, 0.02, 6.40),
  ('RSB012', 'Ringschraube 12 x 120 mm mit Dübel', 'Eye bolt 12 x 120 mm with plug', 0.3, 0.05,
   1.20),
  -- base
  ('FSP060', 'Fußspindel 0,60 m', 'Base jack 0.60 m', 3.7, 0.03, 15.80),
  ('ANF000', 'Anfangsstück', 'Base collar', 1.6, 0.02, 11.40),
  -- bridging ledgers
  ('UEB414', 'Überbrückungsträger 4,14 m', 'Bridging ledger 4.14 m', 16.9, 0.10, 96.00),
  ('UEB514', 'Überbrückungsträger 5,14 m', 'Bridging ledger 5.14 m', 20.8, 0.12, 112.00),
  ('UEB614', 'Überbrückungsträger 6,14 m', 'Bridging ledger 6.14 m', 24.9, 0.14, 129.00),
  -- brackets
  ('KON036', 'Konsole 0,36 m', 'Bracket 0.36 m', 4.3, 0.05, 31.50),
  ('KON073', 'Konsole 0,73 m', 'Bracket 0.73 m', 9.1, 0.07, 54.80),
  ('KST073', 'Konsolenstrebe 0,73 m', 'Bracket strut 0.73 m', 3.4, 0.03, 17.90),
  ('DFK073', 'Dachfangkonsole 0,73 m', 'Roof-catch bracket 0.73 m', 12.6, 0.09, 78.50),
  ('DFK109', 'Dachfangkonsole 1,09 m', 'Roof-catch bracket 1.09 m', 15.8, 0.10, 92.00);

INSERT INTO Art_DE (Manufact_No, Article_ID, Name, Weight, Time, Price)
SELECT 1, Article_ID, Name_DE, Weight, Time, Price FROM article_template ORDER BY rowid;
INSERT INTO Art_EN (Manufact_No, Article_ID, Name, Weight, Time, Price)
SELECT 1, Article_ID, Name_EN, Weight, Time, Price FROM article_template ORDER BY rowid;

DROP TABLE article_template;
