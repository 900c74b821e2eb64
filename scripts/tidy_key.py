"""The keys under which 50-clang-tidy.sh keeps a file's clean result.

    tidy_key.py tree STATE BUILD COMPILE_COMMANDS FILE ROOT
    tidy_key.py text STATE BUILD COMPILE_COMMANDS FILE ROOT [EXTRA_ARG ...]

"tree": the key of FILE in BUILD for the tree as it is: STATE (which names
every file of the clone), the build and the file's compile command.

"text": the key of what clang-tidy reads of FILE, which holds across
changes of the tree that do not reach it: STATE (here the tool's version,
its configuration and the installed packages), the build, the compile
command and the file as clang preprocesses it with that command and the
EXTRA_ARGs clang-tidy is given, its comments (where NOLINT stands) and
macro definitions kept, every header it includes in it with its path.
Prints nothing when the file cannot be preprocessed: then nothing is kept.

The clone's own path is taken out of every key, so that another clone of
the same tree finds them.
"""

import hashlib
import json
import os
import re
import shlex
import subprocess
import sys


def command_of(compile_commands, file):
    with open(compile_commands, encoding="utf-8") as f:
        entries = [e for e in json.load(f) if e["file"] == file]
    return entries


def preprocessed(entry, extra):
    words = shlex.split(entry["command"])
    driver = os.path.basename(words[0])
    args = ["clang++", "-E", "-CC", "-dD", "-w"]
    # clang-tidy takes a cross compiler's target from its name, as here.
    cross = re.match(r"^(.*-w64-mingw32)-g\+\+", driver)
    if cross:
        args.append("--target=" + cross.group(1))
    skip = False
    for word in words[1:]:
        if skip:
            skip = False
        elif word == "-o":
            skip = True
        elif word != "-c":
            args.append(word)
    args += [a.removeprefix("--extra-arg=") for a in extra]
    run = subprocess.run(args, cwd=entry["directory"], capture_output=True, check=False)
    return run.stdout if run.returncode == 0 else None


def main():
    kind, state, build, compile_commands, file, root = sys.argv[1:7]
    extra = sys.argv[7:]
    entries = command_of(compile_commands, file)
    key = hashlib.sha256()
    key.update(f"{kind} {state} {build} {file}\n".replace(root, ".").encode())
    for entry in entries:
        key.update((entry["directory"] + " " + entry["command"] + "\n").replace(root, ".").encode())
    if kind == "text":
        if not entries:
            return
        for entry in entries:
            text = preprocessed(entry, extra)
            if text is None:
                return
            key.update(text.replace(root.encode(), b"."))
    print(key.hexdigest())


if __name__ == "__main__":
    main()
