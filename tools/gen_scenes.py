#!/usr/bin/env python3
"""Generates the scene files: assets/scenes/index.json, main-menu.json, crossboard.json and
how-to-play.json.

Usage: gen_scenes.py [--check] [--dir DIR]
  --check  write nothing; exit 1 when a file in DIR differs from what would be generated
  --dir    the scenes folder (default: assets/scenes next to this tool)

Board geometry: world units, origin at the screen centre, y up; one square is 40 units and the
15 x 15 board (600 x 600) is centred. Cell (col, row) counts from the top-left corner. The red
quarter of the board is laid out once; blue, green and yellow are the same quarter turned
clockwise by one, two and three right angles, which puts the yards and the walking direction
clockwise in the four-player turn order RED, BLUE, GREEN, YELLOW.
"""

import argparse
import json
import os
import sys

SQ = 40  # world units per square
SCREEN = [720, 1280]
BACKGROUND = "#1e1e28"
INK = "#1b1b26"  # outlines and dark text
PAPER = "#fbfaf6"  # track squares, panels
HIGHLIGHT = "#ffffff"  # the ring round a token that may move
NUMERALS = ["I", "II", "III", "IV"]

# Clockwise from the top-left yard; k is the number of quarter turns from red's quarter.
COLOURS = [
    # key, Word, main, light, the mark that tells the colours apart without colour
    ("red", "Red", "#d7263d", "#f7c5cb", "dot"),
    ("blue", "Blue", "#1f66d1", "#c4d8f6", "bar"),
    ("green", "Green", "#17964a", "#c2ead0", "cross"),
    ("yellow", "Yellow", "#f4b400", "#fbe7a9", "ring"),
]
QUARTER = {c[0]: k for k, c in enumerate(COLOURS)}
TOKEN_ORDER = ["red", "green", "blue", "yellow"]  # the order the game's tables use

SQUARE_TRIGGER = [28, 28]  # 12 units between neighbouring areas: wider than a token's area
TOKEN_TRIGGER = [8, 8]
TOKEN_SIZE = [36, 36]
DIE_SIZE = [88, 88]
STAR_AHEAD = 8  # a star square lies this many squares ahead of each entry square


def cell(col, row):
    return [(col - 7) * SQ, (7 - row) * SQ]


def turn(p, k):
    """Turns a point clockwise by k right angles about the board's centre."""
    x, y = p
    for _ in range(k % 4):
        x, y = y, -x
    return [x, y]


# Red's 13 track squares, walking order: right along row 6 from the entry, up column 6,
# across the top. The diagonal step from (5, 6) to (6, 5) goes round the centre's corner.
RED_QUARTER = ([cell(c, 6) for c in range(1, 6)] + [cell(6, r) for r in range(5, -1, -1)] +
               [cell(7, 0), cell(8, 0)])
RED_HOME = [cell(c, 7) for c in range(1, 6)]  # red's home column, walking order
RED_HOUSE = [-40, 0]  # the centroid of the left triangle of the centre
RED_YARD = [-180, 180]
RED_SPOTS = [[-220, 220], [-140, 220], [-220, 140], [-140, 140]]  # tokens I..IV
LOOP = [turn(p, k) for k in range(4) for p in RED_QUARTER]  # 52 squares, clockwise
ENTRY = {c[0]: 13 * QUARTER[c[0]] for c in COLOURS}  # loop index of each entry square

# Controls around the board (portrait): dice beside the outer corner of their yard.
DICE_POS = {"red": [-248, 392], "blue": [248, 392], "green": [248, -392], "yellow": [-248, -392]}
RANK_POS = {"red": [-104, 392], "blue": [104, 392], "green": [104, -392], "yellow": [-104, -392]}


def colour_info(key):
    return COLOURS[QUARTER[key]]


def obj(id_, **kw):
    o = {"id": id_}
    for k in ("name", "tag", "active", "parent", "position", "size", "visual", "button",
              "hitArea", "trigger", "stacks", "mirrors", "region", "components"):
        if k in kw:
            o[k] = kw.pop(k)
    assert not kw, kw
    return o


def contrast(a, b):
    """WCAG's contrast ratio of two "#rrggbb" colours."""
    def lum(c):
        def ch(v):
            s = v / 255
            return s / 12.92 if s <= 0.04045 else ((s + 0.055) / 1.055) ** 2.4
        r, g, b = (int(c[i:i + 2], 16) for i in (1, 3, 5))
        return 0.2126 * ch(r) + 0.7152 * ch(g) + 0.0722 * ch(b)
    la, lb = lum(a), lum(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def name_ink(main, under=BACKGROUND, ratio=4.6):
    """A colour's name on the dark background: its main colour, lightened towards white in
    steps of 1 % until it reads at 4.5:1 (with a little to spare)."""
    rgb = [int(main[i:i + 2], 16) for i in (1, 3, 5)]
    for t in range(101):
        tint = "#%02x%02x%02x" % tuple(round(v + (255 - v) * t / 100) for v in rgb)
        if contrast(tint, under) >= ratio:
            return tint
    return "#ffffff"


def label(id_, pos, size, text, font, colour="#ffffff", **kw):
    return obj(id_, position=pos, size=size,
               visual={"shape": "label", "text": text, "textColour": colour, "fontSize": font},
               **kw)


def button(id_, pos, size, text, font, operation, fill, text_colour="#ffffff", **kw):
    return obj(id_, position=pos, size=size,
               visual={"shape": "roundrect", "colour": fill, "outline": INK, "outlineWidth": 3,
                       "radius": 16, "text": text, "textColour": text_colour, "fontSize": font},
               button={"operation": operation, "interactable": True, "enabled": True}, **kw)


def sound_manager():
    return obj("sound", components=[{"type": "SoundManagerScript", "fields": {
        "buttonAudioClip": "sounds/click.wav",
        "dismissalAudioClip": "sounds/dismissal.wav",
        "diceAudioClip": "sounds/dice.wav",
        "winAudioClip": "sounds/win.wav",
        "safeHouseAudioClip": "sounds/safehouse.wav",
        "playerAudioClip": "sounds/token.wav",
    }}])


def dialog(id_, message, yes, no, centre_y=0, height=400, width=600, backdrop="#000000b4",
           line_y=None, buttons_y=None, button_h=96, font=44):
    """A hidden dialog: a backdrop that keeps taps off the board, a panel, a line, two buttons."""
    (yes_text, yes_op, yes_w, yes_x), (no_text, no_op, no_w, no_x) = yes, no
    line_y = centre_y + height * 0.21 if line_y is None else line_y
    buttons_y = centre_y - height * 0.21 if buttons_y is None else buttons_y
    return [
        obj(id_, active=False, position=[0, 0], size=SCREEN),
        obj(id_ + "Backdrop", parent=id_, position=[0, 0], size=SCREEN,
            visual={"shape": "rect", "colour": backdrop}, hitArea=True),
        obj(id_ + "Panel", parent=id_, position=[0, centre_y], size=[width, height],
            visual={"shape": "roundrect", "colour": PAPER, "outline": INK, "outlineWidth": 4,
                    "radius": 24}),
        label(id_ + "Text", [0, line_y], [width - 40, 80 if font > 40 else font + 4], message,
              font, INK, parent=id_),
        # Read right to left, the first answer is on the right.
        button(id_ + "Yes", [yes_x, buttons_y], [yes_w, button_h], yes_text, 36, yes_op,
               "#d7263d", parent=id_, mirrors=True),
        button(id_ + "No", [no_x, buttons_y], [no_w, button_h], no_text, 36, no_op, "#33334a",
               parent=id_, mirrors=True),
    ]


SOUND_SIZE = [184, 72]  # room for its speaker and "Sound off" beside it


def sound_switch(pos):
    """The one-tap sound switch; its component writes what it is set to."""
    return button("soundSwitch", pos, SOUND_SIZE, "Sound on", 28, "SoundSwitchScript.toggleSound",
                  "#33334a", components=[{"type": "SoundSwitchScript",
                                          "fields": {"soundSwitch": "soundSwitch"}}])


AUTO_SIZE = [150, 72]
AUTO_LEFT = 16 + SOUND_SIZE[0] + 8 + AUTO_SIZE[0] // 2  # its centre, right of the sound switch


def auto_move_switch(pos):
    """The lone-move aid's switch; its component writes what it is set to and lights it when on."""
    return button("autoMoveSwitch", pos, AUTO_SIZE, "Auto-move: on", 28,
                  "AutoMoveScript.toggleAutoMove", "#2d6a8f",
                  components=[{"type": "AutoMoveScript"}])


# ---- layout ----
# The screen follows the viewport's shape; every object is drawn through a region (its own
# "region", else its parent's), which maps the region's world area onto lines of the screen
# (the screen's and the board square's edges, the middles of the bands beside the board), in
# portrait and in landscape. World positions never change with it. To place a new object: give
# it a region here (or a new region with a line in both orientations) and, if the bands need more
# room, raise LAYOUT's bands. platform/layout.h describes the lines and the fields.

def region(name, area, portrait, landscape):
    return {"name": name, "area": area, "portrait": portrait, "landscape": landscape}


def place(x, y, scale=None, stretch=False, size=None):
    p = {"x": x, "y": y}
    if scale is not None:
        p["scale"] = scale
    if stretch:
        p["stretch"] = True
    if size is not None:
        p["size"] = size
    return p


BOARD_AREA = [-304, -304, 304, 304]
# The bands round the board, logical units at full size: title and pads above, pads and hint
# below in portrait; title, pads and the status line to the left, exit, pads and the sound
# switch to the right in landscape.
BOARD_LAYOUT = {"board": BOARD_AREA, "fill": 0.92,
                "portrait": {"above": 210, "below": 210},
                "landscape": {"left": 210, "right": 210}}
TITLE_BOX = [-200, 552, 200, 616]
STATUS_BOX = [-340, -564, 340, -492]
STATUS_SCALE_PORTRAIT = 1.2
STATUS_SCALE_LANDSCAPE = 1.08  # 16 CSS pixels or more on a phone on its side
SCREEN_AREA = [-SCREEN[0] // 2, -SCREEN[1] // 2, SCREEN[0] // 2, SCREEN[1] // 2]


def board_regions():
    """Where the board scene's objects are drawn, by orientation."""
    side = ["leftSide", 0, "rightSide", 0]
    return [
        region("board", BOARD_AREA,
               place(["boardLeft", 0, "boardRight", 0], ["boardTop", 0, "boardBottom", 0]),
               place(["boardLeft", 0, "boardRight", 0], ["boardTop", 0, "boardBottom", 0])),
        # Upright, the title shares its row with the two switches on the left and the exit.
        region("title", TITLE_BOX,
               place(["left", AUTO_LEFT + AUTO_SIZE[0] // 2 + 8, "right", -150],
                     ["aboveMiddle", -91, "aboveMiddle", -27], 1,
                     True),
               place(["left", 16, "boardLeft", -16], ["top", 24, "top", 88], 1, True)),
        # Upright, the title, the exit and the sound switch halfway between the screen's top and
        # the pads' (66 + 52 above the board), so that neither edge touches them.
        region("exit", [282, 584, 282, 584],
               place(["right", -80], ["aboveMiddle", -59], 1),
               place(["rightSide", 0], ["top", 60], 1)),
        # The four dice pads, and the die that stands on one of them, beside their yards.
        region("pads", [-248, -392, 248, 392],
               place(["boardLeft", 52, "boardRight", -52], ["boardTop", -66, "boardBottom", 66], 1),
               place(side, ["boardTop", 133, "boardBottom", -191], 1)),
        region("ranks", [-104, -392, 104, 392],
               place(["centre", -128, "centre", 128], ["boardTop", -66, "boardBottom", 66], 1),
               place(side, ["boardTop", 211, "boardBottom", -271], 1)),
        # The status line: under the bottom pads down to the screen's foot, larger where a phone
        # held upright has room (a line and its tip wrap there at 16 CSS pixels), or down the
        # left of the board, where it wraps onto more lines.
        region("status", STATUS_BOX,
               place(["centre", -344, "centre", 344], ["boardBottom", 124, "bottom", -16],
                     STATUS_SCALE_PORTRAIT, True),
               place(["left", 16, "boardLeft", -16], ["bottom", -170, "bottom", -24],
                     STATUS_SCALE_LANDSCAPE, True)),
        region("sound", [-272, 584, -272, 584],
               place(["left", 16 + SOUND_SIZE[0] // 2], ["aboveMiddle", -59], 1),
               place(["rightSide", 0], ["bottom", -60], 1)),
        # Beside the sound switch, or between the rank texts of the right-hand pads.
        region("autoMove", [-122, 584, -122, 584],
               place(["left", AUTO_LEFT], ["aboveMiddle", -59], 1),
               place(["rightSide", 0], ["middle", -30], 1)),
        region("confirm", [0, 0, 0, 0],
               place(["centre", 0], ["middle", 0], 1), place(["centre", 0], ["middle", 0], 1)),
        region("backdrop", SCREEN_AREA,
               place(["left", 0, "right", 0], ["top", 0, "bottom", 0], stretch=True),
               place(["left", 0, "right", 0], ["top", 0, "bottom", 0], stretch=True)),
    ]


def menu_regions():
    return [
        region("menuHead", [-126, 200, 126, 400],
               place(["centre", -126, "centre", 126], ["middle", -400, "middle", -200], 1),
               place(["leftSide", -126, "leftSide", 126], ["middle", -190, "middle", 10], 1)),
        region("menuButtons", [0, -440, 0, 60],
               place(["centre", 0], ["middle", -60, "middle", 440], 1),
               place(["rightSide", 0], ["middle", -270, "middle", 230], 1)),
        region("menuNote", [0, -540, 0, -540],
               place(["centre", 0], ["middle", 540], 1),
               place(["leftSide", 0], ["middle", 150], 1)),
        region("menuSound", [-272, 584, -272, 584],
               place(["left", 16 + SOUND_SIZE[0] // 2], ["middle", -584], 1),
               place(["left", 16 + SOUND_SIZE[0] // 2], ["top", 56], 1)),
        region("menuAutoMove", [-122, 584, -122, 584],
               place(["left", AUTO_LEFT], ["middle", -584], 1),
               place(["left", AUTO_LEFT], ["top", 56], 1)),
        region("menuLanguage", [230, 584, 230, 584],
               place(["right", -116], ["middle", -584], 1),
               place(["right", -116], ["top", 56], 1)),
    ]


# ---- the board scene ----

def board_squares():
    """Every square in file order, plus each colour's walking list of square ids."""
    objects = []
    track_ids = []
    star_at = {ENTRY[c] for c in ENTRY} | {(ENTRY[c] + STAR_AHEAD) % 52 for c in ENTRY}
    entry_colour = {ENTRY[c]: c for c in ENTRY}
    for i, p in enumerate(LOOP):
        id_ = "track%02d" % i
        track_ids.append(id_)
        star = i in star_at
        fill = colour_info(entry_colour[i])[2] if i in entry_colour else PAPER
        objects.append(obj(id_, name="Star" if star else "Track %d" % (i + 1), tag="blocks",
                           position=p, size=[SQ, SQ],
                           visual={"shape": "rect", "colour": fill, "outline": INK,
                                   "outlineWidth": 2},
                           trigger={"size": SQUARE_TRIGGER}))
        if star:
            objects.append(obj(id_ + "Star", parent=id_, position=p, size=[30, 30],
                               visual={"shape": "star",
                                       "colour": "#ffffff" if i in entry_colour else "#8a8aa0",
                                       "outline": INK, "outlineWidth": 1.5}))
    lists = {}
    for key, word, main, light, _ in COLOURS:
        k = QUARTER[key]
        home_ids = []
        for n, p in enumerate(RED_HOME, start=1):
            id_ = "%sSafeHouse%d" % (key, n)
            home_ids.append(id_)
            objects.append(obj(id_, name="%s Safe House %d" % (word, n), tag="blocks",
                               position=turn(p, k), size=[SQ, SQ],
                               visual={"shape": "rect", "colour": main, "outline": INK,
                                       "outlineWidth": 2},
                               trigger={"size": SQUARE_TRIGGER}))
        walk = [track_ids[(ENTRY[key] + j) % 52] for j in range(51)]
        lists[key] = walk + home_ids + [key + "House"]
    # The centre: four triangles pointing at the middle; each house block sits at its centroid.
    objects.append(obj("centre", position=[0, 0], size=[3 * SQ, 3 * SQ],
                       visual={"shape": "rect", "colour": INK}))
    for key, word, main, light, _ in COLOURS:
        k = QUARTER[key]
        objects.append(obj(key + "HouseTriangle", position=turn([-30, 0], k), size=[60, 120],
                           visual={"shape": "triangle", "colour": main, "outline": INK,
                                   "outlineWidth": 2, "rotation": (-90 * k) % 360}))
        objects.append(obj(key + "House", name="%s House" % word, tag="blocks",
                           position=turn(RED_HOUSE, k), size=[SQ, SQ],
                           trigger={"size": SQUARE_TRIGGER}))
    return objects, lists


def yards():
    objects = []
    for key, word, main, light, mark in COLOURS:
        k = QUARTER[key]
        centre = turn(RED_YARD, k)
        objects.append(obj(key + "Yard", position=centre, size=[6 * SQ, 6 * SQ],
                           visual={"shape": "rect", "colour": main, "outline": INK,
                                   "outlineWidth": 2}))
        objects.append(obj(key + "YardNest", position=centre, size=[176, 176],
                           visual={"shape": "roundrect", "colour": PAPER, "outline": INK,
                                   "outlineWidth": 2, "radius": 20}))
        # The colour's mark between the spots, so a yard is told apart without its colour.
        objects.append(obj(key + "YardMark", position=centre, size=[52, 52],
                           visual={"shape": "circle", "colour": PAPER, "mark": mark}))
        for n, spot in enumerate(RED_SPOTS, start=1):
            objects.append(obj("%sYardSpot%d" % (key, n), position=turn(spot, k), size=[52, 52],
                               visual={"shape": "circle", "colour": light, "outline": main,
                                       "outlineWidth": 3}))
    return objects


def frames():
    """The turn marker: a white ring edged in ink inside each yard, so it shows on every colour."""
    objects = []
    for key, word, *_ in COLOURS:
        id_ = "frame" + word
        centre = turn(RED_YARD, QUARTER[key])
        objects.append(obj(id_, position=centre, size=[232, 232],
                           visual={"shape": "roundrect", "colour": "#00000000", "outline": INK,
                                   "outlineWidth": 12, "radius": 18}))
        objects.append(obj(id_ + "Glow", parent=id_, position=centre, size=[226, 226],
                           visual={"shape": "roundrect", "colour": "#00000000",
                                   "outline": "#ffffff", "outlineWidth": 6, "radius": 15}))
    return objects


def tokens():
    objects = []
    for key in TOKEN_ORDER:
        _, word, main, light, mark = colour_info(key)
        k = QUARTER[key]
        for n, num in enumerate(NUMERALS):
            id_ = "%sPlayer%s" % (key, num)
            pos = turn(RED_SPOTS[n], k)
            objects.append(obj(
                id_, name="%s PLAYER %s" % (key.upper(), num), position=pos, size=TOKEN_SIZE,
                visual={"shape": "circle", "colour": main, "outline": INK, "outlineWidth": 3,
                        "mark": mark},
                button={"operation": "GameScript.%s_UI" % id_, "interactable": False,
                        "enabled": True},
                trigger={"size": TOKEN_TRIGGER}, stacks=True,
                components=[{"type": "%s%sPlayer%s_Script" % (key[0].upper(), key[1:], num)}]))
            # The highlight: white edged in ink on both sides, a colour no player has, so it
            # reads on every token and on every square.
            objects.append(obj(id_ + "_Border", parent=id_, position=pos, size=[56, 56],
                               visual={"shape": "ring", "colour": HIGHLIGHT, "outline": INK,
                                       "outlineWidth": 2.5, "radius": 11}))
    return objects


def dice_positions_and_ranks():
    objects = []
    for key, word, main, light, mark in COLOURS:
        objects.append(obj(key + "DiceRollPos", position=DICE_POS[key], size=[104, 104],
                           visual={"shape": "roundrect", "colour": main + "59", "outline": main,
                                   "outlineWidth": 4, "radius": 20, "mark": mark}))
        rank = label(key + "RankText", RANK_POS[key], [176, 44], word.upper(), 30,
                     name_ink(main))
        rank["visual"]["mark"] = mark
        objects.append(rank)
    return objects


# Text on a colour's own fill (banners, badges): white where it reads at 4.5:1, else dark.
INK_ON = {"red": "#ffffff", "blue": "#ffffff", "green": "#06140b", "yellow": "#3a2a00"}
BANNER_OUT = 24  # off the yard's middle, leaving the board's middle rows to the game-completed panel


def winner_screens():
    """Each banner says the colour is home; the presenter writes its place beneath."""
    objects = []
    for key, word, main, _, mark in COLOURS:
        pos = turn(RED_YARD, QUARTER[key])
        pos[1] += BANNER_OUT if pos[1] > 0 else -BANNER_OUT  # towards the board's edge
        ink = INK_ON[key]
        objects.append(obj(key + "Screen", position=pos, size=[232, 96],
                           visual={"shape": "roundrect", "colour": main, "outline": "#ffffff",
                                   "outlineWidth": 5, "radius": 18}))
        banner = label(key + "ScreenText", [pos[0], pos[1] + 20], [212, 34],
                       "%s FINISHED" % word.upper(), 26, ink, parent=key + "Screen")
        banner["visual"]["mark"] = mark
        objects.append(banner)
        objects.append(label(key + "PlaceText", [pos[0], pos[1] - 20], [212, 38], "", 34, ink,
                             parent=key + "Screen"))
    return objects


def die():
    pos = DICE_POS["red"]  # red's turn comes first with two and four players
    objects = [obj("diceRoll", position=pos, size=DIE_SIZE,
                   visual={"shape": "roundrect", "colour": "#ffffff", "outline": INK,
                           "outlineWidth": 3, "radius": 14, "text": "ROLL", "textColour": INK,
                           "fontSize": 28},
                   button={"operation": "GameScript.DiceRoll", "interactable": True,
                           "enabled": True})]
    for n in range(1, 7):
        objects.append(obj("dice%d_Roll_Animation" % n, parent="diceRoll", position=pos,
                           size=DIE_SIZE,
                           visual={"shape": "die", "pips": n, "colour": "#ffffff",
                                   "outline": INK, "outlineWidth": 3, "radius": 14,
                                   "textColour": INK}))
    # Drawn over the faces while the roll's pause lasts: it tumbles and lands on the value.
    objects.append(obj("rollingDie", active=False, parent="diceRoll", position=pos,
                       size=DIE_SIZE, visual={"shape": "die", "pips": 1, "colour": "#ffffff", "outline": INK,
                               "outlineWidth": 3, "radius": 14, "textColour": INK}))
    # After a pass, the face that passed stays on the pad it was rolled on until the next roll.
    objects.append(obj("passedDie", active=False, position=pos, size=DIE_SIZE,
                       visual={"shape": "die", "pips": 1, "colour": "#ffffff", "outline": INK,
                               "outlineWidth": 3, "radius": 14, "textColour": INK}))
    return objects


def capture_flash():
    return obj("captureFlash", active=False, position=[0, 0], size=[96, 96],
               visual={"shape": "star", "colour": "#fff3b0", "outline": "#ff8c00",
                       "outlineWidth": 4})


# The game-completed panel, on the board's middle rows (board units): the message; on the left
# each colour's place on a badge in its colour (2 x 2 slots, filled in the finishing order); on
# the right a bar per die face; the buttons beneath.
DONE_W = 592
DONE_H = 288  # between the banners' inner edges (RED_YARD's y + BANNER_OUT - 48), with room
BADGE_SLOTS = [[-214, 50], [-74, 50], [-214, -22], [-74, -22]]
BADGE_SIZE = [136, 66]
FACE_X = [28 + 46 * n for n in range(6)]
BAR_REST = 0  # centre of a full bar
BAR_FULL = 44
# The end screen's counts and places may shrink to 14 CSS pixels, below other texts' floor.
COUNT_FLOOR = 14


def completed_details():
    parent = "gameCompletedScreen"
    objects = [label("facesCaption", [144, 74], [272, 30], "Die faces", 26, "#55556a",
                     parent=parent)]
    for n, x in enumerate(FACE_X, start=1):
        objects.append(obj("face%dBar" % n, parent=parent, position=[x, BAR_REST],
                           size=[24, BAR_FULL], visual={"shape": "rect", "colour": "#6f7bd8"}))
        count = label("face%dCountText" % n, [x, BAR_REST + BAR_FULL // 2 + 16], [44, 28],
                      "0", 26, INK, parent=parent)
        count["visual"]["fontFloor"] = COUNT_FLOOR
        objects.append(count)
        objects.append(obj("face%dIcon" % n, parent=parent, position=[x, BAR_REST - 40],
                           size=[28, 28],
                           visual={"shape": "die", "pips": n, "colour": "#ffffff",
                                   "outline": INK, "outlineWidth": 2, "radius": 6,
                                   "textColour": INK}))
    # The presenter moves each colour's badge to the slot of its place and writes the place.
    for (key, word, main, _, mark), slot in zip(
            sorted(COLOURS, key=lambda c: TOKEN_ORDER.index(c[0])), BADGE_SLOTS):
        objects.append(obj(key + "PlaceBadge", active=False, parent=parent, position=slot,
                           size=BADGE_SIZE,
                           visual={"shape": "roundrect", "colour": main, "outline": "#ffffff",
                                   "outlineWidth": 3, "radius": 14, "text": "",
                                   "textColour": INK_ON[key], "fontSize": 26,
                                   "fontFloor": COUNT_FLOOR, "mark": mark}))
    return objects


def board_look():
    """Fades the colours not in play: after the match's set-up, which hides their tokens."""
    f = {}
    for c in TOKEN_ORDER:
        f[c + "Tokens"] = ["%sPlayer%s" % (c, n) for n in NUMERALS]
        f[c + "OutOfPlay"] = ([c + "Yard", c + "YardNest", c + "YardMark"] +
                              ["%sYardSpot%d" % (c, n) for n in range(1, 5)] +
                              [c + "DiceRollPos", c + "RankText"])
    f["resultScreen"] = "gameCompletedScreen"
    f["turnControls"] = (["diceRoll", "passedDie"] + [c + "DiceRollPos" for c in TOKEN_ORDER] +
                         [c + "RankText" for c in TOKEN_ORDER])
    return obj("look", components=[{"type": "BoardLookScript", "fields": f}])


def presenter():
    f = {"statusText": "statusText", "rollingDie": "rollingDie", "passedDie": "passedDie",
         "captureFlash": "captureFlash",
         "faceBars": ["face%dBar" % n for n in range(1, 7)]}
    for c in TOKEN_ORDER:
        f[c + "PlaceText"] = c + "PlaceText"
    for c in TOKEN_ORDER:
        f[c + "PlaceBadge"] = c + "PlaceBadge"
    for n in range(1, 7):
        f["face%dCountText" % n] = "face%dCountText" % n
    return obj("presenter", components=[{"type": "PresenterScript", "fields": f}])


def rule_hints():
    """Hints on the status line in a run's first match; after the presenter, which writes it."""
    return obj("hints", components=[{"type": "RuleHintScript",
                                     "fields": {"hintLine": "statusText"}}])


def game_script(lists):
    f = {}
    for word in ("Red", "Green", "Blue", "Yellow"):
        f["frame" + word] = "frame" + word
    tok = ["%sPlayer%s" % (c, n) for c in TOKEN_ORDER for n in NUMERALS]
    for t in tok:
        f[t + "_Border"] = t + "_Border"
    for t in tok:
        f[t[0].upper() + t[1:] + "_Button"] = t  # the token carries its own button
    for c in ("blue", "green", "red", "yellow"):
        f[c + "Screen"] = c + "Screen"
    for c in ("blue", "green", "red", "yellow"):
        f[c + "RankText"] = c + "RankText"
    f["diceRoll"] = "diceRoll"
    f["DiceRollButton"] = "diceRoll"  # the die carries its own button
    for c in ("red", "green", "blue", "yellow"):
        f[c + "DiceRollPos"] = c + "DiceRollPos"
    for t in tok:
        f[t] = t
    for n in range(1, 7):
        f["dice%d_Roll_Animation" % n] = "dice%d_Roll_Animation" % n
    for c in ("red", "green", "yellow", "blue"):
        f[c + "MovementBlocks"] = lists[c]
    f["confirmScreen"] = "confirmScreen"
    f["gameCompletedScreen"] = "gameCompletedScreen"
    return obj("game", components=[{"type": "GameScript", "fields": f}])


def board_scene():
    squares, lists = board_squares()
    # The presenter after the match, so that it starts after the set-up and reads the first turn.
    objects = [game_script(lists), sound_manager(), presenter(), rule_hints(), board_look()]
    objects.append(label("title", [0, 584], [400, 64], "Crossboard", 44))
    objects.append(button("exitButton", [282, 584], [128, 72], "Exit", 30,
                          "GameScript.ExitMethod", "#33334a"))
    objects.append(obj("board", position=[0, 0], size=[15 * SQ + 8, 15 * SQ + 8],
                       visual={"shape": "roundrect", "colour": INK, "radius": 6}))
    objects += yards()
    objects += squares
    objects += frames()
    objects += dice_positions_and_ranks()
    objects += tokens()
    objects += die()
    objects.append(capture_flash())
    objects.append(sound_switch([-272, 584]))
    objects.append(auto_move_switch([-122, 584]))
    # The game-completed screen lies on the board's middle, between the winner banners, which
    # are drawn after its backdrop so that the veil dims everything but the result; the exit
    # confirmation comes last, over them all.
    objects += dialog("gameCompletedScreen", "Game over",
                      ("Play again", "GameScript.yesGameCompleted", 250, -150),
                      ("Menu", "GameScript.noGameCompleted", 220, 155),
                      centre_y=0, height=DONE_H, width=DONE_W, backdrop="#000000a0",
                      line_y=DONE_H // 2 - 32, buttons_y=-DONE_H // 2 + 46, button_h=76, font=40)
    objects += completed_details()
    objects += winner_screens()
    # Over the veil too: the result it says stays readable.
    objects.append(label("statusText", [0, -528], [680, 72], "", 28, "#e8e8f0"))
    objects += dialog("confirmScreen", "Leave this match?",
                      ("Yes", "GameScript.yesMethod", 220, -145),
                      ("No", "GameScript.noMethod", 220, 145))
    assign_board_regions(objects)
    check_board(objects, lists)
    return {"scene": "Crossboard", "screen": SCREEN, "background": BACKGROUND,
            "layout": BOARD_LAYOUT, "regions": board_regions(), "objects": objects}


def assign_board_regions(objects):
    """Top-level objects get a region; their children are drawn with them."""
    named = {"title": "title", "exitButton": "exit", "statusText": "status",
             "soundSwitch": "sound", "autoMoveSwitch": "autoMove", "diceRoll": "pads",
             "rollingDie": "pads", "passedDie": "pads",
             "confirmScreen": "confirm", "gameCompletedScreen": "board"}
    for o in objects:
        id_ = o["id"]
        if id_.endswith("Backdrop"):
            o["region"] = "backdrop"
        elif "parent" in o or "visual" not in o and id_ not in named:
            continue
        elif id_ in named:
            o["region"] = named[id_]
        elif id_.endswith("DiceRollPos"):
            o["region"] = "pads"
        elif id_.endswith("RankText"):
            o["region"] = "ranks"
        else:
            o["region"] = "board"


def check_board(objects, lists):
    """Cheap sanity checks; tests/scenes checks the loaded data in depth."""
    ids = [o["id"] for o in objects]
    assert len(ids) == len(set(ids)), "duplicate ids"
    blocks = [o for o in objects if o.get("tag") == "blocks"]
    names = [o["name"] for o in blocks if o["name"] != "Star"]
    assert len(names) == len(set(names)), "block names repeat"
    assert sum(o["name"] == "Star" for o in blocks) == 8
    pos = {o["id"]: o.get("position") for o in objects}
    for key, walk in lists.items():
        assert len(walk) == 57, key
        for a, b in zip(walk, walk[1:]):
            dx, dy = abs(pos[a][0] - pos[b][0]), abs(pos[a][1] - pos[b][1])
            assert max(dx, dy) == SQ, (key, a, b)


# ---- the menu scene ----

def game_version():
    """The version the build is made with: cmake/version.cmake, its one place."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake", "version.cmake")
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("set(CROSSBOARD_VERSION "):
                return line.split()[1].rstrip(")")
    raise SystemExit("gen_scenes.py: no set(CROSSBOARD_VERSION ...) in " + path)


def menu_scene():
    objects = [obj("menu", components=[{"type": "MainMenuScript", "fields": {
        "versionLine": "version", "version": game_version()}}]), sound_manager()]
    objects.append(label("title", [0, 400], [680, 110], "Crossboard", 88))
    objects.append(label("subtitle", [0, 312], [680, 48], "Race your four tokens into the house", 32,
                         "#c9c9d6"))
    for n, (key, word, main, light, mark) in enumerate(COLOURS):
        objects.append(obj("token" + word, position=[-126 + 84 * n, 200], size=[60, 60],
                           visual={"shape": "circle", "colour": main, "outline": "#ffffff",
                                   "outlineWidth": 3, "mark": mark}))
    for y, (text, op) in zip((60, -70, -200), (("2 Players", "two_player"),
                                               ("3 Players", "three_player"),
                                               ("4 Players", "four_player"))):
        objects.append(button(op, [0, y], [460, 104], text, 44, "MainMenuScript." + op,
                              "#f4b400", INK))
    objects.append(button("howToPlay", [0, -330], [300, 88], "How to play", 36,
                          "HowToPlayScript.showRules", "#33334a",
                          components=[{"type": "HowToPlayScript"}]))
    objects.append(button("quit", [0, -440], [300, 88], "Quit", 36, "MainMenuScript.quit",
                          "#33334a"))
    objects.append(label("note", [0, -540], [680, 40], "Pass and play on one device", 28,
                         "#9a9aae"))
    objects.append(label("version", [0, -590], [680, 40], "Version {version}", 28,
                         "#8e8ea2"))
    objects.append(sound_switch([-272, 584]))
    objects.append(auto_move_switch([-122, 584]))
    objects.append(language_button([230, 584]))
    for o in objects:
        if "visual" in o:
            o["region"] = ("menuNote" if o["id"] in ("note", "version") else
                           "menuSound" if o["id"] == "soundSwitch" else
                           "menuAutoMove" if o["id"] == "autoMoveSwitch" else
                           "menuLanguage" if o["id"] == "languageButton" else
                           "menuButtons" if "button" in o else "menuHead")
    return {"scene": "Main Menu", "screen": SCREEN, "background": BACKGROUND,
            "layout": {"portrait": {"above": 640, "below": 640},
                       "landscape": {"left": 700, "right": 700}},
            "regions": menu_regions(), "objects": objects}


# ---- the rules scene ----
# Six rules, each a line of text beside a small drawing made of the board's own shapes. Upright
# they stand in one column; on a screen on its side, in two columns of three.

RULE_ROW = 150          # world units from one rule to the next
RULE_TOPS = [440, -10]  # the first row of each column of three
ARROW = "#c9c9d6"
RULE_LINES = [
    "Roll the die, then tap a token: it moves as many squares as the die shows. "
    "A token leaves its yard only on a 6.",
    "Go once round the track, then up your colour's own column into the house. "
    "The house takes only the exact count.",
    "On a star, no token can be captured.",
    "Land on another colour's token to capture it: it goes back to its yard.",
    "A 6, leaving the yard, reaching the house or a capture gives you another roll.",
    "Get all four tokens into the house to finish. Places go in the order colours finish; "
    "the last colour left comes last.",
]


def rule_drawings():
    """The drawing of each rule as (id, kind, x, y, extra) parts about its row's centre line."""
    def sq(x, fill=PAPER, size=36):
        return ("rect", x, 0, {"size": [size, size], "colour": fill, "outline": INK,
                               "outlineWidth": 2})

    def tok(x, key, y=0, size=26):
        _, _, main, _, mark = colour_info(key)
        return ("circle", x, y, {"size": [size, size], "colour": main, "outline": INK,
                                 "outlineWidth": 2, "mark": mark})

    def die(x, pips, size=40, y=0):
        return ("die", x, y, {"size": [size, size], "pips": pips, "colour": "#ffffff",
                              "outline": INK, "outlineWidth": 2, "radius": 7,
                              "textColour": INK})

    def star(x, colour="#8a8aa0", size=26):
        return ("star", x, 0, {"size": [size, size], "colour": colour, "outline": INK,
                               "outlineWidth": 1.5})

    def arrow(x0, x1):
        return [("rect", (x0 + x1 - 10) / 2, 0, {"size": [x1 - x0 - 10, 5], "colour": ARROW}),
                ("triangle", x1 - 7, 0, {"size": [14, 16], "colour": ARROW, "rotation": 0})]

    def yard(x, key, with_token=True):
        _, _, main, light, _ = colour_info(key)
        parts = [("rect", x, 0, {"size": [60, 60], "colour": main, "outline": INK,
                                 "outlineWidth": 2}),
                 ("roundrect", x, 0, {"size": [42, 42], "colour": PAPER, "outline": INK,
                                      "outlineWidth": 1.5, "radius": 6})]
        if with_token:
            parts.append(tok(x, key, size=24))
        return parts

    def flash(x, size=54):
        """The capture flash's star, as the board shows it on a capture."""
        return ("star", x, 0, {"size": [size, size], "colour": "#fff3b0", "outline": "#ff8c00",
                               "outlineWidth": 3 if size > 40 else 2})

    red = colour_info("red")[2]
    return [
        # A six, and the token goes from its yard to its entry square.
        [die(-318, 6)] + yard(-258, "red", False) + arrow(-226, -194) +
        [sq(-170, red), star(-170, "#ffffff"), tok(-170, "red")],
        # Three squares to the house, and a three rolled.
        [sq(-326, red), sq(-290, red), sq(-254, red),
         ("triangle", -222, 0, {"size": [28, 52], "colour": red, "outline": INK,
                                "outlineWidth": 2, "rotation": 0}),
         tok(-290, "red"), die(-160, 3)],
        # Two colours side by side on a star square.
        [sq(-300), sq(-260), sq(-220), star(-260), sq(-180),
         tok(-271, "red", 11, 15), tok(-249, "blue", -11, 15)],
        # Red lands on blue's square; blue goes back to its yard.
        [sq(-326), sq(-290), sq(-254), flash(-254),
         tok(-254, "red"), tok(-290, "blue", 0, 20)] + arrow(-232, -204) + yard(-166, "blue"),
        # A six, a yard exit, the house, a capture: the die comes back.
        [die(-322, 6, 30), tok(-284, "red", 0, 24),
         ("triangle", -250, 0, {"size": [22, 40], "colour": red, "outline": INK,
                                "outlineWidth": 2, "rotation": 0}),
         flash(-216, 32)] + arrow(-198, -170) +
        [("roundrect", -140, 0, {"size": [50, 50], "colour": red + "59", "outline": red,
                                 "outlineWidth": 3, "radius": 10}), die(-140, 4, 34)],
        # Three colours home in the centre, the fourth still out on a square.
        [("rect", -280, 0, {"size": [96, 96], "colour": INK})] +
        [("triangle", -280 + turn([-24, 0], k)[0], turn([-24, 0], k)[1],
          {"size": [48, 96], "colour": COLOURS[k][2], "outline": INK, "outlineWidth": 1.5,
           "rotation": (-90 * k) % 360}) for k in range(4)] +
        [tok(-280 + turn([-26, 0], k)[0], COLOURS[k][0], turn([-26, 0], k)[1], 16)
         for k in range(3)] +
        [sq(-180), tok(-180, "yellow")],
    ]


def rules_objects():
    objects = []
    for n, (line, parts) in enumerate(zip(RULE_LINES, rule_drawings()), start=1):
        column, row = divmod(n - 1, 3)
        y = RULE_TOPS[column] - RULE_ROW * row
        region = "rulesA" if column == 0 else "rulesB"
        for m, (kind, x, dy, look) in enumerate(parts, start=1):
            look = dict(look)
            size = look.pop("size")
            look["shape"] = kind
            objects.append(obj("rule%dPart%d" % (n, m), position=[x, y + dy], size=size,
                               visual=look, region=region, mirrors=True))
        # Read right to left, each drawing stands at the start of its line: on the right.
        objects.append(label("rule%dText" % n, [110, y], [440, 130], line, 28, "#e8e8f0",
                             region=region, mirrors=True))
    return objects


def rules_regions():
    first, second = ([-340, top - 2 * RULE_ROW - RULE_ROW // 2, 340, top + RULE_ROW // 2]
                     for top in RULE_TOPS)
    return [
        region("rulesHead", [-340, 570, 340, 630],
               place(["centre", -340, "centre", 340], ["middle", -550, "middle", -490], 1),
               place(["centre", -340, "centre", 340], ["middle", -335, "middle", -275], 1)),
        region("rulesA", first,
               place(["centre", -340, "centre", 340], ["middle", -480, "middle", -30], 1),
               place(["centre", -710, "centre", -30], ["middle", -255, "middle", 195], 1)),
        region("rulesB", second,
               place(["centre", -340, "centre", 340], ["middle", -30, "middle", 420], 1),
               place(["centre", 30, "centre", 710], ["middle", -255, "middle", 195], 1)),
        region("rulesBack", [0, -520, 0, -520],
               place(["centre", 0], ["middle", 500], 1),
               place(["centre", 0], ["middle", 280], 1)),
    ]


def rules_scene():
    lines = ["rule%dText" % n for n in range(1, len(RULE_LINES) + 1)]
    objects = [obj("rules", components=[{"type": "HowToPlayScript",
                                         "fields": {"ruleLines": lines}}]),
               sound_manager(),
               label("rulesTitle", [0, 600], [680, 60], "How to play", 52, region="rulesHead")]
    objects += rules_objects()
    objects.append(button("rulesBack", [0, -520], [240, 88], "Back", 36,
                          "HowToPlayScript.closeRules", "#33334a", region="rulesBack"))
    ids = [o["id"] for o in objects]
    assert len(ids) == len(set(ids)), "duplicate ids"
    return {"scene": "How to Play", "screen": SCREEN, "background": BACKGROUND,
            "layout": {"portrait": {"above": 600, "below": 600},
                       "landscape": {"left": 760, "right": 760}},
            "regions": rules_regions(), "objects": objects}


# ---- the language screen ----
# Every language by its own name, from the catalogues' list (tools/catalogue.py writes it).

LANG_ROW = 100


def language_list():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "lang",
                        "languages.txt")
    with open(path, encoding="utf-8") as f:
        return [tuple(line.rstrip("\n").split("\t", 1)) for line in f if line.strip()]


def language_field():
    return "|".join("%s %s" % cn for cn in language_list())


def language_button(pos):
    """The menu's language control: it names the language in use, by its own name."""
    return button("languageButton", pos, [200, 72], "English", 28, "LanguageScript.showLanguages",
                  "#33334a", components=[{"type": "LanguageScript", "fields": {
                      "languages": language_field(), "current": "languageButton"}}])


def languages_regions(rows):
    top = 440
    bottom = top - (rows - 1) * LANG_ROW
    return [
        region("langHead", [-340, 570, 340, 630],
               place(["centre", -340, "centre", 340], ["middle", -550, "middle", -490], 1),
               place(["centre", -340, "centre", 340], ["middle", -335, "middle", -275], 1)),
        region("langList", [-340, bottom - 44, 340, top + 44],
               place(["centre", -340, "centre", 340], ["middle", -460, "middle", 400], 1),
               place(["centre", -340, "centre", 340], ["middle", -255, "middle", 195], 1)),
        region("langBack", [0, -560, 0, -560],
               place(["centre", 0], ["middle", 500], 1),
               place(["centre", 0], ["middle", 280], 1)),
    ]


def languages_scene():
    langs = language_list()
    assert len(langs) <= 16, "LanguageScript takes at most 16 languages"
    rows = (len(langs) + 1) // 2
    objects = [obj("languages", components=[{"type": "LanguageScript",
                                             "fields": {"languages": language_field()}}]),
               sound_manager(),
               label("languagesTitle", [0, 600], [680, 60], "Language", 52, region="langHead")]
    for i, (code, name) in enumerate(langs):
        x = -170 if i < rows else 170
        y = 440 - (i % rows) * LANG_ROW
        objects.append(button("language%d" % i, [x, y], [320, 84], name, 34,
                              "LanguageScript.pick%d" % i,
                              "#33334a", region="langList"))
    objects.append(button("languagesBack", [0, -560], [240, 88], "Back", 36,
                          "LanguageScript.closeLanguages", "#33334a", region="langBack"))
    return {"scene": "Languages", "screen": SCREEN, "background": BACKGROUND,
            "layout": {"portrait": {"above": 600, "below": 600},
                       "landscape": {"left": 760, "right": 760}},
            "regions": languages_regions(rows), "objects": objects}


# ---- output ----

def dump(v):
    return json.dumps(v, ensure_ascii=False, separators=(", ", ": "))


def emit_scene(scene):
    """One object a line; a component's fields one a line, so diffs stay readable."""
    out = ["{"]
    for k in ("scene", "screen", "background", "layout"):
        if k in scene:
            out.append(' %s: %s,' % (dump(k), dump(scene[k])))
    if "regions" in scene:
        out.append(' "regions": [')
        for i, r in enumerate(scene["regions"]):
            out.append("  " + dump(r) + ("," if i + 1 < len(scene["regions"]) else ""))
        out.append(" ],")
    out.append(' "objects": [')
    objs = scene["objects"]
    for i, o in enumerate(objs):
        sep = "," if i + 1 < len(objs) else ""
        comps = o.get("components", [])
        if any(len(c.get("fields", {})) > 3 for c in comps):
            head = {k: v for k, v in o.items() if k != "components"}
            out.append("  " + dump(head)[:-1] + ', "components": [')
            for j, c in enumerate(comps):
                csep = "," if j + 1 < len(comps) else ""
                out.append("   {\"type\": %s, \"fields\": {" % dump(c["type"]))
                fields = list(c.get("fields", {}).items())
                for n, (fk, fv) in enumerate(fields):
                    fsep = "," if n + 1 < len(fields) else ""
                    out.append("    %s: %s%s" % (dump(fk), dump(fv), fsep))
                out.append("   }}" + csep)
            out.append("  ]}" + sep)
        else:
            out.append("  " + dump(o) + sep)
    out.append(" ]")
    out.append("}")
    return "\n".join(out) + "\n"


def generate():
    index = {"scenes": [{"name": "Main Menu", "file": "main-menu.json"},
                        {"name": "Crossboard", "file": "crossboard.json"},
                        {"name": "How to Play", "file": "how-to-play.json"},
                        {"name": "Languages", "file": "languages.json"}]}
    files = {
        "index.json": json.dumps(index, indent=1) + "\n",
        "main-menu.json": emit_scene(menu_scene()),
        "crossboard.json": emit_scene(board_scene()),
        "how-to-play.json": emit_scene(rules_scene()),
        "languages.json": emit_scene(languages_scene()),
    }
    for name, text in files.items():
        json.loads(text)  # the emitter must write valid JSON
    return files


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description="Generates the scene files.")
    ap.add_argument("--check", action="store_true",
                    help="exit 1 when the files differ from what would be generated")
    ap.add_argument("--dir", default=os.path.join(here, "..", "assets", "scenes"),
                    help="the scenes folder")
    args = ap.parse_args()
    files = generate()
    stale = []
    for name, text in files.items():
        path = os.path.join(args.dir, name)
        if args.check:
            try:
                with open(path, encoding="utf-8", newline="") as f:
                    current = f.read()
            except OSError:
                current = None
            if current != text:
                stale.append(path)
        else:
            os.makedirs(args.dir, exist_ok=True)
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(text)
    if stale:
        for path in stale:
            print("gen_scenes.py: %s is missing or out of date; run python3 tools/gen_scenes.py"
                  % os.path.normpath(path), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
