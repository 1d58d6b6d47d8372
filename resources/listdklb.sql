-- The report work database: the template copied to the temporary folder, whose tables every
-- report empties and refills. Text widths hold the values written (group 3, workstation
-- number 9 and name 30 characters; headings and printed item texts as long as the
-- catalogue's); the numbers are summed by the grouped reports.

CREATE TABLE PVDCOMPLETO (
  GRUPO TEXT, TITULO TEXT, TIMPRE TEXT,
  TOTRD INTEGER, TOTON INTEGER, TOTAL INTEGER,
  RD TEXT, "ON" TEXT
);

CREATE TABLE COLCOMPLETO (
  GRUPO TEXT, TITULO TEXT, TIMPRE TEXT,
  TOTRD INTEGER, TOTON INTEGER, PUERD INTEGER, PUEON INTEGER
);

CREATE TABLE ITEM1 (
  GRUPO TEXT, NUM_P TEXT, PUESTO TEXT
);

CREATE TABLE ITEMS2 (
  NITEM TEXT, RD TEXT, GRUPO TEXT, NUM_P TEXT, PUESTO TEXT
);

CREATE TABLE ITEMS (
  NITEM TEXT, RD TEXT,
  NUM_P1 TEXT, NUM_P2 TEXT, NUM_P3 TEXT, NUM_P4 TEXT,
  NUM_P5 TEXT, NUM_P6 TEXT, NUM_P7 TEXT, NUM_P8 TEXT
);
