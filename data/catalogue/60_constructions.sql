-- Constructions: the articles a rigged component is made of, by component key
-- (manufacturer, system, extension kind and type, length/width/height kind,
-- length, width, height).  Key columns holding '*' or 0 fit any value; of
-- several stored keys that fit, readers get the most specific one.
--
-- Positions are metres from the component's origin, where the scaffold
-- places it (app/model/scaffold/component_placement.h): the start of its
-- field part (or its post line) on the wall side, at its level's base (the
-- deck) for decks, toe boards, diagonals and anchors, at its level's top for
-- side protection, end guards, frames and the top level's guard-rail posts.
-- X runs along the scaffold, Y away from the wall, Z up.  A part placed at
-- its level's top that stands on the deck has one construction per level
-- height, its heights less the level's height.  Turns are degrees.
--
-- Neighbour_Kind 'b' marks a deck that an access deck beside it replaces
-- (the deck that comes with an access deck is reported with neighbour 'B').
--
-- Article ids starting BOD (deck) and DST (access deck) and KUPPL (coupler)
-- are groups: the article relations below turn them into articles by the
-- extension number (deck material, access deck variant) or the wrench size.

CREATE TEMP TABLE cat_system (System_No INTEGER, Frame TEXT);
INSERT INTO cat_system VALUES (2, 'RST'), (4, 'RAL');

CREATE TEMP TABLE cat_bay (Length INTEGER, Code TEXT);
INSERT INTO cat_bay VALUES
  (3072, '307'), (2572, '257'), (2072, '207'), (1572, '157'), (1088, '109'), (732, '073');

CREATE TEMP TABLE cat_width (Width INTEGER, Code TEXT);  -- main-field widths
INSERT INTO cat_width VALUES (732, '073'), (1088, '109');

CREATE TEMP TABLE cat_part_width (Width INTEGER, Decks INTEGER);  -- any field part
INSERT INTO cat_part_width VALUES (362, 1), (732, 2), (1088, 3);

CREATE TEMP TABLE cat_height (Height INTEGER, Code TEXT);
INSERT INTO cat_height VALUES (2000, '200'), (1500, '150'), (1000, '100'), (660, '066');

-- Level heights of the parts placed at their level's top; 0 (any other
-- height) counts as a level without height, whose top is its deck.
CREATE TEMP TABLE cat_level_height (Height INTEGER);
INSERT INTO cat_level_height SELECT Height FROM cat_height;
INSERT INTO cat_level_height VALUES (0);

CREATE TEMP TABLE cat_seq (n INTEGER);
INSERT INTO cat_seq VALUES (0), (1), (2);

CREATE TEMP TABLE cat_type (Ext_Kind TEXT, Ext_Typ INTEGER);
INSERT INTO cat_type VALUES
  -- frames: standard, at nodes, at an access, at the top, at an end node
  ('R', 501), ('R', 503), ('R', 504), ('R', 505), ('R', 506), ('R', 511), ('R', 516), ('R', 579),
  -- decks: standard, fixed deck part, end deck
  ('B', 411), ('B', 101), ('B', 201),
  -- side protection with toe board (mirrored: +50, at an inner corner: +5)
  ('G', 251), ('G', 256), ('G', 301),
  -- diagonals and their mirrored form
  ('D', 6), ('D', 7),
  -- toe boards
  ('H', 101), ('H', 103),
  -- base node of a post line (at an access: +100) and its companion
  ('M', 101), ('M', 201), ('Y', 101), ('Y', 111), ('Y', 201), ('Y', 211);

-- Frames of the main field, by width and height.
INSERT INTO Construc (Manufact_No, System_No, Ext_Kind, Ext_Typ, L_Kind, W_Kind, H_Kind, Length,
                      Width, Height, Rec_No, Art_Manufact_No, Article_ID)
SELECT 1, s.System_No, 'R', t.Ext_Typ, '*', 'S', '*', 0, w.Width, h.Height, 1, 1,
       s.Frame || h.Code || w.Code
FROM cat_system s, cat_type t, cat_width w, cat_height h
WHERE t.Ext_Kind = 'R';

-- Decks: 0.32 m modules side by side, by bay length and field-part width.
INSERT INTO Construc (Manufact_No, System_No, Ext_Kind, Ext_Typ, L_Kind, W_Kind, H_Kind, Length,
                      Width, Height, Rec_No, Art_Manufact_No, Article_ID, Y_Rel, Neighbour_Kind)
SELECT 1, s.System_No, 'B', t.Ext_Typ, '*', '*', '*', b.Length, p.Width, 0, q.n + 1, 1,
       'BOD' || b.Code, 0.02 + 0.32 * q.n,
       CASE WHEN p.Width >= 732 AND q.n < 2 THEN 'b' ELSE ' ' END
FROM cat_system s, cat_type t, cat_bay b, cat_part_width p, cat_seq q
WHERE t.Ext_Kind = 'B' AND q.n < p.Decks;

-- Access decks (0.61 m), in the lengths access decks are made in.
INSERT INTO Construc (Manufact_No, System_No, Ext_Kind, Ext_Typ, L_Kind, W_Kind, H_Kind, Length,
                      Width, Height, Rec_No, Art_Manufact_No, Article_ID, Y_Rel)
SELECT 1, s.System_No, 'E', 411, 'E', '*', '*', b.Length, 0, 0, 1, 1, 'DST' || b.Code, 0.02
FROM cat_system s, cat_bay b
WHERE b.Length >= 2072;

-- Side protection: hand rail, knee rail and toe board on the outer edge,
-- 1.0, 0.5 and 0 m above the deck, placed at the level's top.
INSERT INTO Construc (Manufact_No, System_No, Ext_Kind, Ext_Typ, L_Kind, W_Kind, H_Kind, Length,
                      Width, Height, Rec_No, Art_Manufact_No, Article_ID, Y_Rel, Z_Rel)
SELECT 1, s.System_No, 'G', t.Ext_Typ, '*', '*', '*', b.Length, p.Width, h.Height, r.Rec_No, 1,
       r.Prefix || b.Code, p.Width / 1000.0, r.Z - h.Height / 1000.0
FROM cat_system s, cat_type t, cat_bay b, cat_part_width p, cat_level_height h,
     (SELECT 1 AS Rec_No, 'GEL' AS Prefix, 1.0 AS Z UNION ALL
      SELECT 2, 'GEL', 0.5 UNION ALL
      SELECT 3, 'BRD', 0.0) r
WHERE t.Ext_Kind = 'G';

-- Double guard rail without toe board.
INSERT INTO Construc (Manufact_No, System_No, Ext_Kind, Ext_Typ, L_Kind, W_Kind, H_Kind, Length,
                      Width, Height, Rec_No, Art_Manufact_No, Article_ID, Y_Rel, Z_Rel)
SELECT 1, s.System_No, 'G', 252, '*', '*', '*', b.Length, p.Width, h.Height, r.Rec_No, 1,
       'GEL' || b.Code, p.Width / 1000.0, r.Z - h.Height / 1000.0
FROM cat_system s, cat_bay b, cat_part_width p, cat_level_height h,
     (SELECT 1 AS Rec_No, 1.0 AS Z UNION ALL SELECT 2, 0.5) r;

-- Toe boards on their own.
INSERT INTO Construc (Manufact_No, System_No, Ext_Kind, Ext_Typ, L_Kind, W_Kind, H_Kind, Length,
                      Width, Height, Rec_No, Art_Manufact_No, Article_ID, Y_Rel)
SELECT 1, s.System_No, 'H', t.Ext_Typ, '*', '*', '*', b.Length, p.Width, 0, 1, 1,
       'BRD' || b.Code, p.Width / 1000.0
FROM cat_system s, cat_type t, cat_bay b, cat_part_width p
WHERE t.Ext_Kind = 'H';

-- Vertical diagonals of a 2.00 m level; bays below 1.57 m take none.
INSERT INTO Construc (Manufact_No, System_No, Ext_Kind, Ext_Typ, L_Kind, W_Kind, H_Kind, Length,
                      Width, Height, Rec_No, Art_Manufact_No, Article_ID, Y_Rel, Y_Turn_Rel)
SELECT 1, s.System_No, 'D', t.Ext_Typ, '*', '*', '*', b.Length, 0, 2000, 1, 1, 'DIA' || b.Code,
       0.0, CASE t.Ext_Typ WHEN 7 THEN 180.0 ELSE 0.0 END
FROM cat_system s, cat_type t, cat_bay b
WHERE t.Ext_Kind = 'D' AND b.Length >= 1572;

-- End guard frame across the field at a post line, at hand-rail height
-- (1.0 m above the deck), placed at the level's top.
INSERT INTO Construc (Manufact_No, System_No, Ext_Kind, Ext_Typ, L_Kind, W_Kind, H_Kind, Length,
                      Width, Height, Rec_No, Art_Manufact_No, Article_ID, Z_Rel, Z_Turn_Rel)
SELECT 1, s.System_No, 'S', 271, '*', '*', '*', 0, w.Width, h.Height, 1, 1, 'SGR' || w.Code,
       1.0 - h.Height / 1000.0, 90.0
FROM cat_system s, cat_width w, cat_level_height h;

-- Base node of a post line, reported on the level above the adjusting level
-- and placed at the adjusting level's foot: a base jack under each standard.
-- Its companion 'Y' holds the base collars on the jacks.
INSERT INTO Construc (Manufact_No, System_No, Ext_Kind, Ext_Typ, L_Kind, W_Kind, H_Kind, Length,
                      Width, Height, Rec_No, Art_Manufact_No, Article_ID, Y_Rel, Z_Rel)
SELECT 1, s.System_No, t.Ext_Kind, t.Ext_Typ, '*', '*', '*', 0, w.Width, 0, r.Rec_No, 1,
       CASE t.Ext_Kind WHEN 'M' THEN 'FSP060' ELSE 'ANF000' END, r.Outer * w.Width / 1000.0,
       CASE t.Ext_Kind WHEN 'M' THEN -0.30 ELSE 0.0 END
FROM cat_system s, cat_type t, cat_width w,
     (SELECT 1 AS Rec_No, 0 AS Outer UNION ALL SELECT 2, 1) r
WHERE t.Ext_Kind IN ('M', 'Y');

-- Top end node: at a free end of the top level a guard-rail post stands on
-- each standard (the end guard frame goes across them), on the level's
-- deck, placed at the level's top.  The kernel reports this node as a frame
-- ('R'), so the construction is there under both letters.
INSERT INTO Construc (Manufact_No, System_No, Ext_Kind, Ext_Typ, L_Kind, W_Kind, H_Kind, Length,
                      Width, Height, Rec_No, Art_Manufact_No, Article_ID, Y_Rel, Z_Rel)
SELECT 1, s.System_No, k.Kind, 521, '*', '*', '*', 0, w.Width, h.Height, r.Rec_No, 1, 'GPF100',
       r.Outer * w.Width / 1000.0, -h.Height / 1000.0
FROM cat_system s, cat_width w, cat_level_height h,
     (SELECT 'N' AS Kind UNION ALL SELECT 'R') k,
     (SELECT 1 AS Rec_No, 0 AS Outer UNION ALL SELECT 2, 1) r;

-- Anchor: wall tie, coupler (by wrench size) and eye bolt in the wall.
INSERT INTO Construc (Manufact_No, System_No, Ext_Kind, Ext_Typ, L_Kind, W_Kind, H_Kind, Length,
                      Width, Height, Rec_No, Art_Manufact_No, Article_ID, Y_Rel, Z_Rel)
SELECT 1, s.System_No, 'V', 6, '*', '*', '*', 0, 0, 0, r.Rec_No, 1, r.Article_ID, r.Y, 0.3
FROM cat_system s,
     (SELECT 1 AS Rec_No, 'GHA095' AS Article_ID, -0.45 AS Y UNION ALL
      SELECT 2, 'KUPPL', 0.0 UNION ALL
      SELECT 3, 'RSB012', -0.95) r;

-- Bridging ledgers over two standard bays.
INSERT INTO Construc (Manufact_No, System_No, Ext_Kind, Ext_Typ, L_Kind, W_Kind, H_Kind, Length,
                      Width, Height, Rec_No, Art_Manufact_No, Article_ID)
SELECT 1, s.System_No, 'U', 6, '*', '*', '*', u.Length, 0, 0, 1, 1, u.Article_ID
FROM cat_system s,
     (SELECT 4144 AS Length, 'UEB414' AS Article_ID UNION ALL
      SELECT 5144, 'UEB514' UNION ALL
      SELECT 6144, 'UEB614') u;

-- Brackets (width kind K) with their strut, and roof-catch brackets (T).
INSERT INTO Construc (Manufact_No, System_No, Ext_Kind, Ext_Typ, L_Kind, W_Kind, H_Kind, Length,
                      Width, Height, Rec_No, Art_Manufact_No, Article_ID)
SELECT 1, s.System_No, k.Ext_Kind, k.Ext_Typ, '*', k.W_Kind, '*', 0, k.Width, 0, 1, 1,
       k.Article_ID
FROM cat_system s,
     (SELECT 'R' AS Ext_Kind, 501 AS Ext_Typ, 'K' AS W_Kind, 362 AS Width,
             'KON036' AS Article_ID UNION ALL
      SELECT 'R', 501, 'K', 732, 'KON073' UNION ALL
      SELECT 'Q', 6, 'K', 732, 'KST073' UNION ALL
      SELECT 'R', 501, 'T', 732, 'DFK073' UNION ALL
      SELECT 'R', 501, 'T', 1088, 'DFK109') k;

-- Article relations.  Rel_Kind 'A': the related article is part of the
-- construction; 'W': only where the wrench size equals Rel_Value.
INSERT INTO Art_Rel (Manufact_No, Article_ID, Ext_No, Ext_Kind, Ext_Typ, Rel_No, Rel_Kind,
                     Rel_Value, Rel_Manufact_No, Rel_Article_ID)
SELECT 1, 'BOD' || b.Code, v.Ext_No, '*', 0, 1, 'A', 0, 1, v.Material || b.Code
FROM cat_bay b,
     (SELECT 0 AS Ext_No, 'BST' AS Material UNION ALL SELECT 2, 'BAL') v;

INSERT INTO Art_Rel (Manufact_No, Article_ID, Ext_No, Ext_Kind, Ext_Typ, Rel_No, Rel_Kind,
                     Rel_Value, Rel_Manufact_No, Rel_Article_ID)
SELECT 1, 'DST' || b.Code, v.Ext_No, '*', 0, v.Rel_No, 'A', 0, 1,
       CASE v.Part WHEN 'LEI' THEN 'LEI215' ELSE 'DAL' || b.Code || v.Part END
FROM cat_bay b,
     (SELECT 0 AS Ext_No, 1 AS Rel_No, 'L' AS Part UNION ALL
      SELECT 3, 1, 'K' UNION ALL
      SELECT 3, 2, 'LEI') v
WHERE b.Length >= 2072;

INSERT INTO Art_Rel (Manufact_No, Article_ID, Ext_No, Ext_Kind, Ext_Typ, Rel_No, Rel_Kind,
                     Rel_Value, Rel_Manufact_No, Rel_Article_ID) VALUES
  (1, 'KUPPL', 0, '*', 0, 1, 'W', 19, 1, 'KUN019'),
  (1, 'KUPPL', 0, '*', 0, 2, 'W', 22, 1, 'KUN022');

-- Every other article of a construction stands for itself.
INSERT INTO Art_Rel (Manufact_No, Article_ID, Ext_No, Ext_Kind, Ext_Typ, Rel_No, Rel_Kind,
                     Rel_Value, Rel_Manufact_No, Rel_Article_ID)
SELECT DISTINCT c.Art_Manufact_No, c.Article_ID, 0, '*', 0, 1, 'A', 0, c.Art_Manufact_No,
       c.Article_ID
FROM Construc c
WHERE NOT EXISTS (SELECT 1 FROM Art_Rel r
                  WHERE r.Manufact_No = c.Art_Manufact_No AND r.Article_ID = c.Article_ID)
ORDER BY c.Article_ID;

DROP TABLE cat_system;
DROP TABLE cat_bay;
DROP TABLE cat_width;
DROP TABLE cat_part_width;
DROP TABLE cat_height;
DROP TABLE cat_level_height;
DROP TABLE cat_seq;
DROP TABLE cat_type;
