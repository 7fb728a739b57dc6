-- The design host names a scaffold system by its display text (the
-- System_ui of the stripes in the polling export); these rows give the
-- manufacturer and system numbers of the catalogue for it.

INSERT INTO PollingPath (System_ui, Manufact_No, System_No) VALUES
  ('Stahl-Rahmengerüst 0,73 / 1,09 m', 1, 2),
  ('Alu-Rahmengerüst 0,73 / 1,09 m', 1, 4),
  ('Steel frame scaffold 0.73 / 1.09 m', 1, 2),
  ('Aluminium frame scaffold 0.73 / 1.09 m', 1, 4);
