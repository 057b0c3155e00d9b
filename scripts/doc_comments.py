#!/usr/bin/env python3
"""Turns the plain `//` comments that document declarations in headers into
the tree's doc-comment style: `///` for a comment block right above a
declaration, `///<` for a comment after a member or an enumerator on its
line (and the aligned comment lines that continue it).

Left as they are: a file's opening comment, comments apart from a declaration
(a blank line, a preprocessor line or a closing brace follows), the heading of
a group of one-line data declarations, comments inside function bodies and brace
initialisers, the comment that closes a namespace, and comments that already
are doc comments.

clang-format keeps comments as they are, and no Debian tool rewrites one
comment style into another by scope, hence this script.

Usage: doc_comments.py [--check] PATH...   (folders: every .h below them)
  --check  change nothing; list the files it would change, exit 1 if any
"""
import pathlib
import re
import sys

SCOPE_HEAD = re.compile(r"\b(namespace|class|struct|union|enum)\b")
LABEL = re.compile(r"^\s*(public|private|protected)\s*:")
COMMENT_LINE = re.compile(r"^(\s*)//(?!/)(.*)$")
KEEP = re.compile(r"^\s*//\s*(clang-format|NOLINT)")


def code_of(line):
    """The line without its string and character literals and its // comment;
    the column of that comment, or None."""
    out, i, n = [], 0, len(line)
    while i < n:
        c = line[i]
        if c in "\"'":
            j = i + 1
            while j < n and line[j] != c:
                j += 2 if line[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            continue
        if line.startswith("//", i):
            return "".join(out), i
        if line.startswith("/*", i):
            end = line.find("*/", i + 2)
            i = n if end < 0 else end + 2
            continue
        out.append(c)
        i += 1
    return "".join(out), None


def convert(text):
    lines = text.split("\n")
    scopes = []  # True for a namespace, class, struct, union or enum; False for a body or initialiser
    head = ""  # the code since the last ';', '{' or '}', to tell which kind a '{' opens
    at_declaration = []  # for each line: whether it starts where declarations stand
    codes = []
    for line in lines:
        at_declaration.append(all(scopes))
        if line.lstrip().startswith("#"):
            codes.append(("", None))
            continue
        code, col = code_of(line)
        codes.append((code, col))
        for c in code:
            if c == "{":
                scopes.append(bool(SCOPE_HEAD.search(head)) and "(" not in head and "=" not in head
                              or 'extern ""' in head)
                head = ""
            elif c == "}":
                if scopes:
                    scopes.pop()
                head = ""
            elif c == ";":
                head = ""
            else:
                head += c
        head += " "

    def is_comment(i):
        return COMMENT_LINE.match(lines[i]) is not None and not codes[i][0].strip()

    out = list(lines)
    trailing_col = None  # column of the trailing doc comment the next lines may continue
    i = 0
    while i < len(lines):
        line = lines[i]
        code, col = codes[i]
        if is_comment(i):
            m = COMMENT_LINE.match(line)
            if trailing_col is not None and len(m.group(1)) == trailing_col:
                out[i] = line[:trailing_col] + "///<" + m.group(2)
                i += 1
                continue
            trailing_col = None
            start = i
            while i < len(lines) and is_comment(i) and not KEEP.match(lines[i]):
                i += 1
            block_end = i
            nxt = lines[i] if i < len(lines) else ""
            documents = (start > 0 and at_declaration[start] and nxt.strip() and not nxt.lstrip().startswith(("#", "}"))
                         and not LABEL.match(nxt) and not is_comment(min(i, len(lines) - 1)))
            if documents and (start == first_code_line(lines, codes) or heads_group(lines, codes, i)):
                documents = False
            if documents:
                for k in range(start, block_end):
                    m = COMMENT_LINE.match(lines[k])
                    out[k] = m.group(1) + "///" + m.group(2)
            if i == start:
                i += 1
            continue
        trailing_col = None
        stripped = code.strip()
        if (col is not None and stripped and at_declaration[i] and line[col:col + 3] != "///"
                and not stripped.startswith("}") and not stripped.endswith("{") and not LABEL.match(code)
                and not KEEP.match(line[col:])):
            out[i] = line[:col] + "///<" + line[col + 2:]
            trailing_col = col
        i += 1
    return "\n".join(out)


def one_line_declaration(code):
    code = code.strip()
    return code.endswith((";", "}")) and code.count("{") == code.count("}") and code.count("(") == code.count(")")


def heads_group(lines, codes, i):
    """Whether the comment above line `i` heads a group: two or more one-line
    declarations of data (constants, fields) follow it with no blank line.
    Such a heading stays `//`, as everywhere else in the tree; a doc comment
    documents one declaration (above a function, the first that follows)."""
    if "(" in codes[i][0]:
        return False
    count = 0
    while i < len(lines) and lines[i].strip() and codes[i][0].strip() and not lines[i].lstrip().startswith(("#", "}")):
        if not one_line_declaration(codes[i][0]):
            return False
        count += 1
        i += 1
    return count >= 2


def first_code_line(lines, codes):
    """The first line of the file's opening comment block, when it has one: that
    block describes the file, not what follows it."""
    for k, line in enumerate(lines):
        if line.strip():
            return k if COMMENT_LINE.match(line) and not codes[k][0].strip() else -1
    return -1


def headers(paths):
    for p in map(pathlib.Path, paths):
        if p.is_dir():
            yield from sorted(p.rglob("*.h"))
        elif p.suffix == ".h":
            yield p


def main(argv):
    check = bool(argv) and argv[0] == "--check"
    paths = argv[1:] if check else argv
    if not paths:
        print(__doc__.strip().splitlines()[-3], file=sys.stderr)
        return 2
    changed = []
    for path in headers(paths):
        text = path.read_text()
        new = convert(text)
        if new != text:
            changed.append(path)
            if not check:
                path.write_text(new)
    for path in changed:
        print(path)
    return 1 if check and changed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
