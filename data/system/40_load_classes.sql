-- Load classes of the scaffold systems and their articles, which the
-- utility library looks up for material lists: the class of a system is
-- the working load class of its decks (EN 12811), and so is the class of a
-- deck; other parts carry 0 (no class of their own).

CREATE TABLE Systems (
    Manufact_No    INTEGER NOT NULL,
    System_No      INTEGER NOT NULL,
    Name           TEXT    NOT NULL DEFAULT '',
    FWLastKlasseNo INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (Manufact_No, System_No)
);

INSERT INTO Systems VALUES
  (1, 2, 'Stahlrahmensystem', 4),
  (1, 4, 'Aluminiumrahmensystem', 3);

ALTER TABLE Articles ADD COLUMN FWLastKlasse INTEGER NOT NULL DEFAULT 0;

UPDATE Articles SET FWLastKlasse =
  (SELECT FWLastKlasseNo FROM Systems s
    WHERE s.Manufact_No = Articles.Manufact_No AND s.System_No = Articles.System_No)
  WHERE Group_No1 = 2;
