#!/usr/bin/env python3
"""Draws the home-screen icons (a raindrop over a golden wand) as PNG files.

Usage: icons.py OUT_DIR. Standard library only; antialiased by 4x4 supersampling.
"""
import math
import struct
import sys
import zlib


def png(path, size, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * size * 4:(y + 1) * size * 4]) for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def shade(u, v, rounded, scale):
    """Colour (r, g, b, a) at a point of the unit square; None where transparent."""
    if rounded:  # a rounded square, for the plain icons
        r = 0.18
        dx, dy = max(abs(u - 0.5) - (0.5 - r), 0), max(abs(v - 0.5) - (0.5 - r), 0)
        if dx * dx + dy * dy > r * r:
            return (0, 0, 0, 0)
    # Night-sky gradient.
    colour = mix((38, 88, 128), (14, 30, 46), v) + (255,)
    # Work in coordinates centred on the drawing, shrunk for the maskable safe zone.
    x, y = (u - 0.5) / scale, (v - 0.5) / scale
    # The wand: a golden bar from lower left to the drop.
    ax, ay, bx, by = -0.30, 0.34, 0.02, 0.02
    t = max(0.0, min(1.0, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)))
    px, py = ax + t * (bx - ax), ay + t * (by - ay)
    if math.hypot(x - px, y - py) < 0.035:
        colour = mix((255, 214, 102), (196, 132, 38), t) + (255,)
    # The drop: a circle below, a point above.
    cx, cy, rad = 0.06, 0.02, 0.2
    inside = math.hypot(x - cx, y - cy) < rad
    if not inside and y < cy:
        h = (cy - y) / 0.36  # 0 at the circle's centre, 1 at the tip
        inside = h < 1 and abs(x - cx) < rad * (1 - h) ** 1.6
    if inside:
        k = max(0.0, min(1.0, (y - (cy - 0.36)) / 0.56))
        colour = mix((170, 230, 255), (58, 156, 230), k) + (255,)
        if math.hypot(x - (cx - 0.08), y - (cy - 0.05)) < 0.05:
            colour = (235, 250, 255, 255)
    return colour


def draw(size, rounded, scale):
    pixels = bytearray(size * size * 4)
    n = 4
    for py in range(size):
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    c = shade((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size, rounded, scale)
                    a = c[3] / 255
                    acc[0] += c[0] * a
                    acc[1] += c[1] * a
                    acc[2] += c[2] * a
                    acc[3] += a
            a = acc[3]
            i = (py * size + px) * 4
            pixels[i:i + 4] = bytes([round(acc[0] / a) if a else 0, round(acc[1] / a) if a else 0,
                                     round(acc[2] / a) if a else 0, round(255 * a / (n * n))])
    return pixels


def main():
    out = sys.argv[1]
    png(f"{out}/icon-192.png", 192, draw(192, True, 1.0))
    png(f"{out}/icon-512.png", 512, draw(512, True, 1.0))
    # Maskable: full bleed, the drawing inside the central safe circle.
    png(f"{out}/icon-maskable-512.png", 512, draw(512, False, 0.8))


if __name__ == "__main__":
    main()
