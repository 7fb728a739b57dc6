-- Services of the costing, by number, with the unit they are charged in:
-- "qm" square metres of scaffold face, "m" running metres, "Stk" pieces.
-- Numbers 116-118 and 230-260 depend on the field width: a change of width
-- moves a component to the service of the new width.

INSERT INTO Serv_DE (Service_No, Name, Unit) VALUES
  (116, 'Fassadengerüst W06 (Breite 0,73 m)', 'qm'),
  (117, 'Fassadengerüst W09 (Breite 1,09 m)', 'qm'),
  (121, 'Konsole 0,36 m', 'm'),
  (122, 'Konsole 0,73 m', 'm'),
  (131, 'Verankerung', 'Stk'),
  (141, 'Überbrückung', 'Stk'),
  (151, 'Leitergang', 'Stk'),
  (161, 'Stirnseitenschutz', 'Stk'),
  (231, 'Dachfangkonsole 0,73 m', 'm'),
  (232, 'Dachfangkonsole 1,09 m', 'm'),
  (241, 'Schutznetz', 'qm'),
  (242, 'Schutzdach', 'm');

INSERT INTO Serv_EN (Service_No, Name, Unit) VALUES
  (116, 'Facade scaffold W06 (width 0.73 m)', 'qm'),
  (117, 'Facade scaffold W09 (width 1.09 m)', 'qm'),
  (121, 'Bracket 0.36 m', 'm'),
  (122, 'Bracket 0.73 m', 'm'),
  (131, 'Anchoring', 'Stk'),
  (141, 'Bridging', 'Stk'),
  (151, 'Ladder access', 'Stk'),
  (161, 'End guard', 'Stk'),
  (231, 'Roof-catch bracket 0.73 m', 'm'),
  (232, 'Roof-catch bracket 1.09 m', 'm'),
  (241, 'Safety net', 'qm'),
  (242, 'Protective canopy', 'm');
