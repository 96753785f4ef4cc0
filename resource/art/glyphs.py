"""Vector glyphs of the Varnex themes.

Every glyph is a function returning SVG elements for a 32 by 32 box (icons) or
for a box of the cursor's own pixel size (cursors, so that hot spots fall on
exact pixels). Colours come from the theme palette `p`.
"""

import math


def stroke(p, w=2.5, colour=None):
    return f'fill="none" stroke="{colour or p["fg"]}" stroke-width="{w}" stroke-linecap="round" stroke-linejoin="round"'


def fill(colour):
    return f'fill="{colour}"'


# --- simple shapes -----------------------------------------------------------

def line(p, x1, y1, x2, y2, w=2.5, colour=None):
    return f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" {stroke(p, w, colour)}/>'


def poly(p, pts, closed=False, w=2.5, colour=None, filled=None):
    d = " ".join(f"{x},{y}" for x, y in pts)
    tag = "polygon" if closed else "polyline"
    style = f'fill="{filled}" stroke="{colour or p["fg"]}" stroke-width="{w}" stroke-linejoin="round" stroke-linecap="round"' if filled else stroke(p, w, colour)
    return f'<{tag} points="{d}" {style}/>'


def rect(p, x, y, w, h, r=0, sw=2.5, colour=None, filled=None):
    f = f'fill="{filled}"' if filled else 'fill="none"'
    s = f'stroke="{colour or p["fg"]}" stroke-width="{sw}"' if sw else 'stroke="none"'
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" {f} {s} stroke-linejoin="round"/>'


def circle(p, cx, cy, r, sw=2.5, colour=None, filled=None):
    f = f'fill="{filled}"' if filled else 'fill="none"'
    s = f'stroke="{colour or p["fg"]}" stroke-width="{sw}"' if sw else 'stroke="none"'
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" {f} {s}/>'


def path(p, d, w=2.5, colour=None, filled=None):
    if filled:
        return f'<path d="{d}" fill="{filled}" stroke="none"/>'
    return f'<path d="{d}" {stroke(p, w, colour)}/>'


def plus(p, cx=16, cy=16, s=8, w=3, colour=None):
    return line(p, cx - s, cy, cx + s, cy, w, colour) + line(p, cx, cy - s, cx, cy + s, w, colour)


def minus(p, cx=16, cy=16, s=8, w=3, colour=None):
    return line(p, cx - s, cy, cx + s, cy, w, colour)


def cross(p, cx=16, cy=16, s=7, w=3, colour=None):
    return line(p, cx - s, cy - s, cx + s, cy + s, w, colour) + line(p, cx - s, cy + s, cx + s, cy - s, w, colour)


def check(p, colour=None, w=3.5):
    return poly(p, [(7, 17), (13, 23), (25, 9)], w=w, colour=colour)


def arrow(p, direction, colour=None, size=10, cx=16, cy=16):
    """A filled triangle pointing up, down, left or right."""
    s = size
    pts = {
        "up": [(cx - s, cy + s / 2), (cx + s, cy + s / 2), (cx, cy - s / 2)],
        "down": [(cx - s, cy - s / 2), (cx + s, cy - s / 2), (cx, cy + s / 2)],
        "left": [(cx + s / 2, cy - s), (cx + s / 2, cy + s), (cx - s / 2, cy)],
        "right": [(cx - s / 2, cy - s), (cx - s / 2, cy + s), (cx + s / 2, cy)],
    }[direction]
    c = colour or p["fg"]
    return poly(p, pts, closed=True, w=1, colour=c, filled=c)


def long_arrow(p, direction, colour=None):
    c = colour or p["fg"]
    if direction == "up":
        return line(p, 16, 27, 16, 8, 3, c) + poly(p, [(9, 14), (16, 6), (23, 14)], w=3, colour=c)
    return line(p, 16, 5, 16, 24, 3, c) + poly(p, [(9, 18), (16, 26), (23, 18)], w=3, colour=c)


# --- objects -----------------------------------------------------------------

def document(p, fold=True):
    return path(p, "M8 4 H19 L25 10 V28 H8 Z") + (path(p, "M19 4 V10 H25", 2) if fold else "")


def folder(p):
    return path(p, "M3 9 H12 L15 12 H29 V26 H3 Z")


def disk(p):
    return rect(p, 5, 5, 22, 22, 2) + rect(p, 10, 5, 12, 7, 0, 2) + rect(p, 9, 17, 14, 10, 0, 2)


def picture(p):
    return (rect(p, 4, 6, 24, 20, 2) + circle(p, 11, 12, 2.5, 2)
            + poly(p, [(5, 24), (13, 16), (18, 21), (22, 17), (27, 23)], w=2))


def eye(p):
    return path(p, "M3 16 Q16 4 29 16 Q16 28 3 16 Z") + circle(p, 16, 16, 4, 0, filled=p["fg"])


def lock(p, closed=True, colour=None):
    c = colour or p["fg"]
    shackle = "M11 15 V10 A5 5 0 0 1 21 10 V15" if closed else "M11 15 V10 A5 5 0 0 1 21 10 V8"
    return path(p, shackle, 2.5, c) + rect(p, 8, 15, 16, 12, 2, 0, filled=c)


def gear(p, cx=16, cy=16, r=10, teeth=8, colour=None):
    c = colour or p["fg"]
    pts = []
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4)
        rr = r if (i % 4) in (0, 1) else r * 0.75
        pts.append((round(cx + rr * math.cos(a), 2), round(cy + rr * math.sin(a), 2)))
    return poly(p, pts, closed=True, w=1, colour=c, filled=c) + circle(p, cx, cy, r * 0.32, 0, filled=p["bgicon"])


def brush(p, colour=None):
    c = colour or p["fg"]
    return line(p, 25, 5, 14, 18, 3, c) + path(p, "M14 16 Q7 16 7 22 Q7 27 4 28 Q13 29 16 22 Z", filled=c)


def pen_nib(p):
    return path(p, "M16 4 L24 18 L16 28 L8 18 Z") + line(p, 16, 4, 16, 18, 2) + circle(p, 16, 19, 1.6, 0, filled=p["fg"])


def pencil(p, colour=None):
    return (path(p, "M6 26 L8 19 L22 5 L27 10 L13 24 Z", 2.5, colour) + line(p, 19, 8, 24, 13, 2, colour))


def bucket(p):
    return path(p, "M6 13 L16 5 L26 15 L16 25 Z") + path(p, "M26 17 Q29 22 27 25 Q24 23 26 17 Z", filled=p["acc"])


def pipette(p):
    return path(p, "M5 27 L7 21 L18 10 L22 14 L11 25 Z") + path(p, "M17 9 L21 5 A3 3 0 0 1 27 11 L23 15 Z", filled=p["fg"])


def magnifier(p, sign=None):
    g = circle(p, 13, 13, 8) + line(p, 19, 19, 27, 27, 4)
    if sign == "+":
        g += plus(p, 13, 13, 4, 2.5)
    elif sign == "-":
        g += minus(p, 13, 13, 4, 2.5)
    return g


def text_t(p, colour=None):
    c = colour or p["fg"]
    return line(p, 7, 7, 25, 7, 3.5, c) + line(p, 16, 7, 16, 26, 3.5, c)


def layers(p):
    return (path(p, "M16 5 L28 11 L16 17 L4 11 Z", filled=p["fg"])
            + poly(p, [(4, 16), (16, 22), (28, 16)], w=2.5) + poly(p, [(4, 21), (16, 27), (28, 21)], w=2.5))


def chain(p):
    return rect(p, 4, 12, 14, 8, 4) + rect(p, 14, 12, 14, 8, 4)


def trash(p):
    return line(p, 6, 8, 26, 8) + line(p, 13, 5, 19, 5) + path(p, "M9 8 L10 27 H22 L23 8") + line(p, 16, 12, 16, 23, 2)


def refresh(p):
    return path(p, "M25 11 A10 10 0 1 0 26 19") + arrow(p, "down", size=5, cx=25, cy=10)


def ruler(p):
    g = rect(p, 3, 11, 26, 10, 1)
    for x in range(7, 27, 4):
        g += line(p, x, 11, x, 15 if x % 8 else 17, 1.5)
    return g


def stamp(p):
    return path(p, "M12 4 H20 V13 L26 18 V22 H6 V18 L12 13 Z") + line(p, 6, 27, 26, 27, 3)


def wand(p):
    return line(p, 5, 27, 19, 13, 3.5) + star(p, 23, 9, 6)


def star(p, cx, cy, r, colour=None):
    c = colour or p["acc"]
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((round(cx + rr * math.cos(a), 2), round(cy + rr * math.sin(a), 2)))
    return poly(p, pts, closed=True, w=1, colour=c, filled=c)


def gradient_box(p, kind):
    gid = f"g{kind}"
    if kind == "linear":
        grad = f'<linearGradient id="{gid}" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="{p["fg"]}"/><stop offset="1" stop-color="{p["fg"]}" stop-opacity="0"/></linearGradient>'
    elif kind == "rect":
        grad = f'<radialGradient id="{gid}"><stop offset="0" stop-color="{p["fg"]}" stop-opacity="0"/><stop offset="1" stop-color="{p["fg"]}"/></radialGradient>'
    else:
        grad = f'<radialGradient id="{gid}"><stop offset="0" stop-color="{p["fg"]}"/><stop offset="1" stop-color="{p["fg"]}" stop-opacity="0"/></radialGradient>'
    body = rect(p, 4, 4, 24, 24, 3, 2, filled=f"url(#{gid})")
    if kind == "angle":
        body += line(p, 16, 16, 28, 16, 2) + path(p, "M22 16 A6 6 0 0 0 16 10", 1.5)
    return f"<defs>{grad}</defs>" + body


def selection_square(p, dashed=True):
    dash = ' stroke-dasharray="3 2"' if dashed else ""
    return f'<rect x="5" y="5" width="22" height="22" fill="none" stroke="{p["fg"]}" stroke-width="2"{dash}/>'


def combine(p, op):
    """Two overlapping squares showing a selection combination."""
    a = rect(p, 4, 4, 16, 16, 0, 2)
    b = rect(p, 12, 12, 16, 16, 0, 2)
    if op == "add":
        return rect(p, 4, 4, 16, 16, 0, 0, filled=p["fg"]) + rect(p, 12, 12, 16, 16, 0, 0, filled=p["fg"])
    if op == "subtract":
        return rect(p, 4, 4, 16, 16, 0, 0, filled=p["fg"]) + rect(p, 12, 12, 16, 16, 0, 0, filled=p["bgicon"]) + b
    if op == "intersect":
        return a + b + rect(p, 12, 12, 8, 8, 0, 0, filled=p["fg"])
    if op == "exclude":
        return (rect(p, 4, 4, 16, 16, 0, 0, filled=p["fg"]) + rect(p, 12, 12, 16, 16, 0, 0, filled=p["fg"])
                + rect(p, 12, 12, 8, 8, 0, 0, filled=p["bgicon"]))
    return rect(p, 8, 8, 16, 16, 0, 0, filled=p["fg"])


def hand(p):
    return (path(p, "M10 28 L7 18 Q6 15 9 16 L11 19 V7 Q11 5 13 5 Q15 5 15 7 V14 V5 Q15 3 17 3 Q19 3 19 5 V14 V6 Q19 4 21 4 Q23 4 23 6 V15 V9 Q23 7 25 7 Q27 7 27 9 V20 Q27 28 20 28 Z", 2))


def camera(p):
    return rect(p, 3, 10, 26, 16, 3) + rect(p, 10, 6, 10, 4, 1, 2) + circle(p, 16, 18, 5)


def printer(p):
    return rect(p, 4, 12, 24, 10, 2) + rect(p, 9, 4, 14, 8, 0, 2) + rect(p, 9, 18, 14, 10, 0, 2, filled=p["bgicon"])


def clipboard(p):
    return rect(p, 7, 6, 18, 22, 2) + rect(p, 12, 3, 8, 5, 1, 0, filled=p["fg"]) + line(p, 11, 14, 21, 14, 2) + line(p, 11, 19, 21, 19, 2)


def filter_funnel(p):
    return path(p, "M4 6 H28 L19 17 V26 L13 28 V17 Z")


def hammer(p):
    return line(p, 9, 27, 20, 12, 3.5) + path(p, "M14 8 L20 4 L28 12 L22 16 Z", filled=p["fg"])


def scissors(p):
    return circle(p, 9, 23, 4) + circle(p, 23, 23, 4) + line(p, 12, 20, 24, 5) + line(p, 20, 20, 8, 5)


def ellipse_shape(p):
    return '<ellipse cx="16" cy="16" rx="12" ry="9" fill="none" stroke="%s" stroke-width="2.5"/>' % p["fg"]


def neutral_service(p, variant):
    """A neutral share glyph for an outside service: a node graph in a round tile."""
    g = circle(p, 16, 16, 13, 2)
    pts = {0: [(10, 16), (21, 10), (21, 22)], 1: [(10, 11), (22, 11), (16, 22)], 2: [(9, 20), (16, 10), (23, 20)]}[variant]
    for a in range(len(pts)):
        for b in range(a + 1, len(pts)):
            g += line(p, *pts[a], *pts[b], 1.5)
    for x, y in pts:
        g += circle(p, x, y, 2.6, 0, filled=p["acc"])
    return g
