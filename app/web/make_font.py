#!/usr/bin/python3
"""Makes the page's font: the characters the game draws, cut out of IPAGothic.

usage: make_font.py FONT COPYRIGHT OUT_FONT OUT_LICENCE SOURCE...

The characters are printable ASCII (numbers, the version, key names) and every
character of the string literals that the SOURCE files hand to DrawTextAt or
DrawTextFormat. The IPA Font License calls such a subset a Derived Program:
it may not carry the original's name, and goes out under the same licence with
a way back to the original. So the subset is renamed, and the licence file
beside it (taken from Debian's copyright file of the font) says where it came
from and how to put the original in its place.
"""
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

FAMILY = "Sorakake Gothic"
POSTSCRIPT = "SorakakeGothic-Regular"

DRAW_CALL = re.compile(r"DrawText(?:At|Format)\s*\((.*?)\)\s*;", re.S)
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def drawn_characters(sources):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for path in sources:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for call in DRAW_CALL.finditer(text):
            for literal in LITERAL.finditer(call.group(1)):
                chars.update(literal.group(1))
    return "".join(sorted(chars))


def rename(font):
    names = font["name"]
    # Every record that names the font (family, unique id, full name,
    # PostScript name, typographic and WWS families) gets the new name.
    for record in list(names.names):
        if record.nameID in (1, 3, 4, 6, 16, 17, 18, 21, 22):
            names.removeNames(nameID=record.nameID)
    for platform, encoding, language in ((3, 1, 0x409), (1, 0, 0)):
        names.setName(FAMILY, 1, platform, encoding, language)
        names.setName("Regular", 2, platform, encoding, language)
        names.setName(POSTSCRIPT + " subset 003.03", 3, platform, encoding, language)
        names.setName(FAMILY, 4, platform, encoding, language)
        names.setName(POSTSCRIPT, 6, platform, encoding, language)


def licence_text(copyright_path):
    """The IPA-1 licence paragraph of a Debian copyright file, unindented."""
    with open(copyright_path, encoding="utf-8") as f:
        paragraphs = f.read().split("\n\n")
    for paragraph in paragraphs:
        lines = paragraph.strip("\n").split("\n")
        # The stand-alone licence paragraph, not the "License:" line of a Files stanza.
        if lines[0].strip() == "License: IPA-1" and len(lines) > 1:
            body = [line[1:] for line in lines[1:]]
            return "\n".join("" if line == "." else line for line in body).strip() + "\n"
    sys.exit("make_font.py: no IPA-1 licence text in " + copyright_path)


def main(argv):
    if len(argv) < 6:
        sys.exit(__doc__)
    font_path, copyright_path, out_font, out_licence = argv[1:5]
    text = drawn_characters(argv[5:])

    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    font = TTFont(font_path)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    rename(font)
    font.save(out_font)

    header = (
        "The font sorakake-gothic.ttf served with this page is a Derived Program of\n"
        "IPAGothic (ipag.ttf, Debian package fonts-ipafont-gothic): a subset holding only\n"
        "the characters the game draws, renamed \"" + FAMILY + "\" as the licence below asks.\n"
        "It is licensed under the same IPA Font License Agreement v1.0.\n"
        "\n"
        "To use the original font instead, serve the unmodified ipag.ttf (from\n"
        "fonts-ipafont-gothic, or from the IPA Font's publishers) under the file name\n"
        "sorakake-gothic.ttf; the page loads whatever font is there.\n"
        "\n"
        "Characters in the subset: " + text + "\n"
        "\n"
    )
    with open(out_licence, "w", encoding="utf-8") as f:
        f.write(header + licence_text(copyright_path))


if __name__ == "__main__":
    main(sys.argv)
