-- The measurements of projects for billing (one row per measured face or
-- face part), as the kernel service library creates the table itself.
-- Points are a BLOB: a 32-bit little-endian count, then x, y, z of each
-- point as little-endian IEEE doubles.

CREATE TABLE IF NOT EXISTS Aufmass (ProjectID CHAR(40) NOT NULL, AufmassID CHAR(40) NOT NULL,
    wnum SMALLINT, sub SMALLINT, norm SMALLINT, reb SMALLINT, rebparaX FLOAT, rebparaY FLOAT,
    formula CHAR(100) NOT NULL, area FLOAT, areaunit FLOAT, pnts BLOB, geo CHAR(33) NOT NULL,
    faceaddr CHAR(33) NOT NULL);
