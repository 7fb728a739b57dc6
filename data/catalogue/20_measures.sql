-- Measures of the systems: Kind 'L' bay lengths, 'H' level heights, 'B'
-- field widths, each with its letter (length, height or width kind).
-- Readers get the records of one (manufacturer, system, kind, letter) by
-- Priority, then Measurement, so priorities give the order callers rely on
-- (the 'A' end-bay lengths longest first).
--
-- Anchor_Grid: for 'L'/'A' and 'L'/'S' whether a bay of this length may carry
-- anchors (1) or not (0), for 'L'/'U' the number of standard bays a bridging
-- ledger spans, for 'H'/'S' every how many levels the scaffold is anchored,
-- for 'B' whether the width exists (1).

CREATE TEMP TABLE measure_template (
    Kind TEXT, Letter TEXT, Measurement INTEGER, Anchor_Grid INTEGER, Priority INTEGER,
    Service_No INTEGER);

INSERT INTO measure_template VALUES
  -- standard bays
  ('L', 'S', 3072, 1, 1, 0), ('L', 'S', 2572, 2, 2, 0), ('L', 'S', 2072, 2, 3, 0),
  ('L', 'S', 1572, 2, 4, 0),
  -- access (staircase) bays: access decks exist in these lengths
  ('L', 'E', 3072, 1, 1, 151), ('L', 'E', 2572, 1, 2, 151), ('L', 'E', 2072, 1, 3, 151),
  -- rounding bays on curved walls, the 70 mm gap piece last
  ('L', 'R', 2572, 0, 1, 0), ('L', 'R', 2072, 0, 2, 0), ('L', 'R', 1572, 0, 3, 0),
  ('L', 'R', 1088, 0, 4, 0), ('L', 'R', 732, 0, 5, 0), ('L', 'R', 70, 0, 6, 0),
  -- bridging ledgers over two standard bays
  ('L', 'U', 6144, 2, 1, 141), ('L', 'U', 5144, 2, 2, 141), ('L', 'U', 4144, 2, 3, 141),
  -- short end bays that meet a neighbour's bracket width
  ('L', 'K', 1088, 0, 1, 0), ('L', 'K', 732, 0, 2, 0),
  -- end bays, longest first; the leading run may carry anchors
  ('L', 'A', 3072, 1, 1, 0), ('L', 'A', 2572, 1, 2, 0), ('L', 'A', 2072, 1, 3, 0),
  ('L', 'A', 1572, 0, 4, 0), ('L', 'A', 1088, 0, 5, 0), ('L', 'A', 732, 0, 6, 0),
  -- guard-rail lengths
  ('L', 'G', 3072, 0, 1, 0), ('L', 'G', 2572, 0, 2, 0), ('L', 'G', 2072, 0, 3, 0),
  ('L', 'G', 1572, 0, 4, 0), ('L', 'G', 1088, 0, 5, 0), ('L', 'G', 732, 0, 6, 0),
  -- standard level (anchored every second level, i.e. every 4 m)
  ('H', 'S', 2000, 2, 1, 0),
  -- adjusting levels and platform levels
  ('H', 'A', 1500, 0, 1, 0), ('H', 'A', 1000, 0, 2, 0), ('H', 'A', 660, 0, 3, 0),
  ('H', 'P', 1500, 0, 1, 0), ('H', 'P', 1000, 0, 2, 0),
  -- main-field widths (width classes W06 and W09)
  ('B', 'S', 732, 1, 1, 116), ('B', 'S', 1088, 1, 2, 117),
  -- bracket (console) widths
  ('B', 'K', 362, 1, 1, 121), ('B', 'K', 732, 1, 2, 122),
  -- top brackets (roof-catch brackets), whose railing replaces the field's
  ('B', 'T', 732, 1, 1, 231), ('B', 'T', 1088, 1, 2, 232);

INSERT INTO Measur (Manufact_No, System_No, Kind, Letter, Measurement, Anchor_Grid, Priority,
                    Service_No)
SELECT 1, s.System_No, m.Kind, m.Letter, m.Measurement, m.Anchor_Grid, m.Priority, m.Service_No
FROM (SELECT 2 AS System_No UNION ALL SELECT 4) AS s, measure_template AS m;

DROP TABLE measure_template;
