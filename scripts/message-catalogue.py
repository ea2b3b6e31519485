#!/usr/bin/env python3
"""Writes the core's message table (base/Messages.cpp) as a C++ file of QT_TRANSLATE_NOOP
entries in the context "Message", one per message identifier, so that lupdate puts the
messages into the translation files. Usage: message-catalogue.py MESSAGES_CPP OUTPUT_CPP"""
import re
import sys

source = open(sys.argv[1], encoding="utf-8").read()
entries = re.findall(r'\{Msg::(\w+),\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\}', source)
lines = ["// Made by scripts/message-catalogue.py from base/Messages.cpp; not compiled.",
         "#define QT_TRANSLATE_NOOP(context, text) text"]
for name, literal in entries:
    text = "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', literal))
    lines.append('//: Msg::%s\nQT_TRANSLATE_NOOP("Message", "%s");' % (name, text))
with open(sys.argv[2], "w", encoding="utf-8") as out:
    out.write("\n".join(lines) + "\n")
