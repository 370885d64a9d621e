#!/usr/bin/python3
"""Draws the calibrator's connection pictures and arrow heads into
resources/trimlo/en/ (step<id>.png).

The terminal places drawn here are the ones the step screens' arrows point
at (trimlo/steps/StepTables.cpp, the Tip* functions): a terminal is a brass
disc of radius 5 centred on the place, and an arrow's tip lies 4 pixels right
of the centre, on the disc. The step tables' test reads the pictures back and
checks every tip. Masks are black where the picture is drawn and white where
the page shows through; images are black where their mask is white.

Run from anywhere: /usr/bin/python3 trimlo/steps/draw_step_pictures.py
"""
import os
import struct
import tempfile
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..',
                   'resources', 'trimlo', 'en')

BODY = (64, 74, 92)
PANEL = (36, 40, 50)
BRASS = (230, 190, 60)
SCREW = (120, 90, 20)
WHITE = (240, 240, 240)
LABEL = (150, 200, 255)
BLACK = (0, 0, 0)
MASK_ON = (0, 0, 0)
MASK_OFF = (255, 255, 255)
RED = (220, 30, 30)

DIGITS = {
    '0': ['111', '101', '101', '101', '111'], '1': ['010', '110', '010', '010', '111'],
    '2': ['111', '001', '111', '100', '111'], '3': ['111', '001', '111', '001', '111'],
    '4': ['101', '101', '111', '001', '001'], '5': ['111', '100', '111', '001', '111'],
    '6': ['111', '100', '111', '101', '111'], '7': ['111', '001', '010', '010', '010'],
    '8': ['111', '101', '111', '101', '111'], '+': ['000', '010', '111', '010', '000'],
    '-': ['000', '000', '111', '000', '000'], 'b': ['100', '100', '111', '101', '111'],
    'C': ['111', '100', '100', '100', '111'], 'H': ['101', '101', '111', '101', '101'],
}


class Picture:
    def __init__(self, width, height, fill):
        self.w, self.h = width, height
        self.px = [[fill] * width for _ in range(height)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x, y, w, h, c):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.set(xx, yy, c)

    def frame(self, x, y, w, h, c):
        self.rect(x, y, w, 1, c)
        self.rect(x, y + h - 1, w, 1, c)
        self.rect(x, y, 1, h, c)
        self.rect(x + w - 1, y, 1, h, c)

    def disc(self, cx, cy, r, c):
        for yy in range(cy - r, cy + r + 1):
            for xx in range(cx - r, cx + r + 1):
                if (xx - cx) ** 2 + (yy - cy) ** 2 <= r * r + r // 2:
                    self.set(xx, yy, c)

    def text(self, x, y, s, c, scale=2):
        for ch in s:
            rows = DIGITS.get(ch)
            if rows:
                for j, row in enumerate(rows):
                    for i, bit in enumerate(row):
                        if bit == '1':
                            self.rect(x + i * scale, y + j * scale, scale, scale, c)
            x += 4 * scale

    def terminal(self, x, y):
        self.disc(x, y, 5, BRASS)
        self.rect(x - 2, y, 5, 1, SCREW)

    def png(self):
        raw = b''.join(b'\0' + bytes(v for p in row for v in p) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))

        return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 2, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def save(picture, name):
    """Writes beside the target, flushes, renames in one step and flushes the folder."""
    target = os.path.join(OUT, name)
    fd, temp = tempfile.mkstemp(prefix=name + '.~', dir=OUT)
    try:
        with os.fdopen(fd, 'wb') as f:
            f.write(picture.png())
            f.flush()
            os.fsync(f.fileno())
        os.replace(temp, target)
        folder = os.open(OUT, os.O_RDONLY)
        try:
            os.fsync(folder)
        finally:
            os.close(folder)
    except BaseException:
        if os.path.exists(temp):
            os.unlink(temp)
        raise


def rounded_mask(width, height):
    m = Picture(width, height, MASK_ON)
    for (cx, cy) in ((0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1)):
        for d in range(3):
            for e in range(3 - d):
                m.set(abs(cx - d), abs(cy - e), MASK_OFF)
    return m


def apply_mask(picture, mask):
    for y in range(picture.h):
        for x in range(picture.w):
            if mask.px[y][x] == MASK_OFF:
                picture.px[y][x] = BLACK


def module_body(width=145, height=326, colour=BODY):
    p = Picture(width, height, colour)
    p.frame(0, 0, width, height, (30, 34, 44))
    p.rect(6, 6, width - 12, 12, (90, 104, 128))
    return p


def groups(p, tx, places, digit_x, first=1, tag='CH'):
    """places: per channel a list of terminal centres (y); one panel per channel."""
    for c, ys in enumerate(places):
        top, bottom = ys[0] - 9, ys[-1] + 9
        p.rect(digit_x - 4, top, tx + 12 - digit_x + 4, bottom - top, PANEL)
        p.text(digit_x, (top + bottom) // 2 - 5, str(first + c), LABEL)
        for y in ys:
            p.terminal(tx, y)


def main():
    mask145 = rounded_mask(145, 326)
    mask215 = rounded_mask(215, 326)

    # 135: four channels of three terminals (+, -, b).
    p = module_body()
    groups(p, 115, [[30 + 75 * c + 10 + 18 * k for k in range(3)] for c in range(4)], 88)
    apply_mask(p, mask145)
    save(p, 'step135.png')
    save(mask145, 'step136.png')

    # 139: six inputs of three terminals; shared mask 140 (also 147, 148, 151).
    p = module_body()
    groups(p, 115, [[14 + 52 * c + 10 + 14 * k for k in range(3)] for c in range(6)], 88)
    apply_mask(p, mask145)
    save(p, 'step139.png')
    save(mask145, 'step140.png')

    # 143: the variant-0 face, its six inputs placed lower and tighter.
    p = module_body(colour=(72, 82, 76))
    groups(p, 110, [[30 + 48 * c + 8 + 13 * k for k in range(3)] for c in range(6)], 84)
    apply_mask(p, mask145)
    save(p, 'step143.png')
    save(mask145, 'step144.png')

    # 147 and 148: one strain input with eight terminals; 148 carries the
    # bridge box socket.
    for name, colour in (('step147.png', (78, 70, 92)), ('step148.png', (70, 84, 96))):
        p = module_body(colour=colour)
        p.rect(70, 50, 57, 230, PANEL)
        for i in range(8):
            p.text(80, 56 + 28 * i - 5, str(i + 1), LABEL)
            p.terminal(115, 60 + 28 * i)
        if name == 'step148.png':
            p.rect(20, 290, 100, 22, (30, 30, 36))
            p.frame(20, 290, 100, 22, BRASS)
        apply_mask(p, mask145)
        save(p, name)

    # 151: the output module, channels 1-4 at the right, 5-8 at the left.
    p = module_body()
    for r in range(4):
        for col, x, first in ((0, 115, 1), (1, 60, 5)):
            ys = [72 + 38 * r, 86 + 38 * r]
            p.rect(x - 30, ys[0] - 8, 42, 30, PANEL)
            p.text(x - 26, ys[0] + 2, str(first + r), LABEL)
            for y in ys:
                p.terminal(x, y)
    apply_mask(p, mask145)
    save(p, 'step151.png')

    # 162/163: the bridge box of three 120 ohm resistors, pins at its left.
    p = Picture(180, 110, (210, 200, 170))
    p.frame(0, 0, 180, 110, (80, 70, 50))
    for j in range(7):
        p.rect(0, 8 + 13 * j, 8, 4, BRASS)
    for (x, y) in ((150, 40), (150, 53), (20, 40)):
        p.rect(x - 4, y - 22, 4, 22, (60, 60, 60))
    p.text(60, 85, 'H', (60, 60, 60))
    save(p, 'step162.png')
    save(Picture(180, 110, MASK_ON), 'step163.png')

    # 176-179: the 215-wide face in its two variants (179 with 176, 177 with 178).
    for image, mask, tx, first, pitch in (('step179.png', 'step176.png', 185, 16, 38),
                                          ('step177.png', 'step178.png', 175, 24, 36)):
        p = module_body(215, 326, (66, 76, 88) if tx == 185 else (74, 80, 70))
        groups(p, tx, [[first + pitch * c + 8 + 14 * k for k in range(2)] for c in range(8)],
               tx - 34)
        apply_mask(p, mask215)
        save(p, image)
        save(mask215, mask)

    # Arrow heads, 8 x 7: the tip at the left (153) or the right (159).
    for image, mask, left in (('step153.png', 'step154.png', True), ('step159.png', 'step160.png', False)):
        p, m = Picture(8, 7, BLACK), Picture(8, 7, MASK_OFF)
        for x in range(8):
            half = x // 2 if left else (7 - x) // 2
            for y in range(3 - half, 4 + half):
                p.set(x, y, RED)
                m.set(x, y, MASK_ON)
        save(p, image)
        save(m, mask)


if __name__ == '__main__':
    main()
