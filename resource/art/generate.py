#!/usr/bin/env python3
"""Generates the resource tree of the Varnex themes.

    generate.py SVG_DIR [RENDERER]

Writes the SVG source of every image of both themes into SVG_DIR together with
a manifest, the style sheets, the theme constants, the export defaults and the
resource collection file into the repository. With RENDERER (the resource_render
tool of this folder) it also renders the manifest into the PNG, ICO, BMP and JPG
files of resource/tree, which are committed so that building needs no renderer.
"""

import os
import subprocess
import sys

import glyphs as G
import sheets

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
TREE = os.path.join(ROOT, "tree")
THEMES = ("Light", "Dark")

PALETTES = {
    "Dark": {"fg": "#cacaca", "dim": "#8d8d8d", "acc": "#4e84c4", "bgicon": "#666666",
             "disabled": "#7c7c7c", "down": "#ffffff", "box": "#4c4c4c", "boxline": "#a0a0a0",
             "hover": "#e6e6e6", "red": "#d0463c", "amber": "#e0a020", "blue": "#4e84c4",
             "green": "#4ca060", "tb": "#8d8d8d"},
    "Light": {"fg": "#303030", "dim": "#6e6e6e", "acc": "#5ca3d7", "bgicon": "#d3d3d3",
              "disabled": "#a4a4a4", "down": "#000000", "box": "#f4f4f4", "boxline": "#6e6e6e",
              "hover": "#000000", "red": "#c83c32", "amber": "#d89018", "blue": "#5ca3d7",
              "green": "#3c9050", "tb": "#505050"},
}

# Cursors: pixel size and the hot spot their users give (x, y); the glyph puts
# its active point there.
CURSORS = {
    "bucket_cursor.png": (20, 20, 3, 17),
    "crop_tool_cursor.png": (16, 16, 7, 7),
    "finger_cur.png": (16, 18, 1, 0),
    "gradient_cursor.png": (16, 16, 7, 7),
    "move_tool_cursor.png": (20, 20, 0, 0),
    "pen_cursor.png": (16, 16, 4, 4),
    "pen_cursor_add.png": (16, 16, 4, 4),
    "picker_cursor.png": (16, 16, 2, 14),
    "red-eyes_cursor.png": (16, 16, 0, 0),
    "rotate_cursor.png": (20, 20, 0, 0),
    "ruler_cursor.png": (15, 15, 7, 7),
    "sampler_cursor.png": (17, 16, 8, 7),
    "shape_custom_cursor.png": (15, 15, 7, 7),
    "stamp_sel_cursor.png": (15, 15, 7, 7),
    "zoom-cursor.png": (32, 32, 16, 16),
    "replace_sel_cursor.png": (17, 16, 8, 7),
    "unite_sel_cursor.png": (17, 16, 8, 7),
    "subtract_sel_cursor.png": (17, 16, 8, 7),
    "intersect_sel_cursor.png": (17, 16, 8, 7),
    "exclude_overlap_cursor.png": (17, 16, 8, 7),
    "close_polygon_cursor.png": (15, 15, 7, 7),
    "magic_ward_cursor.png": (20, 20, 0, 0),
    "magic_ward_plus_cursor.png": (20, 20, 0, 0),
    "magic_ward_minus_cursor.png": (20, 20, 0, 0),
    "magic_ward_delete_cursor.png": (20, 20, 0, 0),
    "text_cursor.png": (15, 20, 7, 10),
    "text_cursor_editing.png": (15, 20, 7, 10),
    "edit_text_cursor.png": (15, 20, 7, 10),
    "target_cur.png": (17, 17, 8, 8),
    "hand_cursor.png": (24, 24, 12, 12),
    "hand_hold_cursor.png": (24, 24, 12, 12),
}

FIXED_SIZES = {
    "Varnex.ico": (16, 16), "varnex_16.ico": (16, 16), "varnex_32.ico": (32, 32), "varnex_48.ico": (48, 48),
    "Varnex.bmp": (48, 48), "varnex.PNG": (64, 64), "varnex.jpg": (64, 64),
    "Varnex_logo_small.png": (230, 61), "SplashImage.png": (674, 591), "StartupImage.bmp": (300, 230),
    "defaultbatchpreview.png": (400, 300), "UnknownFile.png": (48, 48), "user shape-16.png": (16, 16),
    "titlebararrow.png": (128, 128),
}


def read_images():
    names = []
    with open(os.path.join(HERE, "images.txt")) as f:
        for raw in f:
            raw = raw.rstrip("\n")
            if not raw or raw.startswith("#"):
                continue
            light_only = raw.endswith(" light")
            names.append((raw[:-6] if light_only else raw, light_only))
    return names


def base_of(name):
    return name.replace("@2x", "")


def size_of(name):
    b = base_of(name)
    scale = 2 if "@2x" in name else 1
    if b in CURSORS:
        w, h = CURSORS[b][:2]
    elif b in FIXED_SIZES:
        w, h = FIXED_SIZES[b]
    elif b.startswith("titlebar") or b in ("criticalicon.png", "infoicon.png", "warningicon.png", "questionicon.png"):
        w = h = 128
    elif b.startswith(("checkbox", "radio", "slider_handle", "slider-handle", "lock_o", "spinbox", "scrollbar")):
        w = h = 16 if b.startswith(("checkbox", "radio", "slider", "lock_o")) else 12
    elif b.startswith("combo_arrow"):
        w = h = 8 if "tiny" in b else (16 if "med" in b else 12)
    elif b == "toolbar_handler.png":
        w, h = 8, 24
    elif b in ("toolbardownarrow.png", "toolbutton_arrow.png", "updownarrow.png", "select-up.png",
               "select-arrow-down.png") or b.startswith("select-mini"):
        w = h = 12
    elif b.startswith(("tool-bar-", "text_align_", "user shape-32", "top-menu-")):
        w = h = 32
    else:
        w = h = 24
    return w * scale, h * scale


# --- per-name drawings --------------------------------------------------------

def state_colours(p, name):
    """Colour of a control image for its state suffix."""
    if "disable" in name:
        return p["disabled"]
    if name.endswith(("_down.png", "_pressed.png")) or "_down_" in name:
        return p["down"]
    if "hover" in name or "active" in name:
        return p["hover"]
    return p["fg"]


def control_image(p, name):
    c = state_colours(p, name)
    if name.startswith(("checkbox", "radio")):
        on = "_on" in name or "checked" in name
        box = (G.rect(p, 4, 4, 24, 24, 4, 2.5, c, filled=p["box"]) if name.startswith("checkbox")
               else G.circle(p, 16, 16, 12, 2.5, c, filled=p["box"]))
        mark = ""
        if on:
            mark = G.check(p, p["acc"] if "disable" not in name else c) if name.startswith("checkbox") else G.circle(p, 16, 16, 6, 0, filled=p["acc"] if "disable" not in name else c)
        return box + mark
    if name.startswith("slider"):
        return G.circle(p, 16, 16, 12, 2.5, c, filled=p["box"]) + G.circle(p, 16, 16, 4, 0, filled=c)
    if name.startswith("lock_o"):
        return G.lock(p, "_on" in name, c)
    for d in ("up", "down", "left", "right"):
        if name.startswith(("scrollbar_" + d, "spinbox_" + d)):
            return G.arrow(p, d, c, 11)
    if name.startswith("combo_arrow"):
        up = "_up" in name
        return G.arrow(p, "up" if up else "down", c, 12)
    return None


def titlebar_button(p, name):
    kind = name[len("titlebar"):].split("_")[0].split(".")[0]
    c = p["tb"]
    face = None
    if "_hover" in name:
        c, face = p["hover"], p["acc"] if kind != "close" else p["red"]
    if "_pressed" in name:
        c, face = p["down"], p["dim"]
    g = G.rect(p, 1, 1, 30, 30, 6, 0, filled=face) if face else ""
    w = 3
    if kind == "close":
        g += G.cross(p, 16, 16, 8, w, c)
    elif kind == "minimize":
        g += G.line(p, 8, 23, 24, 23, w, c)
    elif kind == "maximize":
        g += G.rect(p, 8, 8, 16, 16, 1, w, c)
    elif kind == "restore":
        g += G.rect(p, 7, 12, 13, 13, 1, w, c) + G.poly(p, [(12, 12), (12, 7), (25, 7), (25, 20), (20, 20)], w=w, colour=c)
    else:
        g += G.arrow(p, "down", c, 9)
    return g


def message_icon(p, name):
    if name.startswith("critical"):
        return G.circle(p, 16, 16, 14, 0, filled=p["red"]) + G.cross(p, 16, 16, 6.5, 4, "#ffffff")
    if name.startswith("warning"):
        return (G.poly(p, [(16, 2), (30, 28), (2, 28)], closed=True, w=3, colour=p["amber"], filled=p["amber"])
                + G.line(p, 16, 11, 16, 19, 3.5, "#202020") + G.circle(p, 16, 24, 2, 0, filled="#202020"))
    if name.startswith("info"):
        return (G.circle(p, 16, 16, 14, 0, filled=p["blue"]) + G.line(p, 16, 14, 16, 24, 4, "#ffffff")
                + G.circle(p, 16, 8.5, 2.3, 0, filled="#ffffff"))
    return (G.circle(p, 16, 16, 14, 0, filled=p["green"])
            + G.path(p, "M11.5 12 A4.5 4.5 0 1 1 18 16 Q16 17 16 20", 3.5, "#ffffff")
            + G.circle(p, 16, 24.5, 2.2, 0, filled="#ffffff"))


def logo_mark(p, x=0, y=0, s=1.0):
    """The Varnex mark: a stylised V over two stacked layers."""
    t = f'transform="translate({x},{y}) scale({s})"'
    return (f'<g {t}>' + G.rect(p, 2, 2, 28, 28, 7, 0, filled="#2f5f96")
            + G.path(p, "M6 20 L16 25 L26 20", 2, "#9cc4ec")
            + G.path(p, "M7 7 L16 22 L25 7", 4, "#ffffff") + "</g>")


def wordmark_width(h):
    return h * (6 * 0.62 + 5 * 0.22)


def wordmark(x, y, h, colour):
    """The word VARNEX drawn from strokes, h pixels high, starting at x."""
    w = h * 0.62
    gap = h * 0.22
    letters = {
        "V": [[(0, 0), (0.5, 1), (1, 0)]],
        "A": [[(0, 1), (0.5, 0), (1, 1)], [(0.22, 0.62), (0.78, 0.62)]],
        "R": [[(0, 1), (0, 0), (0.75, 0), (0.95, 0.22), (0.75, 0.48), (0, 0.48)], [(0.45, 0.48), (1, 1)]],
        "N": [[(0, 1), (0, 0), (1, 1), (1, 0)]],
        "E": [[(1, 0), (0, 0), (0, 1), (1, 1)], [(0, 0.5), (0.8, 0.5)]],
        "X": [[(0, 0), (1, 1)], [(1, 0), (0, 1)]],
    }
    out = []
    for i, ch in enumerate("VARNEX"):
        ox = x + i * (w + gap)
        for stroke in letters[ch]:
            pts = " ".join(f"{ox + px * w:.1f},{y + py * h:.1f}" for px, py in stroke)
            out.append(f'<polyline points="{pts}" fill="none" stroke="{colour}" stroke-width="{h * 0.14:.1f}" stroke-linejoin="round" stroke-linecap="round"/>')
    return "".join(out)


def picture_image(p, name, w, h):
    """Backgrounds of the larger pictures, drawn in their own pixel box."""
    sky = (f'<defs><linearGradient id="bg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#2f3e52"/>'
           f'<stop offset="1" stop-color="#1b222c"/></linearGradient></defs><rect width="{w}" height="{h}" fill="url(#bg)"/>')
    if name == "SplashImage.png":
        g = sky
        for i in range(6):
            g += f'<circle cx="{w * (0.15 + i * 0.15):.0f}" cy="{h * 0.3:.0f}" r="{40 + i * 8}" fill="#4e84c4" opacity="{0.06 + i * 0.02:.2f}"/>'
        g += logo_mark(p, w / 2 - 64, h * 0.28, 4.0)
        g += wordmark(w / 2 - wordmark_width(44) / 2, h * 0.62, 44, "#e6e6e6")
        return g
    if name == "StartupImage.bmp":
        return sky + logo_mark(p, w / 2 - 40, 30, 2.5) + wordmark(w / 2 - wordmark_width(24) / 2, 150, 24, "#e6e6e6")
    if name == "Varnex_logo_small.png":
        return logo_mark(p, 4, 6, 1.55) + wordmark(64, 18, 26, p["fg"])
    if name == "defaultbatchpreview.png":
        g = f'<rect width="{w}" height="{h}" fill="{p["box"]}"/>'
        for yy in range(0, h, 20):
            for xx in range(0, w, 20):
                if (xx // 20 + yy // 20) % 2:
                    g += f'<rect x="{xx}" y="{yy}" width="20" height="20" fill="{p["bgicon"]}"/>'
        return g + f'<g transform="translate({w / 2 - 64},{h / 2 - 64}) scale(4)">' + G.picture(p) + "</g>"
    return None


def icon_glyph(p, name):
    """The 32-box glyph of an ordinary icon, chosen by what the name says."""
    n = base_of(name).rsplit(".", 1)[0].lower()
    table = {
        "add_sel": lambda: G.combine(p, "add"), "unite_sel": lambda: G.combine(p, "add"),
        "subtract_sel": lambda: G.combine(p, "subtract"), "subtruct_sel": lambda: G.combine(p, "subtract"),
        "intersect_sel": lambda: G.combine(p, "intersect"), "exclude_sel": lambda: G.combine(p, "exclude"),
        "adjustment-layer": lambda: G.circle(p, 16, 16, 11) + G.path(p, "M16 5 A11 11 0 0 1 16 27 Z", filled=p["fg"]),
        "adjustment": lambda: G.circle(p, 16, 16, 11) + G.path(p, "M16 5 A11 11 0 0 1 16 27 Z", filled=p["fg"]),
        "angle_gradient": lambda: G.gradient_box(p, "angle"), "circ_gradient": lambda: G.gradient_box(p, "radial"),
        "linear_gradient": lambda: G.gradient_box(p, "linear"), "rect_gradient": lambda: G.gradient_box(p, "rect"),
        "gradient_repeat": lambda: G.gradient_box(p, "linear") + G.line(p, 16, 4, 16, 28, 2),
        "tool-bar-gradient": lambda: G.gradient_box(p, "linear"),
        "ants_selection_mode": lambda: G.selection_square(p),
        "mask_selection_mode": lambda: G.rect(p, 4, 4, 24, 24, 2) + G.circle(p, 16, 16, 7, 0, filled=p["fg"]),
        "arrow-down": lambda: G.long_arrow(p, "down"), "arrow-up": lambda: G.long_arrow(p, "up"),
        "batch-icon": lambda: G.document(p) + G.document(p).replace("M8 4", "M5 7"),
        "batchdoc": lambda: G.document(p) + G.line(p, 11, 16, 21, 16, 2) + G.line(p, 11, 21, 21, 21, 2),
        "batchfileadd": lambda: G.document(p) + G.plus(p, 16, 19, 5, 2.5, p["acc"]),
        "batchfolderadd": lambda: G.folder(p) + G.plus(p, 16, 19, 5, 2.5, p["acc"]),
        "batchremove": lambda: G.document(p) + G.minus(p, 16, 19, 5, 2.5, p["acc"]),
        "blueminus": lambda: G.minus(p, colour=p["acc"]), "blueplus": lambda: G.plus(p, colour=p["acc"]),
        "icon-minus": lambda: G.minus(p), "icon-plus": lambda: G.plus(p),
        "cancel_btn1": lambda: G.cross(p, colour=p["red"]), "commit_btn1": lambda: G.check(p, p["green"]),
        "tick": lambda: G.check(p),
        "createnewpath": lambda: G.path(p, "M5 25 C10 5 22 27 27 7") + G.plus(p, 23, 23, 4, 2.5, p["acc"]),
        "deletecurrentpath": lambda: G.path(p, "M5 25 C10 5 22 27 27 7") + G.cross(p, 23, 23, 4, 2.5, p["red"]),
        "fillpath": lambda: G.path(p, "M5 25 C10 5 22 27 27 7 L27 25 Z", filled=p["fg"]),
        "fillpathwithforegroundcolor": lambda: G.path(p, "M5 25 C10 5 22 27 27 7 L27 25 Z", filled=p["acc"]),
        "strokepath": lambda: G.path(p, "M5 25 C10 5 22 27 27 7", 3.5),
        "loadpathasselection": lambda: G.path(p, "M5 25 C10 5 22 27 27 7") + G.selection_square(p),
        "loadasselection": lambda: G.selection_square(p) + G.circle(p, 16, 16, 5, 0, filled=p["fg"]),
        "makeselection": lambda: G.selection_square(p),
        "saveaschannel": lambda: G.selection_square(p) + G.disk(p).replace('stroke-width="2.5"', 'stroke-width="1.5"'),
        "crop_tool": lambda: G.poly(p, [(9, 3), (9, 23), (29, 23)], w=3) + G.poly(p, [(3, 9), (23, 9), (23, 29)], w=3),
        "danger": lambda: message_icon(p, "warning"),
        "question": lambda: message_icon(p, "question"),
        "document_import": lambda: G.document(p) + G.long_arrow(p, "down").replace('stroke-width="3"', 'stroke-width="2"'),
        "document_new": lambda: G.document(p) + G.plus(p, 16, 19, 5, 2.5, p["acc"]),
        "file_new": lambda: G.document(p) + G.plus(p, 16, 19, 5, 2.5, p["acc"]),
        "top-menu-file": lambda: G.document(p),
        "document_save": lambda: G.disk(p), "filesave": lambda: G.disk(p), "top-menu-save": lambda: G.disk(p),
        "export_disk": lambda: G.disk(p),
        "fileopen": lambda: G.folder(p), "top-menu-folder": lambda: G.folder(p),
        "imagefolder": lambda: G.folder(p) + G.circle(p, 16, 19, 3, 0, filled=p["acc"]),
        "draw_ellipse": lambda: G.ellipse_shape(p), "ellipse_sel": lambda: G.ellipse_shape(p).replace('stroke-width="2.5"', 'stroke-width="2" stroke-dasharray="3 2"'),
        "draw_line": lambda: G.line(p, 5, 27, 27, 5, 3),
        "draw_polygon": lambda: G.poly(p, [(16, 4), (28, 13), (23, 27), (9, 27), (4, 13)], closed=True),
        "polygon_sel": lambda: G.poly(p, [(16, 4), (28, 13), (23, 27), (9, 27), (4, 13)], closed=True, w=2).replace("/>", ' stroke-dasharray="3 2"/>'),
        "draw_rectangle": lambda: G.rect(p, 4, 7, 24, 18), "rect_sel": lambda: G.selection_square(p),
        "rect_marquee": lambda: G.selection_square(p),
        "rect_marquee_disabled": lambda: G.selection_square({**p, "fg": p["disabled"]}),
        "tool-bar-select": lambda: G.selection_square(p),
        "draw_rounded_rectangle": lambda: G.rect(p, 4, 7, 24, 18, 6),
        "draw_shape": lambda: G.star(p, 16, 16, 13, p["fg"]), "user shape-16": lambda: G.star(p, 16, 16, 13, p["fg"]),
        "user shape-32": lambda: G.star(p, 16, 16, 13, p["fg"]),
        "eraser": lambda: G.path(p, "M4 21 L15 10 L25 20 L18 27 H10 Z") + G.line(p, 12, 27, 28, 27, 2),
        "export_clipboard": lambda: G.clipboard(p), "copy_system_clipboard": lambda: G.clipboard(p),
        "export_facebook": lambda: G.neutral_service(p, 0), "export_flickr": lambda: G.neutral_service(p, 1),
        "export_twitter": lambda: G.neutral_service(p, 2), "social-icon-twitter": lambda: G.neutral_service(p, 2),
        "eye": lambda: G.eye(p), "filter": lambda: G.filter_funnel(p),
        "fulllock": lambda: G.lock(p), "lockall": lambda: G.lock(p), "lockall_indicator": lambda: G.lock(p, colour=p["acc"]),
        "partiallylock": lambda: G.lock(p, colour=p["dim"]),
        "lockpixels": lambda: G.brush(p, p["acc"]),
        "lockposition": lambda: G.plus(p, 16, 16, 12, 2.5) + G.arrow(p, "up", size=4, cy=5),
        "locktransparent": lambda: G.rect(p, 5, 5, 11, 11, 0, 0, filled=p["fg"]) + G.rect(p, 16, 16, 11, 11, 0, 0, filled=p["fg"]) + G.rect(p, 5, 5, 22, 22, 0, 2),
        "healing-brush_white": lambda: G.rect(p, 6, 11, 20, 10, 5) + G.plus(p, 16, 16, 3, 2),
        "horizontal_line_sel": lambda: G.line(p, 3, 16, 29, 16, 2).replace("/>", ' stroke-dasharray="3 2"/>'),
        "vertical_line_sel": lambda: G.line(p, 16, 3, 16, 29, 2).replace("/>", ' stroke-dasharray="3 2"/>'),
        "image_size_dialog_link1": lambda: G.chain(p), "image_size_dialog_link2": lambda: G.chain(p).replace(p["fg"], p["acc"]),
        "image_size_dialog_link3": lambda: G.rect(p, 4, 12, 10, 8, 4) + G.rect(p, 18, 12, 10, 8, 4),
        "link": lambda: G.chain(p),
        "lasso_sel": lambda: G.path(p, "M8 24 C0 14 10 4 20 6 C30 8 30 20 18 21 C12 22 10 20 9 26", 2),
        "intelligenscissors": lambda: G.scissors(p),
        "layer_add": lambda: G.layers(p) + G.plus(p, 25, 25, 4, 2.5, p["acc"]),
        "layers": lambda: G.layers(p),
        "layermask": lambda: G.rect(p, 4, 6, 24, 20, 2) + G.circle(p, 16, 16, 7, 0, filled=p["fg"]),
        "mask": lambda: G.rect(p, 4, 6, 24, 20, 2) + G.circle(p, 16, 16, 7, 0, filled=p["fg"]),
        "mask_disable": lambda: G.rect(p, 4, 6, 24, 20, 2, 2.5, p["disabled"]) + G.circle(p, 16, 16, 7, 0, filled=p["disabled"]),
        "move_tool": lambda: G.plus(p, 16, 16, 12, 2.5) + "".join(G.arrow(p, d, size=4, cx=cx, cy=cy) for d, cx, cy in [("up", 16, 5), ("down", 16, 27), ("left", 5, 16), ("right", 27, 16)]),
        "path_pen": lambda: G.pen_nib(p), "pen": lambda: G.pen_nib(p),
        "pencil_white": lambda: G.pencil(p, "#ffffff"), "brush": lambda: G.brush(p), "tool-bar-brush": lambda: G.brush(p),
        "tool-bar-blurbrush": lambda: G.path(p, "M16 4 Q26 17 16 28 Q6 17 16 4 Z", filled=p["fg"]),
        "tool-bar-feather": lambda: G.path(p, "M6 26 C8 12 18 4 27 5 C26 14 18 24 6 26 Z") + G.line(p, 6, 26, 20, 12, 1.5),
        "tool-bar-bucket": lambda: G.bucket(p), "fillcan": lambda: G.bucket(p),
        "tool-bar-burn": lambda: G.path(p, "M6 20 A10 10 0 0 0 26 20 Z", filled=p["fg"]) + G.line(p, 16, 20, 16, 4, 3),
        "tool-bar-dodge": lambda: G.circle(p, 16, 12, 8) + G.line(p, 16, 20, 16, 29, 3),
        "tool-bar-search": lambda: G.magnifier(p), "zoom": lambda: G.magnifier(p),
        "zoom_in": lambda: G.magnifier(p, "+"), "zoom_out": lambda: G.magnifier(p, "-"),
        "window-footer-zoom": lambda: G.magnifier(p),
        "tool-bar-stamp": lambda: G.stamp(p), "stamp_tool": lambda: G.stamp(p),
        "tool-bar-text": lambda: G.text_t(p), "text": lambda: G.text_t(p),
        "text_align_left_32": lambda: "".join(G.line(p, 5, y, 5 + l, y, 2.5) for y, l in [(8, 22), (14, 14), (20, 22), (26, 14)]),
        "text_align_center_32": lambda: "".join(G.line(p, 16 - l / 2, y, 16 + l / 2, y, 2.5) for y, l in [(8, 22), (14, 14), (20, 22), (26, 14)]),
        "text_align_right_32": lambda: "".join(G.line(p, 27 - l, y, 27, y, 2.5) for y, l in [(8, 22), (14, 14), (20, 22), (26, 14)]),
        "tool-bar-wand": lambda: G.wand(p), "magicwand": lambda: G.wand(p),
        "picker": lambda: G.pipette(p), "sampler": lambda: G.pipette(p) + G.circle(p, 24, 24, 4, 2, p["acc"]),
        "picture": lambda: G.picture(p), "top-menu-camera": lambda: G.camera(p), "camera": lambda: G.camera(p),
        "recyclebin_empty": lambda: G.trash(p), "red-eyes-icon": lambda: G.eye(p).replace(p["fg"], p["red"], 1),
        "refresh-button": lambda: G.refresh(p), "ruler": lambda: G.ruler(p),
        "switch_arrows": lambda: G.path(p, "M8 24 V12 A4 4 0 0 1 12 8 H24") + G.arrow(p, "right", size=5, cx=25, cy=8) + G.arrow(p, "down", size=5, cx=8, cy=25),
        "toolbar_color_reset": lambda: G.rect(p, 4, 4, 16, 16, 0, 2, filled="#000000") + G.rect(p, 12, 12, 16, 16, 0, 2, filled="#ffffff"),
        "toolbar_color_swap": lambda: G.path(p, "M8 24 V12 A4 4 0 0 1 12 8 H24") + G.arrow(p, "right", size=5, cx=25, cy=8) + G.arrow(p, "down", size=5, cx=8, cy=25),
        "hummer": lambda: G.hammer(p), "icon-gear": lambda: G.gear(p),
        "gear": lambda: G.gear(p), "gear_small": lambda: G.gear(p, r=8),
        "gear_in_gear": lambda: G.gear(p, 12, 12, 9) + G.gear(p, 23, 23, 7, colour=p["acc"]),
        "print": lambda: G.printer(p), "unknownfile": lambda: G.document(p) + G.path(p, "M13 14 A3 3 0 1 1 17 17 Q16 18 16 20", 2) + G.circle(p, 16, 23.5, 1.3, 0, filled=p["fg"]),
        "drag-icon": lambda: "".join(G.circle(p, x, y, 2, 0, filled=p["fg"]) for x in (12, 20) for y in (8, 16, 24)),
        "drag-icon-big": lambda: "".join(G.circle(p, x, y, 2.5, 0, filled=p["fg"]) for x in (10, 16, 22) for y in (8, 16, 24)),
        "window-footer-resize": lambda: "".join(G.line(p, a, 28, 28, a, 2) for a in (10, 17, 24)),
        "button-exit": lambda: G.cross(p), "button-exit-hover": lambda: G.cross(p, colour=p["hover"]),
        "button-fullscreen-off": lambda: G.poly(p, [(11, 5), (11, 11), (5, 11)]) + G.poly(p, [(21, 27), (21, 21), (27, 21)]),
        "button-fullscreen-on": lambda: G.poly(p, [(5, 11), (5, 5), (11, 5)]) + G.poly(p, [(27, 21), (27, 27), (21, 27)]),
        "button-hide": lambda: G.minus(p), "button-hide-hover": lambda: G.minus(p, colour=p["hover"]),
        "button-minimize": lambda: G.line(p, 8, 23, 24, 23, 3), "button-minimize-hover": lambda: G.line(p, 8, 23, 24, 23, 3, p["hover"]),
        "button-lock-off": lambda: G.lock(p, False), "button-lock-on": lambda: G.lock(p),
        "move_tool_disable": lambda: icon_glyph({**p, "fg": p["disabled"]}, "move_tool.png"),
        "move_tool_over": lambda: icon_glyph({**p, "fg": p["hover"]}, "move_tool.png"),
        "select-arrow-down": lambda: G.arrow(p, "down", size=10), "select-up": lambda: G.arrow(p, "up", size=10),
        "select-mini": lambda: G.arrow(p, "down", size=9), "select-mini-active": lambda: G.arrow(p, "down", p["hover"], 9),
        "select-mini-disable": lambda: G.arrow(p, "down", p["disabled"], 9),
        "toolbardownarrow": lambda: G.arrow(p, "down", size=10), "toolbutton_arrow": lambda: G.arrow(p, "down", size=12),
        "updownarrow": lambda: G.arrow(p, "up", size=8, cy=9) + G.arrow(p, "down", size=8, cy=23),
        "toolbar_handler": lambda: "".join(G.circle(p, 16, y, 3, 0, filled=p["dim"]) for y in (6, 16, 26)),
        "slider-handle": lambda: control_image(p, "slider_handle.png"),
        "checkbox": lambda: control_image(p, "checkbox_off.png"), "checkbox-checked": lambda: control_image(p, "checkbox_on.png"),
        "radio": lambda: control_image(p, "radio_off.png"), "radio-checked": lambda: control_image(p, "radio_on.png"),
    }
    if n in table:
        return table[n]()
    return None


def cursor_svg(name, w, h, hx, hy):
    """Cursors are black with a white outline in both themes; the active point is the hot spot."""
    k = base_of(name)
    out = []

    def both(element_fn):
        out.append(element_fn("#ffffff", 3.2))
        out.append(element_fn("#000000", 1.2))

    def seg(x1, y1, x2, y2):
        both(lambda c, sw: f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{c}" stroke-width="{sw}" stroke-linecap="round"/>')

    def pth(d):
        both(lambda c, sw: f'<path d="{d}" fill="none" stroke="{c}" stroke-width="{sw}" stroke-linejoin="round" stroke-linecap="round"/>')

    def crosshair(cx, cy, r):
        out.append(f'<rect x="{cx}" y="{cy}" width="1" height="1" fill="#000000"/>')
        seg(cx + 0.5 - r, cy + 0.5, cx + 0.5 - 2, cy + 0.5)
        seg(cx + 0.5 + 2, cy + 0.5, cx + 0.5 + r, cy + 0.5)
        seg(cx + 0.5, cy + 0.5 - r, cx + 0.5, cy + 0.5 - 2)
        seg(cx + 0.5, cy + 0.5 + 2, cx + 0.5, cy + 0.5 + r)

    def pointer(x, y, s=1.0):
        d = f"M{x + 0.5} {y + 0.5} L{x + 0.5} {y + 12 * s} L{x + 3.5 * s} {y + 9 * s} L{x + 8.5 * s} {y + 8.5 * s} Z"
        out.append(f'<path d="{d}" fill="#000000" stroke="#ffffff" stroke-width="1" stroke-linejoin="round"/>')

    if k in ("replace_sel_cursor.png", "unite_sel_cursor.png", "subtract_sel_cursor.png",
             "intersect_sel_cursor.png", "exclude_overlap_cursor.png"):
        crosshair(hx, hy, 6)
        sign = {"unite_sel_cursor.png": "+", "subtract_sel_cursor.png": "-", "intersect_sel_cursor.png": "x",
                "exclude_overlap_cursor.png": "o"}.get(k)
        if sign in ("+", "-"):
            seg(12, 13.5, 16, 13.5)
        if sign == "+":
            seg(14, 11.5, 14, 15.5)
        if sign == "x":
            seg(12, 11.5, 16, 15.5)
            seg(12, 15.5, 16, 11.5)
        if sign == "o":
            both(lambda c, sw: f'<circle cx="14" cy="13.5" r="2" fill="none" stroke="{c}" stroke-width="{sw}"/>')
    elif k in ("crop_tool_cursor.png", "gradient_cursor.png", "ruler_cursor.png", "shape_custom_cursor.png",
               "close_polygon_cursor.png", "target_cur.png", "sampler_cursor.png"):
        crosshair(hx, hy, min(hx, hy))
        if k == "close_polygon_cursor.png":
            both(lambda c, sw: f'<circle cx="{hx + 0.5}" cy="{hy + 0.5}" r="4" fill="none" stroke="{c}" stroke-width="{sw * 0.7}"/>')
        if k == "target_cur.png":
            both(lambda c, sw: f'<circle cx="{hx + 0.5}" cy="{hy + 0.5}" r="5" fill="none" stroke="{c}" stroke-width="{sw * 0.7}"/>')
    elif k == "stamp_sel_cursor.png":
        both(lambda c, sw: f'<circle cx="7.5" cy="7.5" r="6" fill="none" stroke="{c}" stroke-width="{sw * 0.7}"/>')
        crosshair(7, 7, 3)
    elif k == "zoom-cursor.png":
        both(lambda c, sw: f'<circle cx="16" cy="16" r="9" fill="none" stroke="{c}" stroke-width="{sw}"/>')
        seg(23, 23, 30, 30)
        seg(12, 16, 20, 16)
        seg(16, 12, 16, 20)
    elif k == "bucket_cursor.png":
        pth("M6 9 L13 3 L19 10 L12 17 Z")
        pth("M3.5 17.5 L3.5 13 Q3.5 10 6 9")
    elif k in ("pen_cursor.png", "pen_cursor_add.png"):
        pth("M4.5 4.5 L13 8 L15 15 L8 13 Z")
        seg(4.5, 4.5, 9, 9)
        if k == "pen_cursor_add.png":
            seg(11, 3, 15, 3)
            seg(13, 1, 13, 5)
    elif k == "picker_cursor.png":
        pth("M2.5 14.5 L4 10 L10 4 L13 7 L7 13 Z")
        pth("M11 3 L13 1 L16 4 L14 6")
    elif k == "finger_cur.png":
        pth("M1.5 0.8 L1.5 9 L4 8 L7 14 L9 13 L6 7 L9.5 7 Z")
    elif k in ("move_tool_cursor.png", "rotate_cursor.png", "red-eyes_cursor.png") or k.startswith("magic_ward"):
        pointer(hx, hy)
        if k == "move_tool_cursor.png":
            seg(12, 12, 19, 12)
            seg(15.5, 8.5, 15.5, 15.5)
        elif k == "rotate_cursor.png":
            pth("M11 17 A5 5 0 1 1 17 13")
        elif k == "red-eyes_cursor.png":
            out.append('<circle cx="12" cy="12" r="3" fill="#d0463c" stroke="#ffffff" stroke-width="1"/>')
        else:
            seg(11, 18, 18, 11)
            out.append('<path d="M17 6 L18 9 L20 10 L18 11 L17 14 L16 11 L13 10 L16 9 Z" fill="#000000" stroke="#ffffff" stroke-width="0.8"/>')
            if k == "magic_ward_plus_cursor.png":
                seg(4, 16, 8, 16)
                seg(6, 14, 6, 18)
            elif k == "magic_ward_minus_cursor.png":
                seg(4, 16, 8, 16)
            elif k == "magic_ward_delete_cursor.png":
                seg(4, 14, 8, 18)
                seg(4, 18, 8, 14)
    elif k in ("text_cursor.png", "text_cursor_editing.png", "edit_text_cursor.png"):
        seg(7.5, 3, 7.5, 18)
        seg(4.5, 2, 10.5, 2)
        seg(4.5, 19, 10.5, 19)
        if k != "text_cursor.png":
            seg(4.5, 10.5, 10.5, 10.5)
    elif k in ("hand_cursor.png", "hand_hold_cursor.png"):
        d = ("M8 20 L5 14 Q5 12 7 13 L8 15 V6 Q9 4 10 6 V11 V4 Q11 2 12.5 4 V11 V5 Q14 3 15 5 V12 V8 Q16.5 6 17.5 8 V15 Q17.5 20 14 21 Z"
             if k == "hand_cursor.png" else
             "M8 20 L6 15 Q6 12 8 13 V10 Q9 8 10 10 V9 Q11 7 12.5 9 V10 Q14 8 15 10 V11 Q16.5 9 17.5 11 V15 Q17.5 20 14 21 Z")
        out.append(f'<path d="{d}" fill="#ffffff" stroke="#000000" stroke-width="1" stroke-linejoin="round"/>')
    else:
        crosshair(hx, hy, min(hx, hy))
    return "".join(out)


def svg_document(name, theme, w, h):
    p = PALETTES[theme]
    b = base_of(name)
    if b in CURSORS:
        cw, ch, hx, hy = CURSORS[b]
        return f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {cw} {ch}">{cursor_svg(name, cw, ch, hx, hy)}</svg>'
    big = picture_image(p, b, w, h)
    if big is not None:
        return f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">{big}</svg>'
    if b.lower().startswith("varnex") and not b.startswith("Varnex_logo"):
        body = logo_mark(p)
    elif b.startswith("titlebar"):
        body = titlebar_button(p, b)
    elif b in ("criticalicon.png", "infoicon.png", "warningicon.png", "questionicon.png"):
        body = message_icon(p, b)
    elif b == "UnknownFile.png":
        body = icon_glyph(p, "unknownfile.png")
    else:
        body = control_image(p, b) if b.startswith(("checkbox_", "radio_", "slider_handle", "scrollbar_", "spinbox_", "combo_arrow", "lock_o")) else None
        if body is None:
            body = icon_glyph(p, b)
    if body is None:
        raise SystemExit(f"no drawing for {name}")
    return f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 32 32">{body}</svg>'


# --- text files ---------------------------------------------------------------

def write_crlf(path, lines):
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("latin-1"))


def write_export_defaults():
    res = ["800x600", "1024x768", "1152x864", "1176x664", "1280x720", "1280x768", "1280x800", "1280x1024",
           "1360x768", "1366x768", "1400x1050", "1440x900", "1600x900", "1600x1200", "1680x1050", "1768x992",
           "1920x1080", "2048x1152", "2560x1440"]
    sizes = [262144, 524288, 1048576, 2097152, 3145728, 4194304, 5242880, 7340032, 10485760]
    write_crlf(os.path.join(TREE, "ExportAndShareResolution.ini"),
               ["[General]", "Version=2.3.0", "", "[Resolutions]"] + [f"{i}={v}" for i, v in enumerate(res)])
    write_crlf(os.path.join(TREE, "ExportAndShareSize.ini"),
               ["[General]", "Version=2.3.0", "", "[Sizes]"] + [f"{i}={v}" for i, v in enumerate(sizes)])
    with open(os.path.join(TREE, "license.txt"), "w") as f:
        f.write("Varnex theme licence\n\n")


def write_qrc(images):
    files = ["license.txt", "ExportAndShareResolution.ini", "ExportAndShareSize.ini"]
    for theme in THEMES:
        for name, light_only in images:
            if light_only and theme != "Light":
                continue
            files.append(f"{theme}/{name}")
        files += [f"{theme}/pixel.qss", f"{theme}/messageboxstyle.qss", f"{theme}/themeconst.ini"]
    lines = ["<!DOCTYPE RCC><RCC version=\"1.0\">", "<qresource prefix=\"/\">"]
    for f in files:
        esc = f.replace("&", "&amp;")
        lines.append(f'    <file alias="{esc}">../tree/{esc}</file>')
    lines += ["</qresource>", "</RCC>", ""]
    with open(os.path.join(ROOT, "src", "resource.qrc"), "w") as f:
        f.write("\n".join(lines))


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    svg_dir = sys.argv[1]
    images = read_images()
    manifest = []
    for theme in THEMES:
        os.makedirs(os.path.join(svg_dir, theme), exist_ok=True)
        os.makedirs(os.path.join(TREE, theme), exist_ok=True)
        for name, light_only in images:
            if light_only and theme != "Light":
                continue
            w, h = size_of(name)
            svg = os.path.join(svg_dir, theme, name + ".svg")
            with open(svg, "w") as f:
                f.write(svg_document(name, theme, w, h))
            manifest.append(f"{svg}\t{os.path.join(TREE, theme, name)}\t{w}\t{h}")
        sheets.write_theme_files(os.path.join(TREE, theme), theme)
    write_export_defaults()
    write_qrc(images)
    manifest_path = os.path.join(svg_dir, "manifest.txt")
    with open(manifest_path, "w") as f:
        f.write("\n".join(manifest) + "\n")
    if len(sys.argv) > 2:
        subprocess.check_call([sys.argv[2], manifest_path])


if __name__ == "__main__":
    main()
