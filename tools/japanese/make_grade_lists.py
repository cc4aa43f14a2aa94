#!/usr/bin/env python3
"""Builds the Japanese drill's word lists by school grade, data/japanese/grade*.txt, from the
dictionary files of the Debian packages edict and kanjidic (installed for development only; the
program neither needs nor reads them).

A word is a common-word entry of EDICT (marked "(P)") written with at least one kanji, every
kanji of it taught at primary school by KANJIDIC's grade field (G1..G6); its list is that of its
highest grade. Its reading is the entry's first one, in hiragana only, so that it is typeable in
ローマ字 and in かな. Only the grade field of KANJIDIC is used (no frequency or other codes).

  make_grade_lists.py           write data/japanese/grade*.txt
  make_grade_lists.py --check   check that they are up to date

The output is reviewed by hand before it is committed; WORDS_LEFT_OUT lists what review took out.
"""

import hashlib
import pathlib
import re
import sys

EDICT = pathlib.Path("/usr/share/edict/edict")
KANJIDIC = pathlib.Path("/usr/share/edict/kanjidic")
HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE.parent.parent / "data" / "japanese"

# (file, lowest grade, highest grade, list name)
LISTS = [
    ("grade1-2.txt", 1, 2, "言葉（小学１・２年）"),
    ("grade3-4.txt", 3, 4, "言葉（小学３・４年）"),
    ("grade5-6.txt", 5, 6, "言葉（小学５・６年）"),
]
MAX_ITEMS = 400
MAX_WRITTEN = 6

# Word classes that are not words of their own, and usage tags a school list does without.
LEFT_OUT_TAGS = {"suf", "pref", "ctr", "prt", "aux", "aux-v", "aux-adj", "cop", "vulg", "X", "sl", "derog",
                 "obsc", "sens", "arch", "obs", "rare", "male-sl", "fem", "uk", "ateji", "iK", "ik", "oK",
                 "io", "abbr", "id"}
# Readings no key types in かな input (ゐ ゑ ゎ ゕ ゖ) are excluded by this set.
HIRAGANA = re.compile(r"^[ぁ-ゔー]+$")
NOT_KANA_TYPEABLE = set("ゎゐゑゕゖ")
# Words whose meaning a school drill does without, found in review.
WORDS_LEFT_OUT = {"死体", "死者", "殺人", "殺す", "自殺", "死ぬ", "死", "死亡", "死刑", "性", "性的", "毒", "血",
                  "戦死", "病死", "暴力", "犯人", "犯罪", "麻薬", "酒", "銃", "兵器", "爆発", "爆弾", "地獄",
                  "遺体", "性交", "性病", "殺害", "受精卵", "死人", "皇民党", "赤軍", "街宣車", "軍国主義",
                  "内出血", "鼻血",
                  # names, fragments and phrases rather than words
                  "青木", "黒木", "川口", "木場", "国分寺", "陽子", "老子", "福助", "一男", "国人", "二七日",
                  "何なのか", "人気のある", "に加えて", "日本社会", "同市", "同店", "同上", "下値", "臓", "員",
                  "者", "断", "任", "派", "届", "益", "際", "集", "積", "選", "判", "料", "約", "群", "直", "人中",
                  "日日", "七七日", "一二", "輸銀", "蚕糸", "に対する", "に限って", "除いて", "方がいい", "方が良い",
                  "知っての通り", "そんな中",
                  "血友病", "流血", "犯罪者", "暴動", "密輸", "未亡人", "性行", "精神障害", "身体障害者", "背任",
                  "有罪", "民兵", "人民戦線", "民社党", "保守党", "同党", "天皇制", "無党派層",
                  "安楽死", "射精", "同性愛", "他殺", "脳出血", "臨終", "容疑", "性教育", "内閣法制局",
                  "二十四時間制", "国大", "中原", "二見", "大野", "大船", "川崎", "難波", "中前", "金がない",
                  "考えてみれば", "心をこめて", "責任を持つ", "折にふれて", "ゆうちょ銀行", "営団", "労相", "軍兵",
                  "族", "代", "否", "格", "班", "頂", "管", "常", "間中", "土人", "米人"}

HEADER = """# {name}: 日本語入力練習のリスト (書き方<TAB>読み)
# EDICT の常用語 (P) のうち、いちばん上の学年の漢字を小学{low}・{high}年で習うもの (学年は KANJIDIC による)。
# tools/japanese/make_grade_lists.py が作り、人の目で確かめたもの。
# This list is derived from the EDICT and KANJIDIC dictionary files, the property of the
# Electronic Dictionary Research and Development Group, used in conformance with the Group's
# licence (Creative Commons Attribution-ShareAlike 3.0): https://www.edrdg.org/edrdg/licence.html
"""


def read_euc(path):
    return path.read_bytes().decode("euc_jp", errors="replace").splitlines()


def kanji_grades():
    grades = {}
    for line in read_euc(KANJIDIC):
        if line.startswith("#"):
            continue
        fields = line.split()
        for field in fields[1:]:
            if re.fullmatch(r"G[0-9]+", field):
                grades[fields[0]] = int(field[1:])
    return grades


def is_kanji(ch):
    return "\u4e00" <= ch <= "\u9fff"


def entries():
    """(written, reading, tags) of EDICT's common entries, in file order."""
    for line in read_euc(EDICT)[1:]:
        match = re.match(r"^(\S+) \[([^\]]+)\] /(.*)/$", line)
        if not match or "(P)" not in match.group(3):
            continue
        written, readings, glosses = match.groups()
        reading = readings.split(";")[0].replace("(P)", "")
        tags = set()
        for group in re.findall(r"\(([^)]*)\)", glosses):
            tags.update(tag.strip() for tag in group.split(","))
        yield written.split(";")[0].replace("(P)", ""), reading, tags


def grade_of(written, grades):
    """The highest grade of the word's kanji; None if it holds none, or one beyond grade 6."""
    highest = 0
    for ch in written:
        if is_kanji(ch):
            grade = grades.get(ch)
            if grade is None or grade > 6:
                return None
            highest = max(highest, grade)
        elif ch == "々" or "\u3041" <= ch <= "\u3096" or ch == "ー":
            continue
        else:
            return None
    return highest or None


def build():
    grades = kanji_grades()
    bands = {name: [] for name, _, _, _ in LISTS}
    seen = set()
    # A word with two common readings (下手: へた, したて) would ask for one the learner cannot
    # tell from the written form.
    readings = {}
    for written, reading, _ in entries():
        readings.setdefault(written, set()).add(reading)
    for written, reading, tags in entries():
        if len(readings[written]) > 1:
            continue
        if written in seen or written in WORDS_LEFT_OUT or len(written) > MAX_WRITTEN:
            continue
        if tags & LEFT_OUT_TAGS or not HIRAGANA.match(reading) or set(reading) & NOT_KANA_TYPEABLE:
            continue
        grade = grade_of(written, grades)
        if grade is None:
            continue
        for name, low, high, _ in LISTS:
            if low <= grade <= high:
                seen.add(written)
                bands[name].append((written, reading))
    texts = {}
    for name, low, high, title in LISTS:
        # A spread over the whole list that does not move when review takes a word out: the
        # words of the smallest hashes, then in gojūon order.
        words = sorted(bands[name], key=lambda w: hashlib.sha256(w[0].encode()).digest())[:MAX_ITEMS]
        words.sort(key=lambda w: (w[1], w[0]))
        body = "".join(f"{w}\t{r}\n" for w, r in words)
        texts[name] = HEADER.format(name=title, low=low, high=high) + body
    return texts


def main():
    if not EDICT.exists() or not KANJIDIC.exists():
        sys.exit("make_grade_lists.py: install the Debian packages edict and kanjidic first")
    texts = build()
    check = "--check" in sys.argv[1:]
    stale = []
    for name, text in texts.items():
        path = OUT / name
        if check:
            if not path.exists() or path.read_text(encoding="utf-8") != text:
                stale.append(name)
        else:
            OUT.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
            print(f"{path}: {text.count(chr(10)) - HEADER.count(chr(10))} words")
    if stale:
        sys.exit("out of date: " + ", ".join(stale))


if __name__ == "__main__":
    main()
