#!/usr/bin/python3
# Writes the version-1 (dBase III) fixtures of the import tests by hand, byte by byte, so
# that they do not come from the reader they test. Run it in this folder to remake them.
import struct

def table(name, fields, records, driver=0x02, codepage="cp850"):
    """fields: (name, type, width); records: (deleted, values)."""
    record_length = 1 + sum(w for _, _, w in fields)
    header_length = 32 + 32 * len(fields) + 1
    out = bytearray(struct.pack("<BBBBIHH", 0x03, 126, 3, 1, len(records), header_length,
                                record_length))
    out += bytes(17) + bytes([driver]) + bytes(2)
    for fname, ftype, width in fields:
        out += fname.encode("ascii").ljust(11, b"\0") + ftype.encode("ascii") + bytes(4)
        out += bytes([width, 0]) + bytes(14)
    out += b"\r"
    for deleted, values in records:
        out += b"*" if deleted else b" "
        for (fname, ftype, width), value in zip(fields, values):
            data = value.encode(codepage)
            assert len(data) <= width, (fname, value)
            out += data.ljust(width, b" ")
    out += b"\x1a"
    open(name, "wb").write(out)

BASE = [("GRUPO", "C", 3), ("NUM_P", "C", 9), ("PUESTO", "C", 30), ("ENTIDAD", "C", 30),
        ("FEC_EVALUA", "D", 8)]

# 81 answer fields, an unrelated field among them, P_1 wide enough for a longer text.
ANSWERS = [("P_1", "C", 2), ("OBSERVA", "C", 10)] + [("P_%d" % i, "C", 1) for i in range(2, 82)]

def answers(first, rest):
    return [first, "nota"] + rest + [""] * (80 - len(rest))

table("oficina.PTO", BASE + ANSWERS, [
    (False, ["1", "7", "Recepción", "ESPAÑA Ñandú", "20260301"] + answers("S", ["N", "S"] + [" "] * 77 + ["N"])),
    (True, ["1", "8", "Borrado", "", "20260302"] + answers("N", [])),
    (False, ["2", "10", "Caja", "", ""] + answers("s", ["N"])),
    (False, [" 2", "11 ", "Almacén", "Otra", "19991231"] + answers("SI", ["S"])),
])

FEW = BASE + [("P_1", "C", 1), ("P_2", "C", 1), ("P_3", "C", 1), ("P_4", "C", 1), ("P_5", "C", 1)]
table("cp1252.PTO", FEW, [(False, ["1", "1", "Año ó", "Ñ", "20200101", "S", "N", "", "S", "N"])],
      driver=0x03, codepage="cp1252")
table("nodriver.PTO", FEW, [(False, ["1", "1", "Año ó", "Ñ", "", "S", "", "", "", ""])],
      driver=0x00)
table("duplicate.PTO", FEW, [
    (False, ["1", "7", "a", "", "", "", "", "", "", ""]),
    (False, ["1", "8", "b", "", "", "", "", "", "", ""]),
    (False, ["1", "7", "c", "", "", "", "", "", "", ""]),
])
table("toolong.PTO", BASE[:2] + [("PUESTO", "C", 40)] + BASE[3:] + FEW[5:], [
    (False, ["1", "1", "corto", "", "", "", "", "", "", ""]),
    (False, ["1", "2", "x" * 35, "", "", "", "", "", "", ""]),
])
table("baddate.PTO", FEW, [(False, ["1", "1", "a", "", "20261340", "", "", "", "", ""])])
table("missingfield.PTO", [f for f in FEW if f[0] != "NUM_P"],
      [(False, ["1", "a", "", "", "", "", "", "", ""])])

# Tables that name no code page: one written in Windows-1252 (as a spreadsheet saves it), one
# in 850, and one whose only accented letter reads as Spanish either way.
SPANISH = [
    (False, ["ÁRE", "1", "Recepción", "Consejería", "", "S", "", "", "", ""]),
    (False, ["ÁRE", "2", "Almacén", "Año nuevo", "", "N", "", "", "", ""]),
]
table("spanish1252.PTO", FEW, SPANISH, driver=0x00, codepage="cp1252")
table("spanish850.PTO", FEW, SPANISH, driver=0x00)
table("ambiguous.PTO", FEW, [(False, ["1", "1", "Zona à", "", "", "", "", "", "", ""])],
      driver=0x00, codepage="cp1252")
