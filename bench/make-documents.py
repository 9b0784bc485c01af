#!/usr/bin/env python3
"""Builds the documents of the inside benchmark from the text corpus.

    make-documents.py CORPUS OUT [--docx N] [--xlsx N] [--pdf N]

Each document takes its text from the corpus files in turn, and holds the
rare needle "zqxj" once: .docx files of 400 paragraphs, .xlsx workbooks of
one sheet of 500 rows by 4 cells (shared strings), and PDFs of 20 pages
of 50 lines in Helvetica, written by hand (no library needed).
"""
import argparse
import html
import itertools
import os
import zipfile

NEEDLE = "zqxj"


def corpus_lines(corpus):
    names = sorted(n for n in os.listdir(corpus) if n.startswith("corpus-"))
    for name in itertools.cycle(names):
        with open(os.path.join(corpus, name), encoding="utf-8", errors="replace") as f:
            for line in f:
                line = line.strip().replace(NEEDLE, "zqx")
                if line:
                    yield line[:200]


def with_needle(lines, count, index):
    taken = [next(lines) for _ in range(count)]
    at = (index * 7919) % count
    taken[at] = taken[at] + " " + NEEDLE
    return taken


def write_docx(path, paragraphs):
    body = "".join(
        '<w:p><w:r><w:t xml:space="preserve">%s</w:t></w:r></w:p>' % html.escape(p, quote=False)
        for p in paragraphs)
    document = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
                "<w:body>%s</w:body></w:document>" % body)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", "<Types/>")
        z.writestr("word/document.xml", document)


def write_xlsx(path, cells, columns):
    strings = "".join("<si><t>%s</t></si>" % html.escape(c, quote=False) for c in cells)
    rows = []
    for r in range(len(cells) // columns):
        row = "".join('<c t="s"><v>%d</v></c>' % (r * columns + c) for c in range(columns))
        rows.append('<row r="%d">%s</row>' % (r + 1, row))
    ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
    rel = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", "<Types/>")
        z.writestr("xl/workbook.xml", '<workbook %s %s><sheets><sheet name="Hoja1" sheetId="1" '
                   'r:id="rId1"/></sheets></workbook>' % (ns, rel))
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
                   'relationships"><Relationship Id="rId1" Target="worksheets/sheet1.xml" '
                   'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
                   'worksheet"/></Relationships>')
        z.writestr("xl/sharedStrings.xml", "<sst %s>%s</sst>" % (ns, strings))
        z.writestr("xl/worksheets/sheet1.xml",
                   "<worksheet %s><sheetData>%s</sheetData></worksheet>" % (ns, "".join(rows)))


def pdf_text(line):
    ascii_only = line.encode("latin-1", "replace").decode("latin-1")
    return ascii_only.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def write_pdf(path, pages):
    objects = ["<< /Type /Catalog /Pages 2 0 R >>", None,
               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    kids = []
    for lines in pages:
        stream = "BT /F1 9 Tf 40 800 Td 11 TL " + " ".join(
            "(%s) '" % pdf_text(l[:110]) for l in lines) + " ET"
        page = len(objects) + 1
        kids.append("%d 0 R" % page)
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources "
                       "<< /Font << /F1 3 0 R >> >> /Contents %d 0 R >>" % (page + 1))
        objects.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(stream.encode("latin-1")),
                                                                  stream))
    objects[1] = "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join(kids), len(pages))
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, obj in enumerate(objects):
        offsets.append(len(out))
        out += ("%d 0 obj\n%s\nendobj\n" % (i + 1, obj)).encode("latin-1")
    xref = len(out)
    out += ("xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)).encode()
    for offset in offsets:
        out += ("%010d 00000 n \n" % offset).encode()
    out += ("trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n"
            % (len(objects) + 1, xref)).encode()
    with open(path, "wb") as f:
        f.write(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("corpus")
    parser.add_argument("out")
    parser.add_argument("--docx", type=int, default=200)
    parser.add_argument("--xlsx", type=int, default=200)
    parser.add_argument("--pdf", type=int, default=100)
    args = parser.parse_args()
    lines = corpus_lines(args.corpus)
    for kind in ("docx", "xlsx", "pdf"):
        os.makedirs(os.path.join(args.out, kind), exist_ok=True)
    for i in range(args.docx):
        write_docx(os.path.join(args.out, "docx", "doc-%03d.docx" % i), with_needle(lines, 400, i))
    for i in range(args.xlsx):
        write_xlsx(os.path.join(args.out, "xlsx", "book-%03d.xlsx" % i),
                   with_needle(lines, 2000, i), 4)
    for i in range(args.pdf):
        text = with_needle(lines, 1000, i)
        write_pdf(os.path.join(args.out, "pdf", "paper-%03d.pdf" % i),
                  [text[p * 50:(p + 1) * 50] for p in range(20)])


if __name__ == "__main__":
    main()
