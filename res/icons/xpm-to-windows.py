#!/usr/bin/env python3
"""Writes the Windows build's images from the drawings the Qt build has as XPM: the program's
icon (tolvane.ico, 16 and 32 pixels, 32 bits with alpha and the mask) and the browse button's
bitmap (explorer.bmp, 24 bits). Run from the repository's root after changing a drawing:

    python3 res/icons/xpm-to-windows.py

The images are committed, so that a build needs no tool beyond the resource compiler; the Win32
suite compares their every pixel with the XPM drawings."""

import pathlib
import re
import struct

ICONS = pathlib.Path(__file__).resolve().parent


def read_xpm(path):
    """The drawing's rows of (red, green, blue, alpha), top row first."""
    rows = re.findall(r'"([^"]*)"', path.read_text())
    width, height, ncolors, cpp = (int(v) for v in rows[0].split()[:4])
    colors = {}
    for line in rows[1 : 1 + ncolors]:
        key, fields = line[:cpp], line[cpp:].split()
        value = fields[fields.index("c") + 1]
        if value.lower() == "none":
            colors[key] = (0, 0, 0, 0)
        else:
            colors[key] = (int(value[1:3], 16), int(value[3:5], 16), int(value[5:7], 16), 255)
    pixels = []
    for line in rows[1 + ncolors : 1 + ncolors + height]:
        pixels.append([colors[line[x * cpp : (x + 1) * cpp]] for x in range(width)])
    return width, height, pixels


def info_header(width, height, bits, image_size):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_size, 0, 0, 0, 0)


def bitmap_file(pixels):
    """A 24-bit BMP file, its rows bottom-up, each padded to four bytes."""
    width, height = len(pixels[0]), len(pixels)
    stride = (width * 3 + 3) & ~3
    body = b"".join(
        b"".join(struct.pack("BBB", b, g, r) for r, g, b, _ in row).ljust(stride, b"\0")
        for row in reversed(pixels)
    )
    offset = 14 + 40
    return (
        struct.pack("<2sIHHI", b"BM", offset + len(body), 0, 0, offset)
        + info_header(width, height, 24, len(body))
        + body
    )


def icon_image(pixels):
    """One image of an icon file: the header (twice the height: colours and mask), the colours
    as 32-bit BGRA bottom-up, then the AND mask, set where the drawing is transparent."""
    width, height = len(pixels[0]), len(pixels)
    colors = b"".join(
        b"".join(struct.pack("BBBB", b, g, r, a) for r, g, b, a in row) for row in reversed(pixels)
    )
    mask_stride = ((width + 31) // 32) * 4
    mask = b""
    for row in reversed(pixels):
        bits = 0
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits |= 1 << (mask_stride * 8 - 1 - x)
        mask += bits.to_bytes(mask_stride, "big")
    return info_header(width, height * 2, 32, len(colors) + len(mask)) + colors + mask


def icon_file(drawings):
    images = [icon_image(pixels) for pixels in drawings]
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for pixels, image in zip(drawings, images):
        width, height = len(pixels[0]), len(pixels)
        directory += struct.pack("<BBBBHHII", width, height, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return directory + b"".join(images)


def main():
    icon = [read_xpm(ICONS / name)[2] for name in ("tolvane-16.xpm", "tolvane-32.xpm")]
    (ICONS / "tolvane.ico").write_bytes(icon_file(icon))
    (ICONS / "explorer.bmp").write_bytes(bitmap_file(read_xpm(ICONS / "explorer.xpm")[2]))


if __name__ == "__main__":
    main()
