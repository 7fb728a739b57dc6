-- Extension kinds (what the planner can put on a field or post line) and the
-- extensions of each kind.  Empty_Flag '1': applying the kind takes it off by
-- default; Mirror_Flag '1': applying it turns it round by default.

INSERT INTO E_KND_DE (Kind, Name, Empty_Flag, Mirror_Flag) VALUES
  ('B', 'Belag', '0', '0'),
  ('D', 'Diagonale', '0', '1'),
  ('E', 'Leitergangsbelag', '0', '1'),
  ('G', 'Seitenschutz', '0', '0'),
  ('H', 'Bordbrett', '0', '0'),
  ('M', 'Fußpunkt', '0', '0'),
  ('N', 'Endknoten oben', '0', '0'),
  ('Q', 'Konsolenstrebe', '0', '0'),
  ('R', 'Rahmen / Konsole', '0', '0'),
  ('S', 'Stirnseitenschutz', '0', '1'),
  ('U', 'Überbrückung', '0', '0'),
  ('V', 'Verankerung', '1', '0');

INSERT INTO E_KND_EN (Kind, Name, Empty_Flag, Mirror_Flag) VALUES
  ('B', 'Deck', '0', '0'),
  ('D', 'Diagonal brace', '0', '1'),
  ('E', 'Access deck', '0', '1'),
  ('G', 'Side protection', '0', '0'),
  ('H', 'Toe board', '0', '0'),
  ('M', 'Base node', '0', '0'),
  ('N', 'Top end node', '0', '0'),
  ('Q', 'Bracket strut', '0', '0'),
  ('R', 'Frame / bracket', '0', '0'),
  ('S', 'End guard', '0', '1'),
  ('U', 'Bridging ledger', '0', '0'),
  ('V', 'Anchor', '1', '0');

-- The extensions, the same for both systems.  The four filter letters (length
-- kind, width kind, level kind, field kind) name where an extension fits;
-- '*' fits everywhere.  Ext_No tells variants of one type apart: decks 1
-- steel, 2 aluminium; access decks 4 with a built-in ladder, 3 with a hatch
-- and a separate ladder.  Level kinds: 'A' the top level, 'Z' an
-- intermediate level, 'G' the level of special height (where the rigging
-- reports a post line's base node 'M').
CREATE TEMP TABLE extension_template (
    Ext_Kind TEXT, Ext_Typ INTEGER, Ext_No INTEGER, L_Kind TEXT, W_Kind TEXT, Level_Kind TEXT,
    Field_Kind TEXT, Service_No INTEGER, Name_DE TEXT, Name_EN TEXT);

INSERT INTO extension_template VALUES
  ('B', 411, 1, '*', 'S', '*', 'H', 0, 'Stahlboden 0,32 m', 'Steel deck 0.32 m'),
  ('B', 411, 2, '*', 'S', '*', 'H', 0, 'Alu-Boden 0,32 m', 'Aluminium deck 0.32 m'),
  ('B', 411, 1, '*', 'K', '*', '*', 0, 'Stahlboden auf Konsole', 'Steel deck on bracket'),
  ('B', 411, 1, '*', 'T', '*', 'A', 0, 'Stahlboden auf Dachfangkonsole',
   'Steel deck on roof-catch bracket'),
  ('D', 6, 1, '*', 'S', '*', 'H', 0, 'Vertikaldiagonale', 'Vertical diagonal'),
  ('E', 411, 3, '*', 'S', '*', 'H', 151, 'Alu-Durchstieg mit Klappe und Leiter',
   'Aluminium access deck with hatch and ladder'),
  ('E', 411, 4, '*', 'S', '*', 'H', 151, 'Alu-Durchstieg mit integrierter Leiter',
   'Aluminium access deck with built-in ladder'),
  ('G', 251, 1, '*', '*', '*', '*', 0, 'Seitenschutz mit Bordbrett',
   'Side protection with toe board'),
  ('G', 252, 1, '*', '*', '*', '*', 0, 'Doppelgeländer', 'Double guard rail'),
  ('H', 101, 1, '*', '*', '*', '*', 0, 'Bordbrett', 'Toe board'),
  ('M', 101, 1, '*', '*', 'G', 'H', 0, 'Fußspindel mit Anfangsstück',
   'Base jack with base collar'),
  ('N', 521, 1, '*', '*', 'A', 'H', 0, 'Stirn-Geländerpfosten 1,00 m',
   'End guard-rail posts 1.00 m'),
  ('Q', 6, 1, '*', 'K', '*', '*', 0, 'Konsolenstrebe', 'Bracket strut'),
  ('R', 501, 1, '*', 'S', '*', 'H', 0, 'Vertikalrahmen', 'Vertical frame'),
  ('R', 516, 1, '*', 'S', 'A', 'H', 0, 'Vertikalrahmen oben', 'Top vertical frame'),
  ('R', 501, 1, '*', 'K', '*', '*', 0, 'Konsole', 'Bracket'),
  ('R', 501, 1, '*', 'T', '*', 'A', 0, 'Dachfangkonsole', 'Roof-catch bracket'),
  ('S', 271, 1, '*', '*', '*', 'H', 161, 'Stirngeländerrahmen', 'End guard frame'),
  ('U', 6, 1, '*', '*', '*', 'H', 141, 'Überbrückungsträger', 'Bridging ledger'),
  ('V', 6, 1, '*', '*', '*', 'H', 131, 'Gerüsthalter mit Kupplung', 'Wall tie with coupler');

INSERT INTO EXT_DE (Manufact_No, System_No, Ext_Kind, Ext_Typ, Ext_No, L_Kind, W_Kind, Level_Kind,
                    Field_Kind, Service_No, Name)
SELECT 1, s.System_No, e.Ext_Kind, e.Ext_Typ, e.Ext_No, e.L_Kind, e.W_Kind, e.Level_Kind,
       e.Field_Kind, e.Service_No, e.Name_DE
FROM (SELECT 2 AS System_No UNION ALL SELECT 4) AS s, extension_template AS e
ORDER BY s.System_No, e.rowid;

INSERT INTO EXT_EN (Manufact_No, System_No, Ext_Kind, Ext_Typ, Ext_No, L_Kind, W_Kind, Level_Kind,
                    Field_Kind, Service_No, Name)
SELECT 1, s.System_No, e.Ext_Kind, e.Ext_Typ, e.Ext_No, e.L_Kind, e.W_Kind, e.Level_Kind,
       e.Field_Kind, e.Service_No, e.Name_EN
FROM (SELECT 2 AS System_No UNION ALL SELECT 4) AS s, extension_template AS e
ORDER BY s.System_No, e.rowid;

DROP TABLE extension_template;
