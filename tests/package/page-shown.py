#!/usr/bin/env python3
"""page-shown.py GRAB.xwd #RRGGBB X Y WIDTH HEIGHT [COPY.png]: exit 0 when
that rectangle of the X screen grab (the window) shows a large area of that
colour (the rendered page), 1 when not. With COPY.png, the grab is also
written there as a PNG, to look at a failure."""
import struct
import sys
import zlib

# A page of one colour fills most of the 552x232 view; text, icons and a
# few anti-aliased pixels stay far below this.
LEAST_PIXELS = 40000
TOLERANCE = 6


def read_grab(path, left, top, width, height):
    """A rectangle of the grab as rows of (r, g, b) tuples."""
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _version, pixmap_format, _depth, screen_width, screen_height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask, ncolors = fields[14], fields[15], fields[16], fields[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        sys.exit(f"page-shown: a grab of {bits_per_pixel} bits per pixel is not read here")
    start = header_size + 12 * ncolors
    size = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def channel(value, mask):
        shift = (mask & -mask).bit_length() - 1
        return (value & mask) >> shift

    left, top = max(0, left), max(0, top)
    width, height = min(width, screen_width - left), min(height, screen_height - top)
    rows = []
    for y in range(top, top + height):
        at = start + y * bytes_per_line + size * left
        row = data[at : at + size * width]
        values = (int.from_bytes(row[x : x + size], order) for x in range(0, size * width, size))
        rows.append([(channel(v, red_mask), channel(v, green_mask), channel(v, blue_mask))
                     for v in values])
    return rows


def pixels_of_colour(rows, rgb):
    return sum(1 for row in rows for pixel in row
               if all(abs(pixel[i] - rgb[i]) <= TOLERANCE for i in range(3)))


def write_png(path, rows):
    width, height = len(rows[0]), len(rows)
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw)))
        out.write(chunk(b"IEND", b""))


def main():
    path, colour = sys.argv[1], sys.argv[2].lstrip("#")
    rgb = tuple(int(colour[i : i + 2], 16) for i in (0, 2, 4))
    rows = read_grab(path, *(int(v) for v in sys.argv[3:7]))
    if len(sys.argv) > 7:
        write_png(sys.argv[7], rows)
    return 0 if pixels_of_colour(rows, rgb) >= LEAST_PIXELS else 1


if __name__ == "__main__":
    sys.exit(main())
