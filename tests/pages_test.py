#!/usr/bin/env python3
"""The pages say what the program does: README.md's table of the POSIX folders and its list of
rows without a path, and the FOLDERS section of the man page, name for each row the path that
the program prints in a prepared account whose directories all differ; README.md's example
report is what the program prints for the account it names, and its Windows excerpt has the
table's names in the table's order.

The pages' words for a folder are read by one small vocabulary: "the home directory", "the
config home", "the data home", "the cache home", "the first system data directory", "the first
system config directory", "the user's NAME directory", each perhaps followed by a part
("+ `/applications`" in the README, "/applications" in the man page), or a fixed path.
Usage: pages_test.py CSIDL SOURCE_DIR
"""
import os
import re
import subprocess
import sys
import tempfile

failures = []


def fail(message):
    failures.append(message)
    print(f"FAIL: {message}", file=sys.stderr)


def run(csidl, environment):
    result = subprocess.run([csidl], env=environment, stdin=subprocess.DEVNULL,
                            capture_output=True, check=True)
    return result.stdout.decode("latin-1").splitlines()


def rows(lines):
    return [tuple(line.split(": ", 1)) for line in lines]


def expected_path(words, folders):
    """The path that a page's words name, in the prepared account; None for words it cannot read."""
    words = re.sub(r"\s*\(.*?\)", "", words)      # (the same folder as ...)
    words = re.sub(r",.*", "", words)             # , as for CSIDL_PERSONAL
    words = words.replace("`", "").replace(" + ", "").strip()
    match = re.fullmatch(r"(?:the )?(?P<base>[^/]*?)\s*(?P<part>/\S*)?", words)
    if not match:
        return None
    base, part = match.group("base"), match.group("part") or ""
    if not base:
        return part  # a fixed path
    user = re.fullmatch(r"user's (\w+) directory", base)
    directory = folders.get(f"user {user.group(1)}" if user else base)
    return None if directory is None else directory + part


def readme_table(text):
    """The table's rows: each name's words and the row number that the table gives it."""
    table, numbers = {}, {}
    for number, name, words in re.findall(r"^\| (\d+) \| (CSIDL_\w+) \| (.*?) \|$", text, re.M):
        table[name] = words
        numbers[name] = int(number)
    return table, numbers


def readme_without_path(text):
    match = re.search(r"Every other row has no path.*?(?=\n\n)", text, re.S)
    if not match:
        return set()
    lists = " ".join(re.findall(r"\((.*?)\)", match.group(0), re.S))
    return {"CSIDL_" + word for word in re.findall(r"\b[A-Z][A-Z0-9_]+\b", lists)}


def man_folders(source):
    section = source.split(".SH FOLDERS", 1)[1].split("\n.SH ", 1)[0]
    section = section.split(".PD 0", 1)[1].split("\n.PD", 1)[0]
    folders = {}
    for entry in re.split(r"^\.TP.*\n", section, flags=re.M)[1:]:
        lines = entry.strip().splitlines()
        name = re.sub(r"^\.B\s+", "", lines[0]).strip()
        words = " ".join(re.sub(r"^\.[A-Z]+\s*", "", line) for line in lines[1:])
        folders[name] = re.sub(r"\\f[BIR]", "", words).strip()
    return folders


def example(text, title):
    match = re.search(re.escape(f"**{title}**") + r"\n\n```\n(.*?)```", text, re.S)
    return match.group(1).splitlines() if match else None


def main(csidl, source_dir):
    readme = open(os.path.join(source_dir, "README.md"), encoding="utf-8").read()
    man = open(os.path.join(source_dir, "csidl.1.in"), encoding="utf-8").read()
    with tempfile.TemporaryDirectory() as work:
        config = os.path.join(work, "config")
        os.makedirs(config)
        user_names = ["DESKTOP", "DOCUMENTS", "MUSIC", "PICTURES", "PUBLICSHARE", "TEMPLATES",
                      "VIDEOS"]
        with open(os.path.join(config, "user-dirs.dirs"), "w", encoding="ascii") as file:
            for user_name in user_names:
                file.write(f'XDG_{user_name}_DIR="$HOME/{user_name.lower()}"\n')
        account = {"HOME": "/h", "XDG_CONFIG_HOME": config, "XDG_DATA_HOME": "/d",
                   "XDG_CACHE_HOME": "/k", "XDG_DATA_DIRS": "/sd:/x", "XDG_CONFIG_DIRS": "/sc:/x"}
        report = rows(run(csidl, account))
        folders = {"home directory": "/h", "config home": config, "data home": "/d",
                   "cache home": "/k", "first system data directory": "/sd",
                   "first system config directory": "/sc"}
        folders.update({f"user {n}": f"/h/{n.lower()}" for n in user_names})
        names = [name for name, _ in report]
        printed = dict(report)

        table, numbers = readme_table(readme)
        for name, number in numbers.items():
            if number >= len(names) or names[number] != name:
                fail(f"README.md: {name} is row {number}, but the report prints it as row "
                     f"{names.index(name) if name in names else None}")
        without = readme_without_path(readme)
        if sorted(list(table) + sorted(without)) != sorted(names):
            fail("README.md: its table and its list of rows without a path are not the 57 rows, "
                 f"each once: {sorted(set(names) ^ (set(table) | without))}")
        for page, mapping in (("README.md", table), ("csidl.1", man_folders(man))):
            if set(mapping) != {name for name in names if printed[name]}:
                fail(f"{page}: names {sorted(mapping)}, not the rows that have a path "
                     f"{sorted(name for name in names if printed[name])}")
            for name, words in mapping.items():
                path = expected_path(words, folders)
                if path is None:
                    fail(f"{page}: {name}: cannot read '{words}'")
                elif printed.get(name) != path:
                    fail(f"{page}: {name} is '{words}', that is {path}; the program prints "
                         f"{printed.get(name)!r}")
        for name in without:
            if printed.get(name, "") != "":
                fail(f"README.md: {name} has no path, but the program prints {printed[name]}")

        posix = example(readme, "Example report (POSIX)")
        ann = run(csidl, {"HOME": "/home/ann"})
        if posix != ann:
            fail("README.md: the POSIX example is not what HOME=/home/ann csidl prints")
        # The excerpt on the first screen: the report's first lines.
        match = re.search(r"^# csidl\n.*?\n```\n(.*?)```", readme, re.S)
        excerpt = match.group(1).splitlines() if match else []
        if not excerpt or excerpt != ann[:len(excerpt)]:
            fail("README.md: the excerpt at the top is not how HOME=/home/ann csidl begins")
        windows = example(readme, "Example report (Windows, excerpt)")
        order = [name for name, _ in rows(windows or [])]
        if not order or [name for name in names if name in order] != order:
            fail(f"README.md: the Windows excerpt's names are not the table's, in its order: {order}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
