-- Assembly times measured on site, averaged per article by the measurement
-- server's results: horizontal, vertical and handling seconds of two groups
-- of measurements, how many measurements each average holds and when it was
-- written ("yyyy-mm-dd HH:nn", local time).  No article has one yet.

ALTER TABLE Articles ADD COLUMN u_t_hor REAL NOT NULL DEFAULT 0;
ALTER TABLE Articles ADD COLUMN u_t_ver REAL NOT NULL DEFAULT 0;
ALTER TABLE Articles ADD COLUMN u_t_han REAL NOT NULL DEFAULT 0;
ALTER TABLE Articles ADD COLUMN u_t_count INTEGER NOT NULL DEFAULT 0;
ALTER TABLE Articles ADD COLUMN u_t_datetime TEXT NOT NULL DEFAULT '';
ALTER TABLE Articles ADD COLUMN c_t_hor REAL NOT NULL DEFAULT 0;
ALTER TABLE Articles ADD COLUMN c_t_ver REAL NOT NULL DEFAULT 0;
ALTER TABLE Articles ADD COLUMN c_t_han REAL NOT NULL DEFAULT 0;
ALTER TABLE Articles ADD COLUMN c_t_count INTEGER NOT NULL DEFAULT 0;
ALTER TABLE Articles ADD COLUMN c_t_datetime TEXT NOT NULL DEFAULT '';
