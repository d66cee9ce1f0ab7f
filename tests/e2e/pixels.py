#!/usr/bin/python3
"""What a user sees of the window in its screenshots.
  pixels.py ring FOCUSED.png UNFOCUSED.png X Y WIDTH HEIGHT
    Whether a control's focus indicator can be seen: counts the pixels around the control's edge (3 px
    either side) whose colour changed between a shot with the focus on the control and one with it
    elsewhere by a contrast of at least 3:1, and asks for at least the area of a 2 px thick perimeter
    on the control's edge, as WCAG 2.2's focus appearance does.
  pixels.py text SHOT.png X Y WIDTH HEIGHT R,G,B
    Whether a text in the area can be read on its ground R,G,B: the pixel there that stands out most
    has a contrast of at least 4.5:1 against the ground.
  pixels.py shape SHOT.png X Y WIDTH HEIGHT R,G,B COUNT
    Whether a drawn shape in the area stands out from its ground R,G,B as WCAG 1.4.11 asks of a
    control's parts: at least COUNT pixels there have a contrast of at least 3:1 against the ground.
  pixels.py extent SHOT.png X Y WIDTH HEIGHT R,G,B
    Prints the width and height of the first shape from the left in the area, such as a radio button's
    circle before its text: from the first column that holds a pixel of at least 3:1 against the ground
    to the next column that holds none."""
import subprocess
import sys


def pixels(path):
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    # P6, width, height, maximum, each followed by one white space, then the samples.
    fields = data.split(maxsplit=4)
    return int(fields[1]), int(fields[2]), fields[4]


def luminance(colour):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4

    r, g, b = colour
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)


def contrast(a, b):
    la, lb = luminance(a) + 0.05, luminance(b) + 0.05
    return max(la, lb) / min(la, lb)


def area(width, height, x, y, w, h):
    for py in range(max(0, y), min(height, y + h)):
        for px in range(max(0, x), min(width, x + w)):
            yield px, py


def colour(samples, width, px, py):
    i = 3 * (py * width + px)
    return tuple(samples[i : i + 3])


def ring(focused, unfocused, x, y, w, h):
    width, height, on = pixels(focused)
    _, _, off = pixels(unfocused)
    margin = 3
    seen = 0
    for px, py in area(width, height, x - margin, y - margin, w + 2 * margin, h + 2 * margin):
        if x + margin <= px < x + w - margin and y + margin <= py < y + h - margin:
            continue
        if contrast(colour(on, width, px, py), colour(off, width, px, py)) >= 3:
            seen += 1
    needed = w * h - (w - 4) * (h - 4)
    print(f"{seen} pixels of at least 3:1 around {w}x{h} at {x},{y}, {needed} needed")
    return seen >= needed


def text(shot, x, y, w, h, ground):
    width, height, samples = pixels(shot)
    best = max(contrast(colour(samples, width, px, py), ground) for px, py in area(width, height, x, y, w, h))
    print(f"the text stands out {best:.1f}:1 from its ground")
    return best >= 4.5


def shape(shot, x, y, w, h, ground, count):
    width, height, samples = pixels(shot)
    seen = sum(1 for px, py in area(width, height, x, y, w, h) if contrast(colour(samples, width, px, py), ground) >= 3)
    print(f"{seen} pixels of at least 3:1 against {ground} in {w}x{h} at {x},{y}, {count} needed")
    return seen >= count


def extent(shot, x, y, w, h, ground):
    width, height, samples = pixels(shot)
    stands_out = lambda px, py: contrast(colour(samples, width, px, py), ground) >= 3
    columns = [[py for py in range(max(0, y), min(height, y + h)) if stands_out(px, py)]
               for px in range(max(0, x), min(width, x + w))]
    start = next((i for i, rows in enumerate(columns) if rows), None)
    if start is None:
        print("0 0")
        return True
    end = next((i for i in range(start, len(columns)) if not columns[i]), len(columns))
    rows = [py for column in columns[start:end] for py in column]
    print(f"{end - start} {max(rows) - min(rows) + 1}")
    return True


if sys.argv[1] == "ring":
    ok = ring(sys.argv[2], sys.argv[3], *(int(v) for v in sys.argv[4:8]))
elif sys.argv[1] == "extent":
    ok = extent(sys.argv[2], *(int(v) for v in sys.argv[3:7]), tuple(int(v) for v in sys.argv[7].split(",")))
elif sys.argv[1] == "shape":
    ok = shape(sys.argv[2], *(int(v) for v in sys.argv[3:7]), tuple(int(v) for v in sys.argv[7].split(",")),
               int(sys.argv[8]))
else:
    ok = text(sys.argv[2], *(int(v) for v in sys.argv[3:7]), tuple(int(v) for v in sys.argv[7].split(",")))
sys.exit(0 if ok else 1)
