#!/usr/bin/env python3
"""Writes the HUD into the game canvas layout: attribute bars, the clock, the buttons (rewarded
video, save, load, new game, music, guide, pause), the ads manager of the video button (no
banner), the damage flash, the pause and game-over panels, and TheUI's settings on the canvas
root. Everything else of the layout stays as it is, so the tool
can be run again after the layout changed.

    tools/hud_layout.py [content_dir]

Sizes are canvas units of the canvas's reference resolutions (1920 x 1080 landscape, 1080 x
1920 portrait); a button of 112 is about 45 points on a phone, big enough for a finger."""
import json
import os
import sys

FRAME = "UI/Icons/panel_frame"
MARGIN = 24
BUTTON, GAP = 112, 14
BUTTON_PORTRAIT = 120
PORTRAIT_COLUMNS = 4  # two rows in the top-right corner, right of the bars
BAR_W, BAR_H, BAR_STEP = 380, 52, 64

ATTRIBUTES = [("Health", "health", [0.86, 0.22, 0.22, 1]), ("Hunger", "hunger", [0.93, 0.6, 0.2, 1]),
              ("Thirst", "thirst", [0.25, 0.6, 0.95, 1]), ("Happiness", "happiness", [0.96, 0.84, 0.25, 1])]
# Left to right in landscape; the last one sits in the top-right corner. A method with a target
# ("Ads:PrepareVideoAd") is called on that object of the canvas, the others on TheUI.
BUTTONS = [("Video", "play", "Ads:PrepareVideoAd"), ("Save", "save", "OnClickSave"), ("Load", "load", "OnClickLoad"), ("New", "new", "OnClickNew"),
           ("Music", "speaker_on", "OnClickMusicToggle"), ("Guide", "guide", "OnClickGuide"),
           ("Pause", "pause", "OnClickPause")]
HUD_NODES = {"HudTop", "Ads", "DamageFlash", "PausePanel", "GameOverPanel"}


def rect(amin, amax, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"$type": "RectTransform", "anchor_min": list(amin), "anchor_max": list(amax),
            "anchored_position": list(pos), "size_delta": list(size), "pivot": list(pivot)}


def portrait(**settings):
    return {"$type": "OrientationLayout", "portrait": {k: list(v) for k, v in settings.items()}}


def text(name, value, size, align="MiddleCenter", r=None, color=(1, 1, 1, 1), outline=0):
    t = {"$type": "Text", "text": value, "font_size": size, "alignment": align, "color": list(color),
         "raycast_target": False}
    if outline:
        t.update({"outline_width": outline, "outline_color": [0, 0, 0, 0.8]})
    return {"name": name, "components": [r or rect((0, 0), (1, 1)), t]}


def call(method):
    target, _, name = method.rpartition(":")
    return {"target": target, "method": name}


def button(name, r, label=None, icon=None, method="", color=(0.14, 0.14, 0.13, 0.88), extra=None):
    comps = [r] + (extra or []) + [
        {"$type": "Image", "sprite": FRAME, "image_type": "Sliced", "color": list(color)},
        {"$type": "Button", "on_click": [call(method)]}]
    children = []
    if icon:
        children.append({"name": "Icon", "components": [rect((0.16, 0.16), (0.84, 0.84)),
                         {"$type": "Image", "sprite": "UI/Hud/" + icon, "preserve_aspect": True,
                          "raycast_target": False}]})
    if label:
        children.append(text("Label", label, 52))
    return {"name": name, "components": comps, "children": children}


def bars():
    out = []
    for i, (name, icon, colour) in enumerate(ATTRIBUTES):
        base = "SafeArea/HudTop/Bars/" + name
        out.append({"name": name, "components": [
            rect((0, 1), (0, 1), (0, -i * BAR_STEP), (BAR_W, BAR_H), (0, 1)),
            {"$type": "Image", "sprite": FRAME, "image_type": "Sliced", "color": [0.1, 0.1, 0.1, 0.7],
             "raycast_target": False},
            {"$type": "ProgressBar", "bar_fill": base + "/Track/Fill", "bar_text": base + "/Track/Value"},
            {"$type": "AttributeBar", "attribute": name}], "children": [
            {"name": "Icon", "components": [rect((0, 0.5), (0, 0.5), (6, 0), (44, 44), (0, 0.5)),
                                            {"$type": "Image", "sprite": "UI/Hud/" + icon, "color": colour,
                                             "raycast_target": False}]},
            {"name": "Track", "components": [rect((0, 0), (1, 1), (28, 0), (-72, -18)),
                                             {"$type": "Image", "color": [0.22, 0.22, 0.22, 1],
                                              "raycast_target": False}], "children": [
                {"name": "Fill", "components": [rect((0, 0), (1, 1)),
                                                {"$type": "Image", "color": colour, "image_type": "Filled",
                                                 "fill_method": "Horizontal", "raycast_target": False}]},
                text("Value", "100", 26, "MiddleRight", rect((0, 0), (1, 1), (-8, 0), (-16, 0)), outline=2)]}]})
    return {"name": "Bars", "components": [
        rect((0, 1), (0, 1), (MARGIN, -MARGIN), (BAR_W, BAR_STEP * len(ATTRIBUTES)), (0, 1))],
        "children": out}


def clock():
    return {"name": "Clock", "components": [
        # Left of the centre in landscape, clear of the row of seven buttons.
        rect((0.5, 1), (0.5, 1), (-130, -MARGIN), (300, 120), (0.5, 1)),
        portrait(anchor_min=(1, 1), anchor_max=(1, 1), pivot=(1, 1),
                 anchored_position=(-MARGIN, -MARGIN - 2 * (BUTTON_PORTRAIT + GAP)), size_delta=(300, 120)),
        {"$type": "TimeClockUI", "day_txt": "SafeArea/HudTop/Clock/Day", "time_txt": "SafeArea/HudTop/Clock/Time",
         "clock_fill": "SafeArea/HudTop/Clock/Dial/Fill"}], "children": [
        {"name": "Dial", "components": [rect((0, 0.5), (0, 0.5), (0, 0), (110, 110), (0, 0.5)),
                                        {"$type": "Image", "sprite": "UI/Hud/dial", "color": [0.1, 0.12, 0.22, 0.85],
                                         "raycast_target": False}], "children": [
            {"name": "Fill", "components": [rect((0, 0), (1, 1), (0, 0), (-16, -16)),
                                            {"$type": "Image", "sprite": "UI/Hud/dial", "color": [1, 0.82, 0.3, 1],
                                             "image_type": "Filled", "fill_method": "Radial360", "fill_origin": 2,
                                             "raycast_target": False}]}]},
        text("Day", "DAY 1", 34, "LowerLeft", rect((0, 0.5), (1, 1), (128, 0), (-128, 0), (0, 0.5)),
             color=(1, 0.9, 0.65, 1), outline=2),
        text("Time", "6:00", 50, "UpperLeft", rect((0, 0), (1, 0.5), (128, 0), (-128, 0), (0, 0.5)), outline=2)]}


def buttons():
    out = []
    n = len(BUTTONS)
    for i, (name, icon, method) in enumerate(BUTTONS):
        k = n - 1 - i  # places from the right
        col, row = k % PORTRAIT_COLUMNS, k // PORTRAIT_COLUMNS
        r = rect((1, 1), (1, 1), (-k * (BUTTON + GAP), 0), (BUTTON, BUTTON), (1, 1))
        p = portrait(anchor_min=(1, 1), anchor_max=(1, 1), pivot=(1, 1),
                     anchored_position=(-col * (BUTTON_PORTRAIT + GAP), -row * (BUTTON_PORTRAIT + GAP)),
                     size_delta=(BUTTON_PORTRAIT, BUTTON_PORTRAIT))
        out.append(button(name, r, icon=icon, method=method, extra=[p]))
    return {"name": "Buttons", "components": [rect((1, 1), (1, 1), (-MARGIN, -MARGIN), (10, 10), (1, 1))],
            "children": out}


def panel(name, colour, children, blocks=True, speed=2):
    return {"name": name, "components": [
        rect((0, 0), (1, 1)), {"$type": "Image", "color": list(colour), "raycast_target": blocks},
        {"$type": "CanvasGroup", "blocks_raycasts": blocks}, {"$type": "UIPanel", "display_speed": speed}],
        "children": children}


def wide_button(name, label, method, pos, colour):
    return button(name, rect((0.5, 0.5), (0.5, 0.5), pos, (440, 130)), label=label, method=method, color=colour)


def hud_nodes():
    top = {"name": "HudTop", "components": [rect((0, 0), (1, 1))], "children": [bars(), clock(), buttons()]}
    flash = panel("DamageFlash", (0.85, 0.05, 0.05, 0.35), [], blocks=False, speed=6)
    pause = panel("PausePanel", (0, 0, 0, 0.6), [
        text("Title", "Paused", 110, r=rect((0.5, 0.5), (0.5, 0.5), (0, 160), (900, 160)), outline=3),
        wide_button("Resume", "Resume", "OnClickPause", (0, -60), (0.36, 0.55, 0.27, 1))])
    over = panel("GameOverPanel", (0.22, 0.02, 0.02, 0.86), [
        text("Title", "You died", 120, r=rect((0.5, 0.5), (0.5, 0.5), (0, 250), (1000, 170)),
             color=(1, 0.85, 0.8, 1), outline=3),
        text("Message", "Load your last save or start a new game.", 44,
             r=rect((0.5, 0.5), (0.5, 0.5), (0, 120), (900, 90))),
        wide_button("Load", "Load", "OnClickLoad", (0, -30), (0.3, 0.42, 0.62, 1)),
        wide_button("New", "New game", "OnClickNew", (0, -190), (0.36, 0.55, 0.27, 1))])
    # The game screen's rewarded video refills the character; the scene names it
    # (overrides of "Ads/GoogleADSManager": "PlayerCharacter"). A banner would lie over the bars.
    ads = {"name": "Ads", "components": [{"$type": "GoogleADSManager", "show_banner": False}]}
    return top, ads, flash, pause, over


THE_UI = {"$type": "TheUI", "gameplay_ui": "SafeArea", "pause_panel": "PausePanel",
          "game_over_panel": "GameOverPanel", "damage_fx": "DamageFlash", "ui_sound": "Sounds/click",
          "speaker_btn": "SafeArea/HudTop/Buttons/Music/Icon", "speaker_on": "UI/Hud/speaker_on",
          "speaker_off": "UI/Hud/speaker_off"}


def main(argv):
    content = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
    path = os.path.join(content, "UI", "GameCanvas.json")
    with open(path) as f:
        canvas = json.load(f)
    comps = canvas.setdefault("components", [])
    ui = next((c for c in comps if c.get("$type") == "TheUI"), None)
    if ui is None:
        ui = {"$type": "TheUI"}
        comps.append(ui)
    ui.update(THE_UI)
    children = [c for c in canvas.setdefault("children", []) if c.get("name") not in HUD_NODES]
    safe = next(c for c in children if c.get("name") == "SafeArea")
    if not any(c.get("$type") == "CanvasGroup" for c in safe["components"]):
        safe["components"].append({"$type": "CanvasGroup"})
    safe["children"] = [c for c in safe.get("children", []) if c.get("name") not in HUD_NODES]
    top, ads, flash, pause, over = hud_nodes()
    safe["children"].insert(0, top)  # under the bars and panels of the safe area
    # The flash and the panels over everything but the black panel, which stays last.
    black = [c for c in children if c.get("template") == "UI/BlackPanel"]
    rest = [c for c in children if c.get("template") != "UI/BlackPanel"]
    canvas["children"] = rest + [ads, flash, pause, over] + black
    with open(path, "w") as f:
        f.write(json.dumps(canvas, indent=1) + "\n")
    print(path)


if __name__ == "__main__":
    main(sys.argv)
