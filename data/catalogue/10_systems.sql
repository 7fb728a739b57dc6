-- Scaffold systems of manufacturer 1: a steel and an aluminium modular
-- facade frame system (frames 2.00 m high, widths 0.73 m and 1.09 m).
--
-- SysValue1  width tolerance of the bay search (mm); half of it counts as
--            a good fit at the stripe end
-- SysValue2  cost of one step of the bay search (kept small: the search's
--            running sums stay far below 32767 per stripe)
-- SysValue3  cost of a penalty (a bay across a staircase, a short end)
-- SysValue4  base height: ground to the first deck (mm)
-- SysValue6  diagonal step: one diagonal every 5 bays, rising to the right
-- SysLetter3 'I': every level is decked; SysLetter4 'I': every level gets
--            side protection (a facade scaffold is a working scaffold on
--            all levels)

INSERT INTO SCAFF_DE (Manufact_No, System_No, Name, SysValue1, SysValue2, SysValue3, SysValue4,
                      SysValue5, SysValue6, SysValue7, Reserve1, Reserve2,
                      SysLetter1, SysLetter2, SysLetter3, SysLetter4) VALUES
  (1, 2, 'Stahl-Rahmengerüst 0,73 / 1,09 m', 200, 10, 500, 300, 0, 5, 0, 0, 0, 'R', 'S', 'I', 'I'),
  (1, 4, 'Alu-Rahmengerüst 0,73 / 1,09 m',   200, 10, 500, 300, 0, 5, 0, 0, 0, 'R', 'A', 'I', 'I');

INSERT INTO SCAFF_EN SELECT * FROM SCAFF_DE;
UPDATE SCAFF_EN SET Name = 'Steel frame scaffold 0.73 / 1.09 m' WHERE Manufact_No = 1 AND System_No = 2;
UPDATE SCAFF_EN SET Name = 'Aluminium frame scaffold 0.73 / 1.09 m' WHERE Manufact_No = 1 AND System_No = 4;
