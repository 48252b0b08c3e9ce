#!/usr/bin/env python3
"""Writes files/vzor-zadosti.pdf, the form attached to the implementing decree of the demo
collection: a one-page PDF 1.4 with the standard Helvetica font, whose cross-reference table
is computed here so that every reader accepts it. The output is the same on every run."""
from pathlib import Path

LINES = [
    (18, "VZOR ZADOSTI O PRIPOJENI STAVBY K VODOVODU"),
    (11, "podle vyhlasky c. 119/1992 Sb."),
    (11, ""),
    (11, "Zadatel (jmeno, prijmeni, adresa): ...................................."),
    (11, "Stavba (obec, katastralni uzemi, parcela): ............................"),
    (11, "Predpokladany odber vody (m3 za rok): ................................."),
    (11, "Prilohy: situacni vykres pripojky, souhlas vlastnika pozemku"),
    (11, ""),
    (11, "Datum a podpis zadatele: .............................................."),
]


def content() -> bytes:
    parts = ["BT", "/F1 11 Tf", "72 770 Td"]
    for size, text in LINES:
        escaped = text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
        parts += [f"/F1 {size} Tf", f"({escaped}) Tj", "0 -24 Td"]
    parts.append("ET")
    return "\n".join(parts).encode("ascii")


def pdf() -> bytes:
    stream = content()
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
        b"/Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        b"<< /Length " + str(len(stream)).encode() + b" >>\nstream\n" + stream + b"\nendstream",
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += f"{number} 0 obj\n".encode() + body + b"\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n".encode()
    out += b"0000000000 65535 f \n"
    for offset in offsets:
        out += f"{offset:010d} 00000 n \n".encode()
    out += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    return bytes(out)


if __name__ == "__main__":
    target = Path(__file__).resolve().parent.parent / "files" / "vzor-zadosti.pdf"
    target.write_bytes(pdf())
