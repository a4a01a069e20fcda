#!/usr/bin/env python3
"""Walks every language text number that the application's code asks for
and checks that both language text files hold a text for it.

  text_numbers_test.py SOURCE_ROOT

A text number is what the code hands to LangText, to a function of its own
that passes its number on to LangText (a "wrapper", found by its body), or
uses as an index of gaLangText: a literal, both branches of a choice
("colour ? 214 : 225"), a named constant ("kTextStandby"), an element of a
constant array, or a first number plus a loop counter ("296 + i" in a loop
of 8). The few places where the number travels through a table or a field
are listed in INDIRECT with the numbers' source; any other argument that
cannot be read as a number fails the walk, so that a new use cannot slip past
it. The files are read as the program reads them: Windows-1252, one entry a
line, "#n" and the text between double quotes (an empty text leaves the entry
empty)."""

import os
import re
import sys

APP = "app"
SAVE_OUTCOME = "platform/ui/SaveOutcome.h"  # the reasons a save ends short
TEXT_FILES = ("app/services/data/CORVAeng.txt", "app/services/data/CORVAger.txt")
LAST_NUMBER = 477  # the loader takes numbers 0..477

# Arguments whose numbers come from elsewhere: (file, argument) -> a function
# of the sources that gives the numbers.
def _pairs_in(path, pattern):
    return lambda sources: [int(m.group(1)) for m in re.finditer(pattern, sources[path])]


def _sd_writing_texts(sources):
    numbers = []
    for text in sources.values():
        for m in re.finditer(r"(?:m_sdTexts\s*=\s*\{|SetSdWritingTexts\()([^;]*)", text):
            numbers += [int(n) for n in re.findall(r"\b\d+\b", re.sub(r"\[\d+\]", "", m.group(1)))]
    return numbers


def _file_dialog_messages(sources):
    m = re.search(r"const int text = ([^;]*);", sources["app/files/filedialog/FileDialog.cpp"])
    return [int(n) for n in re.findall(r"\?\s*(\d+)", m.group(1))]


def _save_causes(sources):
    """The texts of the reasons a save ended short: one a reason, in the order
    of the reasons from SHORT_NO_ANSWER on, from kFirstCause."""
    first = int(re.search(r"kFirstCause\s*=\s*(\d+)", sources["app/services/texts/SaveTexts.cpp"]).group(1))
    body = re.search(r"SHORT_NONE\s*=\s*0\s*,(.*?)SHORT_COUNT", sources[SAVE_OUTCOME], re.S).group(1)
    reasons = re.findall(r"\bSHORT_\w+", body)
    return list(range(first, first + len(reasons)))


INDIRECT = {
    ("app/main/startup/Startup.cpp", "entry.text"): _pairs_in("app/main/startup/Startup.cpp",
                                                              r'\{"[\w()]+",\s*(\d+)\}'),
    ("app/services/texts/ErrorTexts.cpp", "entry.textNumber"): _pairs_in("app/services/texts/ErrorTexts.cpp",
                                                                          r"\{-\d+,\s*(\d+)\}"),
    ("app/files/sdcard/SdWritingInfo.cpp", "st.gSdTextStatus"): _sd_writing_texts,
    ("app/files/sdcard/SdWritingInfo.cpp", "st.gSdTextCaption"): _sd_writing_texts,
    ("app/files/sdcard/SdWritingInfo.cpp", "st.gSdTextDoneClose"): _sd_writing_texts,
    ("app/files/sdcard/SdWritingInfo.cpp", "st.gSdTextDoneShort"): _sd_writing_texts,
    ("app/files/sdcard/SdWritingInfo.cpp", "st.gSdTextAbortQuestion"): _sd_writing_texts,
    ("app/files/filedialog/FileDialog.cpp", "text"): _file_dialog_messages,
    ("app/services/texts/SaveTexts.cpp", "kFirstCause + why - Outcome::SHORT_NO_ANSWER"): _save_causes,
    # The loader itself, which fills every number the file names.
    ("app/services/texts/LanguageFile.cpp", "n"): lambda sources: [],
}


def strip(text):
    """The code without comments and without the contents of string and
    character literals (so that brackets in them do not count)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            out.append("\n" * text.count("\n", i, n if end < 0 else end))
            i = n if end < 0 else end + 2
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def outside_brackets(text):
    """The positions and characters of text that stand outside every
    bracket; ends at a closing bracket that closes none opened in text."""
    depth = 0
    for k, c in enumerate(text):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                return
            depth -= 1
        elif depth == 0:
            yield k, c


def argument(text, start):
    """The text from start up to the bracket that closes the call, and the
    first argument alone."""
    end = len(text)
    depth = 0
    for k in range(start, len(text)):
        if text[k] in "([{":
            depth += 1
        elif text[k] in ")]}":
            if depth == 0:
                end = k
                break
            depth -= 1
    whole = text[start:end]
    first = next((whole[:k] for k, c in outside_brackets(whole) if c == ","), whole)
    return whole, first.strip()


def choices(expression):
    """The values a text-number expression can take: both sides of every
    "?:" choice, without the conditions."""
    for k, c in outside_brackets(expression):
        if c == "?":
            rest = expression[k + 1:]
            for j, c2 in outside_brackets(rest):
                if c2 == ":" and rest[j:j + 2] != "::" and rest[j - 1:j + 1] != "::":
                    return choices(rest[:j]) + choices(rest[j + 1:])
    expression = expression.strip()
    while expression.startswith("(") and expression.endswith(")"):
        expression = expression[1:-1].strip()
    return [expression]


class Walk:
    def __init__(self, root):
        self.root = root
        self.sources = {}
        for folder, _, names in os.walk(os.path.join(root, APP)):
            parts = os.path.relpath(folder, root).split(os.sep)
            if "tests" in parts or "testing" in parts:
                continue  # tests give their fakes texts of their own
            for name in names:
                if name.endswith((".cpp", ".h")):
                    path = os.path.relpath(os.path.join(folder, name), root)
                    with open(os.path.join(root, path), encoding="utf-8") as f:
                        self.sources[path] = strip(f.read())
        with open(os.path.join(root, SAVE_OUTCOME), encoding="utf-8") as f:
            self.sources[SAVE_OUTCOME] = strip(f.read())
        self.constants = {}  # name -> {file: [values]}
        self.arrays = {}  # name -> {file: [values]}
        for path, text in self.sources.items():
            for m in re.finditer(r"(?:\bconst(?:expr)?\s+[\w:]+\s+|^\s*|,\s*)([A-Za-z_]\w*)\s*=\s*(-?\d+)(?=\s*[;,}])", text,
                                 re.M):
                self.constants.setdefault(m.group(1), {}).setdefault(path, []).append(int(m.group(2)))
            for m in re.finditer(r"\b([A-Za-z_]\w*)\s*\[\s*\d*\s*\]\s*=\s*\{([-\d,\s]*)\}", text):
                values = [int(v) for v in re.findall(r"-?\d+", m.group(2))]
                self.arrays.setdefault(m.group(1), {})[path] = values
        self.uses = {}  # number -> ["file:line"]
        self.unread = []  # (file, line, argument)

    def named(self, table, name, path):
        found = table.get(name)
        if not found:
            return None
        if path in found:
            return found[path]
        values = sorted({v for vs in found.values() for v in vs})
        return values

    def values(self, path, text, at, expression):
        """The numbers an argument stands for, or None when it cannot be
        read."""
        numbers = []
        for choice in choices(expression):
            if re.fullmatch(r"\d+", choice):
                numbers.append(int(choice))
                continue
            m = re.fullmatch(r"(?:\w+::)*(\w+)", choice)
            if m and self.named(self.constants, m.group(1), path) is not None:
                numbers += self.named(self.constants, m.group(1), path)
                continue
            m = re.fullmatch(r"(?:\w+::)*(\w+)\s*\[\s*\w+\s*\]", choice)
            if m and self.named(self.arrays, m.group(1), path) is not None:
                numbers += self.named(self.arrays, m.group(1), path)
                continue
            m = re.fullmatch(r"(?:\w+::)*(\w+)\s*\+\s*(\w+)", choice)
            if m:
                first = [int(m.group(1))] if m.group(1).isdigit() else self.named(self.constants, m.group(1), path)
                loop = list(re.finditer(r"for \(int %s = (\d+); %s (<=?) (\d+);" % ((m.group(2),) * 2),
                                        text[max(0, at - 400):at]))
                if first and loop:
                    low, op, high = int(loop[-1].group(1)), loop[-1].group(2), int(loop[-1].group(3))
                    steps = range(low, high + 1 if op == "<=" else high)
                    numbers += [f + s for f in first for s in steps]
                    continue
            return None
        return numbers

    def run(self):
        for path, text in sorted(self.sources.items()):
            # Functions and lambdas of this file that hand their number
            # parameter on to LangText, with their bodies.
            wrappers, bodies = {}, []
            for m in re.finditer(r"\b(\w+)\s*(?:=\s*\[[^\]]*\]\s*)?\(\s*(?:int|int16_t|int32_t)\s+(\w+)\s*[,)]", text):
                brace = text.find("{", m.end())
                semicolon = text.find(";", m.end())
                if brace < 0 or (0 <= semicolon < brace):
                    continue
                body, _ = argument(text, brace + 1)
                if re.search(r"\bLangText\(\s*%s\s*\)" % m.group(2), body):
                    wrappers[m.group(1)] = m.group(2)
                    bodies.append((brace, brace + len(body), m.group(2)))
            names = ["LangText"] + sorted(wrappers)
            calls = r"\b(%s)\(|\bgaLangText\[[^\]]*\]\[" % "|".join(re.escape(n) for n in names)
            for m in re.finditer(calls, text):
                _, first = argument(text, m.end())
                if re.match(r"(?:const\s+)?(?:int|int16_t|int32_t|std::)\b", first):
                    continue  # the definition of a wrapper
                if any(start <= m.start() < end and first == parameter for start, end, parameter in bodies):
                    continue  # the wrapper passing its own parameter on
                line = text.count("\n", 0, m.start()) + 1
                numbers = self.values(path, text, m.start(), first)
                if numbers is None and (path, first) in INDIRECT:
                    numbers = INDIRECT[(path, first)](self.sources)
                if numbers is None:
                    self.unread.append((path, line, first))
                    continue
                for number in numbers:
                    self.uses.setdefault(number, []).append("%s:%d" % (path, line))


def read_texts(path):
    texts = {}
    with open(path, "rb") as f:
        for raw in f.read().decode("cp1252").replace("\r\n", "\n").replace("\r", "\n").split("\n"):
            m = re.match(r'#\s*(\d+)[^"]*"([^"]*)"?', raw)
            if m and len(raw) > 4 and m.group(2):
                texts[int(m.group(1))] = m.group(2)
    return texts


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
    walk = Walk(root)
    walk.run()
    failures = []
    for path, line, expression in walk.unread:
        failures.append("%s:%d: the text number %r cannot be read; name its source in INDIRECT" %
                        (path, line, expression))
    if len(walk.uses) < 200:
        failures.append("only %d text numbers found in the code: the walk lost its way" % len(walk.uses))
    for name in TEXT_FILES:
        texts = read_texts(os.path.join(root, name))
        for number in sorted(walk.uses):
            where = ", ".join(sorted(set(walk.uses[number]))[:3])
            if not 0 <= number <= LAST_NUMBER:
                failures.append("text %d (%s) lies outside 0..%d" % (number, where, LAST_NUMBER))
            elif number not in texts:
                failures.append("%s has no text %d, used at %s" % (os.path.basename(name), number, where))
    for failure in failures:
        print("FAIL:", failure)
    print("%d text numbers walked in %d files" % (len(walk.uses), len(walk.sources)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
