#!/usr/bin/env python3
"""Writes the texts the core hands to the window as a C++ file of QT_TRANSLATE_NOOP entries, so
that lupdate puts them into the translation files; the file is made in the build and never
compiled. Context "Message": the core's message table (base/Messages.cpp), one entry per message
identifier. Context "Core": the fixed texts the core passes to the window (states, status texts,
questions, dialog captions, the grid's column headers, the reasons a file was not replaced),
found in the core's sources, and the reasons a run passed over something (frontend/RunSkips.h).

Usage: message-catalogue.py MESSAGES_CPP OUTPUT_CPP [CORE_FOLDER...]"""
import pathlib
import re
import sys

LIT = r'"(?:[^"\\]|\\.)*"'
# A call that hands a whole literal to the window, a caption chosen by a condition, the grid's
# headers, a function that returns a fixed text.
CORE_PATTERNS = [
    re.compile(r'\b(?:ShowState|ShowInfo|InfoText|OpenMiniProgress|YesNo|SetStatus)\('
               r'(?:\s*0\s*,)?\s*(' + LIT + r')\s*[,)]'),
    re.compile(r'return\s+\w+_?\s*\?\s*(' + LIT + r')\s*:\s*(' + LIT + r')\s*;'),
    re.compile(r'headers\[\w+\]\s*=\s*\{((?:\s*' + LIT + r'\s*,?)+)\}'),
    re.compile(r'const char\*\s+[\w:]+\(\)\s*\{\s*return\s+((?:' + LIT + r'\s*)+);'),
    # The reasons a file was not made to share data, shown beside it.
    re.compile(r'case ShareResult::\w+:\s*return\s+(' + LIT + r')\s*;'),
    # What a run passed over (RunSkips), each reason with one and with several.
    re.compile(r'kTexts\[\w+\]\[2\]\s*=\s*\{((?:\s*\{(?:\s*' + LIT + r'\s*,?)+\}\s*,?)+)\}'),
]


def unquote(literal):
    return "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', literal))


def main():
    source = open(sys.argv[1], encoding="utf-8").read()
    lines = ["// Made by scripts/message-catalogue.py; not compiled.",
             "#define QT_TRANSLATE_NOOP(context, text) text"]
    for name, literal in re.findall(r'\{Msg::(\w+),\s*((?:' + LIT + r'\s*)+)\}', source):
        lines.append('//: Msg::%s\nQT_TRANSLATE_NOOP("Message", "%s");' % (name, unquote(literal)))
    texts = []
    for folder in sys.argv[3:]:
        for path in sorted(pathlib.Path(folder).glob("*.cpp")) + [
                pathlib.Path(folder) / "RunSkips.h"]:
            if not path.exists():
                continue
            code = path.read_text(encoding="utf-8")
            for pattern in CORE_PATTERNS:
                for match in pattern.finditer(code):
                    for group in match.groups():
                        # Literals side by side are one text; a comma separates texts.
                        for literal in re.findall(r"(?:" + LIT + r"\s*)+", group):
                            text = unquote(literal)
                            if re.search(r"[A-Za-z]", text) and text not in texts:
                                texts.append(text)
    for text in texts:
        lines.append('QT_TRANSLATE_NOOP("Core", "%s");' % text)
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


main()
