-- Bay lengths of system 2 for every length kind a stripe is rigged with, so
-- that one stripe can be re-rigged from the catalogue.
INSERT INTO Measur VALUES
  (1, 2, 'L', 'S', 3072, 1, 1, 0), (1, 2, 'L', 'S', 2572, 2, 2, 0), (1, 2, 'L', 'S', 2072, 2, 3, 0),
  (1, 2, 'L', 'E', 3072, 1, 1, 0), (1, 2, 'L', 'E', 2572, 1, 2, 0),
  (1, 2, 'L', 'R', 2572, 0, 1, 0), (1, 2, 'L', 'R', 1572, 0, 2, 0), (1, 2, 'L', 'R', 732, 0, 3, 0),
  (1, 2, 'L', 'K', 1088, 0, 1, 0), (1, 2, 'L', 'K', 732, 0, 2, 0),
  (1, 2, 'L', 'U', 6144, 2, 1, 0), (1, 2, 'L', 'U', 5144, 2, 2, 0);
