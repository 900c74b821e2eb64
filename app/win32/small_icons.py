"""small_icons.py ICO [OUT]: puts the 16 and 32 pixel images drawn below into ICO.

Windows shows the 16 pixel image in the title bar, the taskbar and Explorer's
lists, the 32 pixel one on the desktop and in Alt+Tab: a reduction of the
large drawing (packaging/tarnwick.svg) blurs there, so these two sizes are
drawn pixel by pixel, in its colours. Every other image of ICO is kept as it
is; the result goes to OUT (ICO itself when OUT is not given). Running it again
on its own result changes nothing, which the packaging tests check for
app/win32/tarnwick.ico.
"""

import struct
import sys

# The drawing's colours: (red, green, blue, alpha).
COLOURS = {
    ".": (0, 0, 0, 0),  # outside the rounded square
    "b": (0x1F, 0x4E, 0x79, 0x80),  # the rounded square's corner, half covered
    "B": (0x1F, 0x4E, 0x79, 0xFF),  # the drawing office's blue; the ticked box's rim
    "W": (0xFD, 0xFD, 0xFB, 0xFF),  # the macro's sheet
    "F": (0xC9, 0xD6, 0xE3, 0xFF),  # its folded corner
    "L": (0x7D, 0x93, 0xAA, 0xFF),  # its lines
    "O": (0xF2, 0x8C, 0x28, 0xFF),  # the ticked box
    "T": (0xFF, 0xFF, 0xFF, 0xFF),  # the tick
}

ICON_16 = [
    ".bBBBBBBBBBBBBb.",
    "bBBBBBBBBBBBBBBb",
    "BBBWWWWWWWFBBBBB",
    "BBBWWWWWWWFFBBBB",
    "BBBWWLLLLWFFFBBB",
    "BBBWWWWWWWWWWBBB",
    "BBBWWLLLLLLWWBBB",
    "BBBWWWWWWWWWWBBB",
    "BBBWWLLWBBBBBBBB",
    "BBBWWWWWBOOOOOBB",
    "BBBWWLLWBOOOOTBB",
    "BBBWWWWWBOOOTTBB",
    "BBBWWWWWBTOTTOBB",
    "BBBWWWWWBTTTOOBB",
    "bBBBBBBBBBBBBBBb",
    ".bBBBBBBBBBBBBb.",
]

ICON_32 = [
    "................................",
    "....bBBBBBBBBBBBBBBBBBBBBBBb....",
    "..bBBBBBBBBBBBBBBBBBBBBBBBBBBb..",
    "..BBBBBBBBBBBBBBBBBBBBBBBBBBBB..",
    ".bBBBBBBBBBBBBBBBBBBBBBBBBBBBBb.",
    ".BBBBBBWWWWWWWWWWWWWFBBBBBBBBBB.",
    ".BBBBBBWWWWWWWWWWWWWFFBBBBBBBBB.",
    ".BBBBBBWWWWWWWWWWWWWFFFBBBBBBBB.",
    ".BBBBBBWWWLLLLLLLLWWFFFFBBBBBBB.",
    ".BBBBBBWWWLLLLLLLLWWFFFFFBBBBBB.",
    ".BBBBBBWWWWWWWWWWWWWWWWWWBBBBBB.",
    ".BBBBBBWWWWWWWWWWWWWWWWWWBBBBBB.",
    ".BBBBBBWWWLLLLLLLLLLLLWWWBBBBBB.",
    ".BBBBBBWWWLLLLLLLLLLLLWWWBBBBBB.",
    ".BBBBBBWWWWWWWWWWWWWWWWWWBBBBBB.",
    ".BBBBBBWWWWWWWWWWWWWWWWWWBBBBBB.",
    ".BBBBBBWWWLLLLLLLLLLWWWWWBBBBBB.",
    ".BBBBBBWWWLLLLLLLLLLWWWWWBBBBBB.",
    ".BBBBBBWWWWWWWWWWBBBBBBBBBBBBBB.",
    ".BBBBBBWWWWWWWWWBBOOOOOOOOBBBBB.",
    ".BBBBBBWWWLLLLLLBOOOOOOOOOOBBBB.",
    ".BBBBBBWWWLLLLLLBOOOOOOOOOOBBBB.",
    ".BBBBBBWWWWWWWWWBOOOOOOOTTOBBBB.",
    ".BBBBBBWWWWWWWWWBOOOOOOTTOOBBBB.",
    ".BBBBBBWWWWWWWWWBOTTOOTTOOOBBBB.",
    ".BBBBBBWWWWWWWWWBOOTTTTOOOOBBBB.",
    ".BBBBBBWWWWWWWWWBOOOTTOOOOOBBBB.",
    ".bBBBBBWWWWWWWWWBOOOOOOOOOOBBBb.",
    "..BBBBBBBBBBBBBBBBOOOOOOOOBBBB..",
    "..bBBBBBBBBBBBBBBBBBBBBBBBBBBb..",
    "....bBBBBBBBBBBBBBBBBBBBBBBb....",
    "................................",
]


def dib(rows):
    """The image as an icon stores it: a 32-bit bitmap, bottom row first, then its mask."""
    size = len(rows)
    assert all(len(row) == size for row in rows), "an icon image is square"
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, size * size * 4, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for letter in row:
            red, green, blue, alpha = COLOURS[letter]
            pixels += bytes((blue, green, red, alpha))
    # The mask, one bit a pixel in rows of whole 32-bit words: set where
    # nothing is drawn, for the Windows that ignore the alpha.
    mask = bytearray()
    stride = (size + 31) // 32 * 4
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, letter in enumerate(row):
            if COLOURS[letter][3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(pixels) + bytes(mask)


def read_icon(data):
    """The images of an ICO file: (width, height, colours, planes, bits, bytes)."""
    reserved, kind, count = struct.unpack_from("<HHH", data)
    if reserved != 0 or kind != 1:
        raise ValueError("not an icon file")
    images = []
    for index in range(count):
        width, height, colours, _, planes, bits, length, offset = struct.unpack_from(
            "<BBBBHHII", data, 6 + 16 * index)
        images.append((width, height, colours, planes, bits, data[offset:offset + length]))
    return images


def write_icon(images):
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for width, height, colours, planes, bits, image in images:
        out += struct.pack("<BBBBHHII", width, height, colours, 0, planes, bits, len(image),
                           offset)
        offset += len(image)
    for *_, image in images:
        out += image
    return bytes(out)


def main(source, target=None):
    with open(source, "rb") as f:
        images = read_icon(f.read())
    drawn = {16: ICON_16, 32: ICON_32}
    result = []
    for width, height, colours, planes, bits, image in images:
        if width == height and width in drawn:
            image = dib(drawn.pop(width))
            colours, planes, bits = 0, 1, 32
        result.append((width, height, colours, planes, bits, image))
    for size, rows in sorted(drawn.items(), reverse=True):  # sizes ICO did not have
        result.append((size, size, 0, 1, 32, dib(rows)))
    with open(target or source, "wb") as f:
        f.write(write_icon(result))


if __name__ == "__main__":
    main(*sys.argv[1:])
