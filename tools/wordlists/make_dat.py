#!/usr/bin/env python3
"""Builds the nine word list files data/*.dat from the UTF-8 sources in this folder.

Source format: one word per line; blank lines and lines starting with '#' are notes and
are skipped. A word is written as it is typed in the drill (no quotes); a word holding a
comma is quoted in the generated file, because a bare comma separates words there.

Generated format: code page 932, one word per line, every line ended by CR LF.

  make_dat.py           check the sources and write data/*.dat
  make_dat.py --check   check the sources and that data/*.dat are up to date
"""

import pathlib
import sys

# The 47 character keys of the main block, in keyboard order; a word may hold only these
# (letters in either case).
KEY_LAYOUT = "1234567890-^\\QWERTYUIOP@[ASDFGHJKL;:]ZXCVBNM,./"
MAX_WORDS = 651
LISTS = ["tkiso", "tbasic", "tc", "tdos", "tcobol", "tfort", "tcasl", "tvbasic", "ttango"]

HERE = pathlib.Path(__file__).resolve().parent
DATA = HERE.parent.parent / "data"


def read_source(name):
    """Returns (words, errors) for one source list."""
    path = HERE / (name + ".txt")
    errors = []
    words = []
    seen = {}
    try:
        text = path.read_text(encoding="utf-8")
    except OSError as error:
        return [], [f"{path.name}: cannot read: {error}"]
    for number, raw in enumerate(text.splitlines(), start=1):
        word = raw.strip()
        if not word or word.startswith("#"):
            continue
        where = f"{path.name}:{number}"
        bad = sorted({c for c in word if c.upper() not in KEY_LAYOUT})
        if bad:
            errors.append(f"{where}: {word!r} holds characters off the keyboard: {bad}")
        if word in seen:
            errors.append(f"{where}: {word!r} repeats line {seen[word]}")
        else:
            seen[word] = number
        words.append(word)
    if not words:
        errors.append(f"{path.name}: no words")
    if len(words) > MAX_WORDS:
        errors.append(f"{path.name}: {len(words)} words, at most {MAX_WORDS} fit")
    return words, errors


def render(words):
    lines = [f'"{w}"' if "," in w else w for w in words]
    return "".join(line + "\r\n" for line in lines).encode("cp932")


def main(argv):
    check_only = argv[1:] == ["--check"]
    if argv[1:] and not check_only:
        print(__doc__, file=sys.stderr)
        return 2
    built = {}
    errors = []
    for name in LISTS:
        words, list_errors = read_source(name)
        errors += list_errors
        built[name] = (words, render(words) if not list_errors else b"")
    if errors:
        print("\n".join(errors), file=sys.stderr)
        return 1
    stale = []
    for name, (words, data) in built.items():
        target = DATA / (name + ".dat")
        if check_only:
            if not target.exists() or target.read_bytes() != data:
                stale.append(target.name)
        else:
            target.write_bytes(data)
        print(f"{name}.dat: {len(words)} words")
    if stale:
        print("out of date (run make_dat.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
