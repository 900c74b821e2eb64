"""The README and the manual against the tree they describe: the README begins
with its two commands and leads to the manual, every link and every path they
name is there, and every test file whose name is not a unit's is explained."""

import difflib
import glob
import json
import os
import re
import subprocess

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
README = os.path.join(ROOT, "README.md")
MANUAL = os.path.join(ROOT, "docs", "manual.md")
DOCUMENTS = [README, MANUAL]

# The folders of the source tree that a document names paths in.
TOP_FOLDERS = ("app", "bench", "cmake", "docs", "fuzz", "macro_writer", "output_files",
               "packaging", "scripts", "settings_window", "tests")
# The folders whose files are units that a test file can be named after.
UNIT_FOLDERS = ("app", "macro_writer", "output_files", "settings_window")


def read(path):
    with open(path, encoding="utf-8") as file:
        return file.read()


def slug(heading):
    """The anchor that a Markdown renderer gives a heading."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def anchors(path):
    return {slug(line.lstrip("#")) for line in read(path).splitlines() if line.startswith("#")}


def test_the_readme_begins_with_the_two_commands_and_leads_to_the_manual():
    lines = read(README).splitlines()
    first_section = next(i for i, line in enumerate(lines) if line.startswith("## "))
    commands = [line.strip() for line in lines[:first_section] if line.startswith("    ")]
    assert commands == ["bash scripts/run.sh", "bash scripts/test-all.sh"], commands
    assert "](docs/manual.md)" in "\n".join(lines[:first_section]), \
        "the manual is not linked before the README's first section"


@pytest.mark.parametrize("document", DOCUMENTS, ids=os.path.basename)
def test_every_link_leads_somewhere(document):
    broken = []
    for target in re.findall(r"\]\(([^)\s]+)\)", read(document)):
        if re.match(r"[a-z]+:", target):
            continue
        path, _, anchor = target.partition("#")
        file = os.path.normpath(os.path.join(os.path.dirname(document), path)) if path else document
        if not os.path.exists(file):
            broken.append(f"{target}: no such file")
        elif anchor and anchor not in anchors(file):
            broken.append(f"{target}: no heading of that name")
    assert not broken, broken


@pytest.mark.parametrize("document", DOCUMENTS, ids=os.path.basename)
def test_every_path_named_is_in_the_tree(document):
    missing = []
    for quoted in re.findall(r"`([^`\s]+)`", read(document)):
        if quoted.split("/")[0] not in TOP_FOLDERS or "/" not in quoted or "<" in quoted:
            continue
        if not glob.glob(os.path.join(ROOT, quoted)):
            missing.append(quoted)
    assert not missing, missing


def test_every_test_file_not_named_after_a_unit_is_explained():
    units = {os.path.splitext(os.path.basename(f))[0]
             for folder in UNIT_FOLDERS
             for f in glob.glob(os.path.join(ROOT, folder, "*.[ch]*"))}
    tests = glob.glob(os.path.join(ROOT, "tests", "**", "*_test.cc"), recursive=True)
    readme = read(README)
    section = readme[readme.index("### Tests"):]
    section = section[:section.index("\n#")]
    named = set(re.findall(r"[\w/]*?(\w+_test\.cc)", section))
    unexplained = [os.path.relpath(t, ROOT) for t in sorted(tests)
                   if os.path.basename(t)[:-len("_test.cc")] not in units
                   and os.path.basename(t) not in named]
    assert not unexplained, f"named after no unit, and not explained in the README: {unexplained}"
    names = {os.path.basename(t) for t in tests}
    assert named <= names, f"the README explains test files that are not there: {named - names}"


# ---- The layers: the README's table against the build and the includes ------

LAYER_FOLDERS = ("app", "macro_writer", "output_files", "settings_window")


def layer_rows():
    """The targets of each row of the README's table of layers, top row first."""
    readme = read(README)
    section = readme[readme.index("### Layers"):]
    section = section[:section.index("\n#")]
    rows = [line.split("|")[1] for line in section.splitlines() if line.startswith("| `")]
    return [re.findall(r"`(\w+)`", row) for row in rows]


def build_of_the_layers():
    """Each target of the layer folders: its folder, its files and what it links."""
    targets = {}
    for folder in LAYER_FOLDERS:
        text = re.sub(r"#.*", "", read(os.path.join(ROOT, folder, "CMakeLists.txt")))
        variables = {}
        for name, values in re.findall(r"\bset\((\w+)\s([^)]*)\)", text):
            variables.setdefault(name, []).extend(values.split())
        for kind, name, body in re.findall(r"\badd_(library|executable)\((\w+)\s([^)]*)\)", text):
            files = []
            for word in body.split():
                variable = re.fullmatch(r"\$\{(\w+)\}", word)
                files += variables.get(variable.group(1), []) if variable else [word]
            targets[name] = {"folder": folder, "links": set(),
                             "files": {f"{folder}/{f}" for f in files if "." in f}}
        for name, body in re.findall(r"\btarget_link_libraries\((\w+)\s([^)]*)\)", text):
            targets[name]["links"] |= set(body.split()) - {"PUBLIC", "PRIVATE", "INTERFACE"}
    return targets


def test_the_table_of_layers_names_every_target_and_each_links_only_lower_rows():
    rows = layer_rows()
    row_of = {target: i for i, row in enumerate(rows) for target in row}
    targets = build_of_the_layers()
    assert set(row_of) == set(targets), \
        f"in the table only: {set(row_of) - set(targets)}; built only: {set(targets) - set(row_of)}"
    upward = [f"{name} (row {row_of[name] + 1}) links {link} (row {row_of[link] + 1})"
              for name, target in sorted(targets.items())
              for link in sorted(target["links"])
              if link in row_of and row_of[link] <= row_of[name]]
    assert not upward, upward


def test_every_include_of_the_layers_reaches_a_target_it_links():
    targets = build_of_the_layers()

    def reach(name, seen):
        if name in targets and name not in seen:
            seen.add(name)
            for link in targets[name]["links"]:
                reach(link, seen)
        return seen

    owners = {}
    for name, target in targets.items():
        for file in target["files"]:
            owners.setdefault(file, set()).add(name)
    outside = []
    for name, target in sorted(targets.items()):
        reachable = reach(name, set())
        for file in sorted(target["files"]):
            for included in re.findall(r'#include "([^"]+)"', read(os.path.join(ROOT, file))):
                if included.split("/")[0] not in LAYER_FOLDERS:
                    continue
                if not owners.get(included, set()) & reachable:
                    outside.append(f"{file} ({name}) includes {included} "
                                   f"of {sorted(owners.get(included, {'no target'}))}")
    assert not outside, outside


# ---- The manual's table of choices against the macros they write -------------

def section_of(document, heading):
    text = read(document)
    start = text.index("\n" + heading + "\n")
    end = text.find("\n## ", start + 1)
    return text[start:end if end >= 0 else len(text)]


def table_rows(text):
    """The cells of each row of the tables in `text`, the heading rows left out."""
    rows = []
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if not line.startswith("|") or set(line) <= set("|-: "):
            continue
        if i + 1 < len(lines) and set(lines[i + 1]) <= set("|-: ") and "-" in lines[i + 1]:
            continue  # a heading row
        cells = re.split(r"(?<!\\)\|", line.strip().strip("|"))
        rows.append([cell.strip().replace("\\|", "|") for cell in cells])
    return rows


def code_spans(cell):
    return re.findall(r"`([^`]*)`", cell)


def choice_macros():
    """Each choice of the window, as the program has it, with the macro of each state."""
    program = os.environ.get("TARNWICK_CHOICE_MACROS")
    assert program, "TARNWICK_CHOICE_MACROS names no program (run this test through ctest)"
    output = subprocess.run([program], check=True, capture_output=True, text=True).stdout
    return {choice["member"]: choice for choice in json.loads(output)}


def lines_of_state(macros, state):
    """The lines that `state` writes and the choice's next state does not."""
    states = list(macros)
    other = states[(states.index(state) + 1) % len(states)]
    mine, theirs = macros[state].split("\r\n"), macros[other].split("\r\n")
    matcher = difflib.SequenceMatcher(None, mine, theirs, autojunk=False)
    return [line for tag, i1, i2, _, _ in matcher.get_opcodes() if tag != "equal"
            for line in mine[i1:i2]]


def manual_choices():
    """member: (name, {state: cell}, start cell), from both tables of the section."""
    choices = {}
    name = member = None
    for row in table_rows(section_of(MANUAL, "## What each choice writes")):
        if len(row) == 5:  # a box: choice, member, checked, clear, at start
            name, member = row[0], code_spans(row[1])[0]
            assert member not in choices, f"{member} has two rows"
            choices[member] = (name, {"checked": row[2], "clear": row[3]}, row[4])
        else:  # a combo box's item: box and member on its first row alone
            if row[1]:
                name, member = row[0], code_spans(row[1])[0]
                assert member not in choices, f"{member} has two first rows"
                choices[member] = (name, {}, None)
            item, at_start = re.subn(r" \(at start\)$", "", row[2])
            choices[member][1][item] = row[3]
            if at_start:
                choices[member] = (choices[member][0], choices[member][1], item)
    return choices


def test_the_table_of_choices_says_what_each_choice_writes():
    program = choice_macros()
    manual = manual_choices()
    assert set(manual) == set(program), \
        f"rows not in the window: {set(manual) - set(program)}; " \
        f"choices without a row: {set(program) - set(manual)}"
    named = {line for _, cells, _ in manual.values() for cell in cells.values()
             for line in code_spans(cell)}
    wrong = []
    for member, (name, cells, start) in manual.items():
        choice = program[member]
        if name != choice["name"]:
            wrong.append(f"{member}: named {name!r}, the window says {choice['name']!r}")
        if start is None or start.split(":")[0] != choice["start"]:
            wrong.append(f"{member}: at start {start!r}, the window starts {choice['start']!r}")
        if list(cells) != list(choice["macros"]):
            wrong.append(f"{member}: states {list(cells)}, the window has {list(choice['macros'])}")
            continue
        for state, cell in cells.items():
            written = lines_of_state(choice["macros"], state)
            said = code_spans(cell)
            if said or cell == "no line":
                if said != written:
                    wrong.append(f"{member} {state}: the manual says {said}, it writes {written}")
            elif not written or not set(written) <= named:
                # Words for the lines of other rows ("the line of each view button").
                wrong.append(f"{member} {state}: {cell!r}, but it writes {written}")
    assert not wrong, "\n".join(wrong)


# ---- Every message the program can show has its row ---------------------------

# The headers of the program's texts, and the names in them that no message
# shows: the caption of every box, the file names, the Save dialog's types,
# the help and the version.
MESSAGE_HEADERS = ("output_files/texts.h", "app/start_texts.h")
NOT_MESSAGES = {"kAppTitle", "kWorkFileName", "kDefaultMacroName", "kSaveFilter", "kHelp",
                "kVersionName"}
# The sources that build the reasons of a refusal piece by piece: why an
# earlier macro is not one that Tarnwick writes, and what the window cannot show.
MESSAGE_SOURCES = ("macro_writer/read_macro.cc", "settings_window/window_can_hold.cc")


def text_constants(header):
    """name: text of each string constant of `header`, its pieces joined."""
    code = re.sub(r"//[^\n]*", "", read(os.path.join(ROOT, header)))
    found = {}
    for name, body in re.findall(r"\bstd::string_view (k\w+) =\s*((?:\"(?:[^\"\\]|\\.)*\"\s*)+);",
                                 code):
        found[name] = "".join(re.findall(r"\"((?:[^\"\\]|\\.)*)\"", body))
    return found


def message_pieces():
    """Every text the program puts into a message, with where it is written."""
    pieces = []
    for header in MESSAGE_HEADERS:
        for name, text in text_constants(header).items():
            if name not in NOT_MESSAGES:
                pieces.append((f"{header} {name}", text))
    for source in MESSAGE_SOURCES:
        code = re.sub(r"//[^\n]*", "", read(os.path.join(ROOT, source)))
        for literal in re.findall(r"\"((?:[^\"\\]|\\.)*)\"", code):
            # Words joined to what is filled in around them; a piece of a
            # single word, a format or punctuation is no text of its own.
            words = literal.strip(" ,;:'")
            if re.search(r"[a-z]+ [a-z]+", words) and "%" not in words:
                pieces.append((source, words))
    return pieces


def message_rows():
    """The message of each row of the manual's tables, without its marks."""
    return [row[0].replace("`", "").replace("*", "") for row in table_rows(read(MANUAL))]


def test_every_message_text_of_the_program_has_its_row():
    rows = message_rows()
    pieces = message_pieces()
    assert len(pieces) > 40, f"found only {len(pieces)} texts of messages: {pieces}"
    missing = [f"{where}: {text!r}" for where, text in pieces
               if not any(text in row for row in rows)]
    assert not missing, "texts of messages that no row of the manual shows:\n" + "\n".join(missing)
