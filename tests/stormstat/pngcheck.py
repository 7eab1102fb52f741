#!/usr/bin/env python3
"""Checks a rendered PNG: its size, and the colour at given pixels.

usage: pngcheck.py FILE WIDTH HEIGHT [X,Y=white|blue|orange|grey]...
Reads 8-bit RGB or RGBA PNGs (what rsvg-convert writes) with the standard
library alone."""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    at, chunks, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        sys.exit(f"{path}: depth {depth}, colour type {colour}, interlace {interlace} not read here")
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        previous = line
    return width, height, channels, rows


def kind_of(r, g, b):
    if r > 235 and g > 235 and b > 235:
        return "white"
    if b > r + 40 and b > g:
        return "blue"
    if r > g > b and r - b > 80:
        return "orange"
    if 150 <= min(r, g, b) and max(r, g, b) <= 232 and max(r, g, b) - min(r, g, b) < 12:
        return "grey"
    return f"rgb({r},{g},{b})"


def main():
    path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    w, h, channels, rows = read_png(path)
    failed = False
    if (w, h) != (width, height):
        print(f"{path}: {w} x {h}, expected {width} x {height}")
        failed = True
    for check in sys.argv[4:]:
        place, expected = check.split("=")
        x, y = (int(v) for v in place.split(","))
        pixel = rows[y][x * channels:x * channels + 3]
        got = kind_of(*pixel)
        if got != expected:
            print(f"{path}: pixel {x},{y} is {got}, expected {expected}")
            failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
