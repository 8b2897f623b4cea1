#!/usr/bin/env python3
"""Writes a big ordinary workbook as .xlsx: SHEETS sheets of ROWS rows of varied
text and numbers, and KEYWORD once, in the last row of the last sheet, so a search
for it must read the whole book. The spreadsheet program then turns it into the
.xls of the same content (memory_bench.sh does that).

    memory_big_book.py OUT.xlsx KEYWORD [--sheets N] [--rows N] [--seed N]
"""
import argparse
import random

import xlsxwriter

WORDS = ("invoice order delivery balance account supplier customer payment "
         "quarter budget forecast region branch product service contract "
         "estimate shipment warehouse return refund discount tax total").split()
JAPANESE = "請求書 見積書 納品書 発注 売上 仕入 在庫 経費 予算 決算 支店 本社 顧客 担当".split()
CITIES = "Osaka Nagoya Sapporo Fukuoka Sendai Kobe Kyoto Chiba Nara Naha".split()


def row_cells(rng, number):
    words = " ".join(rng.choice(WORDS) for _ in range(rng.randint(2, 6)))
    return [
        number,
        f"{rng.choice(CITIES)}-{rng.randint(1000, 99999)}",
        words,
        rng.choice(JAPANESE) + rng.choice(JAPANESE),
        round(rng.uniform(-5e5, 5e6), 2),
        rng.randint(0, 10 ** 6),
        f"{rng.choice(WORDS)} {rng.randint(1, 999)} {rng.choice(JAPANESE)}",
        rng.random(),
        rng.choice(("open", "closed", "pending", "void")),
        f"20{rng.randint(10, 26)}-{rng.randint(1, 12):02}-{rng.randint(1, 28):02}",
    ]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("keyword")
    ap.add_argument("--sheets", type=int, default=10)
    ap.add_argument("--rows", type=int, default=65536)
    ap.add_argument("--seed", type=int, default=20261216)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    # constant_memory streams each row to disk: the book never sits in memory whole.
    book = xlsxwriter.Workbook(args.out, {"constant_memory": True})
    for s in range(args.sheets):
        sheet = book.add_worksheet(f"Data{s + 1}")
        for r in range(args.rows):
            cells = row_cells(rng, s * args.rows + r)
            if s == args.sheets - 1 and r == args.rows - 1:
                cells[2] = f"{cells[2]} {args.keyword}"
            sheet.write_row(r, 0, cells)
    book.close()


if __name__ == "__main__":
    main()
