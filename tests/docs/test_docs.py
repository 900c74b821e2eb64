"""The README and the manual against the tree they describe: the README begins
with its two commands and leads to the manual, every link and every path they
name is there, and every test file whose name is not a unit's is explained."""

import glob
import os
import re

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
